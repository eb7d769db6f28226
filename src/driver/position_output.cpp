#include <cstring>

#include "driver/commands.h"

// The position as FEN fields: placement, side, castling and en passant.
static void DescribePosition(SearchBlock* block, char* text, size_t size) {
  static const char white_letters[] = " PNBRQK";
  static const char black_letters[] = " pnbrqk";
  size_t length = 0;
  auto append = [&](char c) {
    if (length + 1 < size) text[length++] = c;
  };
  const int8_t* board = block->position.board;
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      int code = board[rank * 8 + file];
      if (code == 0) {
        empty++;
        continue;
      }
      if (empty) append(static_cast<char>('0' + empty));
      empty = 0;
      append(code > 0 ? white_letters[code] : black_letters[-code]);
    }
    if (empty) append(static_cast<char>('0' + empty));
    if (rank > 0) append('/');
  }
  append(' ');
  append(wtm ? 'w' : 'b');
  append(' ');
  const PlyStatus& status = block->ply_status[0];
  int white = status.castle_status[1] > 0 ? status.castle_status[1] : 0;
  int black = status.castle_status[0] > 0 ? status.castle_status[0] : 0;
  if (white & 1) append('K');
  if (white & 2) append('Q');
  if (black & 1) append('k');
  if (black & 2) append('q');
  if (!white && !black) {
    append(' ');
    append('-');
  }
  if (status.enpassant_square) {
    append(' ');
    append(static_cast<char>('a' + FileOf(status.enpassant_square)));
    append(static_cast<char>('1' + RankOf(status.enpassant_square)));
  }
  text[length] = 0;
}

FILE* OpenCommandOutput() {
  if (token_count < 2) return stdout;
  FILE* output = fopen(tokens[1], "wb");
  if (!output) printf("unable to open %s for write.\n", tokens[1]);
  return output;
}

int RunSavePositionCommand(SearchBlock* block) {
  // A file name keeps its slashes.
  token_count = SplitLine(command_line, tokens, " \t=");
  char text[256];
  DescribePosition(block, text, sizeof text);
  if (token_count >= 2 && strcmp(tokens[1], "*") == 0) {
    CopyBoundedText(start_fen, text, sizeof start_fen);
    return 1;
  }
  FILE* output = OpenCommandOutput();
  if (!output) return 1;
  fprintf(output, "setboard %s\n", text);
  if (output != stdout) {
    fprintf(output, "exit\n");
    fclose(output);
  }
  printf("FEN save complete.\n");
  fflush(stdout);
  return 1;
}
