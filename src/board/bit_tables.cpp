/*
 * Provides the bit scans and fills small lookup tables for 16-bit words and 8-bit file sets. The
 * scans work without the tables, while the table entries come from plain loops in BuildBitTables,
 * which must run before a table is read. The wing tables compare two file sets through CountWings.
 */
#include "board/board.h"

uint8_t msb_table16[65536];
uint8_t lsb_table16[65536];
uint8_t msb_table8[256];
uint8_t lsb_table8[256];
uint8_t popcount8[256];
uint8_t first_pair8[256];
uint8_t inner_gap8[256];
uint8_t wing_outside[256][256];
uint8_t wing_reach[256][256];

// The scans below use the processor's instructions; their results for an
// empty set (16 and 64) are the ones the tables give.
int HighestSetBit(uint64_t set) { return set ? 63 - __builtin_clzll(set) : 16; }
int LowestSetBit(uint64_t set) { return set ? __builtin_ctzll(set) : 64; }
int CountSetBits(uint64_t set) { return __builtin_popcountll(set); }

// The caller names the result for an empty value, because the 16-bit tables use 16 and the 8-bit
// tables use 8.
static int HighestBitOf(unsigned value, int empty) {
  if (!value) return empty;
  int bit = 0;
  while (value >>= 1) bit++;
  return bit;
}

static int LowestBitOf(unsigned value, int empty) {
  if (!value) return empty;
  int bit = 0;
  while (!(value & 1)) value >>= 1, bit++;
  return bit;
}

// How many wings (0-2) X's outermost pawn file lies beyond Y's under the given test.
static int CountWings(int x_files, int y_files, bool reach) {
  if (!x_files) return 0;
  int low_x = LowestBitOf(x_files, 8), high_x = HighestBitOf(x_files, 8);
  int low_y = LowestBitOf(y_files, 8), high_y = HighestBitOf(y_files, 8);
  int queen_wing, king_wing;
  if (reach) {
    // An empty Y gives 8 for both of its ends and passes both tests. Otherwise X may lie up to one
    // file inside Y's outermost file and still count.
    queen_wing = low_y == 8 || low_x <= low_y + 1;
    king_wing = high_y == 8 || high_x >= high_y - 1;
  } else {
    // Here X must lie at least two files outside Y: with X on file 0, a lowest Y file of 2 passes
    // and 1 does not.
    queen_wing = low_y == 8 || low_x < low_y - 1;
    king_wing = high_y == 8 || high_x > high_y + 1;
  }
  int wings = queen_wing + king_wing;
  // A single file of X can pass both tests, for instance against an empty Y, but counts as one
  // wing only.
  return low_x == high_x && wings > 1 ? 1 : wings;
}

void BuildBitTables() {
  for (unsigned i = 0; i < 65536; i++) {
    msb_table16[i] = static_cast<uint8_t>(HighestBitOf(i, 16));
    lsb_table16[i] = static_cast<uint8_t>(LowestBitOf(i, 16));
  }
  for (unsigned i = 0; i < 256; i++) {
    msb_table8[i] = static_cast<uint8_t>(HighestBitOf(i, 8));
    lsb_table8[i] = static_cast<uint8_t>(LowestBitOf(i, 8));
    popcount8[i] = static_cast<uint8_t>(__builtin_popcount(i));
    first_pair8[i] = 0;
    for (int j = 0; j < 7; j++)
      if ((i >> j & 3) == 3) {
        // The lower file of the first adjacent pair is stored plus one, so that 0 can mean no
        // pair: files 1 and 2 give 2.
        first_pair8[i] = static_cast<uint8_t>(j + 1);
        break;
      }
    // This counts the files between the outermost two, whether occupied or not: bits 0 and 7 give
    // 6, and bits 0, 1 and 2 give 1.
    inner_gap8[i] = popcount8[i] >= 2 ? static_cast<uint8_t>(msb_table8[i] - lsb_table8[i] - 1) : 0;
  }
  for (int x = 0; x < 256; x++)
    for (int y = 0; y < 256; y++) {
      wing_outside[x][y] = static_cast<uint8_t>(CountWings(x, y, false));
      wing_reach[x][y] = static_cast<uint8_t>(CountWings(x, y, true));
    }
}
