#include <cstring>

#include "driver/commands.h"

namespace {

// The game's own position: while a search runs, the root block holds the node
// being searched (and, while pondering, the predicted reply), never the game.
struct GamePosition {
  int8_t board[64];
  PlyStatus status;
  int side;
};

// The board after side's move, for the reply the opponent has just made while the engine pondered on it.
void MakeMoveOnBoard(int8_t* board, Move move, int side) {
  int from = MoveFrom(move), to = MoveTo(move), piece = MovePiece(move);
  int promote = MovePromote(move);
  int8_t man = board[from];
  if (piece == pawn && FileOf(from) != FileOf(to) && board[to] == 0) board[side ? to - 8 : to + 8] = 0;
  if (piece == king && (to - from == 2 || from - to == 2)) {
    int rook_from = to > from ? from + 3 : from - 4, rook_to = to > from ? from + 1 : from - 1;
    board[rook_to] = board[rook_from];
    board[rook_from] = 0;
  }
  board[from] = 0;
  board[to] = promote ? static_cast<int8_t>(signed_piece_code[side][promote]) : man;
}

GamePosition ReadGamePosition(SearchBlock* block) {
  SearchBlock* root = engine_state->search_blocks[0];
  GamePosition game;
  game.status = root->ply_status[0];
  game.side = wtm;
  if (!EngineIsBusy()) {
    memcpy(game.board, block->position.board, sizeof game.board);
    return game;
  }
  memcpy(game.board, saved_position.board, sizeof game.board);
  // The predicted reply came while pondering: the search goes on after it, the game is past it.
  bool reply_made = engine_state->engine_thinking && !analysis_active && search_interrupt == 1 && ponder_move;
  if (reply_made) {
    MakeMoveOnBoard(game.board, ponder_move, wtm);
    game.status = root->ply_status[1];
    game.side = wtm ^ 1;
  }
  return game;
}

// The position as FEN fields: placement, side, castling and en passant.
void DescribePosition(const GamePosition& game, char* text, size_t size) {
  static const char white_letters[] = " PNBRQK";
  static const char black_letters[] = " pnbrqk";
  size_t length = 0;
  auto append = [&](char c) {
    if (length + 1 < size) text[length++] = c;
  };
  const int8_t* board = game.board;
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
  append(game.side ? 'w' : 'b');
  append(' ');
  const PlyStatus& status = game.status;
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

}  // namespace

void FormatFullFen(const char* position_text, int side, char* fen, size_t size) {
  char work[command_line_size];
  CopyBoundedText(work, position_text, sizeof work);
  const char* fields[5] = {"", "w", "-", "-", "0"};
  int count = 0;
  char* rest = nullptr;
  for (char* word = strtok_r(work, " ", &rest); word && count < 5; word = strtok_r(nullptr, " ", &rest))
    fields[count++] = word;
  // The stored start writes its fifty-move count in the place of a missing en-passant square.
  if (fields[3][0] >= '0' && fields[3][0] <= '9') {
    fields[4] = fields[3];
    fields[3] = "-";
  }
  // The square is a right of the side the text has to move; passing gives it up.
  bool same_side = (fields[1][0] == 'w') == (side != 0);
  snprintf(fen, size, "%s %c %s %s %s 1", fields[0], side ? 'w' : 'b', fields[2], same_side ? fields[3] : "-",
           fields[4]);
}

int RunSavePositionCommand(SearchBlock* block) {
  // A file name keeps its slashes.
  token_count = SplitLine(command_line, tokens, " \t=");
  char text[256];
  GamePosition game = ReadGamePosition(block);
  DescribePosition(game, text, sizeof text);
  if (token_count >= 2 && strcmp(tokens[1], "*") == 0) {
    // The game's start keeps its fifty-move count for every replay of the game.
    if (game.status.rule50_count) {
      size_t length = strlen(text);
      snprintf(text + length, sizeof text - length, " %d", game.status.rule50_count);
    }
    CopyBoundedText(start_fen, text, sizeof start_fen);
    return 1;
  }
  CommandOutput output;
  if (!OpenCommandOutput(&output, token_count >= 2 ? tokens[1] : nullptr)) return 1;
  fprintf(output.file, "setboard %s\n", text);
  if (output.to_file) fprintf(output.file, "exit\n");
  if (!FinishCommandOutput(&output)) return 1;
  printf("FEN save complete.\n");
  fflush(stdout);
  return 1;
}
