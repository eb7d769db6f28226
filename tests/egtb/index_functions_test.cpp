/*
 * Checks the index functions against fixed numbers. Each case gives a table, a side and the men as
 * text; the test turns these into square lists, calls that side's function from the table
 * descriptor and compares the result. Tables with pawns are then tried again with the board turned
 * over, which must give the same number. Both tests prepare the index tables before calling a
 * function.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "egtb/egtb_fixture.h"

namespace {

struct IndexCase {
  const char* table;
  // 0 when the table's White is to move, 1 when its Black is. For knkn, exchanging the men and the
  // side leaves the index alone, hence the two rows with 698383.
  int side;
  const char* white;
  const char* black;
  const char* ep;
  // Placements that leave the king of the side not to move in check take no number. In krk with
  // Kd4 against Kh8, Rg7 is 27029 and Ra8 is 27030, although h7 lies between them: a rook on h7
  // would give check.
  uint64_t expected;
};

// Worked positions with their indexes.
const IndexCase index_cases[] = {
    {"krk", 0, "Ke1 Ra1", "Ke8", nullptr, 11816},
    {"krk", 1, "Ke1 Ra1", "Ke8", nullptr, 12585},
    {"krk", 0, "Kb2 Re4", "Ka5", nullptr, 12195},
    {"krk", 0, "Kb2 Rd5", "Ke1", nullptr, 12195},
    {"krk", 0, "Kd4 Rg7", "Kh8", nullptr, 27029},
    {"krk", 0, "Kd4 Ra8", "Kh8", nullptr, 27030},
    {"kbnkn", 1, "Kg1 Bc4 Nf3", "Kb8 Nd5", nullptr, 18514242},
    {"kbbnk", 1, "Ke1 Bc1 Bf1 Ng1", "Ke8", nullptr, 23024934},
    {"kbbnk", 0, "Ke1 Bc1 Bf1 Ng1", "Ke8", nullptr, 19521129},
    {"knkn", 0, "Ke1 Ng1", "Ke8 Nb8", nullptr, 698143},
    {"knkn", 1, "Ke1 Ng1", "Ke8 Nb8", nullptr, 698383},
    {"knkn", 0, "Ke8 Nb8", "Ke1 Ng1", nullptr, 698383},
    {"kpk", 0, "Ke1 Pe2", "Ke8", nullptr, 10487},
    {"kpk", 1, "Ke1 Pe2", "Ke8", nullptr, 10854},
    {"kpkp", 0, "Ke1 Pe5", "Ke8 Pd5", "d6", 3841424},
    {"kpkp", 0, "Ke1 Pe5", "Ke8 Pd5", nullptr, 494044},
    {"kpkp", 1, "Ke1 Pd4", "Ke8 Pe4", "d3", 3862732},
    {"kppkp", 0, "Kg1 Pe5 Pc5", "Kg8 Pd5", "d6", 83175630},
    {"kppkp", 0, "Kg1 Pe5 Pf4", "Kg8 Pd5", "d6", 83175504},
    {"kbpkp", 1, "Ke1 Bc1 Pd4", "Ke8 Pe4", "d3", 231714358},
    {"kppkpp", 1, "Ke1 Pa2 Pc3", "Ke8 Pa7 Pb7", nullptr, 243104930},
    {"kppkpp", 0, "Ke1 Pa2 Pb2", "Ke8 Pa7 Pc6", nullptr, 243104930},
    {"kpkp", 0, "Ke1 Pe2", "Ke8 Pe7", nullptr, 492931},
    {"kpkp", 1, "Ke1 Pe2", "Ke8 Pe7", nullptr, 492892},
    {"krpknp", 0, "Ke1 Ra1 Pe2", "Ke8 Ng8 Pe7", nullptr, 1700813762},
    {"krpknp", 1, "Ke1 Ra1 Pe2", "Ke8 Ng8 Pe7", nullptr, 1648229788},
    {"kppkn", 1, "Ke1 Pa2 Pb3", "Ke8 Ng8", nullptr, 112442522},
};

TEST(IndexFunctions, WorkedPositionsGiveTheirIndexes) {
  PrepareIndexTables();
  for (const IndexCase& c : index_cases) {
    SquareLists lists = MakeSquareLists(c.white, c.black);
    int table = FindTable(c.table);
    ASSERT_NE(table, 0) << c.table;
    int ep = c.ep ? SquareFromText(c.ep) : no_ep_square;
    uint64_t index = table_descriptors[table].index_function[c.side](lists.white, lists.black, ep, 0);
    EXPECT_EQ(index, c.expected) << c.table << " side " << c.side << " " << c.white << " / " << c.black;
    // The same position with the board turned over and the colours swapped.
    if (strchr(c.table, 'p')) {
      SquareLists flipped = lists;
      for (int i = 0; i < square_list_size; i++) {
        flipped.white[i] ^= 56;
        flipped.black[i] ^= 56;
      }
      // The lists keep their places and the side stays the same; only the last argument says that
      // the board is turned over. XOR with 56 flips the rank, so d6 (43) becomes d3 (19), while
      // the no-square value is passed unflipped.
      uint64_t inverted = table_descriptors[table].index_function[c.side](flipped.white, flipped.black,
                                                                          c.ep ? ep ^ 56 : no_ep_square, 1);
      EXPECT_EQ(inverted, c.expected) << c.table << " inverted";
    }
  }
}

TEST(IndexFunctions, PawnlessFunctionsIgnoreEnPassantAndInvert) {
  PrepareIndexTables();
  SquareLists lists = MakeSquareLists("Kg1 Bc4 Nf3", "Kb8 Nd5");
  int table = FindTable("kbnkn");
  IndexFunction function = table_descriptors[table].index_function[1];
  EXPECT_EQ(function(lists.white, lists.black, 20, 1), function(lists.white, lists.black, no_ep_square, 0));
}

}  // namespace
