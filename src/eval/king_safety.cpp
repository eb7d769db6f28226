/*
 * Scores one side's king from that side's own view: by square tables when endgame_kings is set and
 * pawns remain, otherwise by trapped rooks and pawn shelter. ScoreKingSafety picks the branch and
 * calls ScoreKingShelter, which looks up the defect counts in pawn_entry against the pressure
 * gathered in king_pressure. The pawn entry must be probed and both sides' piece terms scored
 * before this runs. Kings in pawn endings with one empty wing also get a term for their distance
 * to enemy pawns.
 */
#include <algorithm>
#include <bit>

#include "driver/driver.h"
#include "eval/eval.h"

namespace {
// Shield group holding a king on each file: a-c, a-c, a-c, c-e, d-f, f-h, f-h, f-h.
constexpr int king_file_group[8] = {3, 3, 3, 2, 1, 0, 0, 0};

// Shields count defects, so the minimum is the best one: with status 1, centre 5 and king wing 2,
// the 2 is raised to 3.
int ShieldIndex(const PawnTableEntry& entry, int side, int castle_status, int king_file) {
  int shield = entry.shield[king_file_group[king_file]][side];
  if (castle_status > 0) {
    // The king may still castle: the best shield it can reach, but never a perfect one.
    int centre = entry.shield[1][side], king_wing = entry.shield[0][side], queen_wing = entry.shield[3][side];
    if (castle_status == 3)
      shield = std::min({centre, king_wing, queen_wing});
    else if (castle_status == 1)
      shield = std::min(centre, king_wing);
    else
      shield = std::min(centre, queen_wing);
    if (shield < 4) shield = 3;
  }
  return shield < 15 ? shield : 15;
}

int ScoreKingShelter(SearchBlock* block, int ply, int side) {
  const Position& position = block->position;
  int enemy = side ^ 1, king = side ? position.white_king : position.black_king;
  int score = 0;
  if (engine_state->trojan_term_on && side == engine_state->root_side && FileOf(king) >= 4 &&
      !((position.w_pawn | position.b_pawn) & file_squares[7]) && position.TotalRooks[enemy] && position.TotalQueens[enemy])
    score -= trojan_horse_threat;
  int shield = ShieldIndex(block->pawn_entry, side, block->ply_status[ply].castle_status[side], FileOf(king));
  int tropism = block->king_pressure[enemy];
  bool home_zone = side ? RankOf(king) <= 1 : RankOf(king) >= 6;
  // Testing home_zone first keeps the square ahead on the board. For a white king on g1, enemy
  // pawns on f2 and g3 both count.
  if (home_zone && (position.sets[enemy][pawn] & (king_hits[king] | king_hits[king + (side ? 8 : -8)]))) tropism += 3;
  tropism = tropism < 0 ? 0 : tropism > 15 ? 15 : tropism;
  // The sum is written back, so a second call for this side could add the pawn's 3 again.
  block->king_pressure[enemy] = tropism;
  score -= king_danger[shield][tropism];
  score -= shield * (position.TotalQueens[enemy] ? 6 : 5);
  return score;
}
}  // namespace

int ScoreKingSafety(SearchBlock* block, int ply, int side) {
  const Position& position = block->position;
  int enemy = side ^ 1, king = side ? position.white_king : position.black_king;
  uint64_t pawns = position.w_pawn | position.b_pawn;
  int score = 0;
  if (block->endgame_kings && pawns) {
    if (!(pawns & files_efgh))
      score = king_square_qside[side][king];
    else if (!(pawns & files_abcd))
      score = king_square_kside[side][king];
    else
      score = king_square_normal[side][king];
  } else {
    if (RankOf(king) == (side ? 0 : 7)) {
      uint64_t rooks = position.sets[side][rook];
      int file = FileOf(king);
      if (file <= 2 && (queenside_rook_trap[side][file] & rooks)) score -= rook_trapped;
      if (file >= 5 && (kingside_rook_trap[side][7 - file] & rooks)) score -= rook_trapped;
    }
    if (block->shield_matters[enemy]) score += ScoreKingShelter(block, ply, side);
    if (!block->endgame_kings) return score;
  }
  if (!position.white_pieces && !position.black_pieces && (!(pawns & files_abcd) || !(pawns & files_efgh))) {
    uint64_t enemy_pawns = position.sets[enemy][pawn];
    int nearest = 7;
    for (uint64_t set = enemy_pawns; set; set &= set - 1) {
      int square = std::countr_zero(set);
      // Enemy pawns defended by another pawn are skipped; if none is left, nearest stays 7.
      if (pawn_hits[side][square] & enemy_pawns) continue;
      int distance = SquareDistance(king, square);
      if (distance < nearest) nearest = distance;
    }
    // Bit 1 marks White's supported passed pawn and bit 2 Black's; the enemy's bit withholds this
    // term.
    if (!(block->pawn_entry.passer_flags & (enemy ? 1 : 2))) score += won_kp_ending[nearest];
  }
  return score;
}
