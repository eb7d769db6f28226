// Searches on real positions: board and evaluation tables built once, small
// hash tables wiped before every test, the output captured.
#pragma once
#include <string>

#include "support/board_fixture.h"

class SearchTest : public BoardTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Sets up the FEN, searches it to the depth in plies and returns the value; the output lands in output_.
  // rule50_count: the half-moves since the last capture or pawn move (set-up starts at 0).
  int SearchFen(const std::string& fen, int depth, int display_mask = 0, int rule50_count = 0);
  Move BestMove() const { return Root()->pv_lines[0].path_moves[1]; }
  std::string BestMoveText();
  std::string output_;
};

// Replaces the times in search output by "T" so runs compare byte for byte.
std::string MaskTimes(const std::string& text);
