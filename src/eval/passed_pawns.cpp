/*
 * Scores passed pawns and the pawn races that follow from them. Both entry points read the passed
 * files and flags of pawn_entry, so it must be probed for this position first, and they take exact
 * pawn squares from the bitboards. ScorePassers works for one side and from its view, while
 * ScorePawnRaces weighs both sides at once and returns a score from White's view. In a race, each
 * side's fastest unstoppable pawn is found first, and the two are then compared along with whether
 * the move decides them.
 */
#include <bit>
#include <cstdlib>

#include "eval/eval.h"
#include "search/search.h"

namespace {
// The side's most advanced pawn on the file (callers name files that hold one).
int LeadingPawn(const Position& position, int side, int file) {
  uint64_t pawns = position.sets[side][pawn] & file_squares[file];
  // The mask keeps the result a valid square index even for an empty file.
  return (side ? 63 - std::countl_zero(pawns) : std::countr_zero(pawns)) & 63;
}

// Passed files of the entry that hold a pawn of the side in this very position,
// so a scan never runs on an empty file.
int PassedFiles(const Position& position, const PawnTableEntry& entry, int side) {
  // Each shift folds the upper ranks onto the lower ones until the low byte holds one bit per
  // file: a pawn on e4, bit 28, ends up at bit 4.
  uint64_t folded = position.sets[side][pawn];
  folded |= folded >> 32;
  folded |= folded >> 16;
  folded |= folded >> 8;
  return entry.passed_files[side] & static_cast<int>(folded & 0xff);
}

int PiecesOf(const Position& position, int side) { return side ? position.white_pieces : position.black_pieces; }
int KingOf(const Position& position, int side) { return side ? position.white_king : position.black_king; }

// The king escorts one of its pawns home against a lone king.
bool KingEscortsPawn(const Position& position, int side, int wtm) {
  // Expects no pieces and no enemy pawns, which ScorePawnRaces checks before calling.
  int enemy = side ^ 1;
  int own_king = KingOf(position, side), enemy_king = KingOf(position, enemy);
  int king_rank = RankOf(own_king);
  for (uint64_t set = position.sets[side][pawn]; set; set &= set - 1) {
    int square = std::countr_zero(set);
    int ranks_ahead = side ? king_rank - RankOf(square) : RankOf(square) - king_rank;
    if (ranks_ahead <= 0) continue;
    int file = FileOf(square);
    // A rook pawn needs its king on the next file and nearer to the promotion corner than the
    // enemy king. No other setup is accepted for it.
    if (file == 0 || file == 7) {
      int corner = (side ? 56 : 0) + file;
      int guard_file = file == 0 ? 1 : 6;
      if (FileOf(own_king) == guard_file &&
          SquareDistance(king_rank * 8 + guard_file, corner) < SquareDistance(enemy_king, corner))
        return true;
      continue;
    }
    if (SquareDistance(own_king, square) < SquareDistance(enemy_king, square)) {
      int relative_king_rank = side ? king_rank : 7 - king_rank;
      if (ranks_ahead >= 2 || relative_king_rank == 5) return true;
    }
    // One rank ahead of the pawn, the opposition decides. With the enemy to move, gaps of 2 ranks
    // and 0 files succeed and 3 ranks fail. With the side itself to move, both gaps are rounded
    // down to even, so the test passes.
    if (ranks_ahead == 1) {
      int rank_gap = abs(king_rank - RankOf(enemy_king));
      int file_gap = abs(FileOf(own_king) - FileOf(enemy_king));
      if (rank_gap < 2) return true;
      if (side == wtm) {
        rank_gap &= ~1;
        file_gap &= ~1;
      }
      if (!(rank_gap & 1) && !(file_gap & 1)) return true;
    }
  }
  return false;
}
}  // namespace

