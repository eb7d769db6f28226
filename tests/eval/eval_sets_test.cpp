/*
 * Checks the precomputed square sets of the evaluation against sets spelled out by square name or
 * by files and ranks. The suite builds the tables once, and the tests only read them, so their
 * order does not matter. Expected values come from two small helpers, which keep the cases
 * readable as board regions instead of raw bit patterns.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "eval/eval.h"
#include "eval/eval_fixture.h"

namespace {


uint64_t Squares(std::initializer_list<const char*> names) {
  uint64_t set = 0;
  for (const char* name : names) set |= 1ull << Square(name);
  return set;
}

// Every square of the given files (bit f = file f) on ranks first..last (1-based).
uint64_t Block(int files, int first, int last) {
  // Block(0x38, 5, 8) walks ranks 4 to 7 counted from zero and takes bits 3 to 5, files d to f:
  // twelve squares.
  uint64_t set = 0;
  for (int rank = first - 1; rank < last; rank++)
    for (int file = 0; file < 8; file++)
      if (files >> file & 1) set |= 1ull << (rank * 8 + file);
  return set;
}

class EvalSetsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    BuildEvalSets();
    BuildPawnRaceSets();
  }
};

TEST_F(EvalSetsTest, PawnMasks) {
  EXPECT_EQ(passed_mask[1][Square("e4")], Block(0x38, 5, 8));
  EXPECT_EQ(passed_mask[0][Square("a1")], 0u);
  EXPECT_EQ(passed_mask[0][Square("h5")], Block(0xc0, 1, 4));
  // Side 0 looks up the board here, while in passed_mask it looks down. The pawn's own file is
  // left out: 0x05 is files a and c.
  EXPECT_EQ(pawn_attack_span[0][Square("b2")], Block(0x05, 3, 8));
  EXPECT_EQ(pawn_attack_span[1][Square("c7")], Block(0x0a, 1, 6));
  EXPECT_EQ(pawn_attack_span[1][Square("c8")], 0u);
  EXPECT_EQ(pawn_attack_span[0][Square("d1")], 0u);
  EXPECT_EQ(adjacent_files_mask[Square("a5")], Block(0x02, 1, 8));
  EXPECT_EQ(adjacent_files_mask[Square("e1")], Block(0x28, 1, 8));
  EXPECT_EQ(ep_neighbours[Square("e4")], Squares({"d4", "f4"}));
  EXPECT_EQ(ep_neighbours[Square("a5")], Squares({"b5"}));
  EXPECT_EQ(ep_neighbours[Square("e3")], 0u);
}

TEST_F(EvalSetsTest, StopperZonesUseTheRanksBeforePromotion) {
  EXPECT_EQ(stopper_zone_right[1][1], Squares({"c6", "c7", "d6", "d7"}));
  EXPECT_EQ(stopper_zone_left[1][1], Squares({"a6", "a7"}));
  // For side 0 the zone lies on ranks 2 and 3. File index 4 is e, so the two files to its left are
  // c and d.
  EXPECT_EQ(stopper_zone_left[0][4], Squares({"c2", "c3", "d2", "d3"}));
  EXPECT_EQ(stopper_zone_left[1][0], 0u);
  EXPECT_EQ(stopper_zone_right[0][7], 0u);
}

TEST_F(EvalSetsTest, IslandsAndFixedSets) {
  EXPECT_EQ(island_count[0], 0);
  EXPECT_EQ(island_count[0x05], 2);
  EXPECT_EQ(island_count[0xff], 1);
  EXPECT_EQ(island_count[0x55], 4);
  EXPECT_TRUE(dark_squares & Squares({"a1", "h8", "c1"}));
  EXPECT_FALSE(dark_squares & Squares({"a8", "h1", "b1"}));
  EXPECT_EQ(__builtin_popcountll(dark_squares), 32);
  EXPECT_EQ(inner_squares, Block(0x7e, 2, 7));
  EXPECT_EQ(__builtin_popcountll(inner_squares), 36);
  EXPECT_EQ(files_b_to_g, Block(0x7e, 1, 8));
  EXPECT_EQ(not_file_a, Block(0xfe, 1, 8));
  EXPECT_EQ(not_file_h, Block(0x7f, 1, 8));
  EXPECT_EQ(rank_3_squares, Block(0xff, 3, 3));
  EXPECT_EQ(rank_6_squares, Block(0xff, 6, 6));
}

TEST_F(EvalSetsTest, RaceRegions) {
  EXPECT_EQ(race_reach[1][1][Square("e2")], Block(0xff, 3, 8));
  // The second index is the side to move. From e2 the double step leaves five moves, and the other
  // side moving first adds one king step, so rank 2 joins.
  EXPECT_EQ(race_reach[1][0][Square("e2")], Block(0xff, 2, 8));
  EXPECT_EQ(race_reach[0][0][Square("d7")], Block(0xff, 1, 6));
  // A pawn on a5, its side to move: three moves, so kings within three squares of a8.
  EXPECT_EQ(race_reach[1][1][Square("a5")], Block(0x0f, 5, 8));
  EXPECT_EQ(race_reach[1][0][Square("a5")], Block(0x1f, 4, 8));
  EXPECT_EQ(race_reach[1][1][Square("a1")], 0u);
}
}  // namespace
