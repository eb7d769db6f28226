#include <gtest/gtest.h>

#include <cstring>

#include "eval/eval.h"
#include "search/search.h"
#include "support/engine_state_fixture.h"

namespace {
class PawnTableTest : public EngineStateTest {
 protected:
  void SetUp() override {
    EngineStateTest::SetUp();
    ResizePawnTable(8);
  }
  void TearDown() override {
    ResizePawnTable(15);
    EngineStateTest::TearDown();
  }

  static PawnTableEntry SampleEntry(uint64_t key) {
    PawnTableEntry entry{};
    entry.key = key;
    entry.score = -37;
    entry.shield[2][1] = 9;
    entry.passed_files[0] = 0x81;
    entry.open_files = 0x18;
    entry.pawn_scale = 66;
    return entry;
  }
};

TEST_F(PawnTableTest, EntriesRoundTripWholeAndOnlyUnderTheirKey) {
  EXPECT_EQ(pawn_table_entries, 256u);
  EXPECT_EQ(pawn_table_mask, 255u);
  PawnTableEntry stored = SampleEntry(0x123456789abcdef0ull);
  StorePawnEntry(stored);
  PawnTableEntry loaded{};
  ASSERT_TRUE(LoadPawnEntry(stored.key, &loaded));
  EXPECT_EQ(memcmp(&loaded, &stored, sizeof stored), 0);
  // Another key mapping to the same slot is not believed.
  EXPECT_FALSE(LoadPawnEntry(stored.key ^ 0x100000000ull, &loaded));
}

TEST_F(PawnTableTest, TornOrEmptySlotsAreNeverHits) {
  PawnTableEntry stored = SampleEntry(0x5555aaaa00000011ull);
  StorePawnEntry(stored);
  // Half of another entry written over this one, as by a second thread.
  PawnTableEntry other = SampleEntry(0x7777000000000011ull);
  other.passed_files[0] = 0x02;
  memcpy(reinterpret_cast<char*>(&pawn_table[0x11]) + 16, reinterpret_cast<char*>(&other) + 16, 24);
  PawnTableEntry loaded{};
  EXPECT_FALSE(LoadPawnEntry(stored.key, &loaded));

  // Key 0 is the key of pawnless positions and of every cleared slot.
  ClearPawnHash();
  EXPECT_FALSE(LoadPawnEntry(0, &loaded));
  StorePawnEntry(SampleEntry(0));
  EXPECT_FALSE(LoadPawnEntry(0, &loaded));
}

TEST_F(PawnTableTest, ClearingEmptiesTableAndEveryBlockCache) {
  SearchBlock* root = engine_state->search_blocks[0];
  SearchBlock helper{};
  engine_state->search_blocks[7] = &helper;
  root->pawn_entry = SampleEntry(99);
  helper.pawn_entry = SampleEntry(98);
  StorePawnEntry(SampleEntry(99));
  MirrorBlackTables();
  PawnTableEntry loaded{};
  EXPECT_FALSE(LoadPawnEntry(99, &loaded));
  EXPECT_EQ(root->pawn_entry.key, 0u);
  EXPECT_EQ(helper.pawn_entry.key, 0u);
  engine_state->search_blocks[7] = nullptr;
}
}  // namespace
