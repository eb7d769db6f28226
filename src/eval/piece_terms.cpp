/*
 * Scores knights, bishops, rooks and queens for one side, each from that side's view. Besides its
 * score, a piece adds to king_pressure according to its distance from the enemy king, and the king
 * safety code later turns that total into a penalty. None of these functions resets the pressure,
 * so it must be initialised beforehand and all of them must run for both sides before king safety.
 * Rooks also need a probed pawn entry for the open and passed files.
 */
#include <bit>

#include "eval/eval.h"
#include "search/search.h"

namespace {
// Indexed by the distance from a queen to its own king.
constexpr int queen_king_guard[8] = {2, 2, 2, 1, 0, 0, -1, -1};

int EnemyKing(const Position& position, int side) { return side ? position.black_king : position.white_king; }
int RelativeRank(int side, int square) { return side ? RankOf(square) : 7 - RankOf(square); }
uint64_t Occupied(const Position& position) { return position.w_occupied | position.b_occupied; }

// Closeness to the enemy king: a bonus for the piece and pressure for the king safety.
int ScoreTropism(SearchBlock* block, int side, int distance, const int* pressure) {
  // Without shield_matters for this side, neither the score nor the pressure changes.
  if (!block->shield_matters[side]) return 0;
  block->king_pressure[side] += pressure[distance];
  // Distance 1 gives 5, distance 3 gives 1 and distance 7 gives -7, so far pieces lose points.
  return 7 - 2 * distance;
}

// A slider that hits a square next to the enemy king counts as distance 1.
int SliderDistance(const Position& position, int side, int square, uint64_t attacks) {
  int enemy_king = EnemyKing(position, side);
  // A distant rook that hits a square beside the king is thus scored as if it stood next to it.
  return (attacks & king_hits[enemy_king]) ? 1 : SquareDistance(square, enemy_king);
}

// A heavy piece on the seventh with enemy pawns there or the enemy king on its last rank.
bool SeventhRankMatters(const Position& position, int side, int square) {
  return RelativeRank(side, square) == 6 && ((position.sets[side ^ 1][pawn] & rank_squares[RankOf(square)]) ||
                                             RelativeRank(side ^ 1, EnemyKing(position, side)) == 0);
}

bool RankReachesOwnRook(const Position& position, int side, int square) {
  // Uses the full occupancy, so any man standing between breaks the connection.
  return RookAttacks(square, Occupied(position)) & rank_squares[RankOf(square)] & position.sets[side][rook];
}
}  // namespace

int ScoreKnights(SearchBlock* block, int side) {
  const Position& position = block->position;
  int enemy = side ^ 1, enemy_king = EnemyKing(position, side);
  uint64_t enemy_pawns = position.sets[enemy][pawn];
  int score = 0;
  for (uint64_t set = position.sets[side][knight]; set; set &= set - 1) {
    int square = std::countr_zero(set);
    int value = knight_square_table[square];
    score += value;
    // Such low table values mark badly placed knights, which are charged more for few moves, more
    // enemy pawns on their half and an enemy king on the other half.
    if (value <= -30) {
      bool a_file = FileOf(square) == 0;
      int moves = std::popcount(knight_hits[square] & ~position.sets[side][0]);
      int near_pawns = 1 + std::popcount(enemy_pawns & (a_file ? files_abcd : files_efgh));
      int far_king = (square_bit[enemy_king] & (a_file ? files_efgh : files_abcd)) ? 3 : 2;
      // With 2 moves, 3 enemy pawns near and the king far away, this is 2 - 3 * 4 * 3 / 5 = 2 - 7
      // = -5.
      score += 2 - (5 - moves) * near_pawns * far_king / 5;
    } else if (outpost_table[side][square] && !(pawn_attack_span[enemy][square] & enemy_pawns) &&
               (pawn_hits[enemy][square] & position.sets[side][pawn])) {
      score += outpost_table[side][square];
    }
    score += ScoreTropism(block, side, SquareDistance(square, enemy_king), knight_king_tropism);
  }
  return score;
}

