/*
 * Sets up positions from FEN and compares the evaluator's results with exact numbers. Whole scores
 * are read from the side to move, while single terms are called directly on the root block. Where
 * a term test calls Score() first and drops the result, it does so for what that run leaves in the
 * block. The draw tests change the draw values in the shared engine state and put them back to
 * zero at their end, since other cases here expect a drawn ending to score exactly 0.
 */
#include <gtest/gtest.h>

#include "eval/eval_fixture.h"
#include "search/search.h"

namespace {
class ScorePositionTest : public EvalTest {};

TEST_F(ScorePositionTest, InitialPositionScoresTheMoveBonusForEitherSide) {
  SetUpPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  EXPECT_EQ(Score(), 5);
  SetUpPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -");
  EXPECT_EQ(Score(), 5);
  // Bound after the second Score(), so the checks below look at the entry left by the position
  // with Black to move.
  const PawnTableEntry& entry = Root()->pawn_entry;
  EXPECT_EQ(entry.score, 0);
  EXPECT_EQ(entry.open_files, 0);
  EXPECT_EQ(entry.pawn_scale, 64);
  for (int side = 0; side < 2; side++) {
    EXPECT_EQ(entry.weak_count[side], 0);
    EXPECT_EQ(entry.passed_files[side], 0);
    EXPECT_EQ(entry.candidate_files[side], 0);
    EXPECT_EQ(entry.hidden_passer_files[side], 0);
  }
}

struct ScoredPosition {
  const char* fen;
  int score;  // side to move
  const char* why;
};

TEST_F(ScorePositionTest, ConcreteScores) {
  const ScoredPosition cases[] = {
      {"4k3/8/8/8/8/8/8/3NK3 w - -", 0, "a lone knight cannot win"},
      {"4k3/8/8/8/8/8/8/3NK3 b - -", 0, "a lone knight cannot win"},
      // 500 rook, 32 rook adjustment, 90 bad trade, 5 to move, mop-up (2 - 3) x -10 + 200.
      {"k7/8/2K5/8/8/8/8/7R w - -", 837, "king and rook against a cornered king"},
      {"k7/8/2K5/8/8/8/8/7R b - -", -827, "the same, the lone side to move"},
  };
  // The 5 goes to the side to move, so the two rook rows are not exact negatives: White's 832
  // without it gives 832 + 5 = 837, and Black to move sees -832 + 5 = -827.
  for (const ScoredPosition& c : cases) {
    SetUpPosition(c.fen);
    EXPECT_EQ(Score(), c.score) << c.why << ": " << c.fen;
  }
}

TEST_F(ScorePositionTest, DrawnMaterialScoresTheDrawScore) {
  // The value is White's view of a draw: a drawn ending scores 30 with White to move and -30 with
  // Black to move.
  engine_state->draw_value[1] = 30;
  SetUpPosition("4k3/8/8/8/8/8/8/3NK3 w - -");
  EXPECT_EQ(Score(), 30);
  SetUpPosition("4k3/8/8/8/8/8/8/3NK3 b - -");
  EXPECT_EQ(Score(), -30);
  // A lone pawn against a knight: neither side gets past the draw score.
  SetUpPosition("4k3/8/8/8/8/8/4P3/3nK3 w - -");
  EXPECT_EQ(Score(), 30);
  engine_state->draw_value[1] = 0;
}

TEST_F(ScorePositionTest, EndgameRules) {
  SetUpPosition("k7/8/2K5/8/8/8/8/7R w - -");
  // Called straight after set-up with no Score() before it, as are the other calls in this test.
  EXPECT_EQ(ScoreLoneKingMopUp(Root(), 1), 210);
  SetUpPosition("8/8/8/8/8/2K5/8/3B1N1k w - -");
  EXPECT_EQ(ScoreLoneKingMopUp(Root(), 1), 99) << "light bishop, king in the light corner";
  SetUpPosition("8/8/8/8/8/2K5/8/4BN1k w - -");
  EXPECT_EQ(ScoreLoneKingMopUp(Root(), 1), 30) << "dark bishop: h1 is far from the dark corners";

  struct CanWin {
    const char* fen;
    int side, expected;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/3NK3 w - -", 1, 0},    {"4k3/8/8/8/8/8/8/2NNK3 w - -", 1, 0},
      {"4k3/4p3/8/8/8/8/8/2NNK3 w - -", 1, 1}, {"8/8/8/3k4/8/8/8/b3KR2 w - -", 1, 0},
      {"3k4/8/8/8/8/8/8/b3KR2 w - -", 1, 1},   {"1k6/8/8/8/8/8/P7/2B1K3 w - -", 1, 0},
      {"8/4k3/8/4P3/3K4/8/8/r2R4 w - -", 1, 0}, {"k7/8/8/8/4PK2/8/8/r2R4 w - -", 1, 1},
  };
  // Several rows differ from a neighbour in one fact that flips the answer: two knights win only
  // once the enemy has a pawn, and a rook against a bishop wins with the king on d8 but not on d5.
  for (const CanWin& c : cases) {
    SetUpPosition(c.fen);
    EXPECT_EQ(SideCanWin(Root(), c.side), c.expected) << c.fen;
  }
}

TEST_F(ScorePositionTest, PawnRaces) {
  SetUpPosition("8/8/8/8/8/8/P7/K6k w - -");
  Score();
  // 525 + 50 less ten for each move to promotion: a2 needs five because its first step is double.
  // The a5 pawn with its king on b7 gets a flat 525 instead.
  EXPECT_EQ(ScorePawnRaces(Root(), 1), 525 + 50 - 50);
  SetUpPosition("8/1K6/8/P7/8/8/8/7k w - -");
  Score();
  EXPECT_EQ(ScorePawnRaces(Root(), 1), 525);
  SetUpPosition("7k/8/8/8/8/8/p7/7K b - -");
  Score();
  // Negative although Black is to move and wins: this term is White's view, unlike Score(). The
  // pawn is one move from promotion, hence the 10.
  EXPECT_EQ(ScorePawnRaces(Root(), 0), -(525 + 50 - 10));
  // The tempo flags: White's comes from its fastest pawn (b6, clear), not its
  // highest file (g5, set); Black's d-pawn sets its own, so White wins.
  SetUpPosition("8/8/KP6/3p2P1/4k3/8/8/8 w - -");
  Score();
  EXPECT_EQ(ScorePawnRaces(Root(), 1), 525 + 50 - 20);
  // White has no unstoppable pawn and its b-pawn sets the flag: both flags, no decision.
  SetUpPosition("8/8/8/3K2k1/1P2P2p/8/8/8 b - -");
  Score();
  EXPECT_EQ(ScorePawnRaces(Root(), 0), 0);
}

TEST_F(ScorePositionTest, PieceTermsByHand) {
  SetUpPosition("6k1/8/2p5/1p6/N7/2P5/1P6/4K3 w - -");
  Score();
  EXPECT_EQ(ScoreKnights(Root(), 1), -33);
  SetUpPosition("4k3/8/8/3N4/4P3/8/8/4K3 w - -");
  Score();
  EXPECT_EQ(ScoreKnights(Root(), 1), 24);
  SetUpPosition("8/8/8/7k/3B4/8/K7/8 w - -");
  Score();
  EXPECT_EQ(ScoreSliderMobility(Root(), 1), 34 - 16);
  // Two bishops of 34 each: 34 + 34 - 32 + min(34 x 34 / 16 + 8, 70).
  SetUpPosition("8/8/8/7k/3BB3/8/K7/8 w - -");
  Score();
  // The cap decides here: 34 x 34 / 16 is 72 in integers, plus 8 makes 80, cut to 70.
  EXPECT_EQ(ScoreSliderMobility(Root(), 1), 34 + 34 - 32 + 70);
  SetUpPosition("7k/8/8/8/8/7K/8/R7 w - -");
  Score();
  // Integer arithmetic, multiplied before it is divided: 11 x 6 = 66, and 66 / 10 gives 6.
  EXPECT_EQ(ScoreSliderMobility(Root(), 1), (27 - 16) * 6 / 10);
}

// The fade runs toward the draw score: continuous at 81, the draw score itself
// from 101 on, and a drawn ending stays exactly at the draw score.
TEST_F(ScorePositionTest, FiftyMoveFadeRunsTowardTheDrawScore) {
  // Pairs on either side of both edges, 80/81 and 100/101, then counts far past the end up to 255,
  // the most a uint8_t holds.
  const int counts[] = {80, 81, 90, 100, 101, 102, 150, 255};
  for (int draw : {0, 30, -45}) {
    engine_state->draw_value[1] = draw;
    engine_state->draw_value[0] = -draw;
    SetUpPosition("4k3/pp6/8/8/8/8/PPP5/4K3 w - -");
    int raw = Score();
    // The fade must come down to the draw score from above, or the EXPECT_GE below would not hold.
    ASSERT_GT(raw, draw);
    for (int count : counts) {
      Root()->ply_status[1].rule50_count = static_cast<uint8_t>(count);
      // With raw 200 above the draw score, count 81 keeps 200 x 20 / 20 = 200, count 90 keeps 110,
      // count 100 keeps 10 and count 101 keeps nothing. Without the max, higher counts would run
      // past the draw score.
      int expected = count <= 80 ? raw : (raw - draw) * std::max(0, 101 - count) / 20 + draw;
      EXPECT_EQ(Score(), expected) << "draw " << draw << ", count " << count;
      EXPECT_GE(Score(), draw) << "draw " << draw << ", count " << count;
    }
    SetUpPosition("4k3/8/8/8/8/8/8/3NK3 b - -");
    for (int count : counts) {
      Root()->ply_status[1].rule50_count = static_cast<uint8_t>(count);
      EXPECT_EQ(Score(), -draw) << "drawn ending, draw " << draw << ", count " << count;
    }
  }
  engine_state->draw_value[0] = engine_state->draw_value[1] = 0;
}
}  // namespace
