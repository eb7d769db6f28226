#include <cstring>

#include "driver/driver.h"

// Pair index of a letter: x empty, then pawn .. king, either case.
static const char editor_letters[] = "xXPpNnBbRrQqKk";
static const int8_t standard_back_rank[8] = {rook, knight, bishop, queen, king, bishop, knight, rook};

// The square named by two characters, or -1.
static int ReadEditorSquare(const char* text) {
  if (text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8') return -1;
  return (text[0] - 'a') + 8 * (text[1] - '1');
}

static void PlaceMan(int8_t* board, const char* token, const char* square_text, int type, int side) {
  int square = ReadEditorSquare(square_text);
  if (square < 0) {
    printf("unrecognized square %s\n", token);
    return;
  }
  board[square] = static_cast<int8_t>(side ? type : -type);
}

static bool BackRanksAreFull(const int8_t* board) {
  for (int square = 0; square < 64; square++) {
    int rank = RankOf(square);
    if ((rank <= 1 || rank >= 6) && board[square] == 0) return false;
  }
  return true;
}

static void DeriveCastlingRights(const int8_t* board, PlyStatus* status) {
  status->castle_status[0] = status->castle_status[1] = 0;
  if (BackRanksAreFull(board)) {
    for (int file = 0; file < 8; file++)
      if (board[file] != standard_back_rank[file] || board[56 + file] != -standard_back_rank[file]) return;
    status->castle_status[0] = status->castle_status[1] = 3;
    return;
  }
  if (board[4] == king) {
    if (board[0] == rook) status->castle_status[1] |= 2;
    if (board[7] == rook) status->castle_status[1] |= 1;
  }
  if (board[60] == -king) {
    if (board[56] == -rook) status->castle_status[0] |= 2;
    if (board[63] == -rook) status->castle_status[0] |= 1;
  }
}

// 1 when the position was refused.
static int FinishEditing(SearchBlock* root) {
  PlyStatus* status = &root->ply_status[0];
  status->enpassant_square = 0;
  DeriveCastlingRights(root->position.board, status);
  RebuildBitboards(root, status);
  if (CheckPositionLegal(root)) {
    // The normal start, not the start of the game set up before.
    start_fen[0] = 0;
    SetInitialPosition(root, status);
    LogPrint(4095, "Illegal position, using normal initial chess position\n");
    return 1;
  }
  if (log_stream) ShowBoard(log_stream, root->position);
  engine_state->game_move_number = 1;
  root->repetition_count[0] = root->repetition_count[1] = 0;
  status->rule50_count = 0;
  engine_state->moves_since_book = 0;
  return 0;
}

// Runs one line of the editor; true when it finished the position (*refused 1 when it was refused).
static bool RunEditorLine(SearchBlock* root, char* line, int* side, int* refused) {
  int8_t* board = root->position.board;
  if (SplitLine(line, tokens, " \t;") == 0) return false;
  const char* token = tokens[0];
  if (xboard_mode) LogPrint(128, "edit.command:%s\n", token);
  size_t length = strlen(token);
  if (strcmp(token, "white") == 0) {
    *side = 1;
  } else if (strcmp(token, "black") == 0) {
    *side = 0;
  } else if (strcmp(token, "#") == 0) {
    memset(board, 0, 64);
  } else if (strcmp(token, "c") == 0) {
    *side ^= 1;
  } else if (strcmp(token, "d") == 0) {
    ShowBoard(stdout, root->position);
  } else if (strcmp(token, "end") == 0 || strcmp(token, ".") == 0) {
    *refused = FinishEditing(root);
    return true;
  } else if (length == 3) {
    const char* letter = strchr(editor_letters, token[0]);
    if (letter) PlaceMan(board, token, token + 1, static_cast<int>(letter - editor_letters) / 2, *side);
  } else if (length == 2) {
    PlaceMan(board, token, token, pawn, *side);
  } else {
    printf("unrecognized piece %s\n", token);
  }
  return false;
}

int RunBoardEditor() {
  SearchBlock* root = engine_state->search_blocks[0];
  int side = 1;
  char line[command_line_size];
  for (;;) {
    if (command_source == stdin && !xboard_mode) printf(side ? "edit(white): " : "edit(black): ");
    fflush(stdout);
    FILE* source = command_source;
    bool from_file = source && source != stdin;
    if (TakeInputLine(1, line) < 0) {
      // A command file that ends in the editor leaves a board to be finished;
      // at the end of standard input the program ends anyway.
      return from_file ? FinishEditing(root) : 0;
    }
    int refused = 0;
    if (RunEditorLine(root, line, &side, &refused)) return refused;
    // The file's last line had no newline: the file ended with it.
    if (from_file && command_source != source) return FinishEditing(root);
  }
}