int ScoreBishops(SearchBlock* block, int side) {
  const Position& position = block->position;
  int enemy = side ^ 1, mirror = side ? 0 : 56;
  uint64_t enemy_pawns = position.sets[enemy][pawn];
  // Own bishops and queens are transparent, so a battery along a diagonal still reaches the king.
  uint64_t through = Occupied(position) & ~(position.sets[side][bishop] | position.sets[side][queen]);
  // Bishop squares (White's view) and the enemy pawn that shuts each in: a7/b6, b8/c7, h7/g6, g8/f7.
  static constexpr int trap_squares[4][2] = {{48, 41}, {57, 50}, {55, 46}, {62, 53}};
  // The table's bishop squares for this side: most bishops stand elsewhere and skip it.
  uint64_t trap_bishop_squares = 0;
  for (const auto& trap : trap_squares) trap_bishop_squares |= uint64_t{1} << (trap[0] ^ mirror);
  int score = 0;
  for (uint64_t set = position.sets[side][bishop]; set; set &= set - 1) {
    int square = std::countr_zero(set);
    // This quick test skips the table for most bishops; the loop then requires the matching enemy
    // pawn.
    if (trap_bishop_squares & (uint64_t{1} << square))
      for (const auto& trap : trap_squares)
        if (square == (trap[0] ^ mirror) && (enemy_pawns & square_bit[trap[1] ^ mirror])) score -= bishop_trapped;
    // The tropism is all the attack set serves: without attacking material it is 0.
    if (block->shield_matters[side]) {
      int distance = SliderDistance(position, side, square, BishopAttacks(square, through));
      score += ScoreTropism(block, side, distance, bishop_king_tropism);
    }
  }
  return score;
}

int ScoreRooks(SearchBlock* block, int side) {
  const Position& position = block->position;
  const PawnTableEntry& entry = block->pawn_entry;
  int open = entry.open_files, open_count = popcount8[open];
  uint64_t occupied = Occupied(position);
  uint64_t through = occupied & ~(position.sets[side][rook] | position.sets[side][queen]);
  int score = 0;
  for (uint64_t set = position.sets[side][rook]; set; set &= set - 1) {
    int square = std::countr_zero(set);
    int file = FileOf(square), rank = RankOf(square);
    if (open & (1 << file)) {
      score += rook_open_file[open_count][file];
    } else {
      if (open_count > 0) {
        // The shift brings the rook's rank into the low byte, one bit per file. A rook on a1
        // blocked by a bishop on c1 reaches 0x06, which misses an open d-file, 0x08.
        int reached_files = static_cast<int>((RookAttacks(square, occupied) >> (8 * rank)) & 0xff);
        if (!(reached_files & open)) score -= rook_reaches_open_file;
      }
      // The file is not open, so without an own pawn it must hold an enemy one.
      if (!(position.sets[side][pawn] & file_squares[file])) score += rook_half_open_file;
    }
    // Rooks of either colour earn this behind a white passer, and the next test does the same for
    // black ones. If the file holds no such pawn, the bounds become -1 and 64 and neither test
    // succeeds.
    if ((entry.passed_files[1] & (1 << file)) && square < 63 - std::countl_zero(position.w_pawn & file_squares[file]))
      score += rook_behind_passed_pawn;
    if ((entry.passed_files[0] & (1 << file)) && square > std::countr_zero(position.b_pawn & file_squares[file]))
      score += rook_behind_passed_pawn;
    if (SeventhRankMatters(position, side, square)) {
      score += rook_on_7th;
      if (RankReachesOwnRook(position, side, square)) score += rook_connected_7th;
    }
    if (block->shield_matters[side]) {
      int distance = SliderDistance(position, side, square, RookAttacks(square, through));
      score += ScoreTropism(block, side, distance, rook_king_tropism);
    }
  }
  return score;
}

int ScoreQueens(SearchBlock* block, int side) {
  const Position& position = block->position;
  int enemy = side ^ 1, enemy_king = EnemyKing(position, side);
  int own_king = side ? position.white_king : position.black_king;
  int own_pawns = side ? position.white_pawns : position.black_pawns;
  int score = 0;
  for (uint64_t set = position.sets[side][queen]; set; set &= set - 1) {
    int square = std::countr_zero(set);
    score += queen_square_table[square];
    // Unlike a rook, a queen gets nothing for the seventh rank alone; an own rook must be
    // connected to it there.
    if (SeventhRankMatters(position, side, square) && RankReachesOwnRook(position, side, square))
      score += queen_rook_on_7th;
    int file = FileOf(square), king_file = FileOf(enemy_king);
    // A queen on the two outer files of one wing is offside if the enemy king is on the three
    // outer files of the other and more than four own pawns remain.
    if (own_pawns > 4 && ((file <= 1 && king_file >= 5) || (file >= 6 && king_file <= 2))) score -= queen_offside;
    score += ScoreTropism(block, side, SquareDistance(square, enemy_king), queen_king_tropism);
    // This changes the pressure on the queen's own king: within two squares she takes 2 off, and
    // from six squares away she adds 1.
    block->king_pressure[enemy] -= queen_king_guard[SquareDistance(square, own_king)];
  }
  return score;
}
