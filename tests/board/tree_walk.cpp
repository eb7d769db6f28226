/*
 * Lists pseudo-legal moves and walks the tree they span, playing each move on the shared block and
 * taking it back before the next. Legality is decided only after a move is played, by testing
 * whether the mover's king is attacked.
 */
#include "board/tree_walk.h"

#include <gtest/gtest.h>

#include <cstring>

std::vector<Move> PseudoLegalMoves(SearchBlock* block, int ply, int side) {
  Move list[512];
  Move* end = ListCaptures(block, ply, side, list);
  end = ListQuietMoves(block, ply, side, end);
  return std::vector<Move>(list, end);
}

bool MoveIsLegal(SearchBlock* block, int ply, Move move, int side) {
  PlayMove(block, ply, move, side);
  int king_square = side ? block->position.white_king : block->position.black_king;
  bool legal = !SideAttacksSquare(block, king_square, side ^ 1);
  TakeBackMove(block, ply, move, side);
  return legal;
}

void TreeWalk::Walk(SearchBlock* block, int ply, int depth, int side) {
  nodes++;
  if (at_node) at_node(ply, side);
  if (depth == 0) return;
  for (Move move : PseudoLegalMoves(block, ply, side)) {
    // A king capture is never played, because the king square read for the side that lost it would
    // mean nothing.
    if (MoveCaptured(move) == king) continue;
    Position before;
    // Copying raw bytes keeps any padding too, so the later memcmp sees only real changes.
    memcpy(&before, &block->position, sizeof before);
    int repetitions = block->repetition_count[side];
    PlayMove(block, ply, move, side);
    int king_square = side ? block->position.white_king : block->position.black_king;
    if (!SideAttacksSquare(block, king_square, side ^ 1)) {
      if (after_make) after_make(ply, move, side);
      Walk(block, ply + 1, depth - 1, side ^ 1);
    }
    TakeBackMove(block, ply, move, side);
    if (memcmp(&before, &block->position, sizeof before) != 0 || repetitions != block->repetition_count[side]) {
      // Only the first failure is reported and the rest are counted; the saved position is then
      // put back so that the next moves start from the right board.
      if (restore_failures++ == 0) ADD_FAILURE() << "take back of move " << move << " at ply " << ply;
      memcpy(&block->position, &before, sizeof before);
    }
  }
}
