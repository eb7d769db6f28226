// The engine run as a program: command files, the start-up file and the interpreter's answers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/engine_run.h"
#include "support/unreadable_file.h"

namespace {

// A text that is not found gives npos, the largest size_t. In an EXPECT_LT of two finds, a missing
// first text therefore fails the check, but a missing second one does not, so presence of the
// later text needs a check of its own.
size_t Find(const EngineRun& run, const std::string& text) { return run.output.find(text); }

TEST(ConsoleSession, StartUpFileExitEndsOnlyTheSecondPass) {
  std::string directory = MakeTemporaryDirectory();
  // "mn 4" stands before "exit" and "mn 9" after it, so the second pass can run the first and
  // never reaches the other. The path lines are misspelt on purpose: their error messages show
  // that the first pass has read them.
  WriteWholeFile(directory + "/tolven.rc", "mn 4\npathone\nexit\npathtwo\nmn 9\n");
  EngineLaunch launch;
  launch.working_directory = directory;
  launch.input = "quit\n";
  EngineRun run = RunEngine(launch);
  // Pass 1 runs the path lines on both sides of "exit"; pass 2 stops at it.
  EXPECT_NE(Find(run, "ERROR \"pathone\" is unknown rc-file option"), std::string::npos);
  EXPECT_NE(Find(run, "ERROR \"pathtwo\" is unknown rc-file option"), std::string::npos);
  // The start-up file is worked through before the banner is printed.
  EXPECT_LT(Find(run, "move number set to 4"), Find(run, "Tolven v22.0"));
  EXPECT_EQ(Find(run, "move number set to 9"), std::string::npos);
  // The prompt carries the number from the file, so the setting lasts into the session itself.
  EXPECT_NE(Find(run, "White(4): "), std::string::npos);
  EXPECT_EQ(run.exit_code, 0);
}

TEST(ConsoleSession, CommandFileRunsBeforeLinesReadWithIt) {
  std::string directory = MakeTemporaryDirectory();
  WriteWholeFile(directory + "/cmds", "mn 3\nexit\nmn 9\n");
  // A last line without a line end must still be run as a command.
  WriteWholeFile(directory + "/last", "mn 5");  // no line end
  EngineLaunch launch;
  launch.working_directory = directory;
  // The "exit" inside "cmds" ends that file and not the session, so "mn 6" is still read from
  // standard input. The reports must come in the order 3, 6, 5, the order in which the lines are
  // reached, whichever source they come from.
  launch.input = "input cmds\nmn 6\ninput last\nquit\n";
  EngineRun run = RunEngine(launch);
  size_t three = Find(run, "move number set to 3");
  size_t six = Find(run, "move number set to 6");
  size_t five = Find(run, "move number set to 5");
  ASSERT_NE(three, std::string::npos) << run.output;
  EXPECT_LT(three, six);
  EXPECT_LT(six, five);
  EXPECT_EQ(Find(run, "move number set to 9"), std::string::npos);
  EXPECT_EQ(run.exit_code, 0);
}

TEST(ConsoleSession, CommandFilesThatOpenEachOtherEndWithAMessage) {
  using Files = std::vector<std::pair<std::string, std::string>>;
  // Three shapes of endless chain: a file that opens itself as its last full line, the same where
  // the file ends without a line end, and two files that open each other.
  const Files cases[] = {
      {{"self", "mn 2\ninput self\n"}},
      {{"self", "input self"}},  // no line end
      {{"self", "input other\n"}, {"other", "mn 3\ninput self\n"}},
  };
  for (const Files& files : cases) {
    std::string directory = MakeTemporaryDirectory();
    for (const auto& [name, text] : files) WriteWholeFile(directory + "/" + name, text);
    EngineLaunch launch;
    launch.working_directory = directory;
    // There is no "quit" here: the end of standard input has to end the program with exit code 0.
    launch.input = "input self\nmn 7\ninput self\nmn 8\n";
    // If the chain were never cut, the run would otherwise have no end of its own; the time limit
    // is meant to turn that into a failure.
    launch.timeout_seconds = 20;
    EngineRun run = RunEngine(launch);
    const std::string message =
        "ERROR: more than 100 \"input\" commands in a row from command files, back to standard input\n";
    // Each line typed starts a new chain; the lines after it still run.
    size_t first = Find(run, message);
    ASSERT_NE(first, std::string::npos) << files[0].second;
    // The search starts one past the first message, so it finds the one caused by the second typed
    // "input self". If that is missing, second is npos and the comparison with the report for 8
    // fails.
    size_t second = run.output.find(message, first + 1);
    EXPECT_LT(first, Find(run, "move number set to 7"));
    EXPECT_LT(Find(run, "move number set to 7"), second);
    EXPECT_LT(second, Find(run, "move number set to 8"));
    EXPECT_NE(Find(run, "move number set to 8"), std::string::npos);
    // The limit leaves ample room: in the first case two chains of about a hundred rounds each
    // report "move number set to 2", 21 characters with the line end, which makes a few thousand
    // characters.
    EXPECT_LT(run.output.size(), 100000u);
    EXPECT_EQ(run.exit_code, 0);
  }
}

TEST(ConsoleSession, MissingCommandFileIsReported) {
  EngineLaunch launch;
  // The first line names a file that does not exist, the second names none at all; the two get
  // different answers.
  launch.input = "input nowhere\ninput\n";
  EngineRun run = RunEngine(launch);
  EXPECT_NE(Find(run, "file does not exist.\n"), std::string::npos);
  EXPECT_NE(Find(run, "usage:  input <filename>\n"), std::string::npos);
  EXPECT_EQ(run.exit_code, 0);
}

// Each case plays e4, gives a command whose file cannot be read, then plays e5. The position saved
// at the end shows whether the engine went back to standard input with the game intact.
TEST(ConsoleSession, CommandFileThatCannotBeReadEndsOnlyItself) {
  const char unreadable[] = "ERROR!  input I/O stream is unreadable.\n";
  struct Case {
    const char* command;
    const char* message;
  } cases[] = {
      {"input subdirectory", "file does not exist.\n"},
      {"input .", "file does not exist.\n"},
      {"input /proc/self/mem", unreadable},
      // Files of commands read by other commands.
      {"load subdirectory title", "file does not exist.\n"},
      {"load /proc/self/mem title", unreadable},
      {"personality load subdirectory", "ERROR  personality file ./subdirectory can not be opened\n"},
      {"personality load /proc/self/mem", unreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // The cases that rely on a failing read are left out where the helper reports that such a read
    // does not fail.
    if (strstr(c.command, "/proc/self/mem") && !OwnMemoryIsUnreadable()) continue;
    std::string directory = MakeTemporaryDirectory();
    mkdir((directory + "/subdirectory").c_str(), 0755);
    EngineLaunch launch;
    launch.working_directory = directory;
    launch.arguments = {"xboard"};
    // The game goes on from standard input: the move after the file is played.
    launch.input = std::string("force\ne4\n") + c.command + "\ne5\nsavepos\nquit\n";
    EngineRun run = RunEngine(launch);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    size_t message = Find(run, c.message);
    ASSERT_NE(message, std::string::npos) << run.output;
    // Both e-pawns have moved and White is to move: e4 from before the command and e5 from after
    // it are in the game.
    EXPECT_LT(message, Find(run, "setboard rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq\n")) << run.output;
    EXPECT_EQ(Find(run, "exiting"), std::string::npos) << run.output;
  }
}

TEST(ConsoleSession, FifoIsACommandFile) {
  std::string directory = MakeTemporaryDirectory();
  std::string fifo = directory + "/commands";
  // This check has to stay above the thread. A failed ASSERT returns from the test, and destroying
  // a std::thread that is still joinable calls std::terminate.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The writer waits until the engine opens the FIFO, and gives up after a while.
  std::thread writer([&fifo] {
    for (int tries = 0; tries < 3000; tries++) {
      // With O_NONBLOCK the open fails as long as no reader has the FIFO open, instead of
      // blocking. A blocking open would leave the thread, and the join below, stuck if the engine
      // never opened it. 3000 tries 10 ms apart give it about 30 seconds.
      int descriptor = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (descriptor >= 0) {
        const char text[] = "mn 7\nexit\n";
        // The size minus one leaves out the terminating null character, so ten bytes are sent.
        ssize_t written = write(descriptor, text, sizeof text - 1);
        (void)written;
        close(descriptor);
        return;
      }
      usleep(10000);
    }
  });
  EngineLaunch launch;
  launch.working_directory = directory;
  launch.input = "input commands\nmn 8\nquit\n";
  EngineRun run = RunEngine(launch);
  // The thread holds fifo by reference and must be finished before the test returns.
  writer.join();
  EXPECT_LT(Find(run, "move number set to 7"), Find(run, "move number set to 8")) << run.output;
  EXPECT_NE(Find(run, "move number set to 8"), std::string::npos) << run.output;
  EXPECT_EQ(run.exit_code, 0);
}

TEST(ConsoleSession, WordsThatAreNoCommandAreTriedAsMoves) {
  EngineLaunch launch;
  launch.input = "bl\nun\nrem\nhin\npi\npr\npos\nblac\ned\nrandom\nbeep\n";
  EngineRun run = RunEngine(launch);
  // The line end belongs to the text searched for: without it the answer to "blac" would also
  // satisfy the check for "bl".
  for (const char* word : {"bl", "un", "rem", "hin", "pi", "pr", "pos", "blac", "ed", "random", "beep"})
    EXPECT_NE(Find(run, std::string("Illegal move: ") + word + "\n"), std::string::npos) << word;
  EXPECT_EQ(run.exit_code, 0);
}

TEST(ConsoleSession, XboardModeMakesProtocolWordsCommands) {
  EngineLaunch launch;
  launch.arguments = {"xboard"};
  launch.input = "random\nbeep\nbl\n";
  EngineRun run = RunEngine(launch);
  // Words of the protocol that do nothing are no moves there.
  EXPECT_EQ(Find(run, "Illegal move: random\n"), std::string::npos);
  EXPECT_EQ(Find(run, "Illegal move: beep\n"), std::string::npos);
  // At the console the same word is answered as an illegal move; with "xboard" it gets the
  // protocol's error line.
  EXPECT_NE(Find(run, "Error (unknown command): bl\n"), std::string::npos);
  // Without "protover" the feature block is never ended.
  EXPECT_EQ(Find(run, "feature done=1\n"), std::string::npos);
  // No console prompts for an interface.
  EXPECT_EQ(Find(run, "White(1): "), std::string::npos);
}

TEST(ConsoleSession, OverlongLineIsRefusedAndTheSessionGoesOn) {
  EngineLaunch launch;
  // 2000 characters are nearly four times the limit named in the message. The "mn 8" on the next
  // line shows that the refusal covers the long line alone.
  launch.input = std::string(2000, 'k') + "\nmn 8\n";
  EngineRun run = RunEngine(launch);
  EXPECT_NE(Find(run, "longer than 511 characters"), std::string::npos);
  EXPECT_NE(Find(run, "move number set to 8"), std::string::npos);
  EXPECT_EQ(run.exit_code, 0);
}

}  // namespace

namespace {

TEST(ConsoleSession, LogNumberOnTheCommandLineAndLogOff) {
  std::string directory = MakeTemporaryDirectory();
  EngineLaunch launch;
  launch.working_directory = directory;
  launch.arguments = {"log 20"};
  launch.input = "mn 2\nlog +2\n";
  EngineRun run = RunEngine(launch);
  EXPECT_TRUE(PathExists(directory + "/log.020"));
  EXPECT_TRUE(PathExists(directory + "/game.020"));
  // The number given on the command line is in force before the first log is opened, so no file
  // with the default number appears.
  EXPECT_FALSE(PathExists(directory + "/log.001"));
  // The tail shows the last lines of the log: the move number report and the line read.
  EXPECT_NE(run.output.find("move number set to 2\nWhite(2): log +2\n"), std::string::npos) << run.output;
  // The second run uses the same directory, where the files numbered 020 still lie, and yet takes
  // number 001. "log off" leaves no log of that number, while the game file stays.
  launch.arguments = {};
  launch.input = "log off\n";
  RunEngine(launch);
  EXPECT_FALSE(PathExists(directory + "/log.001"));
  EXPECT_TRUE(PathExists(directory + "/game.001"));
}

TEST(ConsoleSession, LogOnMidGameKeepsTheGameAndSurvivesAnUnwritableDirectory) {
  std::string directory = MakeTemporaryDirectory();
  EngineLaunch launch;
  launch.working_directory = directory;
  launch.arguments = {"xboard"};
  // The first "log on" opens pair 002. The second one is pointed at a directory that was never
  // made and has to fail without losing that pair, so Nc6 still has a file to go to.
  launch.input = "force\ne4\ne5\nNf3\nlog on\nlogpath " + directory +
                 "/missing\nlog on\nNc6\nsavegame game.pgn\nundo\nsavepos\nping 1\n";
  EngineRun run = RunEngine(launch);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.output.find("ERROR, unable to open log files in " + directory + "/missing, the old ones are kept\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("pong 1\n"), std::string::npos);
  // The record moved to the new pair of files, and the game went on in them.
  EXPECT_EQ(ReadWholeFile(directory + "/game.002"), "       e4\n       e5\n      Nf3\n      Nc6\n");
  EXPECT_TRUE(PathExists(directory + "/log.002"));
  // The old file stops at the moves made before the switch.
  EXPECT_EQ(ReadWholeFile(directory + "/game.001"), "       e4\n       e5\n      Nf3\n");
  // The game is saved before "undo", so Nc6 is in it; the position below is saved after and shows
  // Black to move without it.
  EXPECT_NE(ReadWholeFile(directory + "/game.pgn").find("1. e4 e5 2. Nf3 Nc6"), std::string::npos);
  EXPECT_NE(run.output.find("setboard rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq"), std::string::npos);
}

TEST(ConsoleSession, LoadRunsTheSetboardLineAfterItsTitle) {
  std::string directory = MakeTemporaryDirectory();
  // The second title is followed by a line that is no "setboard". It must be passed over and not
  // run, which the check for "move number set to 9" proves.
  WriteWholeFile(directory + "/positions",
                 "title first one\nsetboard 4k3/8/8/8/8/8/8/4K2R w K -\n"
                 "title second one\nmn 9\nsetboard 4k3/8/8/8/8/8/8/R3K3 w Q -\n");
  EngineLaunch launch;
  launch.working_directory = directory;
  launch.arguments = {"xboard"};
  // After the load that works come a title that is not in the file, a file that does not exist and
  // a command without a title.
  launch.input = "load positions second\nsavepos\nload positions third\nload nowhere x\nload positions\n";
  EngineRun run = RunEngine(launch);
  EXPECT_NE(run.output.find("setboard 4k3/8/8/8/8/8/8/R3K3 w Q\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("file does not exist.\n"), std::string::npos);
  EXPECT_NE(run.output.find("usage:  load <filename> <title>\n"), std::string::npos);
  EXPECT_EQ(run.output.find("move number set to 9"), std::string::npos);
}

}  // namespace
