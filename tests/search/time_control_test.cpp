#include "search/search.h"
#include "search/search_fixture.h"
#include "support/engine_state_fixture.h"

namespace {

// Sudden death at 1.5 seconds with a 10 second increment: a 5 second target
// and a hard limit of 0.75 seconds.
void SetLowClockWithLargeIncrement(EngineState& s) {
  s.sudden_death = 1;
  s.time_increment = 1000;
  s.moves_since_book = 5;
  s.engine_clock = s.opponent_clock = 150;
}

class TimeBudget : public EngineStateTest {
 protected:
  void SetUp() override {
    EngineStateTest::SetUp();
    ponder_enabled = 1;
    time_usage = 0;
    tournament_play = 0;
  }
  void TearDown() override {
    ponder_enabled = 1;
    time_usage = 0;
    EngineStateTest::TearDown();
  }
  std::string Budget(int search_type = 1) {
    StandardOutputCapture capture;
    BudgetMoveTime(search_type);
    return capture.Finish();
  }
};

TEST_F(TimeBudget, FortyMovesInFortyMinutes) {
  EngineState& s = *engine_state;
  s.control_moves = s.moves_to_control = 40;
  s.control_time = s.engine_clock = s.opponent_clock = 240000;
  EXPECT_EQ(Budget(), "              time surplus   0.00  time limit 1:00 (+0.00) (7:00)\n");
  EXPECT_EQ(s.target_time, 6000);
  EXPECT_EQ(s.hard_time, 42000);
}

TEST_F(TimeBudget, SuddenDeathFiveMinutes) {
  EngineState& s = *engine_state;
  s.sudden_death = 1;
  s.engine_clock = s.opponent_clock = 30000;
  EXPECT_EQ(Budget(), "              time limit 10.34 (+0.00) (1:12)\n");
  EXPECT_EQ(s.target_time, 1034);
  EXPECT_EQ(s.hard_time, 7238);
}

TEST_F(TimeBudget, SuddenDeathIncrementUnderSixSeconds) {
  EngineState& s = *engine_state;
  s.sudden_death = 1;
  s.time_increment = 200;
  struct Case {
    int clock, target;
  };
  for (Case c : {Case{250, 100}, Case{450, 200}}) {
    s.engine_clock = s.opponent_clock = c.clock;
    Budget();
    EXPECT_EQ(s.target_time, c.target) << c.clock;
  }
}

TEST_F(TimeBudget, BehindOnTimeTable) {
  EngineState& s = *engine_state;
  s.control_moves = s.moves_to_control = 40;
  s.control_time = 240000;
  s.engine_clock = 100000;
  struct Case {
    int opponent, divisor;
    const char* message;
  };
  const Case cases[] = {
      {150001, 3, "tolven is behind  1.5 on time, reducing by 1/3.\n"},
      {250000, 6, "tolven is behind  2.0 on time, reducing by 1/6.\n"},
      {400001, 12, "tolven is behind  4.0 on time, reducing by 1/12.\n"},
      {3200001, 96, "tolven is behind 32.0 on time, reducing by 1/96.\n"},
  };
  s.opponent_clock = 100000;
  Budget();
  int even = s.target_time;
  for (const Case& c : cases) {
    s.opponent_clock = c.opponent;
    std::string text = Budget();
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), c.message);
    EXPECT_EQ(s.target_time, even / c.divisor);
  }
  s.opponent_is_computer = 1;
  s.opponent_clock = 3200001;
  Budget();
  EXPECT_EQ(s.target_time, even);
}

TEST_F(TimeBudget, ZeroMoveCountsNeverDivideByZero) {
  EngineState& s = *engine_state;
  s.moves_to_control = 0;
  s.control_moves = 0;
  s.second_control_moves = 0;
  s.game_move_number = 50;
  Budget();
  EXPECT_GT(s.target_time, 0);
  s.game_move_number = 1;
  Budget();
  EXPECT_GT(s.target_time, 0);
}

// A fixed time is a limit the move must keep, the way to the interface included:
// the search aims short of it.
TEST_F(TimeBudget, FixedTimeStopsShortOfTheLimit) {
  EngineState& s = *engine_state;
  struct Case {
    int fixed, aim;
  };
  for (Case c : {Case{6, 3}, Case{10, 5}, Case{100, 85}, Case{300, 275}, Case{500, 465}, Case{6000, 5900},
                 Case{90000, 89900}}) {
    s.fixed_move_time = c.fixed;
    Budget();
    EXPECT_EQ(s.target_time, c.aim) << c.fixed;
    EXPECT_EQ(s.hard_time, c.aim) << c.fixed;
  }
  s.fixed_move_time = 100;
  EXPECT_EQ(Budget(), "              time surplus   0.00  time limit 0.85 (+0.00) (0.85)\n");
  s.fixed_move_time = 500;
  EXPECT_EQ(Budget(2), "");
  EXPECT_EQ(s.target_time, 46);
  EXPECT_EQ(s.hard_time, 138);
}

// The search among book moves runs on the engine's clock: at a low clock with a
// large increment it keeps within the move's hard limit.
TEST_F(TimeBudget, BookSearchKeepsTheHardLimit) {
  EngineState& s = *engine_state;
  SetLowClockWithLargeIncrement(s);
  Budget();
  EXPECT_EQ(s.target_time, 500);
  EXPECT_EQ(s.hard_time, 75);
  s.book_moves_only = 1;
  Budget();
  EXPECT_EQ(s.target_time, 50);
  EXPECT_EQ(s.hard_time, 75);
  s.engine_clock = s.opponent_clock = 180000;
  s.time_increment = 0;
  Budget();
  EXPECT_EQ(s.hard_time, 3 * s.target_time);
  s.book_moves_only = 0;
}

