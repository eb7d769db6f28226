/*
 * Tests storing, probing, aging and clearing of the transposition table on a small private table.
 * The fixture swaps the global table for one of 1024 buckets, and the keys are built to fall into
 * bucket 5, so entries compete for the same three slots. Stores and probes take the key from the
 * block's position, which is why each test sets hash_key before it calls them. Results are checked
 * both through probes and by reading the packed entry: value in the low 17 bits, then 15 bits of
 * depth, the move from bit 32 and the age in the top three.
 */
#include <cstdlib>

#include "search/search.h"
#include "support/engine_state_fixture.h"

namespace {

class TranspositionTable : public EngineStateTest {
 protected:
  void SetUp() override {
    EngineStateTest::SetUp();
    // Table pointer, count, bits and mask describe one table and must be saved, changed and
    // restored together.
    saved_ = {hash_table, bucket_count, bucket_bits, bucket_mask};
    bucket_bits = 10;
    bucket_count = 1u << bucket_bits;
    // Works as a mask only because the count is a power of two: 1024 - 1 keeps the low ten bits of
    // a key.
    bucket_mask = bucket_count - 1;
    hash_table = static_cast<TranspositionBucket*>(calloc(bucket_count, sizeof(TranspositionBucket)));
    block_ = engine_state->search_blocks[0];
    WipeHashTables();
    // Set after the wipe, so stores in the tests carry age 1 while wiped entries carry age 7.
    engine_state->hash_age = 1;
    block_->position.white_pieces = block_->position.black_pieces = 20;
  }
  void TearDown() override {
    free(hash_table);
    hash_table = saved_.table;
    bucket_count = saved_.count;
    bucket_bits = saved_.bits;
    bucket_mask = saved_.mask;
    EngineStateTest::TearDown();
  }
  // A key landing in bucket 5 whose replace bit picks entry 1 or 2.
  static uint64_t KeyFor(uint64_t high, int replace_bit) {
    // Bit 10 is the first above the bucket mask. KeyFor(2, 1) has low bits 1024 + 5, which mask to
    // bucket 5 and pick entry 2; the high half keeps keys distinct.
    return high << 32 | static_cast<uint64_t>(replace_bit) << 10 | 5;
  }
  int Probe(int ply, int depth, int* alpha, int beta, int wtm = 1) {
    int threat = 0;
    return LookUpTransposition(block_, ply, depth, wtm, alpha, beta, &threat);
  }
  const TranspositionEntry& Entry(int i) { return hash_table[5].entries[i]; }

