/*
 * Checks the board code's bit scans and lookup tables against answers worked out by hand or by a
 * slower method. The fixture rebuilds the tables before each test and the tests only read them, so
 * their order does not matter. Sliding attacks are compared with walks along ray_mask over the
 * subsets of each square's mask, so that comparison rests on the ray table and the bit scans being
 * right.
 */
#include <vector>

#include "board/board.h"
#include "support/board_fixture.h"

namespace {

// The shifted one is 64 bits wide because an int could not reach the upper squares, such as h8 at
// 63.
uint64_t Squares(std::initializer_list<int> squares) {
  uint64_t set = 0;
  for (int s : squares) set |= uint64_t{1} << s;
  return set;
}

class BitTablesTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildBoardTables(); }
};

TEST_F(BitTablesTest, ScansOfEmptyAndSingleSets) {
  // LowestSetBit gives 64 for an empty set, and entry 64 of square_bit and square_clear is zero,
  // so that result can still be used as an index. HighestSetBit gives 16, which is also the number
  // of a3, so a caller has to test for an empty set first.
  EXPECT_EQ(LowestSetBit(0), 64);
  EXPECT_EQ(HighestSetBit(0), 16);
  EXPECT_EQ(CountSetBits(0), 0);
  EXPECT_EQ(square_bit[64], 0u);
  EXPECT_EQ(square_clear[64], 0u);
  for (int s = 0; s < 64; s++) {
    uint64_t set = uint64_t{1} << s;
    EXPECT_EQ(LowestSetBit(set), s);
    EXPECT_EQ(HighestSetBit(set), s);
    EXPECT_EQ(CountSetBits(set | 1), s ? 2 : 1);
    EXPECT_EQ(square_bit[s], set);
    EXPECT_EQ(square_clear[s], ~set);
  }
  EXPECT_EQ(LowestSetBit(0x8000000000000100ull), 8);
  EXPECT_EQ(HighestSetBit(0x8000000000000100ull), 63);
  // The 16-bit tables give the same answers quarter by quarter.
  EXPECT_EQ(msb_table16[0], 16);
  EXPECT_EQ(lsb_table16[0], 16);
  EXPECT_EQ(msb_table16[0x8001], 15);
  EXPECT_EQ(lsb_table16[0x8001], 0);
  EXPECT_EQ(msb_table8[0], 8);
  EXPECT_EQ(lsb_table8[0], 8);
  EXPECT_EQ(popcount8[0xff], 8);
}

TEST_F(BitTablesTest, FileMaskTables) {
  const int a = 1, b = 2, c = 4, d = 8, e = 16, h = 128;
  // Files c, d and e are bits 2, 3 and 4, and the first adjacent pair gives 3. Files a, c and e
  // hold no adjacent pair and give 0.
  EXPECT_EQ(first_pair8[c | d | e], 3);
  EXPECT_EQ(first_pair8[a | c | e], 0);
  EXPECT_EQ(inner_gap8[a | h], 6);
  EXPECT_EQ(inner_gap8[0], 0);
  EXPECT_EQ(inner_gap8[d], 0);
  // Against c, two files away, file a counts as outside; against its neighbour b it does not,
  // though wing_reach still counts it.
  EXPECT_EQ(wing_outside[a][c], 1);
  EXPECT_EQ(wing_outside[a][b], 0);
  EXPECT_EQ(wing_reach[a][b], 1);
  EXPECT_EQ(wing_outside[a | h][0], 2);
  EXPECT_EQ(wing_reach[a | h][0], 2);
  EXPECT_EQ(wing_outside[e][0], 1);
  EXPECT_EQ(wing_reach[e][0], 1);
  EXPECT_EQ(wing_outside[0][a], 0);
  EXPECT_EQ(wing_reach[0][0], 0);
}

