/*
 * Checks the list of tables itself, without files: names, order, flags and entry counts. The first
 * test parses each name into counts of men and compares them with the table's number and flags.
 * The second recomputes each entry count from the index functions and compares it with the stored
 * one. Both start at table 1, because entry 0 is the bare "kk". The totals are fixed numbers, so
 * adding a table or changing a flag means updating them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "egtb/index_decoder.h"

namespace {

TEST(TableList, NamesParseAndNameDistinctMaterials) {
  std::set<std::string> materials;
  int flag_counts[3] = {};
  for (int table = 1; table <= table_count; table++) {
    const TableDescriptor& d = table_descriptors[table];
    EXPECT_EQ(d.table_number, table);
    // Kings are not counted. The first five counts belong to white and the last five to black, so
    // at most four men means six with the kings.
    int counts[10], men = 0, white = 0, black = 0;
    ParseMaterialName(counts, d.table_name);
    for (int i = 0; i < 10; i++) men += counts[i];
    for (int i = 0; i < 5; i++) white += counts[i], black += counts[i + 5];
    EXPECT_LE(men, 4) << d.table_name;
    EXPECT_GE(white, black) << d.table_name;
    // The raw bytes of the counts serve as the key, so two names with equal material collide and
    // the insertion fails.
    EXPECT_TRUE(materials.insert(std::string(reinterpret_cast<const char*>(counts), sizeof counts)).second)
        << d.table_name;
    // Tables are grouped by size: one man from table 1, two from 6, three from 36 and four from
    // 146. A table may not come before the start of its group.
    int expected_group = men == 1 ? 1 : men == 2 ? 6 : men == 3 ? 36 : 146;
    EXPECT_TRUE(table >= expected_group) << d.table_name;
    for (int bit = 0; bit < 3; bit++) flag_counts[bit] += (d.table_flags >> bit) & 1;
    if (d.table_flags & split_files) {
      EXPECT_GE(table, 186) << d.table_name;
    }
    if (d.table_flags & symmetric) {
      EXPECT_EQ(d.entry_count[1], d.entry_count[0]) << d.table_name;
    }
  }
  EXPECT_EQ(flag_counts[0], 19);
  EXPECT_EQ(flag_counts[1], 64);
  EXPECT_EQ(flag_counts[2], 153);
  // Both sides have the same men and the same count here, yet the table is not marked symmetric.
  EXPECT_EQ(table_descriptors[FindTable("kpkp")].table_flags & symmetric, 0u);
  EXPECT_EQ(table_descriptors[FindTable("kpkp")].entry_count[0], 3863492u);
  EXPECT_EQ(table_descriptors[FindTable("kpkp")].entry_count[1], 3863492u);
  EXPECT_STREQ(table_descriptors[0].table_name, "kk");
}

// Every count is 1 plus the last index of a legal placement, found by turning
// indexes back into placements from the end of the range.
TEST(TableList, EntryCountsEndAtTheLastLegalPlacement) {
  PrepareIndexTables();
  int short_files = 0, files = 0;
  uint64_t longest_gap = 0;
  for (int table = 1; table <= table_count; table++)
    for (int side = 0; side < 2; side++) {
      const TableDescriptor& d = table_descriptors[table];
      // A symmetric table uses one file for both sides, so side 1 would count it twice.
      if ((d.table_flags & symmetric) && side == 1) continue;
      files++;
      uint64_t count = CountTableEntries(table, side);
      ASSERT_EQ(d.entry_count[side], count) << d.table_name << " side " << side;
      uint64_t range = IndexRange(table, side);
      if (count != range) short_files++;
      // The gap is the number of indexes at the end of the range that no legal placement uses and
      // that the file leaves out.
      if (range - count > longest_gap) longest_gap = range - count;
    }
  EXPECT_EQ(files, 861);
  EXPECT_EQ(short_files, 174);
  EXPECT_EQ(longest_gap, 331536u);
  EXPECT_EQ(IndexRange(FindTable("kqrrkp"), 0) - table_descriptors[FindTable("kqrrkp")].entry_count[0], 331536u);
}

}  // namespace
