/*
 * Evaluates the pawn skeleton and caches the result, since it depends on pawns alone.
 * ProbePawnHash tries the block's own copy, then the shared table, and only then fills a new entry
 * and stores it. The fill runs ScorePawnStructure for both sides, which collects the squares the
 * pawns can advance over, scores each pawn with that set and counts shield defects. Passed,
 * candidate and outside pawns are left in the entry for the passed pawn, rook and king terms.
 * pawns_both_sides must be set beforehand.
 */
#include <bit>

#include "eval/eval.h"
#include "search/search.h"

namespace {
// [side][rank of the nearest enemy pawn]: the defect an advancing enemy pawn adds.
constexpr int pawn_storm_defects[2][8] = {{0, 0, 0, 1, 2, 3, 0, 0}, {0, 0, 3, 2, 1, 0, 0, 0}};
// The three files of each shield group: f-h, d-f, c-e, a-c.
constexpr int shield_group_first_file[4] = {5, 3, 2, 0};

int RelativeRank(int side, int square) { return side ? RankOf(square) : 7 - RankOf(square); }

int ScoreOnePawn(SearchBlock* block, int side, int square, uint64_t advance) {
  Position& position = block->position;
  PawnTableEntry& entry = block->pawn_entry;
  int enemy = side ^ 1, file = FileOf(square), forward = side ? 8 : -8;
  uint64_t own = position.sets[side][pawn], theirs = position.sets[enemy][pawn];
  // Squares hit by an enemy pawn standing here are just those from which an own pawn would defend
  // this one.
  uint64_t defender_squares = pawn_hits[enemy][square];
  int score = 0;

  if (defender_squares & own) entry.pawn_scale += side ? 1 : -1;
  score += pawn_square_table[side][square];
  entry.open_files &= ~(1 << file);

  // A pawn with no own pawn on a neighbouring file counts as weak at once and skips the doubled
  // and duo terms.
  if (!(adjacent_files_mask[square] & own)) {
    entry.weak_count[side]++;
  } else {
    bool weak = true;
    // The pawn is not weak if it can reach a square ahead where own pawns defend at least once and
    // no less often than enemy pawns attack.
    for (uint64_t ahead = ray_mask[side ? 5 : 7][square] & advance; ahead; ahead &= ahead - 1) {
      int target = std::countr_zero(ahead);
      int defenders = std::popcount(pawn_hits[enemy][target] & own);
      if (defenders > 0 && std::popcount(pawn_hits[side][target] & theirs) <= defenders) weak = false;
    }
    // A neighbour that can advance to a defending square also saves it.
    if (weak && !(defender_squares & advance)) entry.weak_count[side]++;
    int on_file = std::popcount(own & file_squares[file]);
    // Charged for each pawn on the file, so a doubled pair pays twice.
    if (on_file > 1) score -= doubled_pawn[on_file < 8 ? on_file : 8];
    if (beside_squares[square] & own) score += pawn_duo;
  }

  if (!(passed_mask[side][square] & theirs)) {
    entry.passed_files[side] |= 1 << file;
    if (pawn_support[side][square] & own) entry.passer_flags |= side ? 1 : 2;
  } else {
    if (!(theirs & file_squares[file]) && (adjacent_files_mask[square] & own) && !(pawn_hits[side][square] & theirs)) {
      // These start values fail the test below if the pawn cannot take a single step.
      int support = 0, attackers = 1, current = square;
      for (;;) {
        // Stopping at relative rank 6 keeps the square ahead on the board. A stop after at least
        // one step keeps the counts of the last square examined.
        if (RelativeRank(side, current) == 6 || (square_bit[current + forward] & block->pawns_both_sides)) break;
        support = std::popcount(pawn_hits[enemy][current] & advance);
        attackers = std::popcount(pawn_hits[side][current] & theirs);
        if (attackers > 0) break;
        current += forward;
      }
      // White pawns on b2 and c4 against a black pawn on d6: c5 has one attacker, and the b-pawn
      // can support it from b4. Beyond c6 no enemy pawn stands in the way, so c is a candidate
      // file.
      if (support >= attackers && !(passed_mask[side][current + forward] & theirs))
        entry.candidate_files[side] |= 1 << file;
    }
    if (!(entry.candidate_files[side] & (1 << file))) {
      // A majority on the wing: two own neighbours outward against at most two enemy pawns.
      int step = file <= 3 ? 1 : -1;
      // Stepping up from files 0-3 and down from 4-7 keeps three steps on the board: file 3 looks
      // as far as 6 and file 4 as far as 1.
      if ((own & file_squares[file + step]) && (own & file_squares[file + 2 * step]) &&
          !(theirs & (file_squares[file] | file_squares[file + 2 * step] | file_squares[file + 3 * step])) &&
          std::popcount(theirs & file_squares[file + step]) <= 2)
        entry.candidate_files[side] |= 1 << file;
    }
  }

  // A sixth-rank pawn blocked by an enemy pawn can still break through with help from a neighbour
  // one rank behind, as with a6 and b5 against a7. The file tests stop the neighbour's square from
  // wrapping round the board edge.
  if (RelativeRank(side, square) == 5 && (square_bit[square + forward] & theirs)) {
    int behind_toward_h = square - forward + 1, behind_toward_a = square - forward - 1;
    if (file != 7 && (square_bit[behind_toward_h] & own) && !(stopper_zone_right[side][file] & theirs))
      entry.hidden_passer_files[side] |= 1 << file;
    else if (file != 0 && (square_bit[behind_toward_a] & own) && !(stopper_zone_left[side][file] & theirs))
      entry.hidden_passer_files[side] |= 1 << file;
  }
  return score;
}

int ShieldDefects(const Position& position, int side, int file) {
  int enemy = side ^ 1;
  uint64_t own = position.sets[side][pawn] & file_squares[file];
  uint64_t theirs = position.sets[enemy][pawn] & file_squares[file];
  // A file without pawns has its own defect count; otherwise the enemy's and the own pawn's parts
  // are added.
  if (!own && !theirs) return king_safe_open_file[file];
  int defects = 0;
  if (theirs) {
    int nearest = side ? std::countr_zero(theirs) : 63 - std::countl_zero(theirs);
    defects += pawn_storm_defects[side][RankOf(nearest)];
  } else {
    defects += king_safe_half_open_file[file] / 2;
  }
  if (own) {
    int second = side ? 8 + file : 48 + file, third = side ? 16 + file : 40 + file;
    // For White, an own pawn on g3 adds 1 and an enemy pawn on g5 adds 1, so the g-file has 2
    // defects.
    defects += (own & square_bit[second]) ? 0 : (own & square_bit[third]) ? 1 : 2;
  } else {
    defects += king_safe_half_open_file[file];
  }
  return defects;
}
}  // namespace

