#include <gtest/gtest.h>

#include <cstring>

#include "eval/eval_fixture.h"

namespace {
class PawnStructureTest : public EvalTest {
 protected:
  const PawnTableEntry& EntryOf(const std::string& fen) {
    SetUpPosition(fen);
    Score();
    return Root()->pawn_entry;
  }
};

TEST_F(PawnStructureTest, DoubledIsolatedPawnsAreWeakNotDoubled) {
  const PawnTableEntry& entry = EntryOf("4k3/8/8/8/4P3/4P3/8/4K3 w - -");
  EXPECT_EQ(entry.weak_count[1], 2);
  // e3 (10) + e4 (13), two weak pawns (20), one island (0); no doubled penalty.
  EXPECT_EQ(entry.score, 10 + 13 - 20);
}

TEST_F(PawnStructureTest, ConnectedPassersEarnTheDuo) {
  const PawnTableEntry& entry = EntryOf("4k3/8/8/8/4PP2/8/8/4K3 w - -");
  EXPECT_EQ(entry.passed_files[1], 0x30);
  EXPECT_EQ(entry.weak_count[1], 0);
  EXPECT_EQ(entry.passer_flags & 1, 1);
  EXPECT_EQ(entry.score, 13 + 3 + 2 * pawn_duo);
}

TEST_F(PawnStructureTest, HiddenPasserAndShield) {
  const PawnTableEntry& entry = EntryOf("4k3/1p6/1P6/2P5/8/8/8/4K3 w - -");
  EXPECT_EQ(entry.hidden_passer_files[1], 0x02);
  const PawnTableEntry& blocked = EntryOf("4k3/1p1p4/1P6/2P5/8/8/8/4K3 w - -");
  EXPECT_EQ(blocked.hidden_passer_files[1], 0) << "d7 stops it";
  // No pawns at all: every file open for the shield.
  const PawnTableEntry& bare = EntryOf("4k3/8/8/8/8/8/8/4K3 w - -");
  EXPECT_EQ(bare.shield[0][1], 4 + 5 + 6);
  EXPECT_EQ(bare.shield[3][0], 6 + 5 + 4);
  EXPECT_EQ(bare.pawn_files[1], 0);
  EXPECT_EQ(bare.score, 0);
}

TEST_F(PawnStructureTest, IsolatedPawnsStillRunThePassedTests) {
  const PawnTableEntry& entry = EntryOf("4k3/8/8/8/P7/8/8/4K3 w - -");
  EXPECT_EQ(entry.weak_count[1], 1);
  EXPECT_EQ(entry.passed_files[1], 0x01);
}

TEST_F(PawnStructureTest, CachedEntryEqualsAFreshOneWhateverTheTableSize) {
  const char* fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ -",
      "8/5pk1/6p1/1P6/P4P2/6K1/8/8 b - -",
      "4kn2/8/8/8/8/8/8/4KN2 w - -",
  };
  for (int bits : {0, 15, 8}) {
    ResizePawnTable(bits);
    for (const char* fen : fens) {
      SetUpPosition(fen);
      int scored = Score();
      PawnTableEntry cached = Root()->pawn_entry;
      // Again from the block's own copy, from the table, and computed afresh.
      EXPECT_EQ(Score(), scored) << fen;
      Root()->pawn_entry.key = 0;
      EXPECT_EQ(Score(), scored) << fen;
      EXPECT_EQ(memcmp(&Root()->pawn_entry, &cached, sizeof cached), 0) << fen;
      ClearPawnHash();
      EXPECT_EQ(Score(), scored) << fen;
      EXPECT_EQ(memcmp(&Root()->pawn_entry, &cached, sizeof cached), 0) << fen;
    }
  }
  ResizePawnTable(15);
}

// A pawnless position has pawn key 0, the key of every empty slot and cache.
TEST_F(PawnStructureTest, PawnlessPositionsNeverTrustLeftoverBytes) {
  // One minor piece each: the pawn step still runs.
  SetUpPosition("4kb2/8/8/8/8/8/8/4KN2 w - -");
  ASSERT_EQ(Root()->position.pawn_hash_key, 0u);
  memset(&Root()->pawn_entry, 0, sizeof(PawnTableEntry));
  Root()->pawn_entry.passed_files[1] = 0x80;
  Root()->pawn_entry.score = 500;
  StorePawnEntry(Root()->pawn_entry);
  Score();
  EXPECT_EQ(Root()->pawn_entry.passed_files[1], 0);
  EXPECT_EQ(Root()->pawn_entry.score, 0);
  EXPECT_EQ(Root()->pawn_entry.open_files, 0xff);
}
}  // namespace

namespace {
// A term change empties every cached pawn entry, so no score depends on history.
TEST_F(PawnStructureTest, TermChangesNeverLeaveStaleEntries) {
  SetUpPosition("4k3/p1p5/8/8/4PP2/8/8/4K3 w - -");
  int before = Score();
  pawn_duo += 10;
  MirrorBlackTables();
  int changed = Score();
  ClearPawnHash();
  EXPECT_EQ(Score(), changed);
  EXPECT_EQ(changed, before + 2 * 10);
  pawn_duo -= 10;
  MirrorBlackTables();
  EXPECT_EQ(Score(), before);
}
}  // namespace
