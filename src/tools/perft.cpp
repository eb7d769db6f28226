#include "board/make_move.h"
#include "search/search.h"
#include "tools/tools.h"

uint64_t perft_count;

// The side is fixed per level so that make, test and take back are inlined here.
template <int side>
static void RunPerftAs(SearchBlock* block, int ply, int depth) {
  if (ply < 1 || ply > 64) return;
  Move* start = block->move_list_end[ply - 1];
  if (start + max_moves_per_ply > block->move_store + 5120) return;
  Move* end = ListCaptures(block, ply, side, start);
  block->move_list_end[ply] = end;
  // A capture of the king means the previous move left it attacked.
  for (Move* move = start; move < end; move++)
    if (MoveCaptured(*move) == king) return;
  end = ListQuietMoves(block, ply, side, end);
  block->move_list_end[ply] = end;
  if (depth == 1) {
    uint64_t legal = 0;
    for (Move* move = start; move < end; move++) {
      PlayMoveAs<side>(block, ply, *move);
      int king_square = side ? block->position.white_king : block->position.black_king;
      legal += !PositionAttacksSquare(block->position, king_square, side ^ 1);
      TakeBackMoveAs<side>(block, ply, *move);
    }
    perft_count += legal;
    return;
  }
  for (Move* move = start; move < end; move++) {
    PlayMoveAs<side>(block, ply, *move);
    RunPerftAs<side ^ 1>(block, ply + 1, depth - 1);
    TakeBackMoveAs<side>(block, ply, *move);
  }
}

void RunPerft(SearchBlock* block, int ply, int depth, int side) {
  if (side)
    RunPerftAs<1>(block, ply, depth);
  else
    RunPerftAs<0>(block, ply, depth);
}
