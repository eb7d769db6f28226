// A book built in the middle of a game, whether the build succeeds, is
// refused or fails: the game goes on from its own position, side, move number
// and record, its game file is the one a run without the build leaves, and the
// book is the one a fresh session builds from the same games.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_run.h"
#include "support/pgn_extract.h"
#include "support/pgn_file_run.h"

namespace {

// Set-ups with either side to move, two the builder refuses (a refused one
// starts from the normal start, never from the game's), and games from the normal start.
const char fen_games[] =
    "[Event \"Empty\"]\n[Site \"A\"]\n[FEN \"\"]\n[Result \"1-0\"]\n\n1. e4 c5 1-0\n\n"
    "[Event \"White\"]\n[Site \"A\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n[SetUp \"1\"]\n"
    "[Result \"1-0\"]\n\n1. e4 Kd7 2. Kd2 Kd6 1-0\n\n"
    "[Event \"Normal\"]\n[Site \"B\"]\n[Result \"1/2-1/2\"]\n\n1. d4 d5 2. c4 1/2-1/2\n\n"
    "[Event \"Black\"]\n[Site \"C\"]\n[FEN \"4k3/4p3/8/8/8/8/4P3/4K3 b - - 3 1\"]\n[SetUp \"1\"]\n"
    "[Result \"0-1\"]\n\n1... e5 2. e4 Ke7 0-1\n\n"
    "[Event \"Two kings\"]\n[Site \"D\"]\n[FEN \"4k3/8/8/8/8/8/8/4K2K w - - 0 1\"]\n[SetUp \"1\"]\n"
    "[Result \"0-1\"]\n\n1. e4 e5 2. Nf3 0-1\n\n"
    "[Event \"Normal\"]\n[Site \"E\"]\n[Result \"1-0\"]\n\n1. e4 c6 1-0\n";
const char plain_games[] =
    "[Event \"Normal\"]\n[Site \"A\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n\n"
    "[Event \"Normal\"]\n[Site \"B\"]\n[Result \"0-1\"]\n\n1. c4 e5 0-1\n";

void WriteGameFiles(const std::string& directory) {
  WriteWholeFile(directory + "/fen_games.pgn", fen_games);
  WriteWholeFile(directory + "/plain_games.pgn", plain_games);
  WriteWholeFile(directory + "/tags_only.pgn", "[Event \"None\"]\n[Site \"A\"]\n");
}

TEST(BookBuildKeepsTheGame, TheGameGoesOnAsItWasBefore) {
  const struct {
    const char* before;
    const char* after;  // legal on the game's board alone
  } games[] = {
      {"e4\nNf6\n", "Nc3\nNc6\n"},
      // Set up with black to move and an en-passant capture that stays open.
      {"setboard 4k3/8/8/8/3Pp3/8/8/4K3 b - d3\n", "exd3\nKd2\n"},
  };
  const struct {
    const char* build;
    const char* book;  // null: none is made
  } builds[] = {
      {"book create fen_games.pgn 20", "book.bin"},
      {"books create fen_games.pgn 20", "books.bin"},
      {"book create plain_games.pgn 20", "book.bin"},
      {"books create plain_games.pgn 1", "books.bin"},
      {"book create missing.pgn 20", nullptr},
      {"book create tags_only.pgn 20", nullptr},
  };
  for (const auto& game : games) {
    std::string alone_directory = MakeTemporaryDirectory();
    EngineRun alone = RunForcedIn(alone_directory, std::string(game.before) + game.after +
                                                       "savegame game.pgn\nsavepos\nquit\n");
    std::vector<std::string> alone_saved = SavedPositions(alone);
    ASSERT_EQ(alone_saved.size(), 1u) << alone.output;
    for (const auto& b : builds) {
      SCOPED_TRACE(std::string(game.before) + b.build);
      std::string directory = MakeTemporaryDirectory();
      WriteGameFiles(directory);
      EngineRun run = RunForcedIn(directory, std::string(game.before) + "savepos\n" + b.build + "\nsavepos\n" +
                                                 game.after + "savegame game.pgn\nsavepos\nquit\n");
      std::vector<std::string> saved = SavedPositions(run);
      ASSERT_EQ(saved.size(), 3u) << run.output;
      EXPECT_EQ(saved[1], saved[0]);
      EXPECT_EQ(saved[2], alone_saved[0]) << run.output;
      EXPECT_EQ(ReadWholeFile(directory + "/game.001"), ReadWholeFile(alone_directory + "/game.001"));
      EXPECT_EQ(WithoutDateLine(ReadWholeFile(directory + "/game.pgn")),
                WithoutDateLine(ReadWholeFile(alone_directory + "/game.pgn")));
      ExpectPgnExtractReplays(directory + "/game.pgn", {FourFenFields(saved[2].substr(9))});
      if (!b.book) {
        EXPECT_FALSE(PathExists(directory + "/book.bin"));
        continue;
      }
      std::string fresh_directory = MakeTemporaryDirectory();
      WriteGameFiles(fresh_directory);
      RunEngineInDirectory(fresh_directory, std::string(b.build) + "\nquit\n");
      std::string book = ReadWholeFile(directory + "/" + b.book);
      EXPECT_GT(book.size(), 0u);
      EXPECT_EQ(book, ReadWholeFile(fresh_directory + "/" + b.book));
    }
  }
}

}  // namespace
