// A special player's book, opened at every "name", must not cost a descriptor
// per game: under an interface or a chess server a long session names a
// thousand opponents, and the files of later games must still open.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/engine_run.h"

namespace {

std::string DataFile(const char* name) { return std::string(TOLVEN_SOURCE_DIR) + "/tests/data/" + name; }

TEST(SpecialPlayerBooks, ManyGamesLeaveDescriptorsForEveryFile) {
  std::string directory = MakeTemporaryDirectory();
  WriteWholeFile(directory + "/games.pgn", ReadWholeFile(DataFile("book_games.pgn")));
  RunEngineInDirectory(directory, "bob create games.pgn 20\njoe create games.pgn 8\nquit\n");
  std::string bob_book = ReadWholeFile(directory + "/bob.bin");
  ASSERT_FALSE(bob_book.empty());
  ASSERT_TRUE(PathExists(directory + "/joe.bin"));

  // Each way the start book changes after a player's book was opened.
  const std::vector<std::vector<std::string>> rounds = {
      {"name bob"},              // the same player again: the same file
      {"name bob", "name joe"},  // another player with another book
      {"name bob", "new"},
      {"name bob", "computer"},
      {"name bob", "book on"},
  };
  constexpr int descriptors = 32, games = 3 * descriptors;
  for (const auto& round : rounds) {
    std::string input = "list SP +bob book bob +joe book joe\n";
    for (int game = 0; game < games; game++)
      for (const std::string& line : round) input += line + "\n";
    input += "savegame saved.pgn\nrebuilt create games.pgn 20\nquit\n";
    EngineLaunch launch;
    launch.working_directory = directory;
    launch.input = input;
    launch.open_file_limit = descriptors;
    EngineRun run = RunEngine(launch);
    std::string what = round.back();
    EXPECT_EQ(run.exit_code, 0) << what;
    EXPECT_EQ(run.output.find("Error!  unable to open"), std::string::npos) << what << run.output;
    EXPECT_EQ(run.output.find("unable to open saved.pgn"), std::string::npos) << what;
    EXPECT_EQ(run.output.find("does not exist"), std::string::npos) << what;
    EXPECT_NE(run.output.find("PGN save complete.\n"), std::string::npos) << what;
    EXPECT_TRUE(PathExists(directory + "/saved.pgn")) << what;
    // The book built under the limit is the one built without it.
    EXPECT_EQ(ReadWholeFile(directory + "/rebuilt.bin"), bob_book) << what;
    std::remove((directory + "/saved.pgn").c_str());
    std::remove((directory + "/rebuilt.bin").c_str());
  }
}

// A book that became a directory after it was listed is a book that will not open.
TEST(SpecialPlayerBooks, ABookThatBecameADirectoryIsReported) {
  std::string directory = MakeTemporaryDirectory();
  WriteWholeFile(directory + "/ann.bin", "");
  EngineRun run =
      RunEngineInDirectory(directory, "list SP +ann book ann\n!rm ann.bin; mkdir ann.bin\nname ann\nquit\n");
  EXPECT_NE(run.output.find("playing a special player!\nError!  unable to open ./ann.bin for player ann.\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.exit_code, 0);
}

}  // namespace
