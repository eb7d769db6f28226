/*
 * Pins chosen entries of the lookup tables behind the index functions. King pairs are numbered
 * first, then the squares a man may take beside a king, and last the totals and running offsets
 * for groups of up to three men. An error in an early table would shift the indexes built on it.
 */
#include <gtest/gtest.h>

#include "egtb/egtb_fixture.h"

namespace {

int S(const char* text) { return SquareFromText(text); }

TEST(IndexTables, KingPairsAndSquareTables) {
  EXPECT_EQ(pawn_king_pair_index[S("a1")][S("c1")], 0);
  EXPECT_EQ(pawn_king_pair_index[S("d8")][S("h8")], 1805);
  EXPECT_EQ(king_pair_index[S("a1")][S("c1")], 0);
  EXPECT_EQ(king_pair_index[S("d4")][S("h8")], 461);
  // Two reasons for having no number: e1 is outside the left half that holds the first king when
  // there are pawns, and b2 and a3 are adjacent.
  EXPECT_EQ(pawn_king_pair_index[S("e1")][S("e8")], no_king_pair);
  EXPECT_EQ(king_pair_index[S("b2")][S("a3")], no_king_pair);
  EXPECT_EQ(quadrant_xor[S("h8")], 63);
  EXPECT_EQ(quadrant_xor[S("e4")], 7);
  EXPECT_EQ(transpose_square[S("e4")], S("d5"));
  EXPECT_EQ(triangle_mask[S("d4")] + triangle_mask[S("a2")], 1);
}

TEST(IndexTables, SquareCountsAndNumbering) {
  PrepareIndexTables();
  struct {
    int kind;
    const char* king;
    // Squares left after removing the king's own and those from which the man gives a check that
    // cannot be blocked. A knight (2) loses b3 and c2 for a1, so 64 - 1 - 2 = 61; a rook (4) loses
    // only the adjacent squares, so d4 leaves 64 - 1 - 4 = 59. Pawn kind 1 loses its checking
    // squares too, kind 0 does not.
    int count;
  } cases[] = {{0, "e1", 48}, {0, "e2", 47}, {1, "e8", 46}, {1, "e5", 45}, {2, "a1", 61}, {2, "d4", 55},
               {3, "a1", 62}, {3, "d4", 59}, {4, "a1", 61}, {4, "d4", 59}, {5, "a1", 60}, {5, "d4", 55}};
  for (auto& c : cases) EXPECT_EQ(square_count[c.kind][S(c.king)], c.count) << c.kind << " " << c.king;
  EXPECT_EQ(square_numbering[4][S("d8") * 64 + S("h1")], 7);
}

TEST(IndexTables, GroupTotalsAndOffsets) {
  PrepareIndexTables();
  auto key = [](std::initializer_list<int> kinds) {
    int list[3], n = 0;
    for (int k : kinds) list[n++] = k;
    return KindSetKey(n, list);
  };
  struct {
    std::initializer_list<int> kinds;
    int32_t total;
  } pawn_sets[] = {{{0}, 84012},       {{1}, 81664},       {{2}, 102748},     {{3}, 106500},
                   {{4}, 105684},      {{5}, 100212},      {{0, 0}, 1912372}, {{1, 1}, 1806671},
                   {{2, 1}, 4648581},  {{0, 0, 0}, 28388716}, {{1, 1, 1}, 26061704}, {{5, 4, 3}, 346191120}};
  for (auto& c : pawn_sets) EXPECT_EQ(PawnGroupTotal(key(c.kinds)), c.total);
  struct {
    std::initializer_list<int> kinds;
    int32_t total;
  } sets[] = {{{2}, 26282},     {{3}, 27243},       {{4}, 27036},          {{5}, 25635},
              {{2, 2}, 735304}, {{3, 2}, 1550621}, {{4, 3, 2}, 90787360}, {{5, 5, 5}, 12489057}};
  for (auto& c : sets) EXPECT_EQ(GroupTotal(key(c.kinds)), c.total);
  const int32_t* rook = GroupOffsets(key({4}));
  // Offsets are running sums over the king pairs. The first pair, a1 and c1, leaves 59 rook
  // squares, so the second starts at 59 and the fifth at 4 * 59 = 236.
  EXPECT_EQ(rook[1], 59);
  EXPECT_EQ(rook[4], 236);
  // The order of kinds in a set does not matter.
  EXPECT_EQ(key({2, 3, 4}), key({4, 3, 2}));
  // A second build keeps the tables it made.
  uint8_t* numbering = square_numbering[0];
  BuildIndexOffsetTables();
  EXPECT_EQ(square_numbering[0], numbering);
}

}  // namespace
