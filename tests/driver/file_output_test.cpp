// Files the commands write for the user, through the real program: a file
// already there is replaced only by complete new content, and a write that
// fails is reported, never announced as done.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/engine_run.h"

namespace {

const char good_content[] = "a good file the user keeps\n";

struct WriterCase {
  const char* name;
  const char* commands;  // run after a short game with long tags
  const char* file;      // the file the commands write
  const char* shown;     // its name in the messages
  const char* done;      // the message of a complete write
};

// Long tags make the game's PGN longer than the limit below.
const char tags[] =
    "pgn Event The long event name of a club tournament held every year in the spring\n"
    "pgn Site The long name of the place where the club tournament was held that year\n"
    "pgn White A player whose name is long enough to make the text longer\n";

const WriterCase writer_cases[] = {
    {"savegame", "savegame kept.pgn\n", "kept.pgn", "kept.pgn", "PGN save complete.\n"},
    {"savepos", "savepos kept.fen\n", "kept.fen", "kept.fen", "FEN save complete.\n"},
    {"personality", "personality save kept\n", "kept.tpf", "./kept.tpf", "saving personality to file"},
    {"terms", "evaluation save kept\n", "kept.tpf", "kept.tpf", "saving to file"},
};

EngineRun RunWriter(const std::string& directory, const WriterCase& c, long limit) {
  WriteWholeFile(directory + "/" + c.file, good_content);
  EngineLaunch launch;
  launch.working_directory = directory;
  launch.arguments = {"xboard"};
  launch.input = std::string("force\ne4\ne5\n") + tags + c.commands + "quit\n";
  launch.file_size_limit = limit;
  return RunEngine(launch);
}

TEST(FileOutput, AFailedWriteKeepsTheOldFileAndIsReported) {
  for (const WriterCase& c : writer_cases) {
    SCOPED_TRACE(c.name);
    // Room for the start-up files and the old file, not for the new content.
    std::string directory = MakeTemporaryDirectory();
    EngineRun run = RunWriter(directory, c, 40);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(ReadWholeFile(directory + "/" + c.file), good_content);
    EXPECT_NE(run.output.find(std::string("unable to write ") + c.shown + ".\n"), std::string::npos) << run.output;
    if (std::string(c.done).find("complete") != std::string::npos) {
      EXPECT_EQ(run.output.find(c.done), std::string::npos) << run.output;
    }
    // No stand-in file is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(directory))
      EXPECT_EQ(entry.path().filename().string().rfind(std::string(c.file) + ".", 0), std::string::npos)
          << entry.path();

    // Without the limit the same commands replace the file whole.
    std::string fresh = MakeTemporaryDirectory();
    run = RunWriter(fresh, c, 0);
    std::string written = ReadWholeFile(fresh + "/" + c.file);
    EXPECT_NE(written, good_content);
    EXPECT_GT(written.size(), 40u) << written;
    EXPECT_NE(run.output.find(c.done), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("unable to write"), std::string::npos) << run.output;
  }
}

TEST(FileOutput, DevicesAndStandardOutputAreWrittenDirectly) {
  std::string directory = MakeTemporaryDirectory();
  EngineLaunch launch;
  launch.working_directory = directory;
  launch.arguments = {"xboard"};
  launch.input = "force\ne4\nsavegame /dev/full\nsavepos /dev/full\nlog +5 /dev/full\nsavepos /dev/stdout\nquit\n";
  EngineRun run = RunEngine(launch);
  EXPECT_EQ(run.exit_code, 0);
  size_t full = run.output.find("unable to write /dev/full.\n");
  ASSERT_NE(full, std::string::npos) << run.output;
  full = run.output.find("unable to write /dev/full.\n", full + 1);
  ASSERT_NE(full, std::string::npos) << run.output;
  EXPECT_NE(run.output.find("unable to write /dev/full.\n", full + 1), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("PGN save complete."), std::string::npos) << run.output;
  // Standard output as the file: the line, its exit and the message, and /dev stays as it was.
  EXPECT_NE(run.output.find("setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq\n"
                            "exit\nFEN save complete.\n"),
            std::string::npos)
      << run.output;
  EXPECT_TRUE(PathExists("/dev/full"));
  // A file name keeps its slashes: nothing was written under a part of it.
  EXPECT_FALSE(PathExists(directory + "/dev"));
}

// An output that names a file the engine has open, whatever the name, would
// replace it under the engine: everything written to it later would be lost.
TEST(FileOutput, OutputsNamingAFileTheEngineHasOpenAreRefused) {
  std::string directory = MakeTemporaryDirectory();
  std::filesystem::create_symlink("log.001", directory + "/log.tpf");
  std::filesystem::create_symlink("game.001", directory + "/linked_game");
  WriteWholeFile(directory + "/commands", "savepos commands\nexit\n");
  WriteWholeFile(directory + "/self.tpf", "personality save self\n");
  struct Case {
    const char* command;
    const char* message;
  } cases[] = {
      {"log +3 log.001", "ERROR!  log.001 is the open log or game file, nothing written.\n"},
      {"log +3 ./log.001", "ERROR!  ./log.001 is the open log or game file, nothing written.\n"},
      {"log +2 linked_game", "ERROR!  linked_game is the open log or game file, nothing written.\n"},
      {"savegame game.001", "ERROR!  game.001 is the open log or game file, nothing written.\n"},
      {"savepos log.001", "ERROR!  log.001 is the open log or game file, nothing written.\n"},
      {"evaluation save log", "ERROR!  log.tpf is the open log or game file, nothing written.\n"},
      {"input commands", "ERROR!  commands is being read, nothing written.\n"},
      {"personality load self.tpf", "ERROR!  ./self.tpf is being read, nothing written.\n"},
  };
  std::string input = "force\ne4\ne5\n";
  for (const Case& c : cases) input += std::string(c.command) + "\n";
  EngineLaunch launch;
  launch.working_directory = directory;
  launch.arguments = {"xboard"};
  // The moves after the refusals still reach the game file and the log.
  launch.input = input + "Nf3\nlog +2\nquit\n";
  EngineRun run = RunEngine(launch);
  EXPECT_EQ(run.exit_code, 0);
  for (const Case& c : cases) EXPECT_NE(run.output.find(c.message), std::string::npos) << c.command << run.output;
  EXPECT_EQ(ReadWholeFile(directory + "/game.001"), "       e4\n       e5\n      Nf3\n");
  std::string log = ReadWholeFile(directory + "/log.001");
  EXPECT_NE(log.find("White(2): Nf3\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Black(2): log +2\n"), std::string::npos) << log;
  // The tail is still that of the whole log.
  EXPECT_NE(run.output.find("White(2): Nf3\nBlack(2): log +2\n"), std::string::npos) << run.output;
  EXPECT_EQ(ReadWholeFile(directory + "/commands"), "savepos commands\nexit\n");
  EXPECT_EQ(ReadWholeFile(directory + "/self.tpf"), "personality save self\n");
  EXPECT_TRUE(std::filesystem::is_symlink(directory + "/log.tpf"));
  // Nothing was written beside any of them.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.insert(entry.path().filename());
  EXPECT_EQ(names, (std::set<std::string>{"commands", "game.001", "linked_game", "log.001", "log.tpf", "self.tpf"}));
}

}  // namespace
