/*
 * Fills the square sets and lookup tables that the evaluation reads; they are all zero until the
 * two builders have run. Each builder clears its results before adding bits, so a second run gives
 * the same tables, and neither reads the other's output, so their order is free. Colour index 0 is
 * Black and 1 is White.
 */
#include <cstdlib>

#include "eval/eval.h"

uint64_t adjacent_files_mask[64];
uint64_t passed_mask[2][64];
uint64_t pawn_attack_span[2][64];
uint64_t stopper_zone_left[2][8];
uint64_t stopper_zone_right[2][8];
uint64_t ep_neighbours[64];
uint8_t island_count[256];
uint64_t dark_squares;
uint64_t files_b_to_g;
uint64_t not_file_a;
uint64_t not_file_h;
uint64_t rank_3_squares;
uint64_t rank_6_squares;
uint64_t inner_squares;
uint64_t race_reach[2][2][64];

static uint64_t Bit(int square) { return 1ull << square; }

void BuildEvalSets() {
  dark_squares = files_b_to_g = not_file_a = not_file_h = 0;
  rank_3_squares = rank_6_squares = inner_squares = 0;
  for (int square = 0; square < 64; square++) {
    int file = FileOf(square), rank = RankOf(square);
    if ((file + rank) % 2 == 0) dark_squares |= Bit(square);
    if (file >= 1 && file <= 6) files_b_to_g |= Bit(square);
    if (file != 0) not_file_a |= Bit(square);
    if (file != 7) not_file_h |= Bit(square);
    if (rank == 2) rank_3_squares |= Bit(square);
    if (rank == 5) rank_6_squares |= Bit(square);
    if (file >= 1 && file <= 6 && rank >= 1 && rank <= 6) inner_squares |= Bit(square);
  }
  for (int square = 0; square < 64; square++) {
    int file = FileOf(square), rank = RankOf(square);
    adjacent_files_mask[square] = 0;
    passed_mask[0][square] = passed_mask[1][square] = 0;
    pawn_attack_span[0][square] = pawn_attack_span[1][square] = 0;
    ep_neighbours[square] = 0;
    for (int other = 0; other < 64; other++) {
      int file_gap = abs(FileOf(other) - file), other_rank = RankOf(other);
      if (file_gap == 1) adjacent_files_mask[square] |= Bit(other);
      // These are the squares ahead of the pawn on its own and the neighbouring files; for White
      // on e4, d5 to f8.
      if (file_gap <= 1 && other_rank < rank) passed_mask[0][square] |= Bit(other);
      if (file_gap <= 1 && other_rank > rank) passed_mask[1][square] |= Bit(other);
      // The direction is the reverse of passed_mask: a Black pawn captures downwards, so it can
      // come to attack a square only from higher ranks. Squares on ranks 1 and 8 keep empty spans.
      if (file_gap == 1 && square >= 8 && square < 56) {
        if (other_rank > rank) pawn_attack_span[0][square] |= Bit(other);
        if (other_rank < rank) pawn_attack_span[1][square] |= Bit(other);
      }
      if (file_gap == 1 && other_rank == rank && (rank == 3 || rank == 4)) ep_neighbours[square] |= Bit(other);
    }
  }
  // Stopper zones: files beside the pawn, on the two ranks before the promotion rank.
  for (int file = 0; file < 8; file++) {
    for (int side = 0; side < 2; side++) stopper_zone_left[side][file] = stopper_zone_right[side][file] = 0;
    for (int step = 1; step <= 2; step++) {
      for (int rank : {1, 2, 5, 6}) {
        int side = rank < 4 ? 0 : 1;
        // The bounds check stops the index from wrapping onto another rank. White on the e file
        // gets c6, d6, c7 and d7 here.
        if (file - step >= 0) stopper_zone_left[side][file] |= Bit(rank * 8 + file - step);
        if (file + step <= 7) stopper_zone_right[side][file] |= Bit(rank * 8 + file + step);
      }
    }
  }
  // An island starts at a set bit whose lower neighbour is clear: files a, b, d and h give 3, and
  // the maximum is 4.
  for (int mask = 0; mask < 256; mask++) {
    int runs = 0;
    for (int file = 0; file < 8; file++)
      if ((mask >> file & 1) && (file == 0 || !(mask >> (file - 1) & 1))) runs++;
    island_count[mask] = static_cast<uint8_t>(runs);
  }
}

void BuildPawnRaceSets() {
  for (int pawn_side = 0; pawn_side < 2; pawn_side++)
    for (int mover = 0; mover < 2; mover++)
      for (int square = 0; square < 64; square++) {
        race_reach[pawn_side][mover][square] = 0;
        if (square < 8 || square >= 56) continue;
        int rank = RankOf(square);
        int moves = pawn_side ? 7 - rank : rank;
        // The double step saves a pawn on its starting rank one move.
        if (rank == (pawn_side ? 1 : 6)) moves--;
        // The king may also capture just after promotion, so equal counts suffice when the pawn
        // moves first. A White pawn on e4 needs 4 moves: a king within 4 of e8 catches it, or
        // within 5 if Black is to move.
        int reach = mover == pawn_side ? moves : moves + 1;
        int queening = (pawn_side ? 56 : 0) + FileOf(square);
        for (int king = 0; king < 64; king++)
          if (SquareDistance(king, queening) <= reach) race_reach[pawn_side][mover][square] |= Bit(king);
      }
}
