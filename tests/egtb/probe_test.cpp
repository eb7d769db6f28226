/*
 * Writes small or patterned table files, registers them, sets up a position and checks the score
 * that the probe returns. On the way the material picks the table and its orientation, the men
 * become square lists, the index function gives the entry, and the stored value is converted to
 * the search scale. Files must be written before Register is called, and registered again after a
 * change.
 */
#include <gtest/gtest.h>

#include "egtb/egtb_fixture.h"
#include "egtb/table_writer.h"

namespace {

using ProbeTest = TablebaseFilesTest;

// The probe of the root position at ply 1, or nothing.
bool Probe(SearchBlock* block, int side_to_move, int* score) { return ProbeTablebase(block, 1, side_to_move, score); }

// Expected conversion from table value to search score: one step in the table is two on the search
// scale. A win of 32764 becomes 2 * 32764 - 32766 = 32762. Zero is a draw, for which callers use
// the draw value instead.
int Score(int value) {
  if (value > 0) return 2 * value - 32766;
  if (value < 0) return 2 * value + 32764;
  return 0;
}

TEST_F(ProbeTest, MaterialPicksTableSideAndColours) {
  int kqkr = FindTable("kqkr");
  WriteBytes(Path("kqkr.nbw"), PatternBytes(table_descriptors[kqkr].entry_count[0]));
  WriteBytes(Path("kqkr.nbb"), PatternBytes(table_descriptors[kqkr].entry_count[1]));
  Register();
  struct {
    const char* fen;
    // Counts the other way from the probe's side_to_move: table side 0 is the table's White to
    // move, while side_to_move 1 is the board's White. In the third case White moves but has the
    // rook, which is the table's Black, so side 1 is read.
    int side;  // table side read
    const char* table_white;
    const char* table_black;
    int invert;
  } cases[] = {
      {"4k2r/8/8/8/8/8/8/3QK3 w - - 0 1", 0, "Ke1 Qd1", "Ke8 Rh8", 0},
      {"4k2r/8/8/8/8/8/8/3QK3 b - - 0 1", 1, "Ke1 Qd1", "Ke8 Rh8", 0},
      // Black has the queen: the table's white men are the board's black men.
      {"4k2q/8/8/8/8/8/8/3RK3 w - - 0 1", 1, "Ke8 Qh8", "Ke1 Rd1", 1},
      {"4k2q/8/8/8/8/8/8/3RK3 b - - 0 1", 0, "Ke8 Qh8", "Ke1 Rd1", 1},
  };
  for (auto& c : cases) {
    SetUpFen(c.fen);
    SquareLists lists = MakeSquareLists(c.table_white, c.table_black);
    uint64_t index = table_descriptors[kqkr].index_function[c.side](lists.white, lists.black, no_ep_square, c.invert);
    int score = 12345;
    ASSERT_TRUE(Probe(Root(), wtm, &score)) << c.fen;
    // The file content depends on the index, so the expected value comes from the index computed
    // here by hand.
    int value = DecodeByteValue(PatternCode(index));
    EXPECT_EQ(score, value ? Score(value) : engine_state->draw_value[wtm]) << c.fen;
  }
  // No table for this material: the score is left alone.
  SetUpFen("4k2r/8/8/8/8/8/8/2QQK3 w - - 0 1");
  int score = 777;
  EXPECT_FALSE(Probe(Root(), wtm, &score));
  EXPECT_EQ(score, 777);
}

TEST_F(ProbeTest, ByteCodesOnTheSearchScale) {
  int kqk = FindTable("kqk");
  struct {
    int code;
    int score;
  } cases[] = {{126, 32766}, {-126, -32768}, {-128, 32514}, {-127, -32516}, {1, 32516}, {-1, -32518}};
  for (auto& c : cases) {
    WriteBytes(Path("kqk.nbw"), std::string(table_descriptors[kqk].entry_count[0], static_cast<char>(c.code)));
    Register();
    SetUpFen("8/8/8/8/2k5/8/8/3QK3 w - - 0 1");
    int score = 0;
    ASSERT_TRUE(Probe(Root(), 1, &score)) << c.code;
    EXPECT_EQ(score, c.score) << c.code;
  }
  // Code 127 marks an entry with no value, so the probe must fail although the file is there.
  WriteBytes(Path("kqk.nbw"), std::string(table_descriptors[kqk].entry_count[0], 127));
  Register();
  int score = 5;
  EXPECT_FALSE(Probe(Root(), 1, &score));
  // A draw takes the side to move's draw score.
  WriteBytes(Path("kqk.nbw"), std::string(table_descriptors[kqk].entry_count[0], 0));
  WriteBytes(Path("kqk.nbb"), std::string(table_descriptors[kqk].entry_count[1], 0));
  Register();
  // Opposite signs, so that taking the draw value of the wrong side is noticed.
  engine_state->draw_value[0] = -20;
  engine_state->draw_value[1] = 20;
  ASSERT_TRUE(Probe(Root(), 1, &score));
  EXPECT_EQ(score, 20);
  SetUpFen("8/8/8/8/2k5/8/8/3QK3 b - - 0 1");
  ASSERT_TRUE(Probe(Root(), 0, &score));
  EXPECT_EQ(score, -20);
}

TEST_F(ProbeTest, KpkpIsReadWithTheColoursSwapped) {
  int kpkp = FindTable("kpkp");
  WriteBytes(Path("kpkp.nbw"), PatternBytes(table_descriptors[kpkp].entry_count[0]));
  WriteBytes(Path("kpkp.nbb"), PatternBytes(table_descriptors[kpkp].entry_count[1]));
  Register();
  // White pawn e5, black pawn d5 just played d7-d5: the en-passant square d6.
  SetUpFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  ASSERT_NE(Root()->ply_status[0].enpassant_square, 0);
  // The probe runs at ply 1 and the position was set up at ply 0, so the en-passant state has to
  // be copied across.
  Root()->ply_status[1] = Root()->ply_status[0];
  // The board's Black fills the table's White list, so the mover, White, is table side 1 and the
  // board counts as turned over.
  SquareLists lists = MakeSquareLists("Ke8 Pd5", "Ke1 Pe5");
  uint64_t index = table_descriptors[kpkp].index_function[1](lists.white, lists.black, SquareFromText("d6"), 1);
  int score = 0;
  ASSERT_TRUE(Probe(Root(), 1, &score));
  int value = DecodeByteValue(PatternCode(index));
  EXPECT_EQ(score, value ? Score(value) : engine_state->draw_value[1]);
  // The region starts at 3863492 - 25284 = 3838208. Turned over, this is the kpkp position with d3
  // among the worked index cases, 3862732.
  EXPECT_GE(index, 3863492u - 25284u);  // in the en-passant region
}

TEST_F(ProbeTest, TwoByteEntriesAndFixedValues) {
  PrepareIndexTables();
  int kppkpp = FindTable("kppkpp"), kppkp = FindTable("kppkp");
  SquareLists lists = MakeSquareLists("Ke1 Pa2 Pb2", "Ke8 Pa7 Pc6");
  uint64_t index = table_descriptors[kppkpp].index_function[0](lists.white, lists.black, no_ep_square, 0);
  uint64_t bytes = 2 * table_descriptors[kppkpp].entry_count[0];
  // Mate in 3 (32764) here, not available one entry further.
  std::string values = {static_cast<char>(0xFC), 0x7F, static_cast<char>(0xFF), 0x7F};
  WriteSparseFile(Path("kppkpp.nbw"), bytes, 2 * index, values);
  WriteSparseFile(Path("kppkp.nbb"), table_descriptors[kppkp].entry_count[1]);
  Register();
  EXPECT_EQ(ReadTableValue(kppkpp, 0, index), 32764);
  // Side 1 is answered from the same .nbw file; no .nbb file is written for this table.
  EXPECT_EQ(ReadTableValue(kppkpp, 1, index + 1), entry_not_available);
  SetUpFen("4k3/p7/2p5/8/8/8/PP6/4K3 w - - 0 1");
  int score = 0;
  ASSERT_TRUE(Probe(Root(), 1, &score));
  EXPECT_EQ(score, 32762);
  // The file was written without values, and the entry at 56802429 reads as 0. The -32639 at these
  // two indexes therefore comes from the reader, not from the file.
  EXPECT_EQ(ReadTableValue(kppkp, 1, 71071628), -32639);
  EXPECT_EQ(ReadTableValue(kppkp, 1, 56802428), -32639);
  EXPECT_EQ(ReadTableValue(kppkp, 1, 56802429), 0);
  EXPECT_EQ(Score(-32639), -32514);
}

TEST_F(ProbeTest, SquareListsTakeTheHighestSquareFirst) {
  SetUpFen("7R/8/3k4/8/8/8/8/R3K3 w - - 0 1");
  int squares[square_list_size] = {};
  FillSquareList(Root(), 1, squares);
  // Rooks start at slot 9, three slots to a kind, and the king has slot 15. h8 (63) comes before
  // a1 (0).
  EXPECT_EQ(squares[9], 63);
  EXPECT_EQ(squares[10], 0);
  EXPECT_EQ(squares[15], 4);
}

TEST_F(ProbeTest, NoCacheNoAnswer) {
  int kqk = FindTable("kqk");
  WriteBytes(Path("kqk.nbw"), PatternBytes(table_descriptors[kqk].entry_count[0]));
  Register(100);  // room for no slot
  SetUpFen("8/8/8/8/2k5/8/8/3QK3 w - - 0 1");
  int score = 0;
  // The table file exists and the material matches, so the refusal comes from the cache size
  // alone.
  EXPECT_FALSE(Probe(Root(), 1, &score));
}

}  // namespace
