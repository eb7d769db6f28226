#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "egtb/index_decoder.h"

namespace {

bool HasPawns(int table) { return strchr(table_descriptors[table].table_name, 'p') != nullptr; }

void MapSquares(Placement* placement, int (*map)(int, int), int argument) {
  for (int i = 0; i < square_list_size; i++) {
    placement->lists.white[i] = map(placement->lists.white[i], argument);
    placement->lists.black[i] = map(placement->lists.black[i], argument);
  }
  if (placement->ep_square != no_ep_square) placement->ep_square = map(placement->ep_square, argument);
}
int XorSquare(int square, int mask) { return square ^ mask; }
int TransposeSquare(int square, int) { return (square >> 3) | (square & 7) << 3; }

// The placement as the index functions see it: the mover's king moved to the
// left half (pawns) or to the a1-d1-d4 triangle (no pawns).
Placement Normalise(int table, int side, Placement placement) {
  int mover_king = side ? placement.lists.black[15] : placement.lists.white[15];
  if (HasPawns(table)) {
    MapSquares(&placement, XorSquare, (mover_king & 7) > 3 ? 7 : 0);
    return placement;
  }
  int mask = ((mover_king & 7) > 3 ? 7 : 0) | ((mover_king >> 3) > 3 ? 56 : 0);
  MapSquares(&placement, XorSquare, mask);
  int a = side ? placement.lists.black[15] : placement.lists.white[15];
  int b = side ? placement.lists.white[15] : placement.lists.black[15];
  int fa = a & 7, ra = a >> 3;
  bool below_diagonal = ra > fa || (ra == fa && (b >> 3) > (b & 7));
  if (below_diagonal) MapSquares(&placement, TransposeSquare, 0);
  return placement;
}

// A random legal placement of the table's men, with an en-passant square when
// both sides have pawns and with_ep is set.
bool RandomPlacement(int table, int side, bool with_ep, std::mt19937_64& random, Placement* placement) {
  int counts[10];
  ParseMaterialName(counts, table_descriptors[table].table_name);
  for (int attempt = 0; attempt < 1000; attempt++) {
    *placement = Placement{};
    placement->ep_square = no_ep_square;
    int* lists[2] = {placement->lists.white, placement->lists.black};
    for (int colour = 0; colour < 2; colour++) {
      lists[colour][15] = random() % 64;
      for (int kind = 1; kind <= 5; kind++)
        for (int i = 0; i < counts[colour * 5 + kind - 1]; i++)
          lists[colour][(kind - 1) * 3 + i] = kind == 1 ? 8 + random() % 48 : random() % 64;
    }
    if (with_ep) {
      // The other side's first pawn has just made a double step past a square
      // beside the mover's first pawn.
      int* mover = lists[side];
      int* other = lists[1 - side];
      int file = random() % 8, toward = random() % 2 ? 1 : -1;
      if (file + toward < 0 || file + toward > 7) continue;
      int e = side ? 16 + file : 40 + file;
      other[0] = side ? e + 8 : e - 8;
      mover[0] = other[0] + toward;
      placement->ep_square = e;
    }
    if (PlacementIsLegal(table, side, *placement)) return true;
  }
  return false;
}

// Every legal placement lands below the table's count, and decoding its index
// gives the placement back as the functions normalise it: so distinct
// placements (up to those symmetries) have distinct indexes.
TEST(IndexRoundTrip, RandomPlacementsOfEveryTableSide) {
  PrepareIndexTables();
  std::mt19937_64 random(20261227);
  for (int table = 1; table <= table_count; table++) {
    const TableDescriptor& d = table_descriptors[table];
    int counts[10];
    ParseMaterialName(counts, d.table_name);
    bool both_pawns = (counts[0] > 0) && (counts[5] > 0);
    for (int side = 0; side < 2; side++)
      for (int trial = 0; trial < 60; trial++) {
        bool with_ep = both_pawns && trial % 3 == 0;
        Placement placement;
        ASSERT_TRUE(RandomPlacement(table, side, with_ep, random, &placement)) << d.table_name;
        uint64_t index = d.index_function[side](placement.lists.white, placement.lists.black, placement.ep_square, 0);
        ASSERT_LT(index, d.entry_count[side]) << d.table_name << " side " << side;
        if ((d.table_flags & symmetric) && side == 1) continue;
        Placement decoded;
        ASSERT_TRUE(DecodeTableIndex(table, side, index, &decoded)) << d.table_name;
        ASSERT_TRUE(SamePlacement(table, decoded, Normalise(table, side, placement)))
            << d.table_name << " side " << side << " index " << index;
      }
  }
}

// The black-to-move function of a symmetric table reads the white-to-move
// file with the colours swapped (and the board turned over when pawns stand).
TEST(IndexRoundTrip, SymmetricTablesSwapColours) {
  PrepareIndexTables();
  std::mt19937_64 random(7);
  for (int table = 1; table <= table_count; table++) {
    const TableDescriptor& d = table_descriptors[table];
    if (!(d.table_flags & symmetric)) continue;
    for (int trial = 0; trial < 40; trial++) {
      Placement placement;
      ASSERT_TRUE(RandomPlacement(table, 1, HasPawns(table) && trial % 2, random, &placement));
      Placement swapped = placement;
      std::swap(swapped.lists.white, swapped.lists.black);
      if (HasPawns(table)) MapSquares(&swapped, XorSquare, 56);
      EXPECT_EQ(d.index_function[1](placement.lists.white, placement.lists.black, placement.ep_square, 0),
                d.index_function[0](swapped.lists.white, swapped.lists.black, swapped.ep_square, 0))
          << d.table_name;
    }
  }
}

// All placements of the three-man tables: every index in range is hit by the
// normalised placements exactly once.
TEST(IndexRoundTrip, ThreeManTablesExhaustively) {
  PrepareIndexTables();
  for (int table = 1; table <= 5; table++)
    for (int side = 0; side < 2; side++) {
      const TableDescriptor& d = table_descriptors[table];
      std::vector<int> hits(d.entry_count[side], 0);
      Placement placement{};
      placement.ep_square = no_ep_square;
      int lowest = table == 1 ? 8 : 0, highest = table == 1 ? 55 : 63;
      for (int wk = 0; wk < 64; wk++)
        for (int bk = 0; bk < 64; bk++)
          for (int man = lowest; man <= highest; man++) {
            placement.lists.white[15] = wk;
            placement.lists.black[15] = bk;
            int slot = (table == 1 ? 0 : table == 2 ? 3 : table == 3 ? 6 : table == 4 ? 9 : 12);
            placement.lists.white[slot] = man;
            if (!PlacementIsLegal(table, side, placement)) continue;
            uint64_t index = d.index_function[side](placement.lists.white, placement.lists.black, no_ep_square, 0);
            ASSERT_LT(index, d.entry_count[side]);
            Placement normal = Normalise(table, side, placement);
            if (SamePlacement(table, normal, placement)) hits[index]++;
          }
      for (uint64_t i = 0; i < d.entry_count[side]; i++) {
        ASSERT_LE(hits[i], 1) << d.table_name << " index " << i;
        Placement decoded;
        bool legal = DecodeTableIndex(table, side, i, &decoded) && PlacementIsLegal(table, side, decoded);
        EXPECT_EQ(hits[i], legal ? 1 : 0) << d.table_name << " index " << i;
      }
    }
}

}  // namespace
