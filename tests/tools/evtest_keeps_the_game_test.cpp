// "evtest" in the middle of a game: afterwards the game goes on from its own
// position, side to move and record, and is saved as a game that replays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_run.h"
#include "support/pgn_extract.h"
#include "support/pgn_file_run.h"

namespace {

TEST(EvtestKeepsTheGame, TheGameGoesOnAsItWasBefore) {
  const struct {
    const char* before;
    const char* after;
    const char* movetext;
  } cases[] = {
      {"e4\nNf6\n", "Nc3\nNc6\n", "1. e4 Nf6 2. Nc3 Nc6 *"},
      // Set up with black to move and an en-passant capture that stays open.
      {"setboard 4k3/8/8/8/3Pp3/8/8/4K3 b - d3\n", "exd3\nKd2\n", "1... exd3 2. Kd2 *"},
  };
  // A position the mirrors score alike, one they do not, and one that is no position.
  const char positions[] =
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -\n"
      "2k5/8/8/8/8/8/1P6/1K6 b - -\n"
      "8/8/8 w - -\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    std::string directory = MakeTemporaryDirectory();
    WriteWholeFile(directory + "/positions.epd", positions);
    EngineRun run = RunForcedIn(directory, std::string(c.before) + "savepos\nevtest positions.epd\nsavepos\n" +
                                               c.after + "savegame game.pgn\nsavepos\n");
    std::vector<std::string> saved = SavedPositions(run);
    ASSERT_EQ(saved.size(), 3u) << run.output;
    EXPECT_EQ(saved[1], saved[0]);
    EXPECT_NE(run.output.find("score="), std::string::npos) << run.output;
    std::string game = ReadWholeFile(directory + "/game.pgn");
    EXPECT_NE(game.find(std::string("\n\n") + c.movetext + "\n"), std::string::npos) << game;
    ExpectPgnExtractReplays(directory + "/game.pgn", {FourFenFields(saved[2].substr(9))});
  }
}

}  // namespace
