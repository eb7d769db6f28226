// A game read from a file is saved and annotated with its own tags: nothing of
// the game read before it stays in its header or its result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_run.h"
#include "support/pgn_extract.h"
#include "support/pgn_file_run.h"

namespace {

// Each test writes small PGN files into a temporary directory, runs the engine there with a script
// of commands, and checks the files it leaves. The fully tagged game here is read first, so that
// anything left over from it shows up as Club, Alice, Bob or 1-0. SavedHeader gives the header
// expected of a game without player tags. Date lines are removed before a saved header is
// compared.
const char tagged_game[] =
    "[Event \"Club\"]\n[Site \"Here\"]\n[Round \"3\"]\n[White \"Alice\"]\n[WhiteElo \"2100\"]\n"
    "[Black \"Bob\"]\n[BlackElo \"1900\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0\n";

// The header savegame writes (without its Date line) for the tags given.
std::string SavedHeader(const std::string& event, const std::string& result) {
  // Only the event and the result vary, so this fits just those games whose own tags name no site,
  // round or player. The empty line at the end parts the header from the movetext.
  return "[Event \"" + event + "\"]\n[Site \"?\"]\n[Round \"?\"]\n[White \"unknown\"]\n[WhiteElo \"\"]\n" +
         "[Black \"Tolven 22.0\"]\n[BlackElo \"\"]\n[Result \"" + result + "\"]\n\n";
}

TEST(ReadGameTags, AGameReadAfterAnotherIsSavedWithItsOwnTags) {
  // The event is "?" where the second file has no Event tag of its own. A movetext that stops
  // without a result, such as "1. d4 d5 2. c4", is expected to be saved with "*" added.
  const struct {
    const char* file;
    const char* event;
    const char* movetext;
  } cases[] = {
      {"1. d4 d5 *\n", "?", "1. d4 d5 *"},
      {"[Event \"Open\"]\n\n1. d4 d5 2. c4\n", "Open", "1. d4 d5 2. c4 *"},
      // The movetext's end names the result, whatever the tag claims.
      {"[Result \"1-0\"]\n\n1. d4 d5 *\n", "?", "1. d4 d5 *"},
      {"[Event \"Open\"]\n\n1. d4 d5 2. c4 e6 0-1\n", "Open", "1. d4 d5 2. c4 e6 0-1"},
      // The next game's tags are not this game's.
      {"1. d4 d5\n\n[Event \"Next\"]\n[White \"Carol\"]\n[Result \"1-0\"]\n\n1. c4 1-0\n", "?", "1. d4 d5 *"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // A new directory for each case means that saved.pgn can only come from this case's run.
    std::string directory = MakeTemporaryDirectory();
    WriteWholeFile(directory + "/first.pgn", tagged_game);
    WriteWholeFile(directory + "/second.pgn", c.file);
    EngineRun run = RunForcedIn(directory, "read first.pgn\nread second.pgn\nsavegame saved.pgn\nsavepos\n");
    std::string saved = ReadWholeFile(directory + "/saved.pgn");
    // The expected result is the last word of the movetext: "1. d4 d5 2. c4 e6 0-1" gives "0-1".
    // Each movetext in the table must therefore end in a space and its result.
    std::string result = std::string(c.movetext).substr(std::string(c.movetext).rfind(' ') + 1);
    EXPECT_EQ(WithoutDateLine(saved), SavedHeader(c.event, result) + c.movetext + "\n");
    std::vector<std::string> positions = SavedPositions(run);
    // This has to stop the test on failure, because positions[0] is read next.
    ASSERT_EQ(positions.size(), 1u) << run.output;
    // The first nine characters are "setboard " with its space; what follows is the position to
    // compare with the replayed game.
    ExpectPgnExtractReplays(directory + "/saved.pgn", {FourFenFields(positions[0].substr(9))});
  }
}

TEST(ReadGameTags, ANewGameDropsThemAndABookBuiltMeanwhileKeepsThem) {
  std::string directory = MakeTemporaryDirectory();
  WriteWholeFile(directory + "/first.pgn", tagged_game);
  WriteWholeFile(directory + "/other.pgn", "[Event \"Other\"]\n[White \"Carol\"]\n[Result \"0-1\"]\n\n1. c4 e5 0-1\n");
  // The book is built between the read and the first save, so a tag of other.pgn that reached the
  // current game would appear in kept.pgn.
  RunForcedIn(directory, "read first.pgn\nbook create other.pgn 10\nsavegame kept.pgn\nnew\nsavegame new.pgn\n");
  std::string kept = WithoutDateLine(ReadWholeFile(directory + "/kept.pgn"));
  // Only the header is compared, up to and including the empty line. Without an empty line the
  // substring shrinks to one character and the comparison fails.
  EXPECT_EQ(kept.substr(0, kept.find("\n\n") + 2),
            "[Event \"Club\"]\n[Site \"Here\"]\n[Round \"3\"]\n[White \"Alice\"]\n[WhiteElo \"2100\"]\n"
            "[Black \"Bob\"]\n[BlackElo \"1900\"]\n[Result \"1-0\"]\n\n");
  // A game without moves has only its result as movetext, hence the lone "*" after the header.
  EXPECT_EQ(WithoutDateLine(ReadWholeFile(directory + "/new.pgn")), SavedHeader("?", "*") + "*\n");
}

TEST(ReadGameTags, AnnotationGivesAGameWithoutPlayerTagsNoNamesOfTheGameBefore) {
  std::string directory = MakeTemporaryDirectory();
  // The second game has an Event tag but no players, directly behind a game that names both.
  WriteWholeFile(directory + "/games.pgn", std::string(tagged_game) + "\n[Event \"Open\"]\n\n1. d4 d5 *\n");
  WriteWholeFile(directory + "/untagged.pgn", "1. d4 d5 *\n");
  // The game read before the annotation names its players too.
  RunForcedIn(directory, "read games.pgn\nsd 1\nannotate untagged.pgn wb 1 0.5 1\nannotate games.pgn wb 1 0.5 1\n");
  std::string untagged = ReadWholeFile(directory + "/untagged.pgn.can");
  EXPECT_EQ(untagged.find("Alice"), std::string::npos) << untagged;
  EXPECT_NE(untagged.find("[White \"unknown\"]\n"), std::string::npos) << untagged;
  std::string annotated = ReadWholeFile(directory + "/games.pgn.can");
  // The later searches start at this offset, so text belonging to the first game cannot satisfy
  // them.
  size_t second = annotated.find("[Event \"Open\"]\n");
  ASSERT_NE(second, std::string::npos) << annotated;
  EXPECT_NE(annotated.find("[White \"Alice\"]\n"), std::string::npos) << annotated;
  // The whole header up to the Annotator line is compared, which catches a stray tag as well as a
  // wrong value.
  EXPECT_EQ(annotated.substr(second, annotated.find("[Annotator", second) - second),
            "[Event \"Open\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"?\"]\n[White \"unknown\"]\n"
            "[WhiteElo \"\"]\n[Black \"Tolven 22.0\"]\n[BlackElo \"\"]\n[Result \"*\"]\n");
  EXPECT_NE(annotated.find("\n       * \n", second), std::string::npos) << annotated;
}

}  // namespace
