/*
 * Checks single evaluation terms against sums worked out by hand, so a changed weight shows up in
 * the term it belongs to. Each position is first scored whole, then the term is called on the root
 * block that run has filled. The last two tests go further and write into the block by hand
 * between calls, to reach states the FEN alone does not give.
 */
#include <gtest/gtest.h>

#include "eval/eval_fixture.h"

namespace {
class TermsByHandTest : public EvalTest {
 protected:
  SearchBlock* Scored(const char* fen) {
    SetUpPosition(fen);
    Score();
    return Root();
  }
};

struct TermCase {
  const char* fen;
  // Null selects ScoreKingSafety, which takes a ply as well and so does not fit this pointer type.
  int (*term)(SearchBlock*, int);
  int side;
  int expected;
  const char* why;
};

// Values are from the named side's own view: the shut-in bishop is -174 for White and for Black
// alike. The two e5 passers differ only in the knight's square, so 136 against 172 isolates the 36
// a blockade costs. Sums are left written out where parts cancel, as in -12 - 12 - 12 + 36 = 0.
TEST_F(TermsByHandTest, PerSideTerms) {
  const TermCase cases[] = {
      {"1nb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB2BKR w - -", nullptr, 1, -40, "king g1 shuts in the rook on h1"},
      {"1nb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KB1R w - -", nullptr, 1, 0, "king e1: no trapped rook"},
      {"7k/8/6K1/7p/8/8/5PP1/8 w - -", nullptr, 1, 60 + 100, "king beside a lone enemy pawn"},
      {"4k3/B7/1p6/8/8/8/8/4K3 w - -", ScoreBishops, 1, -174, "bishop a7 shut in by b6"},
      {"4k3/8/8/8/8/1P6/b7/4K3 b - -", ScoreBishops, 0, -174, "bishop a2 shut in by b3"},
      {"4k3/2ppp3/8/8/8/8/2PPP3/2BRK3 w - -", ScoreRooks, 1, -16, "rook cut off from the open files"},
      {"4k3/8/8/P6P/8/8/8/4K3 w - -", ScorePassers, 1, 2 * 72 + 2 * 100 + 5 * 50, "split outside passers"},
      {"4k3/8/8/6PP/8/8/8/4K3 w - -", ScorePassers, 1, 2 * 72 + 80 + 2 * 100, "connected outside passers"},
      {"4k3/8/4n3/4P3/8/8/8/4K3 w - -", ScorePassers, 1, 72 - 36 + 100, "blockaded passer"},
      {"n3k3/8/8/4P3/8/8/8/4K3 w - -", ScorePassers, 1, 72 + 100, "free passer"},
      {"r1bqkb1r/pppppppp/2n2n2/8/8/2N2N2/PPPPPPPP/R1BQKB1R w - -", ScoreMinorDevelopment, 1, 36, "knights out, pawns on both wings"},
      {"rnbqkbnr/pppppppp/8/8/8/3B4/PPPPPPPP/RNBQK1NR w - -", ScoreMinorDevelopment, 1, -12 - 12 - 12 + 36,
       "knights home, d2 blocked"},
      {"4k3/1pp3pp/8/8/8/8/1PP3PP/RN2K3 w - -", ScoreMinorDevelopment, 1, 36, "endgame: only both wings count"},
  };
  for (const TermCase& c : cases) {
    SearchBlock* block = Scored(c.fen);
    int value = c.term ? c.term(block, c.side) : ScoreKingSafety(block, 1, c.side);
    EXPECT_EQ(value, c.expected) << c.why << ": " << c.fen;
  }
}

// Scoring side 1 limits the entry of side 0 to 0..15 and writes it back, so the call is made for
// its effect on the block and its result is dropped.
TEST_F(TermsByHandTest, EnemyKingPressureIsClampedAndStored) {
  SearchBlock* block = Scored("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  block->king_pressure[0] = 40;
  ScoreKingSafety(block, 1, 1);
  EXPECT_EQ(block->king_pressure[0], 15);
  block->king_pressure[0] = -5;
  ScoreKingSafety(block, 1, 1);
  EXPECT_EQ(block->king_pressure[0], 0);
}

TEST_F(TermsByHandTest, CastlingDevelopment) {
  SearchBlock* block = Scored("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  EXPECT_EQ(ScoreCastlingDevelopment(block, 1, 1), -20) << "both rights kept";
  struct {
    int status, expected;
  } cases[] = {{-3, 0}, {1, -30}, {2, -30}, {0, -60}, {3, -20}};
  for (const auto& c : cases) {
    // Written at ply 2, so the root's own rights at ply 1 stay as the FEN gave them. A status of 0
    // costs 60 here, while the last case, whose root never had rights, expects only -12.
    block->ply_status[2].castle_status[1] = static_cast<int8_t>(c.status);
    EXPECT_EQ(ScoreCastlingDevelopment(block, 2, 1), c.expected) << c.status;
  }
  block = Scored("rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  // Set after Scored(), which sets the position up afresh. The same status costs 30 while the
  // enemy queen is on the board.
  block->ply_status[2].castle_status[1] = 1;
  EXPECT_EQ(ScoreCastlingDevelopment(block, 2, 1), -10) << "no enemy queen";
  block = Scored("rnbqkbnr/pppppppp/8/8/3P4/2N5/PPP1PPPP/R1BQKBNR w - -");
  EXPECT_EQ(ScoreCastlingDevelopment(block, 1, 1), -12) << "no rights, the thematic test still counts";
}
}  // namespace
