#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "egtb/egtb_fixture.h"
#include "search/search.h"

namespace {

// Tables that call every position a draw: each step of the line plays the
// first move the generators give (captures first), until a repetition.
class TablebaseLineTest : public TablebaseFilesTest {
 protected:
  void SetUp() override {
    TablebaseFilesTest::SetUp();
    for (const char* name : {"kpk", "kpkp"}) {
      const TableDescriptor& d = table_descriptors[FindTable(name)];
      WriteSparseFile(Path(std::string(name) + ".nbw"), d.entry_count[0]);
      WriteSparseFile(Path(std::string(name) + ".nbb"), d.entry_count[1]);
    }
    Register();
    tb_ready = 1;
    engine_state->display_mask = 0;
  }
};

// The line is played on the game's own block and taken back: the position,
// its statuses and its repetition record are exactly as before.
TEST_F(TablebaseLineTest, GamePositionIsLeftAsItWas) {
  struct {
    const char* fen;
    int repetitions;  // entries already in each of the game's lists
    const char* move;  // a move the line must show
  } cases[] = {
      // Black's only capture is the en-passant one: the line starts with it.
      {"k7/8/8/8/3pP3/8/8/7K b - e3 0 1", 0, " dxe3"},
      {"k7/8/8/8/3pP3/8/8/7K b - e3 0 1", 127, " dxe3"},
      {"8/8/1k6/8/8/4p3/4P3/4K3 w - - 0 1", 120, " K"},
  };
  for (const auto& c : cases) {
    SetUpFen(c.fen);
    SearchBlock* block = Root();
    block->ply_status[1] = block->ply_status[0];
    for (int side = 0; side < 2; side++) {
      for (int i = 0; i < 128; i++) block->repetition_list[side][i] = 0x9e3779b97f4a7c15ull * (i + 1 + 128 * side);
      block->repetition_count[side] = c.repetitions;
    }
    Position position;
    PlyStatus statuses[2];
    uint64_t repetitions[2][128];
    memcpy(&position, &block->position, sizeof position);
    memcpy(statuses, block->ply_status, sizeof statuses);
    memcpy(repetitions, block->repetition_list, sizeof repetitions);
    int side_to_move = wtm;
    StandardOutputCapture capture;
    ShowTablebaseLine(block, wtm);
    std::string text = capture.Finish();
    EXPECT_NE(text.find(c.move), std::string::npos) << c.fen << ": " << text;
    EXPECT_GE(std::count(text.begin(), text.end(), ' '), 4) << c.fen << ": " << text;
    EXPECT_EQ(memcmp(&position, &block->position, sizeof position), 0) << c.fen << ": " << text;
    EXPECT_EQ(memcmp(statuses, block->ply_status, sizeof statuses), 0) << c.fen;
    EXPECT_EQ(memcmp(repetitions, block->repetition_list, sizeof repetitions), 0) << c.fen << ": " << text;
    EXPECT_EQ(block->repetition_count[0], c.repetitions) << c.fen;
    EXPECT_EQ(block->repetition_count[1], c.repetitions) << c.fen;
    EXPECT_EQ(wtm, side_to_move);
    EXPECT_EQ(CountRecordFaults(block, &block->ply_status[0]), 0) << c.fen;
  }
}

}  // namespace
