/*
 * Chooses the move at the root by searching deeper and deeper. DeepenIteratively first asks the
 * book, then prepares the root list and the time budget, starts the helpers and runs one iteration
 * after another. Each iteration scans the root moves inside a narrow score window and repeats the
 * scan with a wider one when the score falls outside. Node counts and status bits in root_list
 * carry what one pass learned to the next, and engine_state holds the window, the clock and the
 * stop flags that end the loop.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "driver/driver.h"
#include "egtb/egtb.h"
#include "platform/threads.h"
#include "search/search.h"

static uint32_t Elapsed() { return ClockCentiseconds() - engine_state->search_start_time; }

// Whether a tablebase hit at the root may end the search: false when a pawn race
// or an en-passant capture could still change the table's verdict.
static bool TablebaseMayStop(SearchBlock* block) {
  const Position& p = block->position;
  // Without pawns on both sides there is neither a race nor an en-passant capture to fear.
  if (!p.w_pawn || !p.b_pawn) return true;
  // One pawn of each side is looked at, the one on the highest set bit.
  int white = HighestSetBit(p.w_pawn);
  int black = HighestSetBit(p.b_pawn);
  int distance = FileOf(white) - FileOf(black);
  // Only pawns on neighbouring files can meet en passant. With a white pawn on e2 (rank 1) and a
  // black one on d4 (rank 3), e2-e4 would allow d4xe3, so the hit may not stop the search; from d3
  // (rank 2) that capture is gone. The second test mirrors this for black.
  if (distance == 1 || distance == -1) {
    if (RankOf(white) == 1 && RankOf(black) >= 3) return false;
    if (RankOf(black) == 6 && RankOf(white) <= 4) return false;
  }
  return block->ply_status[1].enpassant_square == 0;
}

// Lowers the running countdown with the interval, so a shorter interval acts at once.
static void SetCheckInterval(int64_t nodes) {
  EngineState& s = *engine_state;
  // Zero or less becomes 1, which SetNodeInterval relies on once the node count has passed
  // search_nodes_limit.
  nodes = std::clamp<int64_t>(nodes, 1, 3000000);
  s.nodes_between_checks = static_cast<int32_t>(nodes);
  if (s.time_check_countdown > s.nodes_between_checks) s.time_check_countdown = s.nodes_between_checks;
}

// Walks the last principal variation down from the root, handing each move to InstallPvMove in the
// position where it is played, then takes all of them back. The root position must come out
// unchanged, because the scan that follows starts from it.
static void InstallPreviousLine(SearchBlock* root, int wtm) {
  int side = wtm;
  int installed = 0;
  int length = root->pv_lines[0].pathl;
  for (int p = 1; p <= length && p <= 64; p++) {
    root->pv_lines[p] = root->pv_lines[p - 1];
    Move move = root->pv_lines[p].path_moves[p];
    // Later moves build on this one, so the first illegal move ends the walk; only the installed
    // moves before it are taken back.
    if (!MoveIsLegalHere(root, p, side, move)) {
      LogPrint(4095, "ERROR, not installing bogus move at ply=%d\n", p);
      LogPrint(4095, "not installing from=%d  to=%d  piece=%d\n", MoveFrom(move), MoveTo(move), MovePiece(move));
      break;
    }
    InstallPvMove(root, side, move);
    PlayMove(root, p, move, side);
    side ^= 1;
    installed = p;
  }
  for (int p = installed; p >= 1; p--) {
    // The side is flipped before each move is undone, to match the one that played it: three moves
    // from side 1 were played by 1, 0, 1 and leave side at 0, and the way back yields 1, 0, 1.
    side ^= 1;
    TakeBackMove(root, p, root->pv_lines[0].path_moves[p], side);
  }
}

static void SetNodeInterval(SearchBlock* root) {
  EngineState& s = *engine_state;
  // Before the first nodes are counted the interval stays as DeepenIteratively left it.
  if (root->node_count == 0) return;
  int threads = std::max(s.thread_limit, 1);
  int64_t n;
  if (!analysis_active) {
    // The rate is per thread, with a floor of 50000, so a poor early measurement cannot make the
    // checks needlessly dense.
    int64_t rate = std::max<int64_t>(s.last_nps / threads, 50000);
    // A hard limit below the target (a low clock) is the time that counts.
    int budget = std::min(s.target_time, s.hard_time);
    n = rate;
    // The shorter the budget in centiseconds, the finer the checks: at 1000000 nodes a second per
    // thread, a budget of 80 checks every 50000 nodes, about 50 ms, while one above 300 checks
    // about once a second.
    if (budget <= 50)
      n /= 100;
    else if (budget <= 100)
      n /= 20;
    else if (budget <= 300)
      n /= 10;
    // A check at least five times within the margin short of a fixed time.
    if (s.fixed_move_time) n = std::min(n, rate * std::max(FixedTimeMargin(s.fixed_move_time) / 5, 1) / 100);
  } else {
    n = std::min<int64_t>(s.last_nps / threads, 50000);
  }
  // A node limit overrides the time-based interval with the nodes still left: 900000 of 1000000
  // searched gives 100000. The signed casts let the difference go negative rather than wrap.
  if (search_nodes_limit) n = static_cast<int64_t>(search_nodes_limit) - static_cast<int64_t>(root->node_count);
  SetCheckInterval(n);
}

// The time the set-up took (the book, the root list, clearing the hash table)
// is the move's too: the budget, counted from the first iteration, is cut by it.
static void ChargeSetUpTime(uint32_t asked) {
  EngineState& s = *engine_state;
  int spent = static_cast<int>(s.search_start_time - asked);
  if (spent <= 0) return;
  // With 30 centiseconds of set-up a target of 500 becomes 470. The target keeps a floor of 1;
  // hard_time has none and may reach zero or less, where SetNodeInterval uses its finest interval.
  s.target_time = std::max(s.target_time - spent, 1);
  s.hard_time -= spent;
}

static void PrintPassHead(int category, int iteration, uint32_t elapsed, const char* mark, int wtm) {
  LogPrint(category, "               %2i   %s     %2s   ", iteration, FormatTimeWide(elapsed), mark);
  if (engine_state->display_mask & 0x40) {
    LogPrint(category, "%d. ", engine_state->search_move_number);
    if (!wtm) LogPrint(category, "... ");
  }
}

// Fail lows sit in status bits 0 to 2 and fail highs in bits 3 to 5. The highest one set gives the
// mark, which for fail lows follows the widening of the window: 100, 300 in all, then no bound.
static const char* FailMark(int status, bool high) {
  int bits = high ? (status >> 3) & 7 : status & 7;
  if (bits & 4) return "M";
  if (bits & 2) return "3";
  return "1";
}

// Steps through three bits starting at first: from 0x08 come 0x08, 0x10 and 0x20. Once two are set
// the third is returned each time, so the result never spills into other flags.
static int NextBit(int status, int first) {
  if (!(status & first)) return first;
  if (!(status & (first << 1))) return first << 1;
  return first << 2;
}

// Test-suite streak: the iteration's best move is among the solutions (or, avoiding, is none of them).
static bool IterationSolves(SearchBlock* root) {
  Move best = root->pv_lines[0].path_moves[1];
  bool found = false;
  for (int i = 0; i < test_solution_count && i < 10; i++)
    if (test_solutions[i] == best) found = true;
  return test_avoid_mode ? !found : found;
}

static void SortRootEntries() {
  EngineState& s = *engine_state;
  // Entry 0 keeps its place whatever its count, and the rest follow by nodes, equals in their old
  // order. The max keeps the range empty, not reversed, when there are no moves.
  std::stable_sort(s.root_list + 1, s.root_list + std::max(s.root_list_count, 1),
                   [](const RootEntry& a, const RootEntry& b) { return a.nodes > b.nodes; });
  // Clears the searched and fail bits so the next iteration starts afresh; only the reducible mark
  // survives.
  for (int i = 0; i < s.root_list_count; i++) s.root_list[i].status &= root_reducible;
  uint64_t first = s.root_list[0].nodes;
  // Below this count the node shares say too little. With 9000 nodes on the first move, entries
  // above 3000 among the first 16 become expensive; in a list of 40, those from index 11 on become
  // reducible.
  if (s.root_list_count > 0 && first > 1000) {
    for (int i = 0; i < std::min(s.root_list_count, 16); i++)
      if (s.root_list[i].nodes > first / 3) s.root_list[i].status |= root_expensive;
    for (int i = 0; i < s.root_list_count; i++)
      if (i > s.root_list_count / 4) s.root_list[i].status |= root_reducible;
  }
}

static void ShowRootNodes(SearchBlock* root, int wtm) {
  EngineState& s = *engine_state;
  LogPrint(128, "       move       nodes      hi/low   reduce\n");
  uint64_t total = 0;
  for (int i = 0; i < s.root_list_count; i++) {
    const RootEntry& entry = s.root_list[i];
    LogPrint(128, " %10s  %10llu       %d   %d     %d\n", MoveToSan(root, entry.move, 1, wtm),
             static_cast<unsigned long long>(entry.nodes), (entry.status & root_failed_high) != 0,
             (entry.status & root_failed_low) != 0, (entry.status & root_reducible) != 0);
    total += entry.nodes;
  }
  LogPrint(256, "      total  %10llu\n", static_cast<unsigned long long>(total));
}

static void ShowStatistics(SearchBlock* root, uint32_t elapsed) {
  EngineState& s = *engine_state;
  // Both counters gain one so the percentage below never divides by zero: 899 of 999 cutoffs show
  // as 900 of 1000, or 90%.
  root->cutoff_count++;
  root->first_move_cutoff_count++;
  int pawn_value = piece_values[pawn] ? piece_values[pawn] : 100;
  LogPrint(8, "              time=%s  mat=%d", FormatTimeCompact(elapsed), root->position.material_evaluation / pawn_value);
  LogPrint(8, "  n=%llu", static_cast<unsigned long long>(root->node_count));
  LogPrint(8, "  fh=%llu%%", static_cast<unsigned long long>(100 * root->first_move_cutoff_count / root->cutoff_count));
  LogPrint(8, "  nps=%s\n", FormatNodeCount(s.last_nps));
  LogPrint(16, "              ext-> check=%s ", FormatNodeCount(root->check_extension_count));
  LogPrint(16, "1rep=%s ", FormatNodeCount(root->onerep_extension_count));
  LogPrint(16, "mate=%s ", FormatNodeCount(root->mate_extension_count));
  LogPrint(16, "pp=%s ", FormatNodeCount(root->pp_extension_count));
  LogPrint(16, "reduce=%s", FormatNodeCount(root->reduce_candidate_count));
  LogPrint(16, "/%s\n", FormatNodeCount(root->reduce_done_count));
  LogPrint(16, "              predicted=%d  evals=%s  50move=%d", predicted_count, FormatNodeCount(root->evaluation_count),
           root->ply_status[0].rule50_count);
  LogPrint(16, "  EGTBprobes=%s  hits=%s\n", FormatNodeCount(root->tb_probe_count), FormatNodeCount(root->tb_hit_count));
  LogPrint(16, "              SMP->  splits=%lld  aborts=%lld  data=%d/%d  ", static_cast<long long>(s.split_count),
           static_cast<long long>(s.split_abort_count.load()), s.max_blocks_used, 512);
  LogPrint(16, "elap=%s\n", FormatTimeCompact(s.search_elapsed));
}

// A search that ends before any root move was adopted still plays a legal move.
static void KeepLegalFirstMove(SearchBlock* root) {
  EngineState& s = *engine_state;
  // best_change_iteration is zeroed when the search starts, so 0 here means that no move was
  // adopted since.
  if (s.best_change_iteration != 0 || s.root_list_count == 0) return;
  PvRecord line{};
  line.path_moves[1] = s.root_list[0].move;
  line.pathl = 1;
  root->pv_lines[0] = line;
  if (ScoreIsMate(s.last_root_value)) s.last_root_value = 0;
}

// Returns the root score, which is 0 for a book move. Without legal moves it returns early, before
// any helper is started. The other paths meet at the end, where idle helpers may be ended.
int DeepenIteratively(int wtm, int search_type, int root_list_ready) {
  EngineState& s = *engine_state;
  SearchBlock* root = s.search_blocks[0];
  root->current_move[0] = 0;
  if (s.nps_average == 0) s.nps_average = s.thread_limit * 150000;
  s.draw_value[wtm] = draw_score_setting;
  s.draw_value[wtm ^ 1] = -draw_score_setting;
  played_book_move = 0;
  s.out_of_time = 0;
  s.stop_search = 0;
  // The clock is restarted twice below, but asked keeps this first reading, from which
  // ChargeSetUpTime works out the time already spent.
  uint32_t asked = s.engine_move_start = s.search_start_time = s.elapsed_base = ClockCentiseconds();
  s.root_side = wtm;
  s.search_move_number = RootMoveNumber(wtm);
  RefreshHashBeforeSearch(root);
  s.best_change_iteration = 0;
  root->node_count = 0;
  root->cutoff_count = 0;
  root->first_move_cutoff_count = 0;
  s.split_count = s.split_abort_count = s.max_blocks_used = 0;
  bool tablebase_may_stop = TablebaseMayStop(root);
  bool statistics = true;
  int value = 0;

  if (!s.book_moves_only && ChooseBookMove(root, wtm, root_list_ready)) {
    played_book_move = 1;
    s.last_root_value = s.root_best_value = 0;
    root->pv_lines[0] = root->pv_lines[1];
    if (analysis_active) AnnounceResult(4, wtm, 0, 0, 0, 0, 0, s.pv_text);
    statistics = false;
  } else if (s.stop_search) {
    // The flag was cleared above, so it was raised during the preparations or the book choice; the
    // search is skipped.
    statistics = false;
  }

  if (statistics) {
    if (!root_list_ready) PrepareRootList(wtm);
    IgnoreForcedMoveNotAtRoot();
    tb_piece_limit = tb_max_pieces;
    // A zero limit also turns off the tablebase stop at the end of each iteration, so the search
    // goes on looking for winning chances in a drawn position.
    if (swindle_mode && !s.finding_ponder_move && swindle_enabled) tb_piece_limit = 0;
    if (tb_max_pieces > 0 && tb_piece_limit == 0) LogPrint(128, "Drawn at root, trying for swindle.\n");
    s.next_progress_time = 1500;
    // Ages run from 1 to 7 and wrap: 6 gives 7 and 7 gives 1, so 0 is never assigned here.
    s.hash_age = s.hash_age % 7 + 1;
    s.engine_move_start = s.search_start_time = s.elapsed_base = ClockCentiseconds();
    s.time_check_countdown = s.nodes_between_checks;
    root->evaluation_count = root->tb_probe_count = root->tb_hit_count = 0;
    root->check_extension_count = root->onerep_extension_count = 0;
    root->mate_extension_count = root->pp_extension_count = 0;
    root->reduce_candidate_count = root->reduce_done_count = 0;

    if (s.root_list_count == 0) {
      s.engine_move_end = ClockCentiseconds();
      root->pv_lines[0].pathl = 0;
      root->pv_lines[0].path_depth = 0;
      int king_square = wtm ? root->position.white_king : root->position.black_king;
      // No legal move while in check is mate, -32767; otherwise it is stalemate and worth the draw
      // score.
      s.root_best_value = SideAttacksSquare(root, king_square, wtm ^ 1) ? -32767 : s.draw_value[wtm];
      LogPrint(6, "              depth   time  score   variation\n");
      LogPrint(6, "                                    (no moves)\n");
      root->node_count = 1;
      if (!s.finding_ponder_move) s.last_root_value = s.root_best_value;
      return s.root_best_value;
    }

    BudgetMoveTime(search_type);
    // A previous line of depth 9 lets the search resume at iteration 10; one shallower than 2
    // starts it over.
    s.current_iteration = previous_pv.path_depth >= 2 ? previous_pv.path_depth + 1 : 1;
    LogPrint(6, "              depth   time  score   variation (%d)\n", s.current_iteration);
    s.out_of_time = 0;
    s.stop_search = 0;
    s.engine_move_start = s.search_start_time = s.elapsed_base = ClockCentiseconds();
    // Must follow the last clock restart, since the charge is the new start time less asked.
    ChargeSetUpTime(asked);
    root->pv_lines[0] = previous_pv;
    if (s.current_iteration == 1) {
      s.root_window_low = s.root_best_value = -infinity_score;
      s.root_window_high = infinity_score;
    } else {
      // The score is expected near the previous one: 25 gives a window from -15 to 65.
      s.root_window_low = s.root_best_value = previous_search_value - 40;
      s.root_window_high = previous_search_value + 40;
    }
    StartHelperThreads();
    s.show_pv = 0;
    // SetNodeInterval does nothing while node_count is 0, so the first iteration needs its node
    // limit applied here.
    if (search_nodes_limit) SetCheckInterval(static_cast<int64_t>(std::min<uint64_t>(search_nodes_limit, 3000000)));

    int streak = 0;
    while (s.current_iteration <= 60) {
      InstallPreviousLine(root, wtm);
      if (trace_depth_limit) {
        printf("==================================\n");
        printf("=      search iteration %2d       =\n", s.current_iteration);
        printf("==================================\n");
      }
      SetNodeInterval(root);
      for (;;) {
        s.work_block[0].block = root;
        for (int i = 0; i < s.root_list_count; i++) {
          // The first move still to be searched must get its full depth, so a reduction mark left
          // by SortRootEntries is removed. After a failed pass that is entry 0, whose searched bit
          // was cleared.
          if (!(s.root_list[i].status & root_searched)) {
            s.root_list[i].status &= ~root_reducible;
            break;
          }
        }
        value = ScanRootMoves(root, s.root_window_low, s.root_window_high, wtm, 4 * s.current_iteration + 2);
        s.show_pv = root->node_count > static_cast<uint64_t>(s.noise_nodes);
        // Tested before the score, so that an interrupted scan cannot widen the window and start
        // another pass.
        if (s.stop_search || s.out_of_time) break;
        // Past five eighths of the target but still short of it, the target may grow to the
        // elapsed time plus a quarter of itself: with 800 and 700 elapsed it becomes 900, or
        // hard_time if that is 850.
        uint32_t elapsed = Elapsed();
        // The raised target never passes the hard limit.
        if (5 * s.target_time / 8 < static_cast<int>(elapsed) && static_cast<int>(elapsed) < s.target_time)
          s.target_time =
              std::max(s.target_time, std::min(static_cast<int>(elapsed) + s.target_time / 4, s.hard_time));
        RootEntry& first = s.root_list[0];
        if (value >= s.root_window_high) {
          first.status |= NextBit(first.status, 0x08);
          s.root_window_low = s.root_best_value = RootAlphaFromFailLows(first.status, s.root_window_low);
          s.root_window_high = RootBetaFromFailHighs(first.status, s.root_window_high);
          // The scan passes over searched moves, so the bit is cleared to have this one searched
          // again under the new window, with its nodes counted anew.
          first.status &= ~root_searched;
          first.nodes = 0;
          if (s.show_pv) {
            // The sign is given from white's side: a fail high reads + with white to move and -
            // with black.
            char mark[4] = {wtm ? '+' : '-', FailMark(first.status, true)[0], 0};
            PrintPassHead(2, s.current_iteration, elapsed, mark, wtm);
            const char* san = MoveToSan(root, root->pv_lines[1].path_moves[1], 1, wtm);
            LogPrint(2, "%s!!\n", san);
            s.pv_text[0] = 0;
            if (s.display_mask & 0x40) {
              AppendText(s.pv_text, sizeof s.pv_text, " %d.", s.search_move_number);
              if (!wtm) AppendText(s.pv_text, sizeof s.pv_text, " ...");
            }
            AppendText(s.pv_text, sizeof s.pv_text, " %s!!", san);
            AnnounceResult(6, wtm, s.current_iteration, static_cast<int>(elapsed), value, root->node_count,
                           root->tb_hit_count, s.pv_text);
          }
          continue;
        }
        if (value <= s.root_window_low) {
          // After a fail high in the same iteration a fail low ends the passes, or the window
          // could swing between the two without end.
          if (first.status & root_failed_high) break;
          first.status |= NextBit(first.status, 0x01);
          // The lower bound drops by 100, then 200 more, then without limit: -15 goes to -115,
          // -315 and -infinity_score.
          if (first.status & 0x04)
            s.root_window_low = -infinity_score;
          else if (first.status & 0x02)
            s.root_window_low -= 200;
          else
            s.root_window_low -= 100;
          s.root_best_value = s.root_window_low;
          s.root_window_high = RootBetaFromFailHighs(first.status, s.root_window_high);
          first.status &= ~root_searched;
          first.nodes = 0;
          s.obvious_move = 0;
          if (s.show_pv && !s.stop_search) {
            char mark[4] = {wtm ? '-' : '+', FailMark(first.status, false)[0], 0};
            PrintPassHead(4, s.current_iteration, elapsed, mark, wtm);
            LogPrint(4, "%s\n", MoveToSan(root, first.move, 1, wtm));
          }
          continue;
        }
        break;
      }

      bool stopped = s.stop_search || s.out_of_time;
      // Only a score strictly inside the window is exact; one on an edge is a mere bound and
      // leaves the last value standing. A stopped iteration can still contribute here.
      if (s.root_window_low < s.root_best_value && s.root_best_value < s.root_window_high)
        s.last_root_value = s.root_best_value;
      // Solving iterations must be consecutive: one miss sets the streak back to 0.
      if (test_solution_count > 0 || test_avoid_mode) streak = IterationSolves(root) ? streak + 1 : 0;
      s.last_check_time = ClockCentiseconds();
      SortRootEntries();
      if (s.display_mask & 0x100) ShowRootNodes(root, wtm);
      // Cleared only after the sort and the display, which both need these counts.
      for (int i = 0; i < s.root_list_count; i++) s.root_list[i].nodes = 0;
      uint32_t elapsed = Elapsed();
      // Up to 10 centiseconds is too short to measure, and may be zero, so a fixed rate is used.
      s.last_nps = elapsed <= 10 ? 1000000 : static_cast<int32_t>(root->node_count * 100 / elapsed);
      // A mate, a tablebase line or a solved test position is shown however few nodes it took.
      bool must_show = streak >= test_exit_count || value > mate_threshold || root->pv_lines[0].path_end == 2;
      if (!stopped && value != -32767 && (s.show_pv || must_show))
        ShowPvLine(root, 5, wtm, static_cast<int>(elapsed), value, &root->pv_lines[0], must_show);
      // The next iteration opens around this score, 40 to either side.
      s.root_window_low = s.root_best_value = value - 40;
      s.root_window_high = value + 40;

      // A mate within the reach of this iteration needs no deeper search: at iteration 9 the score
      // must be at least 32758, and also beat last_mate_value.
      if (s.current_iteration > 3 && value > mate_threshold && value >= 32767 - s.current_iteration &&
          value > last_mate_value)
        break;
      if (search_depth_limit && s.current_iteration >= search_depth_limit) break;
      if (stopped) break;
      s.last_check_time = ClockCentiseconds();
      elapsed = Elapsed();
      // The target only keeps a new iteration from starting.
      if (s.engine_thinking && static_cast<int>(elapsed) >= s.target_time) break;
      if (streak >= test_exit_count) break;
      int probe_value;
      // The probe comes last, after the cheap tests; its success alone ends the search, and the
      // score it gives is not read.
      if (s.current_iteration > 3 && root->position.TotalAllPieces <= tb_max_pieces && tablebase_may_stop &&
          tb_piece_limit > 0 && !tb_root_unconfirmed && ProbeTablebase(root, 1, wtm, &probe_value))
        break;
      if (search_nodes_limit && root->node_count >= search_nodes_limit) break;
      // Leaves before the increment, so current_iteration stays at 60, the last one searched.
      if (s.current_iteration + 1 > 60) break;
      s.current_iteration++;
    }

    KeepLegalFirstMove(root);
    s.last_check_time = ClockCentiseconds();
    s.search_elapsed = s.last_check_time - s.elapsed_base;
    if (s.search_elapsed > 10) s.last_nps = static_cast<int32_t>(root->node_count * 100 / s.search_elapsed);
    // The new rate weighs one tenth: an average of 1000000 and a rate of 2000000 give 1100000.
    // Searches that probed tablebases leave the average alone.
    if (root->tb_probe_count == 0)
      s.nps_average = s.nps_average == 0 ? s.last_nps.load() : (9 * s.nps_average + s.last_nps) / 10;
    if (root->evaluation_count < 1) root->evaluation_count = 1;
    // Running out of time sets both flags, so a stop without out_of_time came from elsewhere and
    // the statistics are left out.
    bool stopped_by_input = s.stop_search && !s.out_of_time;
    if (!stopped_by_input && !s.finding_ponder_move) ShowStatistics(root, Elapsed());
  }

  // Only helpers that exist are ended; the report is a line of its own.
  if (s.end_idle_threads && !ponder_enabled && s.threads_running > 0) {
    LogPrint(128, "terminating SMP processes.\n");
    // Set before AwaitHelpersEnded wakes the sleepers, which look at it to decide whether to end.
    // It returns to 0 only when all are gone, so that helpers started later do not end at once.
    s.threads_exit = 1;
    AwaitHelpersEnded();
    s.threads_exit = 0;
    s.idle_threads = 0;
  }
  s.engine_move_end = ClockCentiseconds();
  forced_root_move = 0;
  return s.last_root_value;
}
