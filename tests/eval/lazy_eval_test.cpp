/*
 * Checks when the evaluation may stop early because the score is far outside the search window.
 * Each test takes the full score, measures the piece and mobility terms by calling them directly,
 * and subtracts them to predict what a shortened evaluation returns. Narrow windows placed around,
 * far from and just at the margin then show which stage was skipped.
 */
#include <gtest/gtest.h>

#include "eval/eval_fixture.h"

namespace {
class LazyEvalTest : public EvalTest {
 protected:
  // What the piece terms and mobility add, White's view, as the driver orders them.
  void MeasureTerms(int* pieces, int* mobility) {
    SearchBlock* block = Root();
    // The terms are called outside the driver, so the pressure is cleared here to keep the earlier
    // evaluation out of the measurement.
    block->king_pressure[0] = block->king_pressure[1] = 0;
    int (*const per_side[])(SearchBlock*, int) = {ScoreMinorDevelopment, ScoreKnights, ScoreBishops, ScoreRooks,
                                                   ScoreQueens};
    *pieces = 0;
    for (auto term : per_side) *pieces += term(block, 1) - term(block, 0);
    *pieces += ScoreKingSafety(block, 1, 1) - ScoreKingSafety(block, 1, 0);
    *mobility = ScoreSliderMobility(block, 1) - ScoreSliderMobility(block, 0);
  }
};

TEST_F(LazyEvalTest, WindowsFarFromTheScoreSkipTheTerms) {
  const char* fens[] = {
      "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ -",
      "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R b KQ -",
      "2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1 b - -",
  };
  for (const char* fen : fens) {
    SetUpPosition(fen);
    int full = Score();
    int pieces, mobility;
    MeasureTerms(&pieces, &mobility);
    // Scores are for the side to move but the measured terms are White's view. With Black to move,
    // terms worth 30 to White are taken out by adding 30.
    int sign = wtm ? 1 : -1;
    int without_pieces = full - sign * (pieces + mobility);
    int without_mobility = full - sign * mobility;
    EXPECT_EQ(ScoreWithWindow(full - 1, full + 1), full) << fen;
    EXPECT_EQ(ScoreWithWindow(full + 1000, full + 1001), without_pieces) << fen;
    EXPECT_EQ(ScoreWithWindow(full - 1001, full - 1000), without_pieces) << fen;

    // Past the mobility margin only (16 per bishop and rook, 12, 32 for the pairs here).
    const Position& p = Root()->position;
    int sliders = p.TotalBishops[0] + p.TotalBishops[1] + p.TotalRooks[0] + p.TotalRooks[1];
    // Each position here has eight sliders and a bishop pair, so the margin is 128 + 12 + 32 =
    // 172.
    int margin = 16 * sliders + 12 + (p.TotalBishops[0] >= 2 || p.TotalBishops[1] >= 2 ? 32 : 0);
    int alpha = without_mobility + margin;
    ASSERT_LT(alpha, without_pieces + 300) << "the first cut must not fire";
    // The score without mobility plus the margin just equals alpha, so mobility cannot raise it
    // above alpha and is skipped. One point lower, it could, and the full score is needed.
    EXPECT_EQ(ScoreWithWindow(alpha, alpha + 1), without_mobility) << fen;
    EXPECT_EQ(ScoreWithWindow(alpha - 1, alpha), full) << fen;
  }
}

TEST_F(LazyEvalTest, NoLazyCutWhenASideCannotWin) {
  // A lone knight cannot win, so every term counts whatever the window.
  SetUpPosition("4k3/4p3/8/8/3r4/8/8/3NK3 w - -");
  int full = Score();
  int pieces, mobility;
  MeasureTerms(&pieces, &mobility);
  // If the terms summed to zero, a skipped evaluation would equal the full one and the checks
  // below would prove nothing.
  ASSERT_NE(pieces + mobility, 0);
  EXPECT_LT(full, 0);
  EXPECT_EQ(ScoreWithWindow(full + 1000, full + 1001), full);
  EXPECT_EQ(ScoreWithWindow(full - 1001, full - 1000), full);
}
}  // namespace