TEST_F(BitTablesTest, SquareSetsAndStepTables) {
  EXPECT_EQ(beside_squares[0], 0u);
  EXPECT_EQ(beside_squares[8], Squares({9}));          // a2
  EXPECT_EQ(beside_squares[15], Squares({14}));        // h2
  EXPECT_EQ(pawn_support[1][28], Squares({27, 29, 19, 21}));  // e4: d4 f4 d3 f3
  EXPECT_EQ(pawn_support[0][28], Squares({27, 29, 35, 37}));  // d4 f4 d5 f5
  EXPECT_EQ(pawn_support[1][9], Squares({8, 10}));     // b2: rank 1 is no support square
  EXPECT_EQ(centre_pawn_start, Squares({11, 12, 51, 52}));
  EXPECT_EQ(kingside_rook_trap[1][2], Squares({6, 7, 15}));
  EXPECT_EQ(queenside_rook_trap[0][2], Squares({56, 57, 48}));
  EXPECT_EQ(pawn_hits[1][12], Squares({19, 21}));
  EXPECT_EQ(pawn_hits[1][56], 0u);
  EXPECT_EQ(pawn_hits[0][3], 0u);
  EXPECT_EQ(pawn_hits[0][8], Squares({1}));
  EXPECT_EQ(knight_hits[0], Squares({10, 17}));
  EXPECT_EQ(king_hits[7], Squares({6, 14, 15}));
  EXPECT_EQ(ray_mask[4][5], Squares({6, 7}));  // +1 from f1
  EXPECT_EQ(between_set[0][63], Squares({9, 18, 27, 36, 45, 54}));
  // Squares on no common line, and a square paired with itself, give all ones, while neighbours
  // give the empty set. The two cases must stay distinct.
  EXPECT_EQ(between_set[0][17], ~uint64_t{0});
  EXPECT_EQ(between_set[0][0], ~uint64_t{0});
  EXPECT_EQ(between_set[0][1], 0u);
  EXPECT_EQ(line_step[7][56], 7);
  EXPECT_EQ(line_step[56][7], -7);
  EXPECT_EQ(line_step[7][8], 0);  // h1 and a2 are not on one line
  EXPECT_EQ(line_step[3][3], 0);
}

// Walks the rays with the ray tables: up to the first blocker, which is included.
uint64_t RayTableAttacks(int square, uint64_t occupied, const std::vector<int>& directions) {
  uint64_t attacks = 0;
  for (int d : directions) {
    uint64_t ray = ray_mask[d][square];
    uint64_t blockers = ray & occupied;
    if (blockers) {
      bool upward = d == 2 || d == 3 || d == 4 || d == 5;
      // The nearest blocker is the lowest bit on a ray of rising square numbers and the highest
      // bit on a falling one.
      int first = upward ? LowestSetBit(blockers) : HighestSetBit(blockers);
      // Removing the blocker's own ray keeps the blocker: from f1 toward h1 with a man on g1, h1
      // goes and g1 stays.
      ray &= ~ray_mask[d][first];
    }
    attacks |= ray;
  }
  return attacks;
}

TEST_F(BitTablesTest, MagicAttacksEqualRayWalksForEveryOccupancy) {
  const std::vector<int> diagonal = {0, 1, 2, 3}, orthogonal = {4, 5, 6, 7};
  for (int square = 0; square < 64; square++) {
    for (int rook_kind = 0; rook_kind < 2; rook_kind++) {
      uint64_t mask = rook_kind ? rook_mask[square] : bishop_mask[square];
      int expected_size = rook_kind ? 64 - rook_shift[square] : 64 - bishop_shift[square];
      // On these four rook squares the index is one bit narrower than the mask, so different
      // occupancies have to share entries.
      bool folded = rook_kind && (square == 56 || square == 57 || square == 58 || square == 63);
      EXPECT_EQ(CountSetBits(mask), expected_size + (folded ? 1 : 0)) << square;
      uint64_t subset = 0;
      int failures = 0;
      do {
        // Squares outside the mask never change the answer.
        uint64_t occupied = subset | ~mask;
        occupied &= ~(uint64_t{1} << square);
        uint64_t looked_up = rook_kind ? RookAttacks(square, subset) : BishopAttacks(square, subset);
        uint64_t walked = RayTableAttacks(square, subset, rook_kind ? orthogonal : diagonal);
        uint64_t walked_full = RayTableAttacks(square, occupied, rook_kind ? orthogonal : diagonal);
        uint64_t looked_up_full = rook_kind ? RookAttacks(square, occupied) : BishopAttacks(square, occupied);
        if (looked_up != walked || looked_up_full != walked_full) failures++;
        // Steps through the subsets of the mask and returns to 0 after the last. Mask 101 gives
        // 000, 001, 100, 101, then 000, which is why the test stands at the end of the loop.
        subset = (subset - mask) & mask;
      } while (subset);
      EXPECT_EQ(failures, 0) << "square " << square << (rook_kind ? " rook" : " bishop");
    }
  }
  // The rook's own square is in the occupancy and must not matter; the blockers on a4 and d1 are
  // included in the attacks.
  EXPECT_EQ(RookAttacks(0, Squares({0, 24, 3})), Squares({8, 16, 24, 1, 2, 3}));
  EXPECT_EQ(QueenAttacks(27, 0), RookAttacks(27, 0) | BishopAttacks(27, 0));
}

}  // namespace
