// The game as text through the real program: PGN written by savegame, the tags and the move list.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/engine_run.h"
#include "support/pgn_extract.h"

namespace {

// One finished engine run with its own directory. The directory is a member initialised before the
// constructor body, which needs it for the launch. RunEngine returns when the engine is done, so
// File can read the results at once.
struct Game {
  std::string directory = MakeTemporaryDirectory();
  EngineRun run;
  explicit Game(const std::string& input) {
    EngineLaunch launch;
    launch.working_directory = directory;
    launch.arguments = {"xboard"};
    // Without "force" the engine would answer the moves and the saved game would differ from the
    // one typed.
    launch.input = "force\n" + input;
    run = RunEngine(launch);
  }
  std::string File(const std::string& name) const { return ReadWholeFile(directory + "/" + name); }
};

// One word per line, since the engine reads a typed move as a command of its own.
std::string Lines(const std::string& words) {
  std::string text;
  std::istringstream in(words);
  for (std::string word; in >> word;) text += word + "\n";
  return text;
}

// Everything of a PGN text but its Date line.
std::string WithoutDate(const std::string& text) {
  size_t at = text.find("[Date \"");
  if (at == std::string::npos) return text;
  // Joins what precedes the tag to what follows its newline, so the other lines, blank ones
  // included, stay as they were.
  return text.substr(0, at) + text.substr(text.find('\n', at) + 1);
}

// The tags of a game for which none was set, in the order they are written. The Date line is
// missing because the comparisons remove it first.
const char default_tags[] =
    "[Event \"?\"]\n[Site \"?\"]\n[Round \"?\"]\n[White \"unknown\"]\n[WhiteElo \"\"]\n"
    "[Black \"Tolven 22.0\"]\n[BlackElo \"\"]\n[Result \"*\"]\n";

TEST(SaveGameCommand, ShortGameEndsWithTheResultOnItsLine) {
  Game game(Lines("e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7") + "savegame ruy.pgn\n");
  EXPECT_EQ(WithoutDate(game.File("ruy.pgn")),
            std::string(default_tags) + "\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 *\n");
  EXPECT_NE(game.run.output.find("PGN save complete.\n"), std::string::npos);
  std::string date = game.File("ruy.pgn").substr(game.File("ruy.pgn").find("[Date \""));
  // Seven characters before the date, ten for it and three after it make 20. A shorter text would
  // make the substr calls below throw.
  ASSERT_GE(date.size(), 20u);
  // Only the fixed characters are compared: the year takes places 7 to 10, so the dots are at 11
  // and 14 and the closing quote is at 17.
  EXPECT_EQ(date.substr(0, 7) + date.substr(11, 1) + date.substr(14, 1) + date.substr(17, 3), "[Date \"..\"]\n");
}

TEST(SaveGameCommand, LongMovetextIsWrappedAtSixtyCharacters) {
  const std::string moves =
      "e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1 b5 Bb3 d6 c3 O-O h3 Nb8 d4 Nbd7 c4 c6 cxb5 axb5 "
      "Nc3 Bb7 Bg5 b4 Nb1 h6 Bh4 c5 dxe5 Nxe4 Bxe7 Qxe7 exd6 Qf6 Nbd2 Nxd6";
  // Without a file name the game is printed, so the movetext is cut out of the engine's output.
  Game game(Lines(moves) + "savegame\n");
  std::string text = game.run.output;
  size_t start = text.find("[Result \"*\"]\n\n");
  ASSERT_NE(start, std::string::npos) << text;
  // 14 is the length of the Result tag with its newline and the blank line, so the movetext starts
  // right behind it.
  std::istringstream movetext(text.substr(start + 14, text.find("PGN save complete.") - start - 14));
  std::string joined, line;
  std::vector<std::string> lines;
  while (std::getline(movetext, line)) lines.push_back(line);
  ASSERT_GE(lines.size(), 3u);
  for (size_t i = 0; i + 1 < lines.size(); i++) {
    // A line is broken once it has reached 60 characters, not before it would pass them. It may
    // therefore be longer by the last word, and the test allows up to 71. The final line is exempt
    // because it ends with the game.
    EXPECT_GE(lines[i].size(), 60u) << lines[i];
    EXPECT_LT(lines[i].size(), 72u) << lines[i];
    // The lines are joined without a separator, so the match below also requires that the blank
    // after a line's last word is kept.
    joined += lines[i];
  }
  joined += lines.back();
  std::string expected;
  std::istringstream words(moves);
  int half = 0;
  // half counts single moves from 0: 38 is even and gives "20. " before Nbd2, while 39 is black's
  // and gets no number.
  for (std::string word; words >> word; half++)
    expected += (half % 2 == 0 ? std::to_string(half / 2 + 1) + ". " : "") + word + " ";
  EXPECT_EQ(joined, expected + "*");
}

TEST(SaveGameCommand, GamesThatStartWithBlackOrFromAPosition) {
  Game black(Lines("black force e5 Nf3 Nc6") + "savegame b.pgn\nhistory\n");
  EXPECT_EQ(WithoutDate(black.File("b.pgn")),
            std::string(default_tags) +
                "[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1\"]\n[SetUp \"1\"]\n\n"
                "1... e5 2. Nf3 Nc6 *\n");
  // The history shows white's opening pass, but the PGN leaves it out: its FEN tag says that black
  // moves first and the numbering starts at "1...".
  EXPECT_NE(black.run.output.find("    white       black\n  1  pass        e5        \n  2  Nf3         Nc6       \n"),
            std::string::npos)
      << black.run.output;

  Game set_up("setboard 4k3/8/8/8/8/8/4P3/4K3 w - -\ne4\nsavegame p.pgn\nhistory\n");
  EXPECT_EQ(WithoutDate(set_up.File("p.pgn")),
            std::string(default_tags) + "[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n[SetUp \"1\"]\n\n1. e4 *\n");
  EXPECT_NE(set_up.run.output.find("    white       black\n  1  e4          ...\n"), std::string::npos)
      << set_up.run.output;

  // A game without moves still gets its tags, the blank line and the result.
  Game empty("savegame e.pgn\nhistory\n");
  EXPECT_EQ(WithoutDate(empty.File("e.pgn")), std::string(default_tags) + "\n*\n");
}

// The last "setboard" line savepos wrote, without the command word.
std::string LastPosition(const EngineRun& run) {
  size_t at = run.output.rfind("setboard ");
  // 9 is the length of "setboard " with its blank, so what remains is just the position.
  return at == std::string::npos ? "" : run.output.substr(at + 9, run.output.find('\n', at) - at - 9);
}

TEST(SaveGameCommand, SetUpGamesAreReadByOtherProgramsAndByTheEngine) {
  const struct {
    const char* input;
    const char* fen;
    const char* movetext;
  } cases[] = {
      {"setboard r3k2r/8/8/8/8/8/8/R3K2R w KQkq -\nO-O\nO-O-O\nRfe1\n", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
       "1. O-O O-O-O 2. Rfe1 *"},
      // Opened by a pass: the other side moves first, and white's en-passant square is gone.
      {"setboard 4k3/8/8/3pP3/8/8/8/4K3 w - d6\nblack\nforce\nKd7\nKe2\nKe6\n", "4k3/8/8/3pP3/8/8/8/4K3 b - - 0 1",
       "1... Kd7 2. Ke2 Ke6 *"},
      {"setboard 4k3/8/8/8/3Pp3/8/8/4K3 b - d3\nwhite\nforce\nKd2\nKd7\nKe3\n", "4k3/8/8/8/3Pp3/8/8/4K3 w - - 0 1",
       "1. Kd2 Kd7 2. Ke3 *"},
      {"black\nforce\ne5\nNf3\n", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", "1... e5 2. Nf3 *"},
      // Black to move from the set-up keeps its en-passant capture.
      {"setboard 4k3/8/8/8/3Pp3/8/8/4K3 b - d3\nexd3\nKd2\n", "4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1",
       "1... exd3 2. Kd2 *"},
      // Saved before any move: no move number stands before the result.
      {"setboard 4k3/8/8/8/3Pp3/8/8/4K3 b - d3\n", "4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "*"},
      {"black\n", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", "*"},
  };
  for (const auto& c : cases) {
    Game game(std::string(c.input) + "savegame game.pgn\nsavepos\n");
    std::string saved = game.File("game.pgn");
    EXPECT_NE(saved.find(std::string("[FEN \"") + c.fen + "\"]\n[SetUp \"1\"]\n\n" + c.movetext + "\n"),
              std::string::npos)
        << saved;
    std::string position = LastPosition(game.run);
    ASSERT_NE(position, "") << game.run.output;
    Game read("read " + game.directory + "/game.pgn\nsavepos\n");
    EXPECT_EQ(LastPosition(read.run), position) << read.run.output;
    // A game without moves has no final position for the tool to show.
    std::vector<std::string> replayed;
    if (std::string(c.movetext) != "*") replayed.push_back(FourFenFields(position));
    ExpectPgnExtractReplays(game.directory + "/game.pgn", replayed);
  }
}

TEST(SaveGameCommand, UnwritableFileChangesNothing) {
  // The failed save is followed by one to the output, which shows that the game is still there and
  // can be saved.
  Game game("e4\nsavegame no/such/dir/x.pgn\nsavegame\n");
  EXPECT_NE(game.run.output.find("unable to open no/such/dir/x.pgn for write.\n"), std::string::npos);
  EXPECT_NE(game.run.output.find("\n1. e4 *\nPGN save complete.\n"), std::string::npos);
}

TEST(PgnTagCommand, TagsTakeTheirWordsAndLongValuesAreCut) {
  std::string long_words;
  for (int i = 0; i < 30; i++) long_words += " word" + std::to_string(i);
  Game game("pgn White John Smith\npgn Black Ann\npgn Round 5 6\npgn WhiteElo 2400\npgn BlackElo 2350\n"
            "pgn Site \"Here\"\npgn white ignored\npgn Result 1-0\npgn Event\npgn Event" + long_words + "\ntags\n");
  const std::string& out = game.run.output;
  EXPECT_NE(out.find("usage:  pgn <tag> <value>\n"), std::string::npos);
  size_t start = out.find("[Event \"");
  ASSERT_NE(start, std::string::npos);
  std::string event = out.substr(start + 8, out.find("\"]\n", start) - start - 8);
  EXPECT_EQ(event.size(), 127u);
  EXPECT_EQ(event.substr(0, 12), "word0 word1 ");
  EXPECT_EQ(WithoutDate(out.substr(out.find("\n", start) + 1)),
            "[Site \"\\\"Here\\\"\"]\n[Round \"5\"]\n[White \"John Smith\"]\n[WhiteElo \"2400\"]\n"
            "[Black \"Ann\"]\n[BlackElo \"2350\"]\n[Result \"*\"]\n");
}

}  // namespace
