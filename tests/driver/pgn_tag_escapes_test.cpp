// Tag values with quotes and backslashes, and values of several words, as
// "read", "pgn", "savegame" and "annotate" take and write them: every tag
// written is valid PGN and comes back as it was.
#include <gtest/gtest.h>

#include <string>

#include "support/engine_run.h"
#include "support/pgn_extract.h"
#include "support/pgn_file_run.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const char after_e4_e5[] = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -";

// The file saved again after "read" of it is the same, and other programs read it.
void ExpectSavedGameComesBack(const std::string& directory, const std::string& name) {
  RunForcedIn(directory, "read " + name + "\nsavegame again.pgn\n");
  EXPECT_EQ(WithoutDateLine(ReadWholeFile(directory + "/again.pgn")),
            WithoutDateLine(ReadWholeFile(directory + "/" + name)));
  ExpectPgnExtractReplays(directory + "/" + name, {after_e4_e5});
}

TEST(PgnTagEscapes, EscapedValuesAreReadSavedAndReadAgain) {
  std::string directory = MakeTemporaryDirectory();
  const std::string tags =
      "[Event \"The \\\"Open\\\"\"]\n[Site \"C:\\\\Chess\\\\club\"]\n[Round \"1\"]\n[White \"O\\\"Brien\"]\n"
      "[Black \"ends in \\\\\"]\n[Result \"*\"]\n";
  WriteWholeFile(directory + "/escaped.pgn", tags + "\n1. e4 e5 *\n");
  EngineRun run = RunForcedIn(directory, "read escaped.pgn\nsavegame saved.pgn\n");
  std::string saved = ReadWholeFile(directory + "/saved.pgn");
  for (const char* line : {"[Event \"The \\\"Open\\\"\"]\n", "[Site \"C:\\\\Chess\\\\club\"]\n",
                           "[White \"O\\\"Brien\"]\n", "[Black \"ends in \\\\\"]\n"})
    EXPECT_TRUE(Has(saved, line)) << line << "\n" << saved;
  ExpectSavedGameComesBack(directory, "saved.pgn");

  // The annotated game's tags are written the same way.
  RunForcedIn(directory, "sd 2\nannotate escaped.pgn wb 1 9 1\n");
  std::string annotated = ReadWholeFile(directory + "/escaped.pgn.can");
  EXPECT_TRUE(Has(annotated, "[White \"O\\\"Brien\"]\n[WhiteElo \"\"]\n[Black \"ends in \\\\\"]\n")) << annotated;
  ExpectPgnExtractReplays(directory + "/escaped.pgn.can", {after_e4_e5});
}

TEST(PgnTagEscapes, TypedValuesAreJoinedBySingleBlanksAndEscaped) {
  std::string directory = MakeTemporaryDirectory();
  RunForcedIn(directory,
              "pgn White Jane   Doe\npgn Black Back\\slash \\\npgn Event say \"hi\" twice\npgn Site Club\n"
              "e4\ne5\nsavegame typed.pgn\n");
  std::string saved = ReadWholeFile(directory + "/typed.pgn");
  for (const char* line : {"[White \"Jane Doe\"]\n", "[Black \"Back\\\\slash \\\\\"]\n",
                           "[Event \"say \\\"hi\\\" twice\"]\n", "[Site \"Club\"]\n"})
    EXPECT_TRUE(Has(saved, line)) << line << "\n" << saved;
  ExpectSavedGameComesBack(directory, "typed.pgn");
}

}  // namespace
