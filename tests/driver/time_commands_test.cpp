// The time-control commands: both dialects, the clocks and the settings around them.
#include <gtest/gtest.h>

#include <string>

#include "driver/driver.h"
#include "driver_fixture.h"

namespace {

class TimeCommands : public CommandTest {
 protected:
  // These two settings are globals outside engine_state, and tests below change them with "flag
  // on" and "usage", so they are cleared here for the next test.
  void SetUp() override {
    CommandTest::SetUp();
    forfeit_on_flag = 0;
    time_usage = 0;
  }
};

TEST_F(TimeCommands, LevelInWholeMinutesAndInMinutesAndSeconds) {
  const struct {
    const char* line;
    int clock, increment, moves_to_control, sudden_death;
    const char* report;
  } cases[] = {
      {"level 40 5 0", 30000, 0, 40, 0,
       "40 moves/5 minutes primary time control\n40 moves/5 minutes secondary time control\n"},
      {"level 0 5 3", 30000, 300, 1000, 1, " game/5 minutes primary time control\nincrement 3 seconds.\n"},
      {"level 40 0:30 0", 3000, 0, 40, 0,
       "40 moves/0:30 minutes primary time control\n40 moves/0:30 minutes secondary time control\n"},
      {"level 0 1:30 0.5", 9000, 50, 1000, 1, " game/1:30 minutes primary time control\nincrement 0.50 seconds.\n"},
      {"level 0 -5 -2", 0, 0, 1000, 1, " game/-5 minutes primary time control\n"},
  };
  for (const auto& c : cases) {
    StandardOutputCapture capture;
    EXPECT_EQ(Run(c.line), 1);
    EXPECT_EQ(capture.Finish(), c.report) << c.line;
    EngineState& s = *engine_state;
    EXPECT_EQ(s.engine_clock, c.clock) << c.line;
    EXPECT_EQ(s.opponent_clock, c.clock) << c.line;
    EXPECT_EQ(s.control_time, c.clock) << c.line;
    EXPECT_EQ(s.second_control_time, c.clock) << c.line;
    EXPECT_EQ(s.time_increment, c.increment) << c.line;
    EXPECT_EQ(s.moves_to_control, c.moves_to_control) << c.line;
    EXPECT_EQ(s.sudden_death, c.sudden_death) << c.line;
  }
  // All three arguments are required; with two the command prints its usage line.
  StandardOutputCapture capture;
  Run("level 40 5");
  EXPECT_EQ(capture.Finish(), "usage:  level <nmoves> <stime> <inc>\n");
}

TEST_F(TimeCommands, InterfaceLevelEndsATimePerMoveTheConsoleKeepsIt) {
  StandardOutputCapture capture;
  for (int xboard : {1, 0}) {
    xboard_mode = xboard;
    // Set again in both rounds, because the level command of the xboard round clears it: 2 seconds
    // is 200 centiseconds, and that is what the console round must still find.
    Run("st 2");
    Run("level 40 5 0");
    EXPECT_EQ(engine_state->fixed_move_time, xboard ? 0 : 200) << xboard;
  }
}

TEST_F(TimeCommands, ConsoleTimeControlInMinutes) {
  EngineState& s = *engine_state;
  StandardOutputCapture capture;
  // Without arguments the command sets 60 moves in 30 minutes, which is 180000 centiseconds.
  Run("time");
  EXPECT_EQ(s.engine_clock, 180000);
  EXPECT_EQ(s.opponent_clock, 180000);
  EXPECT_EQ(s.moves_to_control, 60);
  EXPECT_EQ(s.second_control_moves, 60);
  Run("time sd 5");
  EXPECT_EQ(s.sudden_death, 1);
  EXPECT_EQ(s.moves_to_control, 1000);
  EXPECT_EQ(s.engine_clock, 30000);
  // Reads as 40 moves in 120 minutes, then the rest of the game in 30 minutes, with 10 seconds
  // added per move. The first control is 720000 centiseconds, and a sixth of it becomes the
  // surplus threshold. sudden_death is 2 when the second control is the sudden-death one, against
  // 1 for the first.
  Run("time 40 120 sd 30 10");
  EXPECT_EQ(s.sudden_death, 2);
  EXPECT_EQ(s.control_moves, 40);
  EXPECT_EQ(s.second_control_moves, 1000);
  EXPECT_EQ(s.second_control_time, 180000);
  EXPECT_EQ(s.time_increment, 1000);
  EXPECT_EQ(s.surplus_threshold, 720000 / 6);
  // During a search the console form answers 2 and leaves the settings alone, so control_moves
  // still holds the 40 from before.
  s.engine_thinking = 1;
  EXPECT_EQ(Run("time 1 1"), 2);
  EXPECT_EQ(s.control_moves, 40);
  s.engine_thinking = 0;
  std::string text = capture.Finish();
  EXPECT_NE(text.find(" game/5 minutes primary time control\n"), std::string::npos);
  EXPECT_NE(text.find("40 moves/120 minutes primary time control\ngame/30 minutes secondary time control\n"
                      "increment 10 seconds.\n"),
            std::string::npos);
}

TEST_F(TimeCommands, InterfaceClocksInCentiseconds) {
  EngineState& s = *engine_state;
  xboard_mode = 1;
  s.engine_thinking = 1;  // the interface's clock update always runs
  // With xboard_mode on, the same command word takes a bare centisecond count for the engine's
  // clock; otim does so for the opponent's.
  EXPECT_EQ(Run("time 4321"), 1);
  EXPECT_EQ(Run("otim 1234"), 1);
  s.engine_thinking = 0;
  EXPECT_EQ(s.engine_clock, 4321);
  EXPECT_EQ(s.opponent_clock, 1234);
  s.engine_side = 1;
  // Here the numbers are whole seconds, and with engine_side 1 the first one goes to the engine's
  // clock: 30 becomes 3000.
  Run("timeleft 30 45");
  EXPECT_EQ(s.engine_clock, 3000);
  EXPECT_EQ(s.opponent_clock, 4500);
}

TEST_F(TimeCommands, WinOnTimeReachesTheInterface) {
  xboard_mode = 1;
  engine_state->display_mask = 0xc40;  // xboard mode hides the general messages
  engine_state->engine_side = 0;
  StandardOutputCapture capture;
  // Prints nothing, since claiming on time is still off; the expected text holds no line for it.
  Run("otime 0");
  Run("flag on");
  Run("otime 0");
  // Changing sides changes who lost: with engine_side 1 the opponent is Black. A remaining time of
  // 1 still counts as run out, 2 does not.
  engine_state->engine_side = 1;
  Run("otime 1");
  Run("otime 2");
  EXPECT_EQ(capture.Finish(), "0-1 {White ran out of time}\n1-0 {Black ran out of time}\n");
  EXPECT_EQ(forfeit_on_flag, 1);
}

TEST_F(TimeCommands, ClockSettingsAndTheirLimits) {
  EngineState& s = *engine_state;
  StandardOutputCapture capture;
  // The clock command reads hours and minutes, so 1:30 is 90 minutes or 540000 centiseconds. The
  // operator command below reads minutes and seconds, so its 1:00 is 6000.
  Run("clock 1:30 45");
  EXPECT_EQ(s.engine_clock, 540000);
  EXPECT_EQ(s.opponent_clock, 270000);
  Run("operator 1:00");
  EXPECT_EQ(s.operator_time, 6000);
  // Needs the operator time set just above: a clock of 0 is less than 6000, which makes the
  // command report the conflict and reset the operator time.
  Run("clock 0");
  EXPECT_EQ(s.operator_time, 0);
  Run("settc 12 10 20");
  EXPECT_EQ(s.moves_to_control, 12);
  EXPECT_EQ(s.engine_clock, 60000);
  EXPECT_EQ(s.opponent_clock, 120000);
  // The percentage is refused for being above 500 and stays 0, but the move count of the same
  // command is still stored.
  Run("timebook 600 10");
  EXPECT_EQ(s.timebook_percent, 0);
  EXPECT_EQ(s.timebook_moves, 10);
  // Usage is limited to 50 in both directions rather than refused.
  Run("usage 80");
  EXPECT_EQ(time_usage, 50);
  Run("usage -80");
  EXPECT_EQ(time_usage, -50);
  Run("surplus 2");
  EXPECT_EQ(s.surplus_threshold, 12000);
  // An oversized number must not overflow into a negative clock.
  Run("clock 99999999999");
  EXPECT_GT(s.engine_clock, 0);
  std::string text = capture.Finish();
  EXPECT_NE(text.find("time remaining   1:30 (Tolven)"), std::string::npos) << text;
  EXPECT_NE(text.find("ERROR:  remaining time less than operator time\nERROR:  resetting operator time to 0:00.\n"),
            std::string::npos);
  EXPECT_NE(text.find("ERROR, factor must be >= 0 and <= 500\n"), std::string::npos);
  EXPECT_NE(text.find("12 moves to next time control (Tolven)\n"), std::string::npos);
}

TEST_F(TimeCommands, TrialNeedsAnIdleEngine) {
  // Pondering alone is enough to make the command answer 2; engine_thinking is not set here.
  engine_state->engine_pondering = 1;
  EXPECT_EQ(Run("tt"), 2);
  engine_state->engine_pondering = 0;
}

}  // namespace