  struct Saved {
    TranspositionBucket* table;
    uint64_t count;
    int bits;
    uint64_t mask;
  } saved_{};
  SearchBlock* block_ = nullptr;
};

TEST_F(TranspositionTable, WipeLeavesAgeSevenDepthZero) {
  for (const TranspositionEntry& entry : hash_table[17].entries) {
    EXPECT_EQ(entry.data, 7ull << 61);
    EXPECT_EQ(entry.key, 0u);
  }
  EXPECT_EQ(engine_state->hash_age, 1);  // set by the fixture after the wipe
  block_->position.hash_key = KeyFor(1, 0);
  StoreEntry(block_, 3, 1, 0, 10, bound_exact, 0, 77);
  EXPECT_EQ(Entry(0).key, KeyFor(1, 0));
}

// The stored value counts from the node instead of the root, a shift of ply - 1. From ply 5, 32758
// is kept as 32758 + 4 = 32762 and read at ply 3 as 32762 - 2 = 32760; scores of being mated shift
// the other way.
TEST_F(TranspositionTable, MateScoreIsStoredIndependentOfPly) {
  struct Case {
    int store_ply, value, probe_ply, expected_raw, expected_read;
  };
  const Case cases[] = {
      {5, 32758, 3, 32762, 32760},     // mate in 3 from ply 5, read from ply 3
      {4, -32764, 2, -32767, -32766},  // mated at this node, read from ply 2
      {6, 32468, 2, 32468, 32468},     // not a mate score: no shift
  };
  for (const Case& c : cases) {
    WipeHashTables();
    engine_state->hash_age = 1;
    block_->position.hash_key = KeyFor(9, 0);
    StoreEntry(block_, c.store_ply, 1, 12, c.value, bound_exact, 0, 0);
    // Undoes the 65536 offset that keeps negative values storable in an unsigned field.
    int raw = static_cast<int>(Entry(0).data & 0x1ffff) - 65536;
    EXPECT_EQ(raw, c.expected_raw) << c.value;
    // An exact hit overwrites alpha even when the value lies outside the window, as the mate
    // scores here do.
    int alpha = -100;
    EXPECT_EQ(Probe(c.probe_ply, 8, &alpha, 100), table_exact);
    EXPECT_EQ(alpha, c.expected_read) << c.value;
  }
}

TEST_F(TranspositionTable, DeepEntryOfThisSearchIsKept) {
  block_->position.hash_key = KeyFor(1, 0);
  StoreEntry(block_, 2, 1, 40, 5, bound_exact, 0, 11);
  block_->position.hash_key = KeyFor(2, 1);
  StoreEntry(block_, 2, 1, 20, 6, bound_exact, 0, 22);
  // Entry 0 holds the deeper result of the current search, so the depth 20 store goes to the slot
  // its replace bit names.
  EXPECT_EQ(Entry(0).key, KeyFor(1, 0));
  EXPECT_EQ(Entry(2).key, KeyFor(2, 1));

  // An older search's deep entry gives way and moves to its own replace slot.
  engine_state->hash_age = 2;
  block_->position.hash_key = KeyFor(3, 1);
  StoreEntry(block_, 2, 1, 20, 7, bound_exact, 0, 33);
  EXPECT_EQ(Entry(0).key, KeyFor(3, 1));
  EXPECT_EQ(Entry(1).key, KeyFor(1, 0));
  EXPECT_EQ((Entry(1).data >> 32) & 0x1fffff, 11u);
}

TEST_F(TranspositionTable, BoundsCutOnlyWhenTheyProveIt) {
  block_->position.hash_key = KeyFor(4, 0);
  StoreEntry(block_, 2, 1, 16, 50, bound_lower, 0, 1234);
  int alpha = 0;
  EXPECT_EQ(Probe(2, 16, &alpha, 60), table_miss);  // lower bound below beta
  // The move is handed back even when the bound proves nothing, so it can still be tried first.
  EXPECT_EQ(block_->table_move[2], 1234u);
  // A bound equal to beta is enough, just as the upper bound of -30 below cuts at an alpha of -30.
  EXPECT_EQ(Probe(2, 16, &alpha, 50), table_lower);
  EXPECT_EQ(Probe(2, 20, &alpha, 50), table_miss);  // too shallow to cut

  StoreEntry(block_, 2, 1, 16, -30, bound_upper, 1, 0);
  alpha = -30;
  int threat = 0;
  EXPECT_EQ(LookUpTransposition(block_, 2, 16, 1, &alpha, 100, &threat), table_upper);
  EXPECT_EQ(threat, 1);
  alpha = -40;
  // Not a cutoff, but a null move would fail low: the bound is below beta and deep enough.
  EXPECT_EQ(Probe(2, 16, &alpha, 100), table_avoid_null);
  EXPECT_EQ(Probe(2, 40, &alpha, 100), table_miss);

  StoreEntry(block_, 2, 1, 256, 32000, bound_exact, 0, 0);
  alpha = 0;
  // An exact entry stored at depth 256 is reported apart from an ordinary exact hit.
  EXPECT_EQ(Probe(2, 30, &alpha, 100), table_tablebase);
  EXPECT_EQ(alpha, 32000);
}

TEST_F(TranspositionTable, SidesToMoveNeverShare) {
  block_->position.hash_key = KeyFor(6, 0);
  StoreEntry(block_, 2, 1, 8, 10, bound_exact, 0, 5);
  int alpha = -100;
  EXPECT_EQ(Probe(2, 8, &alpha, 100, 0), table_miss);
  EXPECT_EQ(block_->table_move[2], 0u);
  EXPECT_EQ(Probe(2, 8, &alpha, 100, 1), table_exact);
}

TEST_F(TranspositionTable, SoftClearKeepsMovesButNoCutoffs) {
  block_->position.hash_key = KeyFor(7, 0);
  StoreEntry(block_, 2, 1, 24, 80, bound_exact, 0, 4321);
  ResetHashEntries(0);
  int alpha = -100;
  // The entry is deep enough and exact, so a miss shows that the clear took away its power to cut
  // while the key, move and depth stayed.
  EXPECT_EQ(Probe(2, 8, &alpha, 100), table_miss);
  EXPECT_EQ(block_->table_move[2], 4321u);
  EXPECT_EQ((Entry(0).data >> 17) & 0x7fff, 24u);
}

TEST_F(TranspositionTable, LineInstallReplacesOnlyTheMove) {
  block_->position.hash_key = KeyFor(8, 0);
  StoreEntry(block_, 2, 1, 24, 80, bound_exact, 0, 4321);
  // The position already has an entry, so its value of 80 and its depth must survive the new move.
  InstallPvMove(block_, 1, 999);
  int alpha = -100;
  EXPECT_EQ(Probe(2, 8, &alpha, 100), table_exact);
  EXPECT_EQ(alpha, 80);
  EXPECT_EQ(block_->table_move[2], 999u);

  block_->position.hash_key = KeyFor(10, 1);
  InstallPvMove(block_, 1, 555);
  EXPECT_EQ(Entry(2).key, KeyFor(10, 1));
  alpha = -100;
  EXPECT_EQ(Probe(2, 0, &alpha, 100), table_miss);  // a move-only entry never cuts
  EXPECT_EQ(block_->table_move[2], 555u);
}

TEST_F(TranspositionTable, TrojanPatternClearsTablesOnce) {
  Position& p = block_->position;
  p.b_queen = 1ull << 59;
  p.b_rook = 1ull << 56;
  p.white_king = 6;
  p.black_king = 60;
  p.board[30] = -knight;
  p.board[23] = pawn;
  p.board[39] = -pawn;
  StandardOutputCapture capture;
  RefreshHashBeforeSearch(block_);
  // The second call finds the same pattern with the term already on, and must neither print nor
  // clear again.
  RefreshHashBeforeSearch(block_);
  EXPECT_EQ(capture.Finish(), "              trojan check enabled\n              clearing hash tables\n");
  EXPECT_EQ(engine_state->trojan_term_on, 1);
  // This global is not reached through engine_state, so the test puts it back itself.
  trojan_previous = 0;
}

}  // namespace
