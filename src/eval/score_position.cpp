/*
 * Adds up a static evaluation from White's point of view and turns it to the side to move only on
 * return. Material, pawns, passers and castling come first; the costlier piece and slider terms
 * follow only when the search window is near enough or when one side cannot win. Near the end the
 * score is damped for opposite bishops, held to the draw score for a side without winning chances,
 * and faded by the fifty-move count. Terms also pass data through the shared SearchBlock, so their
 * order matters.
 */
#include <algorithm>
#include <cstdlib>

#include "driver/driver.h"
#include "eval/eval.h"
#include "search/search.h"

namespace {
// Bit 0: White can still win; bit 1: Black can.
int FindWinningChances(SearchBlock* block, int majors, int minors) {
  const Position& position = block->position;
  if (position.white_pieces >= 13 || position.black_pieces >= 13) return 3;
  // Without pieces, a pawn on files b to g for each side is enough to skip the SideCanWin tests.
  if (!position.white_pieces && !position.black_pieces && (position.w_pawn & files_b_to_g) &&
      (position.b_pawn & files_b_to_g))
    return 3;
  int mask = 3;
  if (majors && majors == -minors) {
    // A major piece traded for minor pieces: only a side with pawns keeps chances.
    mask = (position.w_pawn ? 1 : 0) | (position.b_pawn ? 2 : 0);
    if (!mask) return 0;
  }
  // These tests only clear bits, so a chance already denied by the trade rule above stays denied.
  if (!SideCanWin(block, 1)) mask &= ~1;
  if (!SideCanWin(block, 0)) mask &= ~2;
  return mask;
}

// Both sides' difference of a per-side term.
int WhiteMinusBlack(SearchBlock* block, int (*term)(SearchBlock*, int)) { return term(block, 1) - term(block, 0); }

void AddPieceTerms(SearchBlock* block, int ply, int& score) {
  score += WhiteMinusBlack(block, ScoreMinorDevelopment);
  score += WhiteMinusBlack(block, ScoreKnights);
  score += WhiteMinusBlack(block, ScoreBishops);
  score += WhiteMinusBlack(block, ScoreRooks);
  score += WhiteMinusBlack(block, ScoreQueens);
  // After the pieces of both sides: the king safety reads the pressure they built.
  score += ScoreKingSafety(block, ply, 1) - ScoreKingSafety(block, ply, 0);
}

// The score is White's but alpha and beta belong to the side to move, hence the flip. With Black
// to move, score 200 and margin 300, own_view is -200: true when beta <= -500 or alpha >= 100.
bool WindowFarFrom(int score, int wtm, int margin, int alpha, int beta) {
  int own_view = wtm ? score : -score;
  return beta <= own_view - margin || alpha >= own_view + margin;
}
}  // namespace

// Weights typed by the user can push a score into the mate range, where the
// search would take it for a mate; no position comes near this with sane weights.
constexpr int largest_evaluation = 30000;
static int ForSideToMove(int score, int wtm) {
  score = std::clamp(score, -largest_evaluation, largest_evaluation);
  return wtm ? score : -score;
}

