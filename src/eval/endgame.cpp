/*
 * Decides whether a side can still win a thin ending, scores the hunt of a lone king and weighs
 * the material balance. SideCanWin works from pawnless material down to rook pawns, where
 * RookPawnHeld judges the king race; 0 means no winning chances. Piece units count a minor as 3
 * and a rook as 5. BuildEvalSets must have run first, since its square sets are read here, and
 * RookPawnHeld also depends on wtm, which is not passed in.
 */
#include <bit>
#include <cstdlib>

#include "driver/driver.h"
#include "eval/eval.h"

namespace {
struct CornerTables {
  int mop_up_edge[64];
  int kbnk_light_corner[64];
  int kbnk_dark_corner[64];
};

constexpr CornerTables BuildCornerTables() {
  CornerTables tables{};
  for (int square = 0; square < 64; square++) {
    int file = square & 7, rank = square >> 3;
    int edge = (file < 7 - file ? file : 7 - file) + (rank < 7 - rank ? rank : 7 - rank);
    // A corner gives 200 and each step from the edges takes off 20, with a floor of 100: on d4 the
    // steps are 3 + 3, so 80 becomes 100.
    tables.mop_up_edge[square] = 200 - 20 * edge > 100 ? 200 - 20 * edge : 100;
    int light = file - rank < 0 ? rank - file : file - rank;
    int dark = file + rank - 7 < 0 ? 7 - file - rank : file + rank - 7;
    // The difference is 7 only on the light corners a8 and h1, which get 99; the a1-h8 diagonal
    // gets 30.
    tables.kbnk_light_corner[square] = light == 7 ? 99 : 30 + 10 * light;
    tables.kbnk_dark_corner[square] = dark == 7 ? 99 : 30 + 10 * dark;
  }
  return tables;
}
constexpr CornerTables corner_tables = BuildCornerTables();

int PiecesOf(const Position& position, int side) { return side ? position.white_pieces : position.black_pieces; }
int KingOf(const Position& position, int side) { return side ? position.white_king : position.black_king; }

// Rook pawns only: whether the enemy king reaches the queening corner in time.
bool RookPawnHeld(const Position& position, int side, int file) {
  int enemy = side ^ 1;
  uint64_t pawns = position.sets[side][pawn] & file_squares[file];
  int corner = (side ? 56 : 0) + file;
  int enemy_distance = SquareDistance(KingOf(position, enemy), corner) - (wtm != side ? 1 : 0);
  if (enemy_distance < 2) return true;
  int tempo = wtm == side ? 1 : 0;
  int own_distance = SquareDistance(KingOf(position, side), corner);
  // The most advanced pawn decides. The file must hold a pawn of this side, because an empty set
  // gives -1 or 64 here.
  int lead = side ? 63 - std::countl_zero(pawns) : std::countr_zero(pawns);
  int pawn_distance = side ? 7 - RankOf(lead) : RankOf(lead);
  // White to move, pawn a3, kings e1 and d8: 3 < 7 - 1 and 3 < 5 - 1, so the pawn is held.
  return enemy_distance < own_distance - tempo && enemy_distance < pawn_distance - tempo;
}

int RookAndPawnAgainstRook(const Position& position, int side) {
  int enemy = side ^ 1;
  uint64_t own_pawns = position.sets[side][pawn];
  if (position.sets[enemy][pawn] || std::popcount(own_pawns) != 1 || PiecesOf(position, side) != 5 ||
      position.TotalRooks[side] != 1 || PiecesOf(position, enemy) != 5 || position.TotalRooks[enemy] != 1)
    return 1;
  int pawn_square = std::countr_zero(own_pawns);
  int enemy_king = KingOf(position, enemy), own_king = KingOf(position, side);
  int pawn_rank = RankOf(pawn_square);
  bool enemy_ahead = side ? RankOf(enemy_king) > pawn_rank : RankOf(enemy_king) < pawn_rank;
  if (abs(FileOf(enemy_king) - FileOf(pawn_square)) <= 1 && enemy_ahead) return 0;
  bool own_behind = side ? RankOf(own_king) < pawn_rank : RankOf(own_king) > pawn_rank;
  // A king level with the pawn still supports it; one behind it or two files away does not.
  if (abs(FileOf(own_king) - FileOf(pawn_square)) > 1 || own_behind) return 0;
  return 1;
}
}  // namespace

