#include "board/board.h"
#include "search/search.h"
#include "support/board_fixture.h"

namespace {

int Sq(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

using AttacksTest = BoardTest;

TEST_F(AttacksTest, SideAttacksSquareByEveryKind) {
  struct Case {
    const char* fen;
    const char* square;
    int side, expected;
  } const cases[] = {
      {"4k3/8/8/8/8/8/3P4/4K3 w - -", "e3", 1, 1},   // pawn
      {"4k3/8/8/8/8/8/3P4/4K3 w - -", "d3", 1, 0},   // a pawn does not attack ahead
      {"4k3/8/8/8/8/8/3p4/4K3 w - -", "e1", 0, 1},   // black pawn attacks downward
      {"4k3/8/8/8/8/8/8/1N2K3 w - -", "c3", 1, 1},   // knight
      {"4k3/8/8/8/8/8/1P6/B3K3 w - -", "d4", 1, 0},  // bishop blocked
      {"4k3/8/8/8/8/8/8/B3K3 w - -", "h8", 1, 1},    // bishop along the diagonal
      {"4k3/8/8/8/8/8/8/R3K3 w - -", "a8", 1, 1},    // rook
      {"4k3/8/8/8/8/8/8/R3K3 w - -", "b2", 1, 0},
      {"4k3/8/8/8/8/8/8/Q3K3 w - -", "d4", 1, 1},    // queen on a diagonal
      {"4k3/8/8/8/8/8/8/4K3 w - -", "f2", 1, 1},     // king
      // A pinned man still attacks.
      {"4k3/4r3/8/8/8/8/4N3/4K3 w - -", "d4", 1, 1},
  };
  for (const auto& c : cases) {
    SetUpFen(c.fen);
    EXPECT_EQ(SideAttacksSquare(Root(), Sq(c.square), c.side), c.expected) << c.fen << " " << c.square;
  }
}

TEST_F(AttacksTest, ExchangeValues) {
  struct Case {
    const char* fen;
    const char* from;
    const char* to;
    int side, expected;
  } const cases[] = {
      // Pawn takes a knight defended by a pawn.
      {"4k3/8/2p5/3n4/4P3/8/8/4K3 w - -", "e4", "d5", 1, 200},
      // Rook takes a pawn defended by a pawn.
      {"4k3/8/2p5/3p4/8/8/8/3RK3 w - -", "d1", "d5", 1, -400},
      // Queen takes a pawn defended by a rook; the second queen behind answers.
      {"3rk3/8/8/3p4/8/8/3Q4/3QK3 w - -", "d2", "d5", 1, -300},
      // No further attackers: the captured man's value.
      {"4k3/8/8/3r4/8/8/8/3RK3 w - -", "d1", "d5", 1, 500},
      // Pawn takes a rook defended by a pawn: the knight behind changes nothing.
      {"4k3/2n5/4p3/3r4/2P2N2/8/8/4K3 w - -", "c4", "d5", 1, 400},
      // The king takes last and only when safe.
      {"4k3/8/8/8/8/8/3pK3/8 w - -", "e2", "d2", 1, 100},
      {"4k3/8/8/8/8/4p3/3pK3/8 w - -", "e2", "d2", 1, -9800},
      // A move to an empty attacked square loses the man.
      {"4k3/8/8/3p4/8/8/8/4K1N1 w - -", "g1", "e3", 1, 0},
      {"4k3/8/8/3p4/8/4N3/8/4K3 w - -", "e3", "c4", 1, -300},
  };
  for (const auto& c : cases) {
    SetUpFen(c.fen);
    EXPECT_EQ(ExchangeScore(Root(), Sq(c.from), Sq(c.to), c.side), c.expected) << c.fen;
  }
}

}  // namespace