int ScorePosition(SearchBlock* block, int ply, int wtm, int alpha, int beta) {
  Position& position = block->position;
  int units = position.white_pieces + position.black_pieces;
  int draw_score = engine_state->draw_value[1];

  block->endgame_kings = position.white_pieces > 14 && position.black_pieces > 14 ? 0 : 1;
  for (int side = 0; side < 2; side++) {
    int pieces = side ? position.white_pieces : position.black_pieces;
    block->shield_matters[side] =
        (position.TotalQueens[side] && pieces > 13) || (position.TotalRooks[side] >= 2 && pieces >= 16);
  }
  block->evaluation_count++;

  int score = ScoreMaterialBalance(position);
  // The bonus goes to the side to move, so in White's view it is subtracted when Black moves.
  score += wtm ? wtm_bonus : -wtm_bonus;
  int majors, minors;
  CountTradedPieces(position, &majors, &minors);
  int can_win = FindWinningChances(block, majors, minors);

  block->pawns_both_sides = position.w_pawn | position.b_pawn;
  // Pawnless endings return early with the mop-up term alone. A lead for a side that cannot win is
  // quartered: 400 becomes 100 with a draw score of 0.
  if (!block->pawns_both_sides && (position.white_pieces > 3 || position.black_pieces > 3)) {
    if (position.material_evaluation > 0) score += ScoreLoneKingMopUp(block, 1);
    if (position.material_evaluation < 0) score -= ScoreLoneKingMopUp(block, 0);
    if (score > draw_score && !(can_win & 1)) score /= 4;
    if (score < draw_score && !(can_win & 2)) score /= 4;
    return ForSideToMove(score, wtm);
  }

  // Must run before pawn_entry is read for the score, the scale and the passed files.
  ProbePawnHash(block);
  const PawnTableEntry& entry = block->pawn_entry;
  score += entry.score;
  // A pawn_scale of 64 is neutral, and its weight grows as pieces leave: scale 70 with 20 units
  // gives 6 * 210 / 62 = 20, with 62 units 0.
  score += (static_cast<int>(entry.pawn_scale) - 64) * (310 - 5 * units) / 62;

  if (entry.passed_files[0] || entry.passed_files[1] || entry.outside_flags) {
    int passers = ScorePassers(block, 1) - ScorePassers(block, 0);
    // Passers count 62/86 with no pieces left, falling to 20/86 from 42 units on.
    score += passers * (62 - std::min(units, 42)) / 86;
    // A race is scored only when a side with a passed pawn faces an opponent without pieces.
    bool race = position.white_pieces ? !position.black_pieces && entry.passed_files[1]
                                       : entry.passed_files[0] || (!position.black_pieces && entry.passed_files[1]);
    if (race) score += ScorePawnRaces(block, wtm);
  }

  for (int side = 1; side >= 0; side--) {
    if (!block->ply_status[1].castle_status[side]) continue;
    // The term fades with material: at 31 units half of it remains.
    int development = ScoreCastlingDevelopment(block, ply, side) * std::min(units, 62) / 62;
    score += side ? development : -development;
  }

  // Cleared before AddPieceTerms, since king safety reads what the piece terms leave here.
  block->king_pressure[0] = block->king_pressure[1] = 0;
  // The draw limits below can move this score further than a margin allows for, so no term is
  // skipped.
  if (can_win != 3) {
    AddPieceTerms(block, ply, score);
    score += WhiteMinusBlack(block, ScoreSliderMobility);
  } else {
    const int8_t* bishops = position.TotalBishops;
    int pieces = position.TotalKnights[0] + position.TotalKnights[1] + bishops[0] + bishops[1] +
                 position.TotalRooks[0] + position.TotalRooks[1];
    // Two knights, bishops and rooks plus a queen on each side give 4 * (12 + 4) + 300 = 364.
    int margin = 4 * (pieces + 2 * (position.TotalQueens[0] + position.TotalQueens[1])) + 300;
    if (!WindowFarFrom(score, wtm, margin, alpha, beta)) {
      AddPieceTerms(block, ply, score);
      int sliders = bishops[0] + bishops[1] + position.TotalRooks[0] + position.TotalRooks[1];
      if (sliders) {
        int mobility_margin = 16 * sliders + 12;
        if (bishops[0] >= 2 || bishops[1] >= 2) mobility_margin += bishops[0] == bishops[1] ? 32 : 64;
        if (!WindowFarFrom(score, wtm, mobility_margin, alpha, beta))
          score += WhiteMinusBlack(block, ScoreSliderMobility);
      }
    }
  }

  // The negations reduce each test to yes or no, so this holds when the two bishops stand on
  // opposite colours.
  if (position.white_pieces <= 8 && position.black_pieces <= 8 && position.TotalBishops[0] == 1 &&
      position.TotalBishops[1] == 1 && !(position.w_bishop & dark_squares) != !(position.b_bishop & dark_squares)) {
    int material = position.material_evaluation;
    if (position.white_pieces == 3 && position.black_pieces == 3) {
      // Few pawns or nearly equal pawns halve everything; otherwise only the part beyond material
      // is halved. With material 300 and score 360 the results are 180 and 330.
      if ((position.white_pawns < 4 && position.black_pawns < 4) || abs(position.white_pawns - position.black_pawns) < 2)
        score /= 2;
      else
        score = material + (score - material) / 2;
    } else if (position.white_pieces == position.black_pieces) {
      score = material + (score - material) / 2;
    }
  }

  if (can_win == 1 && score < draw_score) score = draw_score;
  if (can_win == 2 && score > draw_score) score = draw_score;
  if (can_win == 0) score = draw_score;

  // Fade toward the draw as the fifty-move count runs out; past 101 the score stays the draw.
  int rule50 = block->ply_status[ply].rule50_count;
  // At 81 the factor is still 20/20; at 91 it is 10/20, so a score of 100 with a draw score of 0
  // becomes 50.
  if (rule50 > 80) score = (score - draw_score) * std::max(0, 101 - rule50) / 20 + draw_score;
  return ForSideToMove(score, wtm);
}