class TimeCheck : public EngineStateTest {
 protected:
  void SetUp() override {
    EngineStateTest::SetUp();
    EngineState& s = *engine_state;
    s.root_list_count = 20;
    s.current_iteration = 6;
    s.target_time = 1000;
    s.hard_time = 5000;
    s.engine_clock = 100000;
    s.last_root_value = s.root_best_value = 30;
    s.root_window_low = -10;
    for (int i = 0; i < 3; i++) s.root_list[i].status = root_searched;
  }
  int AskAt(int elapsed, int busy) {
    engine_state->search_start_time = ClockCentiseconds() - elapsed;
    return SearchTimeUp(engine_state->search_blocks[0], busy);
  }
};

TEST_F(TimeCheck, StepsInOrder) {
  EngineState& s = *engine_state;
  EXPECT_EQ(AskAt(500, 1), 0);    // before the target
  EXPECT_EQ(AskAt(1500, 0), 0);   // past it: a root move being searched is finished
  EXPECT_EQ(AskAt(1500, 1), 1);   // but no new one is started
  EXPECT_EQ(AskAt(2100, 0), 1);   // twice the target ends it
  EXPECT_EQ(AskAt(6000, 0), 1);   // the hard limit

  s.current_iteration = 2;        // the first two iterations always finish
  EXPECT_EQ(AskAt(9000, 1), 0);
  search_nodes_limit = 100;       // except for a node limit
  s.search_blocks[0]->node_count = 100;
  EXPECT_EQ(AskAt(0, 0), 1);
  search_nodes_limit = 0;

  s.current_iteration = 5;
  s.root_list_count = 1;          // a single move stops at iteration 5
  EXPECT_EQ(AskAt(0, 0), 1);
  s.engine_pondering = 1;         // unless pondering, which never runs out of time
  EXPECT_EQ(AskAt(9000, 1), 0);
  s.engine_pondering = 0;
  s.root_list_count = 20;

  s.obvious_move = 1;             // an obvious move takes a third of the target
  EXPECT_EQ(AskAt(340, 0), 1);
  s.obvious_move = 0;
  s.fixed_move_time = 1000;       // a fixed time ends at the target
  EXPECT_EQ(AskAt(1000, 0), 1);
  s.fixed_move_time = 0;
}

TEST_F(TimeCheck, DroppingScoreBuysTime) {
  EngineState& s = *engine_state;
  s.hard_time = 50000;
  s.root_best_value = -100;  // 130 below the last value
  EXPECT_EQ(AskAt(2400, 1), 0);
  EXPECT_EQ(AskAt(6900, 1), 0);
  EXPECT_EQ(AskAt(7100, 1), 1);
  s.root_best_value = 0;     // 30 lower, no fail low: trouble, but small
  EXPECT_EQ(AskAt(2600, 0), 0);
  EXPECT_EQ(AskAt(2600, 1), 1);
  s.root_list[0].status |= 0x01;  // a fail low keeps searching up to 7 times the target
  EXPECT_EQ(AskAt(2600, 1), 0);
  s.engine_clock = 2800;           // unless the clock is nearly gone
  EXPECT_EQ(AskAt(2600, 1), 1);
}

TEST_F(TimeCheck, FirstMoveFailedLowAlone) {
  EngineState& s = *engine_state;
  s.root_list[1].status = s.root_list[2].status = 0;
  s.root_best_value = s.root_window_low;
  EXPECT_EQ(AskAt(1200, 0), 1);
}

// The node interval between time checks, as the search sets it after a short
// first iteration (its speed then counts as a million nodes a second).
class CheckInterval : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    time_usage = 0;
    tournament_play = 0;
    engine_state->opponent_is_computer = 1;
  }
  int IntervalAfterSearch() {
    SearchFen("r2q1rk1/pp2bppp/2n1bn2/3p4/3N4/2N1B3/PPPQBPPP/R4RK1 w - -", 2);
    return engine_state->nodes_between_checks;
  }
};

TEST_F(CheckInterval, FollowsTheTimeThatCounts) {
  EngineState& s = *engine_state;
  // A fixed time: at least five checks within the margin short of it, and
  // never fewer than a budget of that length has.
  struct Case {
    int fixed, interval;
  };
  for (Case c : {Case{30, 10000}, Case{100, 30000}, Case{300, 50000}, Case{6000, 200000}}) {
    s.fixed_move_time = c.fixed;
    EXPECT_EQ(IntervalAfterSearch(), c.interval) << c.fixed;
  }
  s.fixed_move_time = 0;
  // At a low clock the hard limit, not the far longer target, sets the interval.
  SetLowClockWithLargeIncrement(s);
  EXPECT_EQ(IntervalAfterSearch(), 50000);
  s.engine_clock = s.opponent_clock = 180000;
  s.time_increment = 0;
  EXPECT_EQ(IntervalAfterSearch(), 1000000);
  // A node limit is checked where it is reached, with or without a fixed time.
  search_nodes_limit = 700000;
  s.fixed_move_time = 100;
  int interval = IntervalAfterSearch();
  EXPECT_LE(interval, 700000);
  EXPECT_GE(interval, static_cast<int>(700000 - Root()->node_count));
  search_nodes_limit = 0;
}

}  // namespace
