/*
 * Turns the clocks and the time control into two limits for a move, in hundredths of a second, and
 * decides during the search whether to stop. BudgetMoveTime has to run before the search, because
 * TimeUp reads target_time and hard_time from the engine state. The target is where a calm search
 * ends; one whose value has dropped may run on past it, while the hard limit holds for both.
 */
#include <algorithm>

#include "driver/driver.h"
#include "search/search.h"

// A time control can be set to 0 moves; such a divisor counts as one move.
static int AtLeastOne(int moves) { return moves > 0 ? moves : 1; }

static constexpr long long longest_budget = clock_limit / 2;

// A row applies when factor times the engine's clock is still below the opponent's; the target is
// then divided by divisor.
struct BehindRow {
  double factor;
  int divisor;
};
// Largest factor first, as the first match wins. With 1000 against 5000, the rows for 32, 16 and 8
// fail, 4 * 1000 fits, and the target is divided by 12.
static const BehindRow behind_on_time[] = {{32, 96}, {16, 48}, {8, 24}, {4, 12}, {2, 6}, {1.5, 3}};

// A fixed time of 10 gives 5, 100 gives 15 and 5000 gives 100, so a short time never loses more
// than half.
int FixedTimeMargin(int fixed_time) {
  return std::min({fixed_time / 2, 10 + fixed_time / 20, 100});
}

void BudgetMoveTime(int search_type) {
  EngineState& s = *engine_state;
  // Worked in 64 bits: the clocks, the increment and the operator time are
  // multiplied by move counts and factors that typed values can make large.
  long long clock = s.engine_clock;
  long long increment = s.time_increment;
  long long moves = s.moves_to_control;
  long long reserve = static_cast<long long>(s.operator_time) * moves;
  long long target;
  long long surplus = 0;
  if (s.sudden_death == 1) {
    if (!increment) {
      // With 35000 on the clock and no pondering this gives 1000, which the later three-quarters
      // step cuts to 750.
      target = clock / (ponder_enabled ? 29 : 35);
    } else {
      target = (clock - reserve) / (ponder_enabled ? 23 : 28) + increment;
      // Below 600 the clock share is dropped and the move lives on the increment, or on half of it
      // below 300.
      if (clock < 600) target = clock >= 300 ? increment : increment / 2;
    }
  } else {
    long long per_move = RootMoveNumber(s.root_side) > s.control_moves
                             ? (s.second_control_time - reserve) / AtLeastOne(s.second_control_moves)
                             : (s.control_time - reserve) / AtLeastOne(s.control_moves);
    // The time left over if each remaining move took its regular share. With 60000 for 20 moves at
    // 2000 each, surplus is 20000 and average 3000; the target is 2000 below the threshold, else
    // 3000.
    surplus = std::max(0LL, clock - reserve - moves * per_move);
    long long average = (moves * increment - reserve + clock) / AtLeastOne(moves);
    target = surplus < s.surplus_threshold ? std::min(average, per_move) : std::min(average, 2 * per_move);
  }
  if (increment > 200 && s.moves_since_book < 2) target = static_cast<long long>(target * 1.2);
  // The reserve can exceed the clock and push the target to zero or below.
  if (target <= 0) target = 5;
  // Fixed before the usage, pondering and book adjustments, so those change the target without
  // moving this limit.
  long long hard_time = std::min({clock / 2, 7 * target, surplus / 2 + (clock - reserve) / 4 + target});
  if (time_usage) target = static_cast<long long>(target * (1 + time_usage / 100.0));
  if (!ponder_enabled) target = 3 * target / 4;
  long long bonus = 0;
  if (s.timebook_percent > 0 && s.moves_since_book < s.timebook_moves) {
    // The bonus shrinks with each move out of book. At 50 percent over 10 moves, a target of 1000
    // gains 550 on the first and 100 on the last.
    bonus = (static_cast<long long>(s.timebook_percent) * (s.timebook_moves - s.moves_since_book + 1) * target /
             s.timebook_moves) /
            100;
    target += bonus;
  }
  if (tournament_play != 1 && !s.opponent_is_computer) {
    for (const BehindRow& row : behind_on_time) {
      if (row.factor * clock < s.opponent_clock) {
        target /= row.divisor;
        LogPrint(128, "tolven is behind %4.1f on time, reducing by 1/%d.\n", row.factor, row.divisor);
        break;
      }
    }
    if (!increment && clock < s.opponent_clock && clock < 3000) {
      if (clock >= 2000)
        target /= 2;
      else if (clock >= 1000)
        target /= 4;
      else
        target = 1;
    }
  }
  // A fixed time is the most a move may take: the search stops short of it by
  // the margin, so the time check and the move's way to the interface fit in.
  if (s.fixed_move_time) target = hard_time = s.fixed_move_time - FixedTimeMargin(s.fixed_move_time);
  if (search_type == 2 || s.book_moves_only) {
    target /= 10;
    // The book's search runs on the engine's clock: it keeps within the move's hard limit.
    hard_time = s.book_moves_only ? std::min(3 * target, hard_time) : 3 * target;
  }
  if (s.sudden_death == 0 && !s.fixed_move_time)
    target = std::min(target, 3LL * s.control_time / AtLeastOne(s.control_moves));
  // The search scales the budget by small factors: it stays well inside 32 bits.
  target = std::min(target, longest_budget);
  bonus = std::min(bonus, longest_budget);
  s.hard_time = static_cast<int32_t>(std::clamp(hard_time, -longest_budget, longest_budget));
  if (search_type != 2) {
    if (s.sudden_death == 0)
      LogPrint(128, "              time surplus %s  ", FormatTimeWide(LimitCentiseconds(surplus)));
    else
      LogPrint(128, "              ");
    LogPrint(128, "time limit %s", FormatTimeCompact(static_cast<int>(target)));
    LogPrint(128, " (+%s)", FormatTimeCompact(static_cast<int>(bonus)));
    LogPrint(128, " (%s)", FormatTimeCompact(s.hard_time));
    if (time_usage) {
      LogPrint(128, "/");
      LogPrint(128, "(%d)", time_usage);
    }
    if (s.obvious_move) LogPrint(128, " [easy move]");
    LogPrint(128, "\n");
  }
  if (target <= 1) {
    target = 1;
    // Clears the setting itself, so later moves are budgeted without it too.
    time_usage = 0;
  }
  s.target_time = static_cast<int32_t>(target);
}