int ScorePassers(SearchBlock* block, int side) {
  const Position& position = block->position;
  const PawnTableEntry& entry = block->pawn_entry;
  int enemy = side ^ 1, forward = side ? 8 : -8;
  int passed = PassedFiles(position, entry, side);
  int score = 0;
  if (passed) {
    int own_king = KingOf(position, side);
    for (int files = passed; files; files &= files - 1) {
      int file = std::countr_zero(static_cast<unsigned>(files));
      int square = LeadingPawn(position, side, file);
      int rank = RankOf(square);
      score += passed_pawn_value[side][rank];
      // Set 0 holds every man of a side, so any enemy piece or pawn directly ahead counts as a
      // blockade.
      if (position.sets[enemy][0] & square_bit[square + forward]) score -= blockading_passed_pawn[side][rank];
      // The king must stand on a neighbouring file, level with the pawn or ahead of it.
      bool king_level = side ? RankOf(own_king) >= rank : RankOf(own_king) <= rank;
      if (block->endgame_kings && abs(FileOf(own_king) - file) == 1 && king_level)
        score += supported_passed_pawn[side][rank];
    }
    score += popcount8[entry.hidden_passer_files[side]] * hidden_passed_pawn;
    for (int remaining = passed; first_pair8[remaining];) {
      int file = first_pair8[remaining] - 1;
      // Only the lower file is cleared, so passed pawns on a, b and c count as two pairs, a-b and
      // b-c.
      remaining &= ~(1 << file);
      int first = RankOf(LeadingPawn(position, side, file));
      int second = RankOf(LeadingPawn(position, side, file + 1));
      // The less advanced pawn sets the value: white pawns on d5 and e6 are scored by rank index
      // 4.
      int trailing = side ? (first < second ? first : second) : (first > second ? first : second);
      score += connected_passed_pawn[side][trailing];
    }
  }
  int flags = entry.outside_flags;
  if (flags) {
    bool enemy_supported = entry.passer_flags & (enemy ? 1 : 2);
    bool has_pieces = PiecesOf(position, side) > 0;
    // The strong flag pays twice. The weak one pays once, and only if the enemy has no supported
    // passed pawn or this side still has pieces.
    if (flags & (side ? 0x02 : 0x08))
      score += 2 * outside_passed_pawn;
    else if ((flags & (side ? 0x01 : 0x04)) && (!enemy_supported || has_pieces))
      score += outside_passed_pawn;
    if (flags & (side ? 0x20 : 0x80))
      score += outside_passed_pawn;
    else if ((flags & (side ? 0x10 : 0x40)) && (!enemy_supported || has_pieces))
      score += outside_passed_pawn / 2;
  }
  int gap = inner_gap8[passed];
  // Split passers count only against a side without pieces; a gap of 1 adds nothing and a gap of 3
  // adds the bonus twice.
  if (PiecesOf(position, enemy) == 0 && gap) score += (gap - 1) * split_passed_pawn_bonus;
  return score;
}

int ScorePawnRaces(SearchBlock* block, int wtm) {
  const Position& position = block->position;
  const PawnTableEntry& entry = block->pawn_entry;
  // 8 means no unstoppable pawn, one more than the longest run along a file.
  int best[2] = {8, 8};
  int tempo[2] = {0, 0};
  for (int side = 0; side < 2; side++) {
    int enemy = side ^ 1, sign = side ? 1 : -1;
    if (position.sets[side][pawn] && !position.sets[enemy][pawn] && !position.white_pieces && !position.black_pieces &&
        KingEscortsPawn(position, side, wtm))
      return sign * pawn_can_promote;
    int passed = PassedFiles(position, entry, side);
    if (PiecesOf(position, enemy) || !passed) continue;
    int own_king = KingOf(position, side), enemy_king = KingOf(position, enemy);
    // The tempo flag must not depend on file order: with an unstoppable pawn it
    // holds for every fastest one, without one it holds for any passed pawn.
    bool any_tempo = false, best_tempo = false;
    for (int files = passed; files; files &= files - 1) {
      int file = std::countr_zero(static_cast<unsigned>(files));
      int square = LeadingPawn(position, side, file);
      // The enemy king's square lies in just one of the two reach sets, so whose turn it is
      // decides whether the pawn is caught.
      bool turns = (race_reach[side][0][square] ^ race_reach[side][1][square]) & square_bit[enemy_king];
      any_tempo = any_tempo || turns;
      if (race_reach[side][wtm][square] & square_bit[enemy_king]) continue;
      int rank = RankOf(square);
      int moves = side ? 7 - rank : rank;
      // The own king on the path costs one move to step aside. On a rook file 100 takes the pawn
      // out of the race.
      if (ray_mask[side ? 5 : 7][square] & square_bit[own_king]) moves = (file == 0 || file == 7) ? 100 : moves + 1;
      // The double step saves a move: a free pawn on e2 needs 7 - 1 - 1 = 5.
      if (rank == (side ? 1 : 6)) moves--;
      if (moves < best[side]) {
        best[side] = moves;
        best_tempo = turns;
      } else if (moves == best[side] && moves < 8) {
        best_tempo = best_tempo && turns;
      }
    }
    tempo[side] = best[side] < 8 ? best_tempo : any_tempo;
  }
  if (best[0] >= 8 && best[1] >= 8) return 0;
  // This comes before the tests for a single runner, so a side without one can still cancel the
  // score through its tempo flag.
  if (tempo[0] && tempo[1]) return 0;
  int white_value = pawn_can_promote + 50 - 10 * best[1];
  int black_value = -(pawn_can_promote + 50 - 10 * best[0]);
  if (best[0] >= 8) return white_value;
  if (best[1] >= 8) return black_value;
  // The faster side wins the race only if the slower side's flag is set and its own is not; other
  // cases count as even.
  if (best[1] < best[0]) return tempo[0] && !tempo[1] ? white_value : 0;
  if (best[0] < best[1]) return tempo[1] && !tempo[0] ? black_value : 0;
  return 0;
}
