// Analyze mode read from a pipe at the console: stepping back, moves for either side, commands.
#include <gtest/gtest.h>

#include <string>

#include "support/engine_run.h"

namespace {

// The given lines are typed inside analyze mode, so they must also leave it and quit.
EngineRun Analyse(const std::string& lines) {
  EngineLaunch launch;
  launch.input = "sd 2\nanalyze\n" + lines;
  launch.timeout_seconds = 30;
  return RunEngine(launch);
}

// Four half-moves less one leave three, so Black is to move at move 2; "back 2" then leaves one,
// Black at move 1. "back 0" changes nothing, and a count beyond the start stops at the initial
// position.
TEST(AnalyzeMode, StepsBackByHalfMoves) {
  const struct {
    const char* lines;
    const char* prompt;  // the prompt after the last line
  } cases[] = {
      {"e4\ne5\nNf3\nNc6\nback\n", "analyze.Black(2): "},
      {"e4\ne5\nNf3\nNc6\nback\nback 2\n", "analyze.Black(1): "},
      {"e4\ne5\nNf3\nback 0\n", "analyze.Black(2): "},
      {"b\n", "analyze.White(1): "},
      {"e4\ne5\nback 99999\n", "analyze.White(1): "},
  };
  for (const auto& c : cases) {
    EngineRun run = Analyse(std::string(c.lines) + "exit\nquit\n");
    size_t complete = run.output.find("analyze complete.\n");
    // The cut below needs this offset, so the test stops here when the mode was not left properly.
    ASSERT_NE(complete, std::string::npos) << c.lines << run.output;
    std::string before = run.output.substr(0, complete);
    // Comparing last occurrences makes the final prompt count; the expected one appearing earlier,
    // before the step back, is not enough.
    EXPECT_EQ(before.rfind("analyze."), before.rfind(c.prompt)) << c.lines << before;
    EXPECT_EQ(run.exit_code, 0);
  }
}

TEST(AnalyzeMode, MovesForEitherSideAndTheHistoryRecord) {
  // The test names the directory itself so that it can read the game record after the engine has
  // ended.
  std::string directory = MakeTemporaryDirectory();
  EngineLaunch launch;
  launch.working_directory = directory;
  launch.input = "sd 2\nanalyze\ne4\nnonsense\ntimeleft 10 10\ne5\nNf3\nback\nexit\nquit\n";
  EngineRun run = RunEngine(launch);
  EXPECT_NE(run.output.find("analyze.Black(1): "), std::string::npos);
  EXPECT_NE(run.output.find("illegal move: nonsense\n"), std::string::npos);
  // A command typed among the moves must not be tried as a move, unlike the word before it.
  EXPECT_EQ(run.output.find("illegal move: timeleft"), std::string::npos);
  // White's first move right-aligned in its record, then black's.
  std::string history = ReadWholeFile(directory + "/game.001");
  // Each record is seven spaces, two letters and a newline, 10 characters, so 20 cover the first
  // two half-moves. What follows them is not compared.
  EXPECT_EQ(history.substr(0, 20), "       e4\n       e5\n") << history;
  EXPECT_NE(run.output.find("analyze.Black(2): "), std::string::npos);
  EXPECT_NE(run.output.find("analyze complete.\n"), std::string::npos);
  EXPECT_EQ(run.exit_code, 0);
}

// Without "sd 2" the search has no depth limit here, so the run must still take the next line and
// end within the timeout.
TEST(AnalyzeMode, RedirectedInputWithoutADepthOnlyTakesLines) {
  EngineLaunch launch;
  launch.input = "analyze\ne4\nexit\nquit\n";
  launch.timeout_seconds = 20;
  EngineRun run = RunEngine(launch);
  EXPECT_NE(run.output.find("input is not polled"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("analyze.Black(1): "), std::string::npos);
  EXPECT_EQ(run.exit_code, 0);
}

}  // namespace
