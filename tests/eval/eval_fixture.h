// Positions for evaluation tests: board and evaluation tables built, a pawn
// table allocated, the draw score 0.
#pragma once
#include <string>

#include "eval/eval.h"
#include "support/board_fixture.h"

class EvalTest : public BoardTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Sets the position up with its ply-0 status copied to ply 1.
  void SetUpPosition(const std::string& fen);
  // The full evaluation at ply 1 for the side to move.
  int Score();
  int ScoreWithWindow(int alpha, int beta);
};

int Square(const char* name);
