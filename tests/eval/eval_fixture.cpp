/*
 * Prepares the shared tables for each evaluation test and scores the root position at ply 1 for
 * the side to move, so a position must be set up first.
 */
#include "eval/eval_fixture.h"

#include <cctype>

// Squares count from a1 = 0 along the ranks: "e4" gives 3 * 8 + 4 = 28.
int Square(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

void EvalTest::SetUp() {
  BoardTest::SetUp();
  static bool built = false;
  if (!built) {
    BuildEvalSets();
    BuildPawnRaceSets();
    built = true;
  }
  if (!pawn_table) ResizePawnTable(15);
  MirrorBlackTables();
  engine_state->draw_value[0] = engine_state->draw_value[1] = 0;
}

void EvalTest::TearDown() {
  ClearPawnHash();
  BoardTest::TearDown();
}

void EvalTest::SetUpPosition(const std::string& fen) {
  SetUpFen(fen);
  // A refused set-up falls back to the initial position: catch it here.
  int men = 0;
  // Only the board field counts, since side and castling letters would add men.
  for (char c : fen.substr(0, fen.find(' ')))
    if (isalpha(static_cast<unsigned char>(c))) men++;
  ASSERT_EQ(Root()->position.TotalAllPieces, men) << "position refused: " << fen;
  Root()->ply_status[1] = Root()->ply_status[0];
}

int EvalTest::Score() { return ScoreWithWindow(-99999, 99999); }

int EvalTest::ScoreWithWindow(int alpha, int beta) { return ScorePosition(Root(), 1, wtm, alpha, beta); }
