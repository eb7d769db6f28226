/*
 * Pins down formats the search relies on: the bit layout of a move word, the score where mates
 * begin, and how a principal variation travels from a leaf to lower plies. The variation tests
 * fill the first search block by hand, so no search runs.
 */
#include "search/search.h"
#include "support/engine_state_fixture.h"

namespace {

TEST(MoveWord, FieldsPackAsDocumented) {
  EXPECT_EQ(BuildMove(12, 28, pawn), 5900u);
  Move promotion = BuildMove(52, 59, pawn, rook, queen);
  // From fills bits 0-5, to 6-11, piece 12-14, captured 15-17 and promotion 18-20: 52 + 59*64 +
  // 1*4096 + 4*32768 + 5*262144 = 1449716.
  EXPECT_EQ(promotion, 1449716u);
  EXPECT_EQ(MoveFrom(promotion), 52);
  EXPECT_EQ(MoveTo(promotion), 59);
  EXPECT_EQ(MovePiece(promotion), pawn);
  EXPECT_EQ(MoveCaptured(promotion), rook);
  EXPECT_EQ(MovePromote(promotion), queen);
  Move en_passant = BuildMove(36, 43, pawn, pawn);
  EXPECT_EQ(en_passant, 39652u);
  EXPECT_TRUE(MoveIsTactical(en_passant));
  EXPECT_FALSE(MoveIsTactical(5900));
  EXPECT_LT(promotion, 1u << 21);
}

TEST(ScoreScale, MateStartsAboveThreshold) {
  EXPECT_FALSE(ScoreIsMate(32468));
  EXPECT_FALSE(ScoreIsMate(-32468));
  EXPECT_TRUE(ScoreIsMate(32469));
  EXPECT_TRUE(ScoreIsMate(-32469));
}

class PrincipalVariation : public EngineStateTest {};

TEST_F(PrincipalVariation, LeafAndBackUp) {
  SearchBlock* block = engine_state->search_blocks[0];
  engine_state->current_iteration = 7;
  block->current_move[1] = 5900;
  block->current_move[2] = 1234;
  block->current_move[3] = 4321;
  SetLeafPv(block, 4, 1);
  EXPECT_EQ(block->pv_lines[3].pathl, 3);
  EXPECT_EQ(block->pv_lines[3].path_moves[3], 4321u);
  EXPECT_EQ(block->pv_lines[3].path_end, 1);
  EXPECT_EQ(block->pv_lines[3].path_depth, 7);
  // Each call puts the current move of the ply below in front of the line, so the deepest ply goes
  // first: 4321, then 1234, then 5900.
  BackUpPv(block, 3);
  BackUpPv(block, 2);
  const PvRecord& line = block->pv_lines[1];
  EXPECT_EQ(line.pathl, 3);
  EXPECT_EQ(line.path_moves[1], 5900u);
  EXPECT_EQ(line.path_moves[2], 1234u);
  EXPECT_EQ(line.path_moves[3], 4321u);
  EXPECT_EQ(line.path_end, 1);
}

TEST_F(PrincipalVariation, EmptyLineCopiesNoMoves) {
  SearchBlock* block = engine_state->search_blocks[0];
  block->current_move[2] = 99;
  SetLeafPv(block, 3, 0);  // line of ply 2 ends where it starts
  // A length of 2 is below ply 3, so this line holds no move and the 777 must stay behind.
  block->pv_lines[3].pathl = 2;
  block->pv_lines[3].path_moves[3] = 777;
  block->current_move[2] = 55;
  BackUpPv(block, 3);
  EXPECT_EQ(block->pv_lines[2].pathl, 2);
  EXPECT_EQ(block->pv_lines[2].path_moves[2], 55u);
  EXPECT_NE(block->pv_lines[2].path_moves[3], 777u);
}

}  // namespace
