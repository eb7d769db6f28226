// Every command that reads a file answers a file that opens but cannot be
// read with the read error, and changes nothing: not the game, not the files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_run.h"
#include "support/pgn_file_run.h"
#include "support/unreadable_file.h"

namespace {

// One engine run plays e4 e5 and then gives each reading command a path that opens but fails on
// reading. A savepos after each command records the board, so a reader that disturbs the game is
// found even if a later one were to restore it. The messages are counted off in order, and the
// history and the directory are checked at the end.
TEST(ReadersRefuseUnreadableFiles, EachReaderReportsTheReadErrorAndKeepsTheGame) {
  // Where the path can be read after all, the read error cannot be provoked, so the test is
  // skipped instead of failing.
  if (!OwnMemoryIsUnreadable()) GTEST_SKIP() << unreadable_file_path << " is readable here";
  const std::string file = unreadable_file_path;
  const std::vector<std::string> readers = {
      "read " + file,
      "reada " + file,
      "annotate " + file + " wb 1 0.5 1",
      "annotateh " + file + " Alice 1 0.5 1",
      "annotatet " + file + " b 1 0.5 1",
      "test " + file,
      "evtest " + file,
      "book create " + file + " 20",
      "books create " + file + " 20",
      "input " + file,
      "load " + file + " title",
      "personality load " + file,
  };
  std::string directory = MakeTemporaryDirectory();
  std::string input = "e4\ne5\n";
  for (const std::string& reader : readers) input += reader + "\nsavepos\n";
  EngineRun run = RunForcedIn(directory, input + "history\n");
  const char message[] = "ERROR!  input I/O stream is unreadable.\n";
  size_t at = 0;
  for (const std::string& reader : readers) {
    size_t found = run.output.find(message, at);
    EXPECT_NE(found, std::string::npos) << reader << "\n" << run.output.substr(at);
    // Moving past the start of the match makes every reader need a message of its own, since all
    // of them print the same text.
    if (found != std::string::npos) at = found + 1;
  }
  // The vector holds one copy of the position after e4 e5 for each reader, so a savepos that is
  // missing or swallowed fails as surely as a changed board.
  EXPECT_EQ(SavedPositions(run),
            std::vector<std::string>(readers.size(), "setboard rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq"))
      << run.output;
  EXPECT_NE(run.output.find("    white       black\n  1  e4          e5        \n"), std::string::npos) << run.output;
  // The book commands must fail before they leave a book or a sort file behind.
  for (const char* made : {"/book.bin", "/books.bin", "/sort.1"}) EXPECT_FALSE(PathExists(directory + made)) << made;
  EXPECT_EQ(run.exit_code, 0);
}

}  // namespace
