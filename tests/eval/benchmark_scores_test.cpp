#include <gtest/gtest.h>

#include <cstdio>

#include "eval/eval_fixture.h"

namespace {
class BenchmarkScoresTest : public EvalTest {};

// The static evaluation of the benchmark positions, pinned so that any change
// of a term or of the driver shows up in review.
TEST_F(BenchmarkScoresTest, BenchmarkPositionsScoreAsPinned) {
  struct Pinned {
    const char* fen;
    int score;
  } positions[] = {
      {"3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - -", 47},
      {"rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq -", 88},
      {"4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w - -", -7},
      {"r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - -", -31},
      {"2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1 b - -", 12},
      {"r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1 b kq -", -53},
  };
  for (const Pinned& p : positions) {
    SetUpPosition(p.fen);
    int score = Score();
    printf("%5d  %s\n", score, p.fen);
    EXPECT_EQ(score, p.score) << p.fen;
  }
}
}  // namespace