int RootMoveNumber(int side) {
  const EngineState& s = *engine_state;
  return s.game_move_number + (s.engine_pondering && !analysis_active && side);
}

// text_block: where a due progress line is noted; nullptr prints it at once.
static int TimeUp(SearchBlock* block, int busy, SearchBlock* text_block) {
  // Returns 1 to stop and 0 to go on; where the time alone does not settle it, the caller's busy
  // value is the answer.
  EngineState& s = *engine_state;
  int elapsed = static_cast<int>(ClockCentiseconds() - s.search_start_time);
  int searched = 0;
  // Helpers change the root list at root splits.
  TakeSpinLock(&s.root_value_lock);
  for (int i = 0; i < s.root_list_count; i++)
    if (s.root_list[i].status & root_searched) searched++;
  int best = s.root_best_value;
  int fail_lows = s.root_list[0].status & root_failed_low;
  ReleaseSpinLock(&s.root_value_lock);
  if (searched == 1) busy = 1;
  int target = s.target_time;
  int last = s.last_root_value;

  // Tested first, so the node limit also holds while pondering or analysing, when the clock does
  // not count.
  if (search_nodes_limit && ReadNodeCount(block) >= search_nodes_limit) return 1;
  if (s.root_list_count == 1 && s.current_iteration > 4 && !s.book_moves_only && !annotation_active &&
      !s.engine_pondering)
    return 1;
  // The first two iterations are not cut off by time, so short budgets still yield a searched
  // move.
  if (s.current_iteration <= 2) return 0;
  if (ReadNodeCount(block) > static_cast<uint64_t>(s.noise_nodes) && (s.display_mask & 0x20) &&
      elapsed > s.next_progress_time) {
    if (text_block)
      NoteTimedProgress(text_block);
    else
      ShowTimedProgress(block);
    // Moves to the next multiple of 1500: at 3200 the next line is due after 4500.
    s.next_progress_time = (elapsed / 1500) * 1500 + 1500;
  }
  if (s.engine_pondering || analysis_active) return 0;
  if (elapsed > s.hard_time) return 1;
  if (s.obvious_move && !s.fixed_move_time && target > 100 && elapsed >= target / 3) return 1;
  if (elapsed < target) return 0;
  if (s.fixed_move_time) return 1;
  if (best == s.root_window_low && fail_lows == 0 && searched == 1) return 1;
  // A drop of more than 24 is trouble, but above 350 it takes more than 50: from 420 to 380 is
  // none, from 40 to 10 is.
  bool trouble = (best < last - 24 || fail_lows) && (best <= 350 || best < last - 50);
  if (!trouble) return elapsed > 2 * target ? 1 : busy;
  // Trouble buys up to 2.5 times the target, and a deeper drop up to 7 times, as long as more than
  // 500 would remain on the clock.
  if (elapsed < 2.5 * target && elapsed + 500 < s.engine_clock) return 0;
  if ((best >= last - 67 && fail_lows == 0) || best > 550) return busy;
  if (elapsed < 7 * target && elapsed + 500 < s.engine_clock) return 0;
  return 1;
}

int SearchTimeUp(SearchBlock* block, int busy) { return TimeUp(block, busy, nullptr); }

// Passes busy as 1, so a case left to the caller ends the search here.
int RootMoveTimeUp(SearchBlock* block, SearchBlock* text_block) { return TimeUp(block, 1, text_block); }