int ScorePawnStructure(SearchBlock* block, int side) {
  Position& position = block->position;
  PawnTableEntry& entry = block->pawn_entry;
  int enemy = side ^ 1, forward = side ? 8 : -8;
  uint64_t own = position.sets[side][pawn], theirs = position.sets[enemy][pawn];

  // Squares each pawn can reach without being won by enemy pawns on the way.
  uint64_t advance = 0;
  for (uint64_t set = own; set; set &= set - 1) {
    int square = std::countr_zero(set);
    entry.pawn_files[side] |= 1 << FileOf(square);
    // The pawn's own square is included, but relative rank 6 is not, nor is a pawn already
    // standing there.
    for (int current = square; RelativeRank(side, current) != 6; current += forward) {
      advance |= square_bit[current];
      int next = current + forward;
      if (square_bit[next] & block->pawns_both_sides) break;
      int defenders = std::popcount(pawn_hits[enemy][next] & own);
      if (std::popcount(pawn_hits[side][next] & theirs) > defenders) break;
    }
  }

  int score = 0;
  // This needs a second pass because ScoreOnePawn reads the reach of neighbouring pawns, so the
  // set must be complete.
  for (uint64_t set = own; set; set &= set - 1) score += ScoreOnePawn(block, side, std::countr_zero(set), advance);

  for (int group = 0; group < 4; group++) {
    int defects = 0;
    for (int file = shield_group_first_file[group]; file < shield_group_first_file[group] + 3; file++)
      defects += ShieldDefects(position, side, file);
    entry.shield[group][side] = static_cast<uint8_t>(defects);
  }

  int weak = entry.weak_count[side] < 8 ? entry.weak_count[side] : 8;
  return score - pawn_islands[island_count[entry.pawn_files[side]]] - pawn_weak[weak];
}

// The fill, out of line: the common probe that the block's copy answers stays a few instructions.
[[gnu::noinline]] static void FillPawnEntry(SearchBlock* block, uint64_t key) {
  PawnTableEntry& entry = block->pawn_entry;
  // Scoring only adds bits and counts, or clears open files, so everything must start from a fresh
  // entry.
  entry = PawnTableEntry{};
  entry.key = key;
  entry.open_files = 0xff;
  entry.pawn_scale = 64;
  int white = ScorePawnStructure(block, 1);
  int black = ScorePawnStructure(block, 0);

  // Each lookup sets one side's passed files against the other's pawn files, so both sides must be
  // scored first. A flag is set only if the opponent has no such pawn of its own.
  int white_outside = wing_outside[entry.passed_files[1]][entry.pawn_files[0]];
  int black_outside = wing_outside[entry.passed_files[0]][entry.pawn_files[1]];
  if (white_outside && !black_outside) entry.outside_flags |= white_outside > 1 ? 0x02 : 0x01;
  if (!white_outside && black_outside) entry.outside_flags |= black_outside > 1 ? 0x08 : 0x04;
  int white_reach = wing_reach[entry.candidate_files[1]][entry.pawn_files[0]];
  int black_reach = wing_reach[entry.candidate_files[0]][entry.pawn_files[1]];
  if (white_reach && !black_reach) entry.outside_flags |= white_reach > 1 ? 0x20 : 0x10;
  if (!white_reach && black_reach) entry.outside_flags |= black_reach > 1 ? 0x80 : 0x40;

  entry.score = white - black;
  StorePawnEntry(entry);
}

// Afterwards pawn_entry matches the current position. Key 0 is neither loaded nor stored, so it is
// filled again on each call.
void ProbePawnHash(SearchBlock* block) {
  uint64_t key = block->position.pawn_hash_key;
  // Key 0 is also the key of an empty slot or cache: never trust it.
  if (key != 0 && block->pawn_entry.key == key) return;
  if (LoadPawnEntry(key, &block->pawn_entry)) return;
  FillPawnEntry(block, key);
}
