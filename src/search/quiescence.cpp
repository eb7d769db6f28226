/*
 * Settles captures below the main search, so that a position is not scored in the middle of an
 * exchange. The static score serves as a floor, since the mover may decline to capture; captures
 * that do not lose material are then sorted and searched by recursion on the same board.
 */
#include "driver/driver.h"
#include "search/search.h"

int SearchCaptures(SearchBlock* block, int alpha, int beta, int wtm, int ply) {
  if (ply > 63) return beta;
  CountNode(block);
  // Counted here but not tested: SearchNode makes the time check when it next runs.
  if (block->owner_thread == 0) engine_state->time_check_countdown--;
  block->move_list_end[ply] = block->move_list_end[ply - 1];
  // No room left for another ply's list: the position is scored as it stands.
  bool store_full = block->move_list_end[ply - 1] + 256 > block->move_store + 5120;

  int stand_pat = ScorePosition(block, ply, wtm, alpha, beta);
  int best = alpha;
  if (stand_pat > alpha) {
    if (stand_pat >= beta) return stand_pat;
    // An empty line ending at the previous ply stands for taking nothing, ready for BackUpPv.
    PvRecord& line = block->pv_lines[ply];
    line.pathl = static_cast<uint8_t>(ply - 1);
    line.path_depth = static_cast<uint8_t>(engine_state->current_iteration);
    line.path_end = 0;
    best = stand_pat;
  }
  if (store_full) return stand_pat;

  Move* start = block->move_list_end[ply - 1];
  Move* end = ListCaptures(block, ply, wtm, start);
  block->move_list_end[ply] = end;
  const Position& position = block->position;
  int enemy_units = wtm ? position.black_pieces : position.white_pieces;
  int32_t* keys = block->sort_keys;
  int kept = 0;
  for (Move* m = start; m < end; m++) {
    Move move = *m;
    int captured = MoveCaptured(move);
    // Taking the king means the previous move left it en prise.
    if (captured == king) return beta;
    int key;
    // Winning a dearer piece, or the last enemy one, needs no exchange count. Other captures do,
    // and a negative result drops them; equal trades stay.
    if (exchange_value[MovePiece(move)] < exchange_value[captured]) {
      key = exchange_value[captured];
    } else if (enemy_units == piece_units[captured]) {
      key = exchange_value[captured];
    } else {
      key = ExchangeScore(block, MoveFrom(move), MoveTo(move), wtm);
      if (key < 0) continue;
    }
    start[kept] = move;
    keys[kept] = key;
    kept++;
  }
  // The keys are shared by the whole block and overwritten in deeper plies, so sorting must finish
  // before the first recursive call.
  SortMovesByKey(start, keys, kept);
  for (int i = 0; i < kept; i++) {
    Move move = start[i];
    block->current_move[ply] = move;
    PlayMove(block, ply, move, wtm);
    PrefetchPawnEntry(block);
    int value = -SearchCaptures(block, -beta, -best, wtm ^ 1, ply + 1);
    TakeBackMove(block, ply, move, wtm);
    if (value > best) {
      if (value >= beta) return value;
      best = value;
    }
    if (BlockHalted(block)) return 0;
  }
  if (kept == 0) {
    if (stand_pat > alpha) BackUpPv(block, ply);
    return stand_pat;
  }
  // The line goes up if the static score or a capture raised alpha.
  if (best != alpha) BackUpPv(block, ply);
  return best;
}
