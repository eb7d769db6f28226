/*
 * Pins the evaluation's term tables: their values, the numbered list that points at them, the
 * tables derived from them and their printed layout. The tables are globals that tests may edit in
 * place, and MirrorBlackTables must run after an edit before the derived black halves and king
 * danger values follow it. A test that edits a value therefore puts it back and mirrors again, so
 * later tests see the usual numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "eval/eval.h"
#include "eval/eval_fixture.h"
#include "support/engine_state_fixture.h"

namespace {


class EvalTermsTest : public EngineStateTest {
 protected:
  void SetUp() override {
    EngineStateTest::SetUp();
    MirrorBlackTables();
  }
};

struct NamedSquare {
  const int* table;
  const char* square;
  int value;
};

TEST_F(EvalTermsTest, SquareTablesHoldTheirValuesByName) {
  const NamedSquare cases[] = {
      {pawn_square_table[1], "d2", -12},  {pawn_square_table[1], "e4", 13},   {pawn_square_table[1], "a7", 70},
      {pawn_square_table[1], "d6", 30},   {pawn_square_table[1], "h3", 1},    {pawn_square_table[0], "e7", -12},
      {pawn_square_table[0], "a2", 70},   {knight_square_table, "a1", -60},   {knight_square_table, "b2", -24},
      {knight_square_table, "d4", 0},     {knight_square_table, "c5", -2},    {knight_square_table, "g7", -24},
      {outpost_table[1], "d5", 24},       {outpost_table[1], "b4", 5},        {outpost_table[1], "c6", 10},
      {outpost_table[1], "b6", 0},        {outpost_table[0], "d4", 24},       {outpost_table[0], "b5", 5},
      {queen_square_table, "a1", -20},    {queen_square_table, "c1", 0},      {queen_square_table, "d4", 16},
      {queen_square_table, "b7", 0},      {king_square_normal[1], "c5", 60},  {king_square_normal[1], "c3", 20},
      {king_square_normal[1], "b2", -10}, {king_square_normal[0], "c4", 60},  {king_square_kside[1], "h5", 40},
      {king_square_kside[1], "g6", 60},   {king_square_kside[1], "d2", 0},    {king_square_kside[0], "g3", 60},
      {king_square_qside[1], "b5", 60},   {king_square_qside[1], "e7", 20},   {king_square_qside[1], "h4", -60},
      {king_square_qside[0], "b4", 60},   {king_square_qside[0], "a1", -20},  {king_square_qside[0], "a6", 20},
  };
  for (const NamedSquare& c : cases) EXPECT_EQ(c.table[Square(c.square)], c.value) << c.square;
}

TEST_F(EvalTermsTest, TermTableRowsPointAtTheTerms) {
  int filled = 0, headers = 0;
  for (const EvalTerm& row : eval_term_table) {
    // Numbers without a label are gaps in the list and are skipped. A row with a label but no
    // values is a section header, and the 63 filled rows include the 8 headers.
    if (!row.label) continue;
    filled++;
    EXPECT_EQ(strlen(row.label), 32u) << row.label;
    if (!row.values) headers++;
  }
  EXPECT_EQ(filled, 63);
  EXPECT_EQ(headers, 8);
  for (int type = 1; type <= 5; type++) EXPECT_EQ(eval_term_table[type].values, &piece_values[type]);
  EXPECT_STREQ(eval_term_table[0].label, "raw piece values----------------");
  EXPECT_STREQ(eval_term_table[83].label, "development losing castle rights");
  // A negative count marks a table to be printed as a board, as ShowTermValues does for -64 below.
  EXPECT_EQ(eval_term_table[19].count, -64);
  EXPECT_EQ(eval_term_table[19].values, pawn_square_table[1]);
  EXPECT_EQ(eval_term_table[56].count, 72);
  // The 72 values form nine rows of eight, so index 11 is the fourth value of the second row.
  EXPECT_EQ(eval_term_table[56].values[1 * 8 + 3], 40);
  EXPECT_EQ(eval_term_table[22].values, passed_pawn_value[1]);
  EXPECT_EQ(eval_term_table[14].values[4], 30);
  EXPECT_EQ(eval_term_table[255].label, nullptr);
}

TEST_F(EvalTermsTest, BlackHalvesFollowEveryChange) {
  // Black's values run from rank 1 up, the white ones in reverse: the 150 at index 1 is White's at
  // index 6.
  const int passed_black[8] = {0, 150, 120, 72, 48, 20, 12, 0};
  for (int rank = 0; rank < 8; rank++) EXPECT_EQ(passed_pawn_value[0][rank], passed_black[rank]);

  int saved_pawn = pawn_square_table[1][Square("e2")];
  int saved_passed = passed_pawn_value[1][6];
  pawn_square_table[1][Square("e2")] = 77;
  passed_pawn_value[1][6] = 151;
  MirrorBlackTables();
  // Mirroring flips the rank and keeps the file, so the edit on e2 (square 12) must appear on e7
  // (square 52).
  EXPECT_EQ(pawn_square_table[0][Square("e7")], 77);
  EXPECT_EQ(passed_pawn_value[0][1], 151);
  pawn_square_table[1][Square("e2")] = saved_pawn;
  passed_pawn_value[1][6] = saved_passed;
  MirrorBlackTables();
  EXPECT_EQ(pawn_square_table[0][Square("e7")], -12);
}

TEST_F(EvalTermsTest, KingDangerTableFollowsItsVectors) {
  EXPECT_EQ(king_danger[15][15], 515);
  for (int i = 0; i < 16; i++) {
    // With the other index at 0 a row or column is just its vector, because both vectors start at
    // 0.
    EXPECT_EQ(king_danger[0][i], king_tropism_vector[i]);
    EXPECT_EQ(king_danger[i][0], king_shield_vector[i]);
  }
  // The two vectors combine as percentages: shield 21 and tropism 20 give 121 * 120 / 100 = 145 in
  // whole numbers, less 100, so 45.
  EXPECT_EQ(king_danger[3][7], (121 * 120) / 100 - 100);
  king_shield_vector[2] = 50;
  king_tropism_vector[5] = 40;
  MirrorBlackTables();
  EXPECT_EQ(king_danger[2][0], 50);
  // The edited values 50 and 40 give 210 - 100 = 110. After the restore, 14 and 5 give 119 - 100 =
  // 19.
  EXPECT_EQ(king_danger[2][5], 150 * 140 / 100 - 100);
  EXPECT_EQ(king_danger[0][5], 40);
  king_shield_vector[2] = 14;
  king_tropism_vector[5] = 5;
  MirrorBlackTables();
  EXPECT_EQ(king_danger[2][5], 114 * 105 / 100 - 100);
}

std::string Shown(const int* values, int count) {
  StandardOutputCapture capture;
  ShowTermValues(values, count);
  return capture.Finish();
}

TEST_F(EvalTermsTest, ShowTermValuesLaysOutRows) {
  // A line starts with four spaces, then each value takes three columns and a space. Nine values
  // still fit on one line.
  EXPECT_EQ(Shown(pawn_weak, 9), "      0  10  20  30  40  50  60  70  80 \n");
  EXPECT_EQ(Shown(bishop_mobility_weights, 4), "      1   2   3   5 \n");
  EXPECT_EQ(Shown(won_kp_ending, 8), "    100 100  80  60  40  20  10   0 \n");
  std::string sixteen = Shown(king_tropism_vector, 16);
  EXPECT_EQ(sixteen, "      0   1   2   3   4   5  11  20  32  47  65  86 110 137 167 200 \n");
  std::string rook_files = Shown(rook_open_file[0], 72);
  EXPECT_EQ(std::count(rook_files.begin(), rook_files.end(), '\n'), 9);
  // One row of eight is 4 + 8 * 4 characters plus the newline, 37 in all, so the second row starts
  // at offset 37.
  EXPECT_EQ(rook_files.substr(0, 37), "      0   0   0   0   0   0   0   0 \n");
  EXPECT_EQ(rook_files.substr(37, 37), "     20  27  35  40  40  35  27  20 \n");
  // Twenty values are split into two lines of ten, unlike the sixteen above, which stay on one.
  int twenty[20] = {};
  std::string line = "    ";
  for (int i = 0; i < 10; i++) line += "  0 ";
  EXPECT_EQ(Shown(twenty, 20), line + "\n" + line + "\n");
}

TEST_F(EvalTermsTest, ShowTermValuesPrintsBoardsRankEightFirst) {
  // The minus sign asks for the board layout with rank labels, while the 64 values are stored from
  // a1 up. The rank 8 row must therefore come out first.
  std::string text = Shown(pawn_square_table[1], -64);
  EXPECT_EQ(text.substr(0, text.find('\n') + 1), "      0   0   0   0   0   0   0   0  | 8\n");
  EXPECT_NE(text.find("     70  70  70  70  70  70  70  70  | 7\n"), std::string::npos);
  EXPECT_NE(text.find("      0   0   0 -12 -12   0   0   0  | 2\n"), std::string::npos);
  EXPECT_NE(text.find(" | 1\n    ---------------------------------\n      a   b   c   d   e   f   g   h\n"),
            std::string::npos);
}
}  // namespace
