/*
 * Hands out the moves of a node one at a time, best prospects first, so that later ones need not
 * even be generated if an early one cuts off. Each call resumes from the phase and cursor in
 * next_status[ply], puts the move in current_move[ply] and returns the phase it came from, or 0
 * when none is left. A node starts at phase 1, and the previous ply's list end must be set,
 * because this ply's list begins there.
 */
#include "driver/driver.h"
#include "search/search.h"

const int exchange_value[8] = {0, 100, 300, 300, 500, 900, 9900, 0};

// Insertion sort, highest key first, moving both arrays in step. Equal keys keep their order, and
// a count of 0 or 1 changes nothing.
void SortMovesByKey(Move* moves, int32_t* keys, int count) {
  for (int i = 1; i < count; i++) {
    Move move = moves[i];
    int32_t key = keys[i];
    int j = i - 1;
    while (j >= 0 && keys[j] < key) {
      moves[j + 1] = moves[j];
      keys[j + 1] = keys[j];
      j--;
    }
    moves[j + 1] = move;
    keys[j + 1] = key;
  }
}

// Keys a generated list for the pickers; the hash move is taken out. Returns the good captures.
static int KeyMoves(SearchBlock* block, int ply, int wtm, Move* start, int count) {
  int good = 0;
  int32_t* keys = block->sort_keys;
  for (int i = 0; i < count; i++) {
    Move move = start[i];
    // The hash move was handed out before. Its slot becomes 0, which the pickers skip, and its key
    // sinks it below the rest; clearing table_move ends the comparison.
    if (block->table_move[ply] && move == block->table_move[ply]) {
      keys[i] = -999999;
      start[i] = 0;
      block->table_move[ply] = 0;
      continue;
    }
    int victim = exchange_value[MoveCaptured(move)];
    int attacker = exchange_value[MovePiece(move)];
    // Taking a dearer piece needs no exchange count: pawn takes rook scores 500 - 100 = 400.
    // Knight takes bishop is equal and goes to ExchangeScore. Good moves have keys of 0 or more,
    // so after the sort they fill the front of the list.
    if (victim > attacker) {
      keys[i] = victim - attacker;
      good++;
    } else {
      keys[i] = ExchangeScore(block, MoveFrom(move), MoveTo(move), wtm);
      if (keys[i] >= 0) good++;
    }
  }
  SortMovesByKey(start, keys, count);
  return good;
}

static int ListLength(SearchBlock* block, int ply) {
  return static_cast<int>(block->move_list_end[ply] - block->move_list_end[ply - 1]);
}

int SelectMoveByPhase(SearchBlock* block, int ply, int wtm) {
  NextStatus& status = block->next_status[ply];
  Move* start = block->move_list_end[ply - 1];
  Move* killers = block->killer_moves[ply];
  switch (status.phase) {
    case 1:
      status.phase = 2;
      if (block->table_move[ply]) {
        block->current_move[ply] = block->table_move[ply];
        if (MoveIsPlayable(block, ply, wtm, block->table_move[ply])) return 1;
        // Never tried: a generated move equal to it must still be handed out.
        block->table_move[ply] = 0;
      }
      [[fallthrough]];
    case 2:
      status.phase = 3;
      block->move_list_end[ply] = ListCaptures(block, ply, wtm, start);
      status.remaining = KeyMoves(block, ply, wtm, start, ListLength(block, ply));
      status.cursor = start;
      [[fallthrough]];
    case 3:
      if (status.remaining > 0) {
        // The emptied slot keeps phase 8 from giving the move twice. Of five captures with three
        // good ones, three go out here and the two losing ones wait for phase 8.
        Move move = *status.cursor;
        block->current_move[ply] = move;
        *status.cursor++ = 0;
        if (--status.remaining == 0) status.phase = 4;
        return 3;
      }
      status.phase = 4;
      [[fallthrough]];
    case 4:
      // A killer comes from another position, so it must be playable here, and it is skipped when
      // it was already tried as the hash move.
      if (killers[0] != block->table_move[ply] && killers[0] && MoveIsPlayable(block, ply, wtm, killers[0])) {
        block->current_move[ply] = killers[0];
        status.phase = 5;
        return 4;
      }
      [[fallthrough]];
    case 5:
      if (killers[1] != block->table_move[ply] && killers[1] && MoveIsPlayable(block, ply, wtm, killers[1])) {
        block->current_move[ply] = killers[1];
        status.phase = 6;
        return 5;
      }
      [[fallthrough]];
    case 6:
      // Quiet moves are added behind the captures and the cursor goes back to the start, so the
      // losing captures come out first.
      block->move_list_end[ply] = ListQuietMoves(block, ply, wtm, block->move_list_end[ply]);
      status.phase = 8;
      status.cursor = start;
      [[fallthrough]];
    case 8:
      while (status.cursor < block->move_list_end[ply]) {
        Move move = *status.cursor;
        *status.cursor++ = 0;
        if (move) {
          block->current_move[ply] = move;
          return 8;
        }
      }
      return 0;
    default:
      LogPrint(4095, "oops!  next_status.phase is bad! [normal %d]\n", status.phase);
      return 0;
  }
}

int SelectEvasionInOrder(SearchBlock* block, int ply, int wtm) {
  NextStatus& status = block->next_status[ply];
  Move* start = block->move_list_end[ply - 1];
  switch (status.phase) {
    case 1: {
      block->move_list_end[ply] = ListEvasions(block, ply, wtm, start);
      Move table = block->table_move[ply];
      if (table) {
        // Set before the return, so the next call goes on to the sorting; KeyMoves then removes
        // the table move from the list.
        status.phase = 7;
        block->current_move[ply] = table;
        // A stored move must also meet the check: it has to be one of the evasions.
        bool evades = false;
        for (Move* m = start; m < block->move_list_end[ply]; m++)
          if (*m == table) evades = true;
        if (evades && MoveIsPlayable(block, ply, wtm, table)) return 1;
        // Cleared so that KeyMoves drops no move that has not been tried.
        block->table_move[ply] = 0;
      }
    }
      [[fallthrough]];
    case 7:
      status.phase = 8;
      KeyMoves(block, ply, wtm, start, ListLength(block, ply));
      status.cursor = start;
      [[fallthrough]];
    case 8:
      while (status.cursor < block->move_list_end[ply]) {
        Move move = *status.cursor++;
        if (move) {
          block->current_move[ply] = move;
          return 8;
        }
      }
      return 0;
    default:
      printf("oops!  next_status.phase is bad! [evasion %d]\n", status.phase);
      return 0;
  }
}

void RecordKiller(SearchBlock* block, int ply, Move move) {
  if (MoveIsTactical(move)) return;
  Move* killers = block->killer_moves[ply];
  // The two killers stay distinct: with A and B stored, C gives C, A, while A again changes
  // nothing.
  if (move != killers[0]) {
    killers[1] = killers[0];
    killers[0] = move;
  }
}
