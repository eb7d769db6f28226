#include <cstring>

#include "driver/commands.h"
#include "search/search.h"

// No game comes near this; larger numbers would overflow the record offsets.
constexpr int highest_move_number = 100000;

int position_refused = 0;

// An interface is told of a position the engine would not set up, with the
// text it sent (so that it can tell its own probes from the user's); its
// moves and searches are refused until the next set-up or game.
static void NoteSetUpOutcome(int refused, const char* fen) {
  result_sent = 0;
  position_refused = xboard_mode && refused;
  if (!position_refused) return;
  // No move is expected in a position that is not there.
  hint_text[0] = 0;
  if (!fen) {
    LogPrint(4095, "tellusererror Illegal position\n");
    return;
  }
  LogPrint(4095, "tellusererror Illegal position: %.*s\n", LengthWithoutTrailingBlanks(fen), fen);
}

int RunNewCommand(SearchBlock* block) {
  new_game_pending = 1;
  // An interface's new game has no depth limit; at the console the limit is the user's.
  if (xboard_mode) search_depth_limit = 0;
  if (EngineIsBusy()) return 3;
  EngineState& state = *engine_state;
  if (state.thread_limit != 0) {
    LogPrint(128, "parallel threads terminated.\n");
    // The helpers lower the running count themselves as they end.
    EndHelperThreads(1);
  }
  ResetForNewGame(0);
  return 3;
}

int RunGoCommand(SearchBlock* block) {
  if (RefuseSearchInRefusedPosition()) return 1;
  result_sent = 0;
  // After a mate or stalemate there is nothing to play: the result stands.
  // The engine still takes the side to move, to answer a move after a take-back.
  if (GameHasEnded(block)) {
    AnnounceGameResult(block);
    force_mode = 0;
    return 1;
  }
  force_mode = 0;
  return -1;
}

int RunPlayOtherCommand(SearchBlock* block) {
  if (RefuseSearchInRefusedPosition()) return 1;
  force_mode = 0;
  return 1;
}

// The en-passant square the last change of side gave up, and the position it
// left: changed back at once, the side gets its right back.
static struct {
  int square;
  uint64_t key;
  int half_move;
} square_given_up;

// Side may take on the square: it lies behind a pawn of the other side that has just gone two ranks.
static bool EnPassantFitsSide(int square, int side) { return RankOf(square) == (side ? 5 : 2); }

// The side to move passes, or its opponent's pass just before is taken back.
static void PassTurn(SearchBlock* block) {
  PlyStatus& status = block->ply_status[0];
  int given_back = square_given_up.key == block->position.hash_key && square_given_up.half_move == CurrentHalfMove()
                       ? square_given_up.square
                       : 0;
  int square = status.enpassant_square;
  RecordPassInHistory();
  DropUnusableEnPassant(block);
  square_given_up = {status.enpassant_square ? 0 : square, block->position.hash_key, CurrentHalfMove()};
  if (!given_back || !EnPassantFitsSide(given_back, wtm)) return;
  status.enpassant_square = static_cast<uint8_t>(given_back);
  ComputePositionKeys(block, &status, &block->position.hash_key, &block->position.pawn_hash_key);
  square_given_up.square = 0;
}

static int ChooseSideToMove(SearchBlock* block, int side) {
  // A side that is not in check may pass, even one with no move: a stalemate
  // is no end while the other side is made to move.
  if (wtm != side && !PassIsLegal(block, wtm)) {
    // The king in check would stand attacked with the opponent to move: taken next.
    bool mated = !SideHasLegalMove(block, wtm);
    if (xboard_mode)
      LogPrint(4095, "Error (side to move is %s): %s\n", mated ? "checkmated" : "in check", side ? "white" : "black");
    else
      LogPrint(4095, "Illegal pass: %s is %s.\n", wtm ? "white" : "black", mated ? "checkmated" : "in check");
    return 1;
  }
  ForgetPrediction();
  if (wtm != side) PassTurn(block);
  force_mode = 0;
  return 1;
}

