/*
 * Searches one node of the game tree with alpha-beta, returning its value from the view of the
 * side to move. SearchNode first tries to settle the node by draw rules, transposition table,
 * tablebase or null move, then plays moves one by one and recurses through SearchChild or
 * SearchLaterMove until quiescence takes over. Depth counts quarter plies, so 4 is one ply. Board
 * and per-ply arrays in the block are shared along the line, so moves are taken back before
 * returning. Once Stopped is true, returned values mean nothing.
 */
#include <algorithm>
#include <cstdlib>

#include "driver/driver.h"
#include "egtb/egtb.h"
#include "search/search.h"

static inline bool Stopped(SearchBlock* block) { return engine_state->stop_search || BlockHalted(block); }

int KingLeftInCheck(SearchBlock* block, int side) {
  int king_square = side ? block->position.white_king : block->position.black_king;
  return SideAttacksSquare(block, king_square, side ^ 1);
}

int SideIsMated(SearchBlock* block, int ply, int side) {
  if (!KingLeftInCheck(block, side)) return 0;
  // Evasions are listed legal: none is made, so this works at the last scratch ply too.
  Move evasions[max_moves_per_ply];
  return ListEvasions(block, ply, side, evasions) == evasions;
}

static bool PositionRepeats(SearchBlock* block, int ply, int wtm) {
  int rule50 = block->ply_status[ply].rule50_count;
  int count = std::min(block->repetition_count[wtm], 128);
  // Positions before the last irreversible move cannot recur, and only every second one since had
  // this side to move. With rule50 at 7 and 20 entries, span is 4 and entries 19 down to 16 are
  // compared; at rule50 0 nothing is.
  int span = std::min(count, (rule50 + 1) / 2);
  uint64_t key = block->position.hash_key;
  for (int i = count - 1; i >= count - span; i--)
    if (block->repetition_list[wtm][i] == key) return true;
  return false;
}

// A pawn that has just moved to a square where no enemy pawn can stop it.
static bool PawnNowPassed(SearchBlock* block, Move move, int wtm) {
  if (MovePiece(move) != pawn) return false;
  int to = MoveTo(move);
  int file = FileOf(to);
  uint64_t files = file_squares[file];
  if (file > 0) files |= file_squares[file - 1];
  if (file < 7) files |= file_squares[file + 1];
  uint64_t ahead = 0;
  int rank = RankOf(to);
  if (wtm) {
    for (int r = rank + 1; r < 8; r++) ahead |= rank_squares[r];
    return (block->position.b_pawn & files & ahead) == 0;
  }
  for (int r = rank - 1; r >= 0; r--) ahead |= rank_squares[r];
  return (block->position.w_pawn & files & ahead) == 0;
}

// Must run after the move is played: it tests check on the new board and records it in
// side_in_check[ply + 1], which SearchLaterMove and the child node read. A positive result
// extends, a negative one reduces.
int ExtendOrReduce(SearchBlock* block, int wtm, int ply, int depth, int threat) {
  int ext = 0;
  if (threat) {
    ext = extension_mate;
    block->mate_extension_count++;
  }
  int enemy_king = wtm ? block->position.black_king : block->position.white_king;
  if (SideAttacksSquare(block, enemy_king, wtm)) {
    block->side_in_check[ply + 1] = 1;
    ext += extension_check;
    block->check_extension_count++;
  } else {
    block->side_in_check[ply + 1] = 0;
  }
  bool one_reply = false;
  if (block->side_in_check[ply] && block->move_list_end[ply] - block->move_list_end[ply - 1] == 1) {
    ext += extension_onerep;
    block->onerep_extension_count++;
    one_reply = true;
  }
  int iteration = engine_state->current_iteration;
  if (ext != 0) {
    // Capped at one ply, an extension can at most cancel the ply just played. Beyond twice the
    // iteration number it fades: at iteration 10, ply 30, an ext of 4 becomes (40 - 30) * 4 / 20 =
    // 2, and past ply 40 it is 0. A single legal reply is exempt.
    ext = std::min(ext, 4);
    if (ply <= 2 * iteration || one_reply) return ext;
    if (ply <= 4 * iteration) return (4 * iteration - ply) * ext / (2 * iteration);
    return 0;
  }
  if (block->move_phase[ply] == 8) {
    block->reduce_candidate_count++;
    Move move = block->current_move[ply];
    if (depth - reduce_amount - 4 >= reduction_min_depth && !block->side_in_check[ply] && !MoveIsTactical(move) &&
        !PawnNowPassed(block, move, wtm)) {
      block->reduce_done_count++;
      return -reduce_amount;
    }
  }
  return 0;
}

