// Searching on the opponent's time: the predicted reply is played on the
// engine's own board and the position after it is searched until input arrives.
#include <cstring>

#include "driver/driver.h"
#include "search/search.h"

char hint_text[32] = "none";
Move ponder_replies[ponder_reply_capacity];
int ponder_reply_count = 0;

// A prediction that is no legal move of the side to move is dropped with its report.
static bool KeepPlayablePrediction(SearchBlock* root, int wtm, int mark) {
  if (MoveIsLegalHere(root, 0, wtm, ponder_move)) return true;
  LogPrint(4095, "ERROR.  ponder_move is illegal (%d).\n", mark);
  LogPrint(4095, "ERROR.  PV pathl=%d\n", previous_pv.pathl);
  LogPrint(4095, "ERROR.  move=%d  %x\n", static_cast<int>(ponder_move), static_cast<unsigned>(ponder_move));
  ponder_move = 0;
  return false;
}

static void ClearKillers(SearchBlock* root) { memset(root->killer_moves, 0, sizeof root->killer_moves); }

// A short search for the opponent gives the move to ponder on; the rest of its
// line seeds the engine's search after that move.
static bool FindPredictionBySearch(SearchBlock* root, int wtm) {
  EngineState& state = *engine_state;
  BudgetMoveTime(2);
  if (state.target_time < 20) return false;
  state.finding_ponder_move = 1;
  root->ply_status[1] = root->ply_status[0];
  LogPrint(128, "              puzzling over a move to ponder.\n");
  previous_pv.pathl = 0;
  previous_pv.path_depth = 0;
  ClearKillers(root);
  DeepenIteratively(wtm, 2, 0);
  ClearKillers(root);
  state.finding_ponder_move = 0;
  const PvRecord& line = root->pv_lines[0];
  if (line.pathl == 0) return false;
  ponder_move = line.path_moves[1];
  PvRecord rest = line;
  for (int p = 1; p < line.pathl && p < 64; p++) rest.path_moves[p] = line.path_moves[p + 1];
  rest.pathl = static_cast<uint8_t>(line.pathl - 1);
  rest.path_depth = 0;
  previous_pv = rest;
  return KeepPlayablePrediction(root, wtm, 3);
}

// The legal moves of the game position, so that the opponent's real move can
// be read while the board shows the predicted one.
static void KeepGameReplies(SearchBlock* root, int wtm) {
  root->ply_status[65] = root->ply_status[0];
  Move* end = ListCaptures(root, 65, wtm, ponder_replies);
  end = ListQuietMoves(root, 65, wtm, end);
  ponder_reply_count = static_cast<int>(end - ponder_replies);
  for (Move* move = ponder_replies; move < end; move++) {
    Move reply = *move;
    PlayMove(root, 65, reply, wtm);
    bool illegal = KingLeftInCheck(root, wtm);
    TakeBackMove(root, 65, reply, wtm);
    if (illegal) *move = 0;
  }
}

int PonderOpponentReply(int wtm) {
  EngineState& state = *engine_state;
  SearchBlock* root = state.search_blocks[0];
  // A search that never looks at its input would never end.
  if (!ponder_enabled || force_mode || game_over || !InputIsPolled() || standard_input_ended ||
      command_source != stdin || InputWaiting())
    return 0;
  int move_number = state.game_move_number;
  CopyBoundedText(hint_text, "none", sizeof hint_text);
  root->ply_status[1] = root->ply_status[0];
  if (ponder_move && !KeepPlayablePrediction(root, wtm, 1)) ponder_move = 0;
  if (!ponder_move) {
    int alpha = -999999, threat = 0;
    LookUpTransposition(root, 0, 0, wtm, &alpha, 999999, &threat);
    ponder_move = root->table_move[0];
    if (ponder_move) KeepPlayablePrediction(root, wtm, 2);
  }
  if (!ponder_move && !FindPredictionBySearch(root, wtm)) return 0;

  const char* san = MoveToSan(root, ponder_move, 0, wtm);
  LogPrint(128, wtm ? "White(%d): %s [pondering]\n" : "Black(%d): %s [pondering]\n", move_number, san);
  CopyBoundedText(hint_text, san, sizeof hint_text);
  if (post_mode) {
    printf("Hint: %s\n", hint_text);
    fflush(stdout);
  }
  KeepGameReplies(root, wtm);
  // The game's board, for the commands that show or write it while the board holds the prediction.
  saved_position = root->position;
  Move predicted = ponder_move;
  PlayMove(root, 0, predicted, wtm);
  Move last_move = opponent_last_move;
  opponent_last_move = predicted;
  if (kibitz_level) CopyBoundedText(state.pv_text, "n/a", sizeof state.pv_text);
  state.engine_thinking = 0;
  state.engine_pondering = 1;
  search_interrupt = 0;
  ponder_value = DeepenIteratively(wtm ^ 1, 1, 0);
  opponent_last_move = last_move;
  state.engine_pondering = 0;
  state.engine_thinking = 0;
  TakeBackMove(root, 0, predicted, wtm);
  if (search_interrupt == 1) return 1;
  return search_interrupt == 2 ? 3 : 2;
}