int RunWhiteCommand(SearchBlock* block) { return ChooseSideToMove(block, 1); }
int RunBlackCommand(SearchBlock* block) { return ChooseSideToMove(block, 0); }

void DropUnusableEnPassant(SearchBlock* block) { DropEnPassantOfNoUse(block, 0, wtm); }

void DropEnPassantOfNoUse(SearchBlock* block, int ply, int side) {
  PlyStatus& status = block->ply_status[ply];
  int square = status.enpassant_square;
  if (!square || EnPassantFitsSide(square, side)) return;
  status.enpassant_square = 0;
  ComputePositionKeys(block, &status, &block->position.hash_key, &block->position.pawn_hash_key);
}

// Goes back to move number, the side to move kept, by replaying the history from the start.
// Only records of this game are replayed: past its last one the replay ends without a word.
static void ReplayGameTo(SearchBlock* block, int number) {
  EngineState& state = *engine_state;
  int half_moves = 2 * (number - move_number_offset) - wtm - 1;
  state.root_side = wtm ^ 1;
  SetInitialPosition(block, &block->ply_status[0]);
  // With black in check at the start white has no turn before black's: its opening pass stays.
  if (half_moves < 1 && !PassIsLegal(block, 0)) half_moves = 1;
  if (half_moves > RecordedHalfMoves()) half_moves = RecordedHalfMoves();
  wtm = 1;
  state.game_move_number = 1 + move_number_offset;
  for (int i = 0; i < half_moves; i++) {
    char word[token_size];
    bool readable = ReadHistoryRecord(i, word, sizeof word);
    bool pass = readable && strcmp(word, "pass") == 0;
    if (pass && !PassIsLegal(block, wtm)) {
      printf("ERROR!  move %s is illegal\n", word);
      break;
    }
    if (!pass) {
      // A square left from before a pass is no right of the side now to move.
      DropUnusableEnPassant(block);
      char text[token_size];
      CopyBoundedText(text, word, sizeof text);
      Move move = readable ? SanToMove(block, text, 0, wtm, 1, 0) : 0;
      if (!move) {
        printf("ERROR!  move %s is illegal\n", word);
        break;
      }
      PlayGameMove(block, move, wtm);
    }
    wtm ^= 1;
    if (wtm) state.game_move_number++;
  }
  DropUnusableEnPassant(block);
  ReportMovesToControl();
}

void ReportMovesToControl() {
  EngineState& state = *engine_state;
  state.moves_since_book = 0;
  state.moves_to_control = state.control_moves - state.game_move_number + 1;
  while (state.moves_to_control <= 0 && state.second_control_moves != 0)
    state.moves_to_control += state.second_control_moves;
  printf("NOTICE: %d moves to next time control\n", state.moves_to_control);
  fflush(stdout);
}

int RunResetCommand(SearchBlock* block) {
  if (token_count < 2) {
    printf("usage:  reset <movenumber>\n");
    return 1;
  }
  // Move 0 would number the game anew over the board it has: the record and
  // the board would part. After "mn" the game's first move may have a lower number.
  int number = ReadInteger(tokens[1]);
  int first_number = move_number_offset < 0 ? 1 + move_number_offset : 1;
  if (number < first_number || number > highest_move_number) {
    printf("usage:  reset <movenumber>\n");
    return 1;
  }
  ForgetPrediction();
  last_mate_value = 0;
  game_over = 0;
  // A game taken back goes on: its result is open again.
  CopyBoundedText(tag_result, "*", tag_size);
  result_sent = 0;
  ReplayGameTo(block, number);
  return 1;
}

// The "pass" that opens a game set up with black to move is no move to take back.
static bool OnlyOpeningPassLies(int half_move) {
  char word[token_size];
  return half_move == 1 && ReadHistoryRecord(0, word, sizeof word) && strcmp(word, "pass") == 0;
}

