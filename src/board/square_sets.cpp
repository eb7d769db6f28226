/*
 * Fills global lookup tables of 64-bit square sets, where bit rank * 8 + file stands for a square,
 * so a1 is bit 0 and h8 is bit 63. All of them start as zero and hold usable sets only after
 * BuildSquareSets has run. Side index 0 is black and 1 is white.
 */
#include <initializer_list>

#include "board/board.h"

uint64_t square_bit[65];
uint64_t square_clear[65];
uint64_t rank_squares[8];
uint64_t file_squares[8];
uint64_t beside_squares[64];
uint64_t pawn_support[2][64];
uint64_t files_fgh, files_efgh, files_abc, files_abcd;
uint64_t centre_pawn_start;
uint64_t kingside_rook_trap[2][3];
uint64_t queenside_rook_trap[2][3];
uint64_t hash_soft_clear_mask;

// The square must be 0 to 63, as a shift by 64 is undefined.
static uint64_t Bit(int square) { return uint64_t{1} << square; }

// The square file_step files and rank_step ranks away, or -1 off the board.
static int SquareAway(int square, int file_step, int rank_step) {
  // File and rank are checked apart so that a step cannot wrap: one file right of 15 is -1, not
  // 16.
  int file = FileOf(square) + file_step, rank = RankOf(square) + rank_step;
  return file < 0 || file > 7 || rank < 0 || rank > 7 ? -1 : rank * 8 + file;
}

void BuildSquareSets() {
  for (int s = 0; s < 64; s++) {
    square_bit[s] = Bit(s);
    square_clear[s] = ~Bit(s);
  }
  square_bit[64] = 0;
  // And-ing with entry 64 empties a set instead of leaving it unchanged.
  square_clear[64] = 0;
  for (int i = 0; i < 8; i++) {
    rank_squares[i] = uint64_t{0xff} << (8 * i);
    file_squares[i] = uint64_t{0x0101010101010101} << i;
  }
  for (int s = 0; s < 64; s++) {
    beside_squares[s] = pawn_support[0][s] = pawn_support[1][s] = 0;
    // No pawn stands on rank 1 or 8, so those entries stay empty.
    if (s < 8 || s > 55) continue;
    for (int file_step : {-1, 1}) {
      int beside = SquareAway(s, file_step, 0);
      if (beside >= 0) beside_squares[s] |= Bit(beside);
    }
    // Black's "behind" is toward rank 8, white's toward rank 1.
    for (int side = 0; side < 2; side++) {
      // For square 28, white gets 27, 29, 19 and 21, black 27, 29, 35 and 37.
      pawn_support[side][s] = beside_squares[s];
      int rank_step = side ? -1 : 1;
      for (int file_step : {-1, 1}) {
        int behind = SquareAway(s, file_step, rank_step);
        if (behind >= 0 && RankOf(behind) >= 1 && RankOf(behind) <= 6) pawn_support[side][s] |= Bit(behind);
      }
    }
  }
  files_fgh = 0xe0e0e0e0e0e0e0e0ull;
  files_efgh = 0xf0f0f0f0f0f0f0f0ull;
  files_abc = 0x0707070707070707ull;
  files_abcd = 0x0f0f0f0f0f0f0f0full;
  centre_pawn_start = Bit(11) | Bit(12) | Bit(51) | Bit(52);
  // Indexed [side][7 - king file] and [side][king file].
  kingside_rook_trap[0][0] = Bit(55);
  // King on the g-file, index 7 - 6 = 1: h8 and h7. Only king files f to h have an entry.
  kingside_rook_trap[0][1] = Bit(63) | Bit(55);
  kingside_rook_trap[0][2] = Bit(63) | Bit(62) | Bit(55);
  kingside_rook_trap[1][0] = Bit(15);
  kingside_rook_trap[1][1] = Bit(7) | Bit(15);
  kingside_rook_trap[1][2] = Bit(6) | Bit(7) | Bit(15);
  queenside_rook_trap[0][0] = Bit(48);
  queenside_rook_trap[0][1] = Bit(56) | Bit(48);
  queenside_rook_trap[0][2] = Bit(56) | Bit(57) | Bit(48);
  queenside_rook_trap[1][0] = Bit(8);
  queenside_rook_trap[1][1] = Bit(0) | Bit(8);
  queenside_rook_trap[1][2] = Bit(0) | Bit(1) | Bit(8);
  // Clears bits 0-16, 59 and 60 and keeps the rest.
  hash_soft_clear_mask = 0xe7fffffffffe0000ull;
}
