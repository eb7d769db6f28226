/*
 * Scores bishop and rook mobility, early development and castling rights for one side, from that
 * side's view. Slider mobility counts the reached squares by group, using masks built at compile
 * time, adds extra for heavy targets, and subtracts 16 per piece so that a passive one costs
 * points. The development terms name squares as White sees them and flip them for Black. Castling
 * compares the status at ply 1 with the status at the current ply, so both must be filled in.
 */
#include <algorithm>
#include <array>
#include <bit>

#include "eval/eval.h"
#include "search/search.h"

namespace {
// Ring of a square, 0 the edge .. 3 the centre.
constexpr int RingOf(int square) {
  int file = FileOf(square), rank = RankOf(square);
  return std::min({file, 7 - file, rank, 7 - rank});
}
// File pair of a square, 0 a/h .. 3 d/e.
constexpr int FilePairOf(int square) { return std::min(FileOf(square), 7 - FileOf(square)); }

using SquareGroups = std::array<uint64_t, 4>;
constexpr SquareGroups GroupSquares(int (*group_of)(int)) {
  SquareGroups groups{};
  for (int square = 0; square < 64; square++) groups[group_of(square)] |= uint64_t{1} << square;
  return groups;
}
constexpr SquareGroups bishop_rings = GroupSquares(RingOf);
constexpr SquareGroups rook_file_pairs = GroupSquares(FilePairOf);

// Each reached square (and the slider's own) weighted by its group: one count per group.
int WeighSquares(uint64_t reached, const SquareGroups& groups, const int* weights) {
  return weights[0] * std::popcount(reached & groups[0]) + weights[1] * std::popcount(reached & groups[1]) +
         weights[2] * std::popcount(reached & groups[2]) + weights[3] * std::popcount(reached & groups[3]);
}

// Flipping the rank lets one square serve both sides: 11 (d2) becomes 51 (d7) for Black.
int Mover(int side, int white_square) { return side ? white_square : white_square ^ 56; }
}  // namespace

int ScoreSliderMobility(SearchBlock* block, int side) {
  const Position& position = block->position;
  int enemy = side ^ 1;
  uint64_t occupied = position.w_occupied | position.b_occupied;
  uint64_t own_queens = position.sets[side][queen], own_rooks = position.sets[side][rook];
  uint64_t enemy_king = position.sets[enemy][king], enemy_queens = position.sets[enemy][queen];

  int first = 0, second = 0, extra = 0, count = 0;
  // Own queens are left out here and out of the occupancy below, so a bishop looks through them
  // and their squares still count as reached.
  uint64_t bishop_blockers = position.sets[side][0] & ~own_queens;
  for (uint64_t set = position.sets[side][bishop]; set; set &= set - 1) {
    int square = std::countr_zero(set);
    uint64_t attacks = BishopAttacks(square, occupied & ~own_queens);
    int mobility = 4 * std::popcount(attacks & (enemy_king | position.sets[enemy][rook] | enemy_queens)) +
                   3 * std::popcount(attacks & own_queens) +
                   WeighSquares((attacks & ~bishop_blockers) | square_bit[square], bishop_rings, bishop_mobility_weights);
    // The pair term takes the two best bishops, so that the board's orientation cannot matter.
    if (count >= 2) extra += std::min(mobility, second) - 16;
    // extra was computed before this update, so it receives whichever bishop drops out of the best
    // two: with 24 and 20 held and 22 arriving, 20 goes to extra and 22 becomes second.
    if (count == 0) {
      first = mobility;
    } else if (mobility > first) {
      second = first;
      first = mobility;
    } else if (count == 1 || mobility > second) {
      second = mobility;
    }
    count++;
  }
  int bishops = 0;
  if (count == 1) bishops = first - 16 + extra;
  // Two good bishops multiply: 24 and 20 give a pair term of 480 / 16 + 8 = 38, and 44 - 32 + 38 =
  // 50 in all. The pair term stops at 70.
  if (count >= 2) {
    int pair = first * second / 16 + 8;
    bishops = first + second - 32 + (pair < 70 ? pair : 70) + extra;
  }

  int rooks = 0;
  uint64_t rook_blockers = position.sets[side][0] & ~(own_queens | own_rooks);
  for (uint64_t set = own_rooks; set; set &= set - 1) {
    int square = std::countr_zero(set);
    // Rooks look through own rooks and queens, so doubled pieces do not shorten each other's
    // files.
    uint64_t attacks = RookAttacks(square, occupied & ~(own_queens | own_rooks));
    rooks += 4 * std::popcount(attacks & (enemy_king | enemy_queens)) +
             3 * std::popcount(attacks & (own_rooks | own_queens)) +
             WeighSquares((attacks & ~rook_blockers) | square_bit[square], rook_file_pairs, rook_mobility_weights) - 16;
  }
  // The scaling applies to the sum of all rooks and truncates toward zero: 27 gives 16.
  return bishops + rooks * 6 / 10;
}

int ScoreMinorDevelopment(SearchBlock* block, int side) {
  const Position& position = block->position;
  uint64_t pawns = position.w_pawn | position.b_pawn;
  uint64_t own_pawns = position.sets[side][pawn];
  int score = 0;
  if (!block->endgame_kings) {
    if (pawns & centre_pawn_start) {
      // A piece of either colour on d3 blocks the d2 pawn; the next line does the same for e2 and
      // e3.
      if ((own_pawns & square_bit[Mover(side, 11)]) && position.board[Mover(side, 19)]) score -= development_blocked_centre;
      if ((own_pawns & square_bit[Mover(side, 12)]) && position.board[Mover(side, 20)]) score -= development_blocked_centre;
    }
    uint64_t knights = position.sets[side][knight], rooks = position.sets[side][rook];
    // A knight that has not moved keeps its rook in the corner.
    if ((knights & square_bit[Mover(side, 1)]) && (rooks & square_bit[Mover(side, 0)])) score -= 12;
    if ((knights & square_bit[Mover(side, 6)]) && (rooks & square_bit[Mover(side, 7)])) score -= 12;
  }
  if ((pawns & files_abc) && (pawns & files_fgh) && (position.TotalRooks[side] || position.TotalBishops[side]))
    score += bishop_over_knight_endgame;
  return score;
}

int ScoreCastlingDevelopment(SearchBlock* block, int ply, int side) {
  const Position& position = block->position;
  uint64_t own_pawns = position.sets[side][pawn];
  uint64_t minors = position.sets[side][knight] | position.sets[side][bishop];
  int score = 0;
  // With d4 played, no pawn on e4 and the pawn still on c2, a minor piece on c3 stands in the way
  // of the c-pawn.
  if (!(own_pawns & square_bit[Mover(side, 28)]) && (own_pawns & square_bit[Mover(side, 27)]) &&
      (own_pawns & square_bit[Mover(side, 10)]) && (minors & square_bit[Mover(side, 18)]))
    score = -development_thematic;
  int at_root = block->ply_status[1].castle_status[side];
  int now = block->ply_status[ply].castle_status[side];
  if (at_root <= 0) return score;
  // Losing the right costs three times as much while the enemy has a queen.
  int loss = (block->position.TotalQueens[side ^ 1] ? 3 : 1) * development_losing_castle;
  // An unchanged status pays only for not having castled, 0 pays the full loss, and another
  // positive status, such as 3 reduced to 1, pays half. A negative status pays nothing.
  if (now == at_root)
    score -= development_not_castled;
  else if (now == 0)
    score -= loss;
  else if (now > 0)
    score -= loss / 2;
  return score;
}