// A child searched with the window (alpha, beta) at depth, by quiescence below one ply.
static inline int SearchChild(SearchBlock* block, int alpha, int beta, int wtm, int depth, int ply) {
  if (depth < 4) return -SearchCaptures(block, -beta, -alpha, wtm ^ 1, ply + 1);
  return -SearchNode(block, -beta, -alpha, wtm ^ 1, depth, ply + 1, 1);
}

// Mate and stalemate scores at the tablebase probe get the ply; a draw leans to the side ahead.
static int TablebaseScore(SearchBlock* block, int value, int wtm, int ply) {
  if (std::abs(value) < 32469) {
    if (value == 0) {
      value = engine_state->draw_value[wtm];
      int material = block->position.material_evaluation;
      if (material > 0) value += wtm ? 1 : -1;
      if (material < 0) value += wtm ? -1 : 1;
    }
    return value;
  }
  // Nearer mates score higher for the winner: 32760 at ply 5 becomes 32756, and -32760 becomes
  // -32755.
  return value > 0 ? value + 1 - ply : value + ply;
}

// Tries a move after the first with a zero-width window, and repeats with the real window only if
// the value lands strictly between alpha and beta, which cannot happen when beta is alpha + 1.
int SearchLaterMove(SearchBlock* block, int alpha, int beta, int wtm, int depth, int ply, int ext, bool margin_verify) {
  int value = 0;
  bool quiescence_only = false;
  int d = depth - 4;
  int e = ext - 4;
  if (!block->side_in_check[ply] && !block->side_in_check[ply + 1] && std::abs(alpha) <= 32267 && ply >= 5) {
    int material = wtm ? block->position.material_evaluation : -block->position.material_evaluation;
    if (depth < 12 && material + (piece_values[bishop] + 1) / 2 <= alpha) {
      value = -SearchCaptures(block, -alpha - 1, -alpha, wtm ^ 1, ply + 1);
      quiescence_only = true;
    } else if (depth >= 12 && depth < 20 && material + (piece_values[queen] + 1) / 2 <= alpha) {
      // Far behind in material, the move loses one more ply: depth 16 with ext 0 gives a child
      // depth of 8, not 12.
      d = depth - 8;
      e = ext - 8;
    }
  }
  if (!quiescence_only) {
    value = SearchChild(block, alpha, alpha + 1, wtm, d + ext, ply);
    bool verify = margin_verify ? e < -4 : ext < 0;
    if (d + ext >= 4 && value > alpha && verify && !Stopped(block))
      value = SearchChild(block, alpha, alpha + 1, wtm, depth - 4, ply);
  }
  // The max drops reductions but keeps extensions: at depth 20, e of -8 gives 16 and e of -2 gives
  // 18.
  if (value > alpha && value < beta && !Stopped(block))
    value = SearchChild(block, alpha, beta, wtm, depth + std::max(e, -4), ply);
  return value;
}

// The side to move has no legal move: mated or stalemated.
static int NoMoveValue(SearchBlock* block, int alpha, int beta, int wtm, int ply, int in_check) {
  // The losing side prefers the longer defence, as mate scores rise with ply: mated at ply 5 is
  // -32763.
  int value = in_check ? ply - 32768 : engine_state->draw_value[wtm];
  if (alpha <= value && value < beta) SetLeafPv(block, ply, 0);
  return value;
}

