#include "search/search.h"
#include "support/engine_state_fixture.h"

namespace {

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

TEST_F(TimeBudget, FixedTimeAndPonderMoveSearch) {
  EngineState& s = *engine_state;
  s.fixed_move_time = 500;
  Budget();
  EXPECT_EQ(s.target_time, 500);
  EXPECT_EQ(s.hard_time, 500);
  EXPECT_EQ(Budget(2), "");
  EXPECT_EQ(s.target_time, 50);
  EXPECT_EQ(s.hard_time, 150);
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

}  // namespace
