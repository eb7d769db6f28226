// Every command that reads a file refuses a directory as it refuses a missing
// file, and changes nothing: not the game, not the files beside it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/engine_run.h"
#include "support/pgn_file_run.h"

namespace {

// One engine run plays e4, gives each reading command a directory in place of its file, then
// prints the position and the history. The answers are looked for in the output in the order of
// the commands. The position, the move list and the absence of new files then show that the
// refused commands left nothing behind.
TEST(ReadersRefuseDirectories, EachReaderAnswersAsForAMissingFile) {
  std::string directory = MakeTemporaryDirectory();
  // Three names are needed because the book command looks for d.bin and help opens tolven.hlp,
  // while the other commands use d as given.
  for (const char* name : {"/d", "/d.bin", "/tolven.hlp"}) ASSERT_EQ(mkdir((directory + name).c_str(), 0755), 0);
  // An answer is searched for as a part of the output, so the beginning of a message is enough, as
  // for the personality file.
  const struct {
    const char* command;
    const char* answer;
  } readers[] = {
      {"read d", "file d does not exist.\n"},
      {"reada d", "file d does not exist.\n"},
      {"annotate d wb 1 0.5 1", "unable to open d for input\n"},
      {"annotateh d wb 1 0.5 1", "unable to open d for input\n"},
      {"test d", "file d does not exist.\n"},
      {"evtest d", "file d does not exist.\n"},
      {"book create d 20", "file d does not exist.\n"},
      {"books create d 20", "file d does not exist.\n"},
      {"input d", "file does not exist.\n"},
      {"load d title", "file does not exist.\n"},
      {"personality load d", "personality file ./d"},
      {"list SP +someone book d", "ERROR  book file ./d.bin can not be opened\n"},
      {"help", "ERROR.  Unable to open \"tolven.hlp\" -- help unavailable\n"},
  };
  // The move gives the game something to lose: a reader that reset the board would change both the
  // position and the history checked below.
  std::string input = "e4\n";
  for (const auto& reader : readers) input += std::string(reader.command) + "\n";
  EngineRun run = RunForcedIn(directory, input + "savepos\nhistory\n");
  size_t at = 0;
  for (const auto& reader : readers) {
    size_t found = run.output.find(reader.answer, at);
    // A missing answer does not end the test, and the offset then stays put, so the later commands
    // are still checked.
    EXPECT_NE(found, std::string::npos) << reader.command << "\n" << run.output.substr(at);
    if (found != std::string::npos) at = found;
  }
  // The game and the directory are as they were.
  EXPECT_EQ(SavedPositions(run),
            std::vector<std::string>{"setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq"});
  EXPECT_NE(run.output.find("    white       black\n  1  e4          ...\n"), std::string::npos) << run.output;
  // These are names that annotating or building a book could leave in the directory.
  for (const char* made : {"/d.can", "/d.html", "/book.bin", "/books.bin", "/sort.1"})
    EXPECT_FALSE(PathExists(directory + made)) << made;
  EXPECT_EQ(run.exit_code, 0);
}

}  // namespace
