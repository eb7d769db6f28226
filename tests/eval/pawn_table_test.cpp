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

#include <atomic>
#include <thread>
#include <vector>

namespace {
// Entries whose every field follows from the key, so a mixed one shows.
PawnTableEntry EntryForKey(uint64_t key) {
  PawnTableEntry entry{};
  entry.key = key;
  entry.score = static_cast<int32_t>(key >> 40);
  for (int group = 0; group < 4; group++)
    for (int side = 0; side < 2; side++) entry.shield[group][side] = static_cast<uint8_t>(key >> (group * 2 + side));
  entry.passed_files[0] = static_cast<uint8_t>(key >> 16);
  entry.passed_files[1] = static_cast<uint8_t>(key >> 24);
  entry.open_files = static_cast<uint8_t>(key >> 32);
  return entry;
}

// Threads share one slot without locks: a reader either misses or gets a whole entry.
TEST_F(PawnTableTest, SharedSlotNeverYieldsAMixedEntry) {
  ResizePawnTable(0);
  std::atomic<int> mixed{0}, hits{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++)
    threads.emplace_back([t, &mixed, &hits] {
      uint64_t state = 0x9e3779b97f4a7c15ull * (t + 1);
      for (int i = 0; i < 200000; i++) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The high bits: the low bits of this generator alternate in parity.
        uint64_t key = ((state >> 61) + 1) * 0x0101010101010101ull;
        if (i % 2) {
          StorePawnEntry(EntryForKey(key));
          continue;
        }
        PawnTableEntry loaded;
        if (!LoadPawnEntry(key, &loaded)) continue;
        hits++;
        PawnTableEntry expected = EntryForKey(key);
        if (memcmp(&loaded, &expected, sizeof loaded) != 0) mixed++;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mixed.load(), 0);
  EXPECT_GT(hits.load(), 0);
}
}  // namespace
