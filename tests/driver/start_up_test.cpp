/*
 * Starts the engine as a separate process and judges it from outside, by its output, its exit code
 * and the files it leaves. A test fills in an EngineLaunch with arguments, environment, working
 * directory or input, and RunEngine returns the finished run. Two helpers then search the output
 * by line, one to compare a group of messages in order, the other to compare positions. Tests that
 * look at files work in fresh temporary directories, because file numbers and start-up files carry
 * over from one run to the next in the same place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/engine_run.h"

namespace {

// Searching backwards from position 0 can match only at the start of a line. The lines keep their
// output order, so comparing the result with a list checks the order of the messages too.
std::vector<std::string> LinesStartingWith(const EngineRun& run, const std::string& prefix) {
  std::vector<std::string> found;
  for (const auto& line : run.Lines())
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  return found;
}

// The whole line must match. A missing line gives -1, which is below each real index, so a test
// that expects a line to come early must also check that it is there.
int IndexOfLine(const EngineRun& run, const std::string& line) {
  auto lines = run.Lines();
  auto at = std::find(lines.begin(), lines.end(), line);
  return at == lines.end() ? -1 : static_cast<int>(at - lines.begin());
}

TEST(StartUp, TopologyLinesThenBannerThenCleanExit) {
  EngineRun run = RunEngine({});
  auto lines = run.Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "Initializing multiple threads.");
  EXPECT_EQ(lines[2].rfind("System is ", 0), 0u);
  // An index above 2 shows both that the banner was printed and that it came after the topology
  // lines.
  EXPECT_GT(IndexOfLine(run, "Tolven v22.0 (1 cpus)"), 2);
  EXPECT_EQ(run.exit_code, 0);
}

TEST(StartUp, QuitAndEndExitWithZero) {
  // The last word has blanks around it, which must not keep the command from being recognised.
  for (const char* word : {"quit\n", "end\n", "  quit  \n"}) {
    EngineLaunch launch;
    launch.input = word;
    EngineRun run = RunEngine(launch);
    EXPECT_EQ(run.exit_code, 0) << word;
  }
}

TEST(StartUp, LogAndGameFilesAreNumberedAndNeverOverwritten) {
  std::string directory = MakeTemporaryDirectory();
  EngineLaunch launch;
  launch.working_directory = directory;
  RunEngine(launch);
  EXPECT_TRUE(PathExists(directory + "/log.001"));
  EXPECT_TRUE(PathExists(directory + "/game.001"));
  RunEngine(launch);
  EXPECT_TRUE(PathExists(directory + "/log.002"));
  EXPECT_TRUE(PathExists(directory + "/game.002"));
  // Only the game file of number 3 exists, not the log. Both files share one number, so the next
  // run has to skip to 004 for the log as well.
  WriteWholeFile(directory + "/game.003", "       e4\n");
  RunEngine(launch);
  EXPECT_EQ(ReadWholeFile(directory + "/game.003"), "       e4\n");
  EXPECT_FALSE(PathExists(directory + "/log.003"));
  EXPECT_TRUE(PathExists(directory + "/log.004"));
  // The banner of a console game is logged.
  EXPECT_NE(ReadWholeFile(directory + "/log.001").find("Tolven v22.0"), std::string::npos);
}

TEST(StartUp, LogDirectoryFromEnvironment) {
  std::string directory = MakeTemporaryDirectory();
  std::string logs = MakeTemporaryDirectory();
  EngineLaunch launch;
  launch.working_directory = directory;
  launch.environment = {{"TOLVEN_LOG_PATH", logs}};
  EXPECT_EQ(RunEngine(launch).exit_code, 0);
  EXPECT_TRUE(PathExists(logs + "/log.001"));
  // The log must have moved, not been written in both places.
  EXPECT_FALSE(PathExists(directory + "/log.001"));
}

TEST(StartUp, OverlongDirectoryIsCutNotOverrun) {
  std::string directory = MakeTemporaryDirectory();
  // The name alone has 300 characters and the directory is never created.
  std::string long_path = directory + "/" + std::string(300, 'd');
  EngineLaunch launch;
  launch.working_directory = directory;
  launch.environment = {{"TOLVEN_LOG_PATH", long_path}, {"TOLVEN_BOOK_PATH", long_path}};
  EngineRun run = RunEngine(launch);
  // The cut directory does not exist, so the game file cannot be made.
  EXPECT_EQ(run.exit_code, 1);
  // One message together with exit code 1 shows an orderly stop at the first file that cannot be
  // made.
  EXPECT_EQ(LinesStartingWith(run, "ERROR, unable to open game history file, exiting").size(), 1u);
}

TEST(StartUp, XboardAnnouncesFeaturesFirstAndUnlogged) {
  for (bool by_environment : {false, true}) {
    std::string directory = MakeTemporaryDirectory();
    EngineLaunch launch;
    launch.working_directory = directory;
    if (by_environment)
      launch.environment = {{"TOLVEN_XBOARD", "1"}};
    else
      launch.arguments = {"xboard"};
    EngineRun run = RunEngine(launch);
    int features = IndexOfLine(run, "feature done=0");
    // Whole lines are compared, so the "tellicsnoalias" greeting that contains the same words does
    // not count as the banner.
    int banner = IndexOfLine(run, "Tolven v22.0 (1 cpus)");
    // This has to come first: a missing feature line would be -1 and pass the "before the banner"
    // check.
    ASSERT_GE(features, 0) << run.output;
    if (by_environment) {
      EXPECT_LT(features, banner);
    } else {
      // The argument also runs "xboard" in pass 2: greetings, and no general messages after it.
      EXPECT_GT(IndexOfLine(run, "tellicsnoalias set 1 Tolven v22.0 (1 cpus)"), features);
      EXPECT_EQ(banner, -1);
    }
    EXPECT_EQ(ReadWholeFile(directory + "/log.001").find("feature done=0"), std::string::npos);
  }
}

TEST(StartUp, ArgumentsRunInTheirPasses) {
  EngineLaunch launch;
  launch.arguments = {"foo", "logfoo", "c", "pathbar"};
  EngineRun run = RunEngine(launch);
  // The first pass takes the words that start with "log" or "path", the second takes the others
  // and the "log" words again. So "logfoo" is reported twice, "pathbar" once, and "foo" only after
  // both. The "c" brings no error.
  std::vector<std::string> expected = {
      "ERROR \"logfoo\" is unknown command-line option",
      "ERROR \"pathbar\" is unknown command-line option",
      "ERROR \"foo\" is unknown command-line option",
      "ERROR \"logfoo\" is unknown command-line option",
  };
  EXPECT_EQ(LinesStartingWith(run, "ERROR"), expected);
}

TEST(StartUp, StartUpFileLinesRunInTheirPassesWithEitherLineEnd) {
  for (const char* end : {"\n", "\r\n"}) {
    std::string directory = MakeTemporaryDirectory();
    std::string e = end;
    // Path lines and other lines alternate, so the expected order can come only from the passes
    // and not from the order in the file.
    WriteWholeFile(directory + "/tolven.rc", "alpha" + e + "pathone" + e + "beta" + e + "pathtwo" + e);
    EngineLaunch launch;
    launch.working_directory = directory;
    launch.arguments = {"gamma"};
    EngineRun run = RunEngine(launch);
    // The carriage return of a "\r\n" line end turns into a blank, which stays at the end of the
    // word in the message.
    std::string blank = e == "\n" ? "" : " ";
    std::vector<std::string> expected = {
        "ERROR \"pathone" + blank + "\" is unknown rc-file option",
        "ERROR \"pathtwo" + blank + "\" is unknown rc-file option",
        "ERROR \"gamma\" is unknown command-line option",
        "ERROR \"alpha" + blank + "\" is unknown rc-file option",
        "ERROR \"beta" + blank + "\" is unknown rc-file option",
    };
    EXPECT_EQ(LinesStartingWith(run, "ERROR"), expected);
    EXPECT_LT(IndexOfLine(run, "ERROR \"beta" + blank + "\" is unknown rc-file option"),
              IndexOfLine(run, "Tolven v22.0 (1 cpus)"));
  }
}

TEST(StartUp, StartUpFileFromRcDirectory) {
  std::string directory = MakeTemporaryDirectory();
  std::string rc = MakeTemporaryDirectory();
  WriteWholeFile(rc + "/tolven.rc", "delta\n");
  EngineLaunch launch;
  launch.working_directory = directory;
  launch.environment = {{"TOLVEN_RC_PATH", rc}};
  EngineRun run = RunEngine(launch);
  // The working directory has no start-up file, so "delta" can only have been read through the
  // environment variable.
  EXPECT_EQ(LinesStartingWith(run, "ERROR"), std::vector<std::string>{"ERROR \"delta\" is unknown rc-file option"});
}

TEST(StartUp, BookFilesAreReportedAndShortBookRejected) {
  std::string directory = MakeTemporaryDirectory();
  EngineLaunch launch;
  launch.working_directory = directory;
  EngineRun run = RunEngine(launch);
  EXPECT_GE(IndexOfLine(run, "unable to open book file [./book.bin]."), 0);
  EXPECT_GE(IndexOfLine(run, "book is disabled"), 0);
  EXPECT_GE(IndexOfLine(run, "unable to open book file [./books.bin]."), 0);
  // Two bytes are too few to hold the four-byte version trailer.
  WriteWholeFile(directory + "/book.bin", "ab");
  run = RunEngine(launch);
  EXPECT_GE(IndexOfLine(run, "ERROR!  book.bin not made by version 20.17 or later"), 0);
  // Version 20.17 in the little-endian trailer is accepted.
  WriteWholeFile(directory + "/book.bin", std::string("\x11\x00\x14\x00", 4));
  // The bytes are two 16-bit numbers, low byte first: 0x11 is 17 and 0x14 is 20. The length 4 is
  // given explicitly because the string contains zero bytes and would otherwise end after the
  // first character.
  run = RunEngine(launch);
  EXPECT_EQ(IndexOfLine(run, "ERROR!  book.bin not made by version 20.17 or later"), -1);
}

}  // namespace