int RunUndoCommand(SearchBlock* block) {
  int half_move = CurrentHalfMove();
  if (half_move <= 0 || OnlyOpeningPassLies(half_move)) return 1;
  wtm ^= 1;
  if (!wtm) engine_state->game_move_number--;
  RunNestedCommand(block, "reset %d", engine_state->game_move_number);
  return 1;
}

int RunRemoveCommand(SearchBlock* block) {
  // At the first move neither side has a whole move to take back.
  if (engine_state->game_move_number - move_number_offset <= 1) return 1;
  RunNestedCommand(block, "reset %d", engine_state->game_move_number - 1);
  return 1;
}

// Console form: the last half-move is replaced by the one given.
static int ReplaceLastMove(SearchBlock* block) {
  EngineState& state = *engine_state;
  if (token_count < 2) {
    printf("usage:  force <move>\n");
    return 1;
  }
  int side = wtm, number = state.game_move_number;
  if (CurrentHalfMove() <= 0 || OnlyOpeningPassLies(CurrentHalfMove())) {
    printf("no move to replace.\n");
    return 1;
  }
  ForgetPrediction();
  char text[token_size];
  CopyBoundedText(text, tokens[1], sizeof text);
  wtm = side ^ 1;
  RunNestedCommand(block, "reset %d", side ? number - 1 : number);
  Move move = SanToMove(block, text, 0, wtm, 0, 0);
  if (!move) {
    if (command_source == stdin) printf("illegal move.\n");
    // Put the game back as it was.
    wtm = side;
    RunNestedCommand(block, "reset %d", number);
    return 1;
  }
  const char* san = MoveToSan(block, move, 0, wtm);
  if (command_source != stdin) printf("%s\n", san);
  WriteHistoryRecord(CurrentHalfMove(), san);
  PlayGameMove(block, move, wtm);
  previous_pv.path_depth = 0;
  previous_pv.pathl = 0;
  wtm ^= 1;
  state.game_move_number = number;
  return 1;
}

int RunForceCommand(SearchBlock* block) {
  // An interface that says "force" while the engine thinks takes no move from
  // it: the search stops and its move is dropped.
  if (xboard_mode && engine_state->engine_thinking && !engine_state->engine_pondering) {
    force_mode = 1;
    return 3;
  }
  if (EngineIsBusy()) return 3;
  if (xboard_mode) {
    force_mode = 1;
    return 3;
  }
  return ReplaceLastMove(block);
}

// The board as it now stands becomes the start of the game: moves before it
// are no part of the record, and a start with black to move opens with white's pass.
static void StartGameAtBoard(SearchBlock* block) {
  StartGameRecord();
  engine_state->game_move_number = 1;
  if (!wtm) {
    wtm = 1;
    RecordPassInHistory();
  }
  ForgetPrediction();
  game_over = 0;
  RunNestedCommand(block, "savepos *");
}

int RunSetBoardCommand(SearchBlock* block) {
  token_count = SplitLine(command_line, tokens, " \t;=");
  int first = strchr(tokens[0], '/') ? 0 : 1;
  if (token_count <= first) {
    printf("usage:  setboard <fen>\n");
    return 1;
  }
  const char* fields[max_tokens];
  for (int i = first; i < token_count; i++) fields[i - first] = tokens[i];
  // A FEN that fails leaves the normal start, not the start of the game set up before.
  start_fen[0] = 0;
  const char* fen = command_line + strspn(command_line, " \t");
  if (first) fen += strcspn(fen, " \t;=");
  fen += strspn(fen, " \t;=");
  NoteSetUpOutcome(LoadFenPosition(block, &block->ply_status[0], token_count - first, fields, 0), fen);
  StartGameAtBoard(block);
  return 1;
}

