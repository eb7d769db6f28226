/*
 * Checks the mapping from piece counts to table numbers. Table names are parsed into ten counts,
 * registering a table stores it under both colourings, and a lookup answers with the table number,
 * negated when the colours must be swapped, or 0 when there is no table. Tables are therefore
 * numbered from 1.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "egtb/egtb_fixture.h"

namespace {

// Counts: white P N B R Q, black P N B R Q.
int Lookup(std::initializer_list<int> values) {
  // Exactly ten values are needed: fewer leave counts unset, more run past the array.
  int counts[10], i = 0;
  for (int v : values) counts[i++] = v;
  return LookupMaterialKey(counts);
}

TEST(MaterialTrie, RegisteredTablesAnswerWithTheirOrientation) {
  PrepareIndexTables();
  for (const char* name : {"kqkr", "knnknn", "kpkp", "kbnpkb"})
    ASSERT_TRUE(RegisterMaterial(&table_descriptors[FindTable(name)]));
  EXPECT_EQ(Lookup({0, 0, 0, 0, 1, 0, 0, 0, 1, 0}), 19);
  EXPECT_EQ(Lookup({0, 0, 0, 1, 0, 0, 0, 0, 0, 1}), -19);
  EXPECT_EQ(Lookup({0, 2, 0, 0, 0, 0, 2, 0, 0, 0}), 146);
  // The swapped store of kpkp overwrites the first: it is read with the colours swapped.
  EXPECT_EQ(Lookup({1, 0, 0, 0, 0, 1, 0, 0, 0, 0}), -6);
  EXPECT_EQ(Lookup({1, 1, 1, 0, 0, 0, 0, 1, 0, 0}), 400);
  EXPECT_EQ(Lookup({0, 0, 1, 0, 0, 1, 1, 1, 0, 0}), -400);
  EXPECT_EQ(Lookup({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 0);
  // Five men besides the kings are turned down by both calls: the lookup finds nothing and the
  // store below returns 0.
  EXPECT_EQ(Lookup({4, 0, 0, 0, 0, 0, 1, 0, 0, 0}), 0);
  EXPECT_EQ(Lookup({0, 0, 0, 0, 9, 0, 0, 0, 0, 0}), 0);
  int five[10] = {4, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  EXPECT_EQ(StoreMaterialKey(1, five), 0);
}

TEST(MaterialTrie, EveryTableMapsBothColourings) {
  PrepareIndexTables();
  for (int table = 1; table <= table_count; table++) ASSERT_TRUE(RegisterMaterial(&table_descriptors[table]));
  // A separate loop, run once all tables are stored, so that an entry overwritten by a later table
  // would show up.
  for (int table = 1; table <= table_count; table++) {
    int counts[10], swapped[10];
    ParseMaterialName(counts, table_descriptors[table].table_name);
    for (int i = 0; i < 5; i++) swapped[i] = counts[i + 5], swapped[i + 5] = counts[i];
    bool same = std::equal(counts, counts + 10, swapped);
    int direct = LookupMaterialKey(counts), reverse = LookupMaterialKey(swapped);
    if (table_descriptors[table].table_flags & symmetric) {
      EXPECT_EQ(direct, table);
    } else if (same) {
      // Both colourings share one key here, so the reverse lookup would only repeat this one.
      EXPECT_EQ(direct, -table);
    } else {
      EXPECT_EQ(direct, table) << table_descriptors[table].table_name;
      EXPECT_EQ(reverse, -table) << table_descriptors[table].table_name;
    }
  }
}

TEST(MaterialTrie, NameLettersCount) {
  int counts[10];
  ParseMaterialName(counts, "kqrbknp");
  int expected[10] = {0, 0, 1, 1, 1, 1, 1, 0, 0, 0};
  for (int i = 0; i < 10; i++) EXPECT_EQ(counts[i], expected[i]) << i;
  int side[5];
  // Counting stops at the k after two letters. The unknown letter x falls into the pawn slot.
  EXPECT_EQ(CountPieceLetters(side, "xnk"), 2);
  EXPECT_EQ(side[0], 1);
  EXPECT_EQ(side[1], 1);
}

}  // namespace