// The caller must have set side_in_check[ply], ply_status[ply] and move_list_end[ply - 1]. A
// do_null of 0 bars both the null move and the shallower search for a first move.
int SearchNode(SearchBlock* block, int alpha, int beta, int wtm, int depth, int ply, int do_null) {
  EngineState& s = *engine_state;
  CountNode(block);
  if (block->owner_thread == 0 && --s.time_check_countdown <= 0) {
    s.time_check_countdown = s.nodes_between_checks;
    if (InputWaiting()) HandleInputWhileSearching(block);
    if (SearchTimeUp(block, 0)) {
      s.out_of_time++;
      s.stop_search = 1;
      return 0;
    }
  }
  // A returned beta turns into the parent's alpha, so a move that leads too deep does not raise
  // the parent's score.
  if (ply > 63) return beta;
  if (block->move_list_end[ply - 1] + 256 > block->move_store + 5120)
    return SearchCaptures(block, alpha, beta, wtm, ply);

  if (block->ply_status[ply].rule50_count > 99 || PositionRepeats(block, ply, wtm)) {
    // The move that reaches the fifty-move limit may mate: the mate counts, not the draw.
    if (block->ply_status[ply].rule50_count > 99 && SideIsMated(block, ply, wtm))
      return NoMoveValue(block, alpha, beta, wtm, ply, 1);
    int value = s.draw_value[wtm];
    if (value < beta) SetLeafPv(block, ply, 0);
    return value;
  }

  int threat = 0;
  // The lookup may change alpha; on an exact hit the score comes back in it, hence the returned
  // alpha.
  switch (LookUpTransposition(block, ply, depth, wtm, &alpha, beta, &threat)) {
    case table_lower:
      return beta;
    case table_upper:
      return alpha;
    case table_exact:
      if (alpha < beta) SetLeafPv(block, ply, 1);
      return alpha;
    case table_tablebase:
      if (alpha < beta) SetLeafPv(block, ply, 2);
      return alpha;
    case table_avoid_null:
      do_null = 0;
      break;
  }

  const PlyStatus& status = block->ply_status[ply];
  if (ply <= s.current_iteration && block->position.TotalAllPieces <= tb_piece_limit &&
      status.castle_status[0] + status.castle_status[1] == 0 &&
      (MoveIsTactical(block->current_move[ply - 1]) || ply < 3)) {
    block->tb_probe_count++;
    int value;
    if (ProbeTablebase(block, ply, wtm, &value)) {
      block->tb_hit_count++;
      value = TablebaseScore(block, value, wtm, ply);
      if (value < beta) SetLeafPv(block, ply, 2);
      block->pv_lines[ply].pathl = 0;
      // A tablebase value does not depend on search depth, so draft 256 is stored instead of this
      // node's depth.
      StoreTransposition(block, ply, 256, wtm, bound_exact, value, threat);
      return value;
    }
  }

  // The null-move child does not pass through ExtendOrReduce, which sets this flag for real moves,
  // so it is cleared here.
  block->side_in_check[ply + 1] = 0;
  block->move_list_end[ply] = block->move_list_end[ply - 1];
  int in_check = block->side_in_check[ply];
  int units = wtm ? block->position.white_pieces : block->position.black_pieces;

  // If passing the turn still reaches beta in a shallower search, the node is cut. Passing
  // misleads in zugzwang, so a side with units at 0 never tries it, and one at 9 or below only
  // under depth 28.
  if (do_null && !in_check && units > 0 && (units > 9 || depth < 28)) {
    block->current_move[ply] = 0;
    block->move_phase[ply] = 0;
    int reduction = (depth > 24 && units > 9) ? null_reduction_max : null_reduction_min;
    block->ply_status[ply + 1] = block->ply_status[ply];
    // With the count at 0, PositionRepeats compares nothing in the child, so positions before the
    // pass cannot match there.
    block->ply_status[ply + 1].rule50_count = 0;
    uint64_t saved_key = block->position.hash_key;
    int enpassant = block->ply_status[ply].enpassant_square;
    if (enpassant) {
      block->position.hash_key ^= ep_keys[enpassant];
      block->ply_status[ply + 1].enpassant_square = 0;
    }
    if (depth - reduction >= 4) PrefetchTransposition(block, wtm ^ 1);
    int value;
    if (depth - reduction < 4)
      value = -SearchCaptures(block, -beta, -beta + 1, wtm ^ 1, ply + 1);
    else
      value = -SearchNode(block, -beta, -beta + 1, wtm ^ 1, depth - reduction, ply + 1, 0);
    block->position.hash_key = saved_key;
    if (Stopped(block)) return 0;
    if (value >= beta) {
      StoreEntry(block, ply, wtm, depth, value, bound_lower, threat, 0);
      return value;
    }
    // This is the score for being mated two plies on: at ply 3 the mate falls at ply 5, and 5 -
    // 32768 = 3 - 32766. ExtendOrReduce then extends this node's moves.
    if (value == ply - 32766) threat = 1;
  }

  block->next_status[ply].phase = 1;

  // Scores change sign at each ply, so even plies compare with the root window negated and
  // swapped.
  bool root_window = (ply & 1) ? (alpha == s.root_window_low && beta == s.root_window_high)
                               : (alpha == -s.root_window_high && beta == -s.root_window_low);
  if (!block->table_move[ply] && do_null && depth > 11 && root_window) {
    block->current_move[ply] = 0;
    int value = SearchNode(block, alpha, beta, wtm, depth - 8, ply, 1);
    if (Stopped(block)) return 0;
    if (value <= alpha) {
      // After a fail low, the search repeats with alpha fully open so that it can name a best
      // move.
      value = SearchNode(block, -32768, beta, wtm, depth - 8, ply, 1);
      if (Stopped(block)) return 0;
    }
    if (value >= beta)
      block->table_move[ply] = block->current_move[ply];
    else if (block->pv_lines[ply - 1].pathl >= ply)
      block->table_move[ply] = block->pv_lines[ply - 1].path_moves[ply];
    // The shallower search ran on this same ply and used its list and phase, so both start over.
    block->move_list_end[ply] = block->move_list_end[ply - 1];
    block->next_status[ply].phase = 1;
  }

  int original_alpha = alpha;
  int searched = 0;
  for (;;) {
    int phase = in_check ? SelectEvasionInOrder(block, ply, wtm) : SelectMoveByPhase(block, ply, wtm);
    block->move_phase[ply] = static_cast<int8_t>(phase);
    if (!phase) break;
    Move move = block->current_move[ply];
    PlayMove(block, ply, move, wtm);
    // Near the leaves the child is a quiescence node: it reads the pawn table, not this one.
    if (depth >= 8)
      PrefetchTransposition(block, wtm ^ 1);
    else
      PrefetchPawnEntry(block);
    // Evasions are already legal; other moves are tested once played. An illegal one skips
    // searched++, so a stalemate still ends the loop with searched at 0.
    if (!in_check && KingLeftInCheck(block, wtm)) {
      CountNode(block);
      TakeBackMove(block, ply, move, wtm);
      continue;
    }
    int ext = ExtendOrReduce(block, wtm, ply, depth, threat);
    int e = ext - 4;
    int value = 0;
    if (searched == 0) {
      int d = depth + e;
      value = SearchChild(block, alpha, beta, wtm, d, ply);
      if (d >= 4 && value > alpha && ext < 0 && !Stopped(block))
        value = SearchChild(block, alpha, beta, wtm, depth - 4, ply);
    } else {
      value = SearchLaterMove(block, alpha, beta, wtm, depth, ply, ext, false);
    }
    if (Stopped(block)) {
      TakeBackMove(block, ply, move, wtm);
      return 0;
    }
    if (value > alpha) {
      alpha = value;
      if (value >= beta) {
        RecordKiller(block, ply, move);
        TakeBackMove(block, ply, move, wtm);
        StoreEntry(block, ply, wtm, depth, value, bound_lower, threat, move);
        block->cutoff_count++;
        if (searched == 0) block->first_move_cutoff_count++;
        return value;
      }
    }
    searched++;
    TakeBackMove(block, ply, move, wtm);

    // The sum depth + 4 * ply estimates the whole line, which keeps splits near the root: at 50
    // percent, depth 20 splits at ply 5 (40 * 50 / 100 = 20) but not at ply 6 (22).
    if (s.idle_threads > s.idle_reserve && depth >= (depth + 4 * ply) * s.split_depth_percent / 100) {
      block->split_alpha = alpha;
      block->split_beta = beta;
      block->split_value_start = alpha;
      block->split_wtm = wtm;
      block->split_depth = depth;
      block->split_ply = ply;
      block->split_threat = threat;
      if (SplitNode(block)) {
        if (Stopped(block)) return 0;
        if (block->owner_thread == 0 && InputWaiting()) HandleInputWhileSearching(block);
        int value = block->split_value;
        if (value > alpha && value < beta) {
          alpha = value;
          break;
        }
        if (value >= beta) {
          RecordKiller(block, ply, block->current_move[ply]);
          StoreEntry(block, ply, wtm, depth, value, bound_lower, threat, block->current_move[ply]);
          block->cutoff_count++;
          return value;
        }
      }
    }
  }

  if (searched == 0) return NoMoveValue(block, alpha, beta, wtm, ply, in_check);
  // No move raised alpha, so the value is only an upper bound and no best move is stored.
  if (alpha == original_alpha) {
    StoreEntry(block, ply, wtm, depth, alpha, bound_upper, threat, 0);
  } else {
    BackUpPv(block, ply);
    const PvRecord& line = block->pv_lines[ply];
    Move best = line.pathl >= ply ? line.path_moves[ply] : 0;
    RecordKiller(block, ply, best);
    StoreEntry(block, ply, wtm, depth, alpha, bound_exact, threat, best);
  }
  return alpha;
}
