// Walks every legal line of a position to a depth, with hooks, checking on the
// way that every take back restores the position byte for byte.
#pragma once
#include <functional>
#include <vector>

#include "search/search.h"

struct TreeWalk {
  // Called at every position reached (the root included) with its ply and side to move.
  std::function<void(int ply, int side)> at_node;
  // Called right after a legal move is made at ply (the position is at ply + 1).
  std::function<void(int ply, Move move, int side)> after_make;
  int restore_failures = 0;
  uint64_t nodes = 0;

  void Walk(SearchBlock* block, int ply, int depth, int side);
};

// Every pseudo-legal move of the position at ply: captures, then the other moves.
std::vector<Move> PseudoLegalMoves(SearchBlock* block, int ply, int side);
// 1 when the move, made at ply, leaves the mover's king unattacked.
bool MoveIsLegal(SearchBlock* block, int ply, Move move, int side);