int SideCanWin(SearchBlock* block, int side) {
  const Position& position = block->position;
  int enemy = side ^ 1;
  int own_units = PiecesOf(position, side), enemy_units = PiecesOf(position, enemy);
  uint64_t own_pawns = position.sets[side][pawn];

  if (!own_pawns) {
    // Rook against bishop is 5 - 3 = 2: no win while the enemy king is off the edge, but possible
    // once it stands there.
    if (own_units - enemy_units < 4) {
      if ((square_bit[KingOf(position, enemy)] & inner_squares) || own_units < 4) return 0;
    } else if (own_units == 0) {
      return 0;
    }
    if (own_units != 6) return 1;
    // Six units are two minors. Against a single minor, only two bishops facing a knight get past
    // this line.
    if (enemy_units == 3 && !(position.TotalKnights[side] == 0 && position.TotalKnights[enemy] == 1)) return 0;
    if (position.TotalBishops[side]) return 1;
    // Two knights cannot force mate on a bare king, so the enemy must have something else left.
    return enemy_units || position.sets[enemy][pawn] ? 1 : 0;
  }

  if (own_units == 0 && std::popcount(own_pawns) == 1 && enemy_units > 0) return 0;
  if ((own_pawns & files_b_to_g) || own_units > 3) return RookAndPawnAgainstRook(position, side);
  // Past this point the pawns stand only on the a and h files, with at most one minor piece to
  // help them.
  if (own_units == 3 && position.TotalKnights[side]) return RookAndPawnAgainstRook(position, side);
  bool on_a = own_pawns & file_squares[0], on_h = own_pawns & file_squares[7];
  if (own_units == 0 && on_a && on_h) return RookAndPawnAgainstRook(position, side);

  if (position.TotalBishops[side]) {
    bool light = !(position.sets[side][bishop] & dark_squares);
    // The bishop must control the queening corner: a8 and h1 are light, so a light bishop covers
    // file a for White and file h for Black.
    int covered_file = light == (side == 1) ? 0 : 7;
    if (own_pawns & file_squares[covered_file]) return RookAndPawnAgainstRook(position, side);
  }
  if (on_h && !on_a && RookPawnHeld(position, side, 7)) return 0;
  if (on_a && !on_h && RookPawnHeld(position, side, 0)) return 0;
  return RookAndPawnAgainstRook(position, side);
}

int ScoreLoneKingMopUp(SearchBlock* block, int side) {
  const Position& position = block->position;
  int enemy = side ^ 1;
  int lone_king = KingOf(position, enemy);
  // Six units with one bishop mean bishop and knight, which can force mate only in a corner of the
  // bishop's colour.
  if (PiecesOf(position, enemy) == 0 && PiecesOf(position, side) == 6 && position.TotalBishops[side] == 1)
    return (position.sets[side][bishop] & dark_squares) ? corner_tables.kbnk_dark_corner[lone_king]
                                                         : corner_tables.kbnk_light_corner[lone_king];
  // Kings three apart add nothing; with a tropism of 10, distance 2 adds 10 and distance 7 takes
  // off 40.
  return (SquareDistance(position.white_king, position.black_king) - 3) * -king_king_tropism +
         corner_tables.mop_up_edge[lone_king];
}

void CountTradedPieces(const Position& position, int* majors, int* minors) {
  *majors = position.TotalRooks[1] - position.TotalRooks[0] + 2 * (position.TotalQueens[1] - position.TotalQueens[0]);
  *minors = position.TotalKnights[1] + position.TotalBishops[1] - position.TotalKnights[0] - position.TotalBishops[0];
}

int ScoreMaterialBalance(const Position& position) {
  int pawns = position.white_pawns + position.black_pawns;
  int score = position.material_evaluation;
  for (int side = 0; side < 2; side++) {
    int adjustment = 0;
    // Knights gain from pawns: with 16 on the board one knight adds 16 and a pair 5 in total.
    // Rooks below go the other way, from 0 each at 16 pawns to 32 each at none.
    if (position.TotalKnights[side] >= 2)
      adjustment += 2 * pawns - 27;
    else if (position.TotalKnights[side] == 1)
      adjustment += 2 * pawns - 16;
    if (position.TotalBishops[side] >= 2) adjustment += 13;
    if (position.TotalQueens[side])
      adjustment += pawns + position.TotalKnights[0] + position.TotalKnights[1] + position.TotalBishops[0] +
                    position.TotalBishops[1];
    adjustment += position.TotalRooks[side] * (32 - 2 * pawns);
    score += side ? adjustment : -adjustment;
  }
  int majors, minors;
  CountTradedPieces(position, &majors, &minors);
  int piece_gap = position.white_pieces - position.black_pieces;
  // A gap of exactly 2 is rook for minor and earns nothing. A rook for two minors gives 5 - 6 =
  // -1, so White is charged the bonus.
  if ((majors || minors) && piece_gap != 2 && piece_gap != -2) {
    if (piece_gap > 0) score += bad_trade_bonus;
    if (piece_gap < 0) score -= bad_trade_bonus;
  }
  return score;
}
