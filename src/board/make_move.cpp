/*
 * Turns a runtime side, nonzero for white, into the matching compile-time body, and trims full
 * repetition lists.
 */
#include <cstring>

#include "board/make_move.h"

namespace make_move_detail {
void HalveRepetitionList(SearchBlock* block, int side) {
  // Expects 128 entries: 64 to 127 become 0 to 63.
  memmove(block->repetition_list[side], block->repetition_list[side] + 64, 64 * sizeof(uint64_t));
  block->repetition_count[side] = 64;
}
}  // namespace make_move_detail

void PlayMove(SearchBlock* block, int ply, Move move, int side) {
  if (side)
    PlayMoveAs<1>(block, ply, move);
  else
    PlayMoveAs<0>(block, ply, move);
}

void TakeBackMove(SearchBlock* block, int ply, Move move, int side) {
  if (side)
    TakeBackMoveAs<1>(block, ply, move);
  else
    TakeBackMoveAs<0>(block, ply, move);
}
