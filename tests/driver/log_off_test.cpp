// "log off" removes the log it has just closed, and never a numbered log of
// another run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/engine_run.h"

namespace {

struct Case {
  std::vector<std::string> arguments;
  std::string input;
  const char* removed;  // the log of this run that "log off" closed
  const char* kept;     // a log that stays
};

TEST(LogOff, RemovesOnlyTheLogItClosed) {
  const std::string older = "an earlier run's log\nWhite(1): e4\n";
  const Case cases[] = {
      // Before start-up no log is open; the second pass closes the one start-up opened.
      {{"log 5", "log off"}, "quit\n", "log.005", "log.004"},
      // A later log directory holds no log of this run.
      {{"log 5"}, "logpath sub\nlog off\nlog off\nquit\n", "log.005", "sub/log.005"},
      // After "log on" the open log is the new number; the one before it stays.
      {{"log 5"}, "log on\nlog off\nquit\n", "log.006", "log.005"},
  };
  for (const Case& c : cases) {
    std::string directory = MakeTemporaryDirectory();
    WriteWholeFile(directory + "/log.004", older);
    WriteWholeFile(directory + "/game.004", "       e4\n");
    std::filesystem::create_directory(directory + "/sub");
    WriteWholeFile(directory + "/sub/log.005", older);
    EngineRun run = RunEngineInDirectory(directory, c.input, c.arguments);
    EXPECT_EQ(run.exit_code, 0) << c.input;
    EXPECT_EQ(ReadWholeFile(directory + "/log.004"), older) << c.input;
    EXPECT_EQ(ReadWholeFile(directory + "/game.004"), "       e4\n") << c.input;
    EXPECT_EQ(ReadWholeFile(directory + "/sub/log.005"), older) << c.input;
    EXPECT_FALSE(PathExists(directory + "/" + c.removed)) << c.input;
    EXPECT_TRUE(PathExists(directory + "/" + c.kept)) << c.input;
    EXPECT_TRUE(PathExists(directory + "/game.005")) << c.input;
  }
}

}  // namespace
