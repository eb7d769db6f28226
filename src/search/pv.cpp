/*
 * Keeps best lines in a triangle: pv_lines[n] holds the moves from ply n on, so a node at ply p
 * hands its line up by writing to entry p - 1.
 */
#include <cstring>

#include "driver/driver.h"
#include "search/search.h"

PvRecord previous_pv;

void SetLeafPv(SearchBlock* block, int ply, int kind) {
  PvRecord& line = block->pv_lines[ply - 1];
  line.path_moves[ply - 1] = block->current_move[ply - 1];
  line.pathl = static_cast<uint8_t>(ply - 1);
  line.path_end = static_cast<uint8_t>(kind);
  line.path_depth = static_cast<uint8_t>(engine_state->current_iteration);
}

void BackUpPv(SearchBlock* block, int ply) {
  PvRecord& parent = block->pv_lines[ply - 1];
  const PvRecord& child = block->pv_lines[ply];
  // Indexes are plies, so moves keep their places; a child line shorter than ply copies nothing,
  // leaving just the move that led here.
  for (int p = ply; p <= child.pathl && p < 65; p++) parent.path_moves[p] = child.path_moves[p];
  parent.pathl = child.pathl;
  parent.path_end = child.path_end;
  parent.path_depth = child.path_depth;
  parent.path_moves[ply - 1] = block->current_move[ply - 1];
}

void ResetKillersAndRepeats() {
  SearchBlock* root = engine_state->search_blocks[0];
  memset(root->killer_moves, 0, sizeof root->killer_moves);
  memset(root->repetition_list, 0, sizeof root->repetition_list);
}