int RunWildCommand(SearchBlock* block) {
  if (token_count < 2) {
    printf("usage:  wild <value>\n");
    return 1;
  }
  // Refused as busy, the set-up is run again once the engine is idle.
  if (ReadInteger(tokens[1]) == 7) return RunNestedCommand(block, "setboard 4k/5ppp/////PPP/3K/ w");
  printf("sorry, only wild7 implemented at present\n");
  return 1;
}

int RunEditCommand(SearchBlock* block) {
  NoteSetUpOutcome(RunBoardEditor(), nullptr);
  StartGameAtBoard(block);
  return 1;
}

// Castling rights whose king or rook left its square go, and so does an
// en-passant square the side to move cannot use.
static void DropStaleStatus(SearchBlock* block) {
  const int8_t* board = block->position.board;
  PlyStatus& status = block->ply_status[0];
  for (int side = 0; side < 2; side++) {
    int8_t& rights = status.castle_status[side];
    if (rights <= 0) continue;
    int base = side ? 0 : 56;
    int sign = side ? 1 : -1;
    if (board[base + 4] != sign * king) rights = 0;
    if (board[base + 7] != sign * rook) rights &= ~1;
    if (board[base] != sign * rook) rights &= ~2;
  }
  int square = status.enpassant_square;
  if (square == 0) return;
  int sign = wtm ? 1 : -1;
  int pawn_square = wtm ? square - 8 : square + 8;
  bool fits = RankOf(square) == (wtm ? 5 : 2) && board[square] == 0 && board[pawn_square] == -sign * pawn &&
              ((FileOf(square) > 0 && board[pawn_square - 1] == sign * pawn) ||
               (FileOf(square) < 7 && board[pawn_square + 1] == sign * pawn));
  if (!fits) status.enpassant_square = 0;
}

void MirrorBoardRanks(SearchBlock* block) {
  int8_t* board = block->position.board;
  for (int square = 0; square < 32; square++) {
    int8_t low = board[square], high = board[square ^ 56];
    board[square] = static_cast<int8_t>(-high);
    board[square ^ 56] = static_cast<int8_t>(-low);
  }
  wtm ^= 1;
  PlyStatus& status = block->ply_status[0];
  int8_t black_rights = status.castle_status[0];
  status.castle_status[0] = status.castle_status[1];
  status.castle_status[1] = black_rights;
  // The en-passant square is mirrored with the board.
  if (status.enpassant_square) status.enpassant_square ^= 56;
  DropStaleStatus(block);
  RebuildBitboards(block, &status);
}

void MirrorBoardFiles(SearchBlock* block) {
  int8_t* board = block->position.board;
  for (int rank = 0; rank < 8; rank++)
    for (int file = 0; file < 4; file++) {
      int square = rank * 8 + file;
      int8_t piece = board[square];
      board[square] = board[square ^ 7];
      board[square ^ 7] = piece;
    }
  PlyStatus& status = block->ply_status[0];
  if (status.enpassant_square) status.enpassant_square ^= 7;
  DropStaleStatus(block);
  RebuildBitboards(block, &status);
}

// The board changed under the game: the moves before it would replay to
// another position, so the board is the game's start, as after "edit".
int RunFlipCommand(SearchBlock* block) {
  MirrorBoardRanks(block);
  StartGameAtBoard(block);
  return 1;
}

int RunFlopCommand(SearchBlock* block) {
  MirrorBoardFiles(block);
  StartGameAtBoard(block);
  return 1;
}

int RunMoveNumberCommand(SearchBlock* block) {
  if (token_count < 2) {
    printf("usage:  mn <number>\n");
    return 1;
  }
  int number = ReadInteger(tokens[1]);
  if (number < 1 || number > highest_move_number) {
    printf("move number must be from 1 to %d\n", highest_move_number);
    return 1;
  }
  NumberCurrentMove(number);
  LogPrint(128, "move number set to %d\n", number);
  return 1;
}
