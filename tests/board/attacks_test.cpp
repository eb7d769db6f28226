#include "board/board.h"
#include "board/tree_walk.h"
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

// The attackers of a square found without the lookup tables: pawns, knights and kings
// from their step patterns, sliders by walking their rays.
uint64_t ReferenceAttackers(const Position& position, int square, int side) {
  const uint64_t* men = position.sets[side];
  const uint64_t occupied = position.w_occupied | position.b_occupied;
  uint64_t found = 0;
  for (int from = 0; from < 64; from++) {
    const uint64_t bit = uint64_t{1} << from;
    if (!(men[0] & bit)) continue;
    int files = FileOf(square) - FileOf(from), ranks = RankOf(square) - RankOf(from);
    int file_gap = files < 0 ? -files : files, rank_gap = ranks < 0 ? -ranks : ranks;
    bool hits = false;
    if (men[pawn] & bit) hits = file_gap == 1 && ranks == (side ? 1 : -1);
    if (men[knight] & bit) hits = file_gap * rank_gap == 2;
    if (men[king] & bit) hits = file_gap <= 1 && rank_gap <= 1 && file_gap + rank_gap > 0;
    if ((men[bishop] | men[queen]) & bit) hits = hits || (SliderRayAttacks(from, occupied, 0) >> square & 1);
    if ((men[rook] | men[queen]) & bit) hits = hits || (SliderRayAttacks(from, occupied, 1) >> square & 1);
    if (hits) found |= bit;
  }
  return found;
}

// Every square, both sides, at every node of whole trees: the fast tests skip lookups
// when no slider stands on the square's lines, and must still agree with the walk.
TEST_F(AttacksTest, AttackTestsAgreeWithRayWalksOverWholeTrees) {
  SearchBlock* root = Root();
  for (const char* fen : {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
                          "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
                          "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -"}) {
    SetUpFen(fen);
    int mismatches = 0;
    TreeWalk walk;
    walk.at_node = [&](int, int) {
      const Position& position = root->position;
      const uint64_t occupied = position.w_occupied | position.b_occupied;
      for (int square = 0; square < 64; square++) {
        uint64_t both = 0;
        for (int side = 0; side < 2; side++) {
          uint64_t expected = ReferenceAttackers(position, square, side);
          both |= expected;
          if (SideAttacksSquare(root, square, side) != (expected != 0) && mismatches++ < 3)
            ADD_FAILURE() << fen << ": attack test on square " << square << " side " << side;
        }
        if (AttackersOfSquare(root, square, occupied) != both && mismatches++ < 3)
          ADD_FAILURE() << fen << ": attackers of square " << square;
      }
    };
    root->ply_status[1] = root->ply_status[0];
    walk.Walk(root, 1, 2, wtm);
    EXPECT_EQ(mismatches, 0) << fen;
    EXPECT_GT(walk.nodes, 100u) << fen;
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
