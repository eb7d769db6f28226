// The player tags follow the sides as played: the side whose moves the
// engine made carries its name in the saved game, however the engine came to
// play it; a game read with its own names keeps them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_run.h"
#include "support/engine_session.h"
#include "support/pgn_extract.h"

namespace {

std::string TagLine(const std::string& pgn, const std::string& tag) {
  size_t at = pgn.find("[" + tag + " \"");
  return at == std::string::npos ? "" : pgn.substr(at, pgn.find('\n', at) - at);
}

TEST(PlayerTags, FollowTheSideTheEngineMovedFor) {
  const char* const engine = "Tolven 22.0";
  const struct {
    bool xboard;
    std::vector<std::string> lines;  // a ping waits for the engine's move before the next line
    const char* white;
    const char* black;
  } cases[] = {
      {true, {"new", "e4", "ping 1"}, "unknown", engine},
      {true, {"new", "go", "ping 1"}, engine, "unknown"},
      {true,
       {"new", "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "e5", "ping 1"},
       engine,
       "unknown"},
      {true, {"new", "e4", "ping 1", "undo", "e5", "ping 2"}, engine, "unknown"},
      {true, {"new", "force", "e4", "playother", "e5", "ping 1"}, engine, "unknown"},
      // A new game gives the engine black again.
      {true, {"new", "go", "ping 1", "new", "e4", "ping 2"}, "unknown", engine},
      {false, {"e4", "ping 1", "undo", "e5", "ping 2"}, engine, "unknown"},
      {true, {"read given.pgn", "go", "ping 1"}, "Ann", "Bob"},
  };
  for (const auto& c : cases) {
    EngineSession session(c.xboard ? std::vector<std::string>{"xboard"} : std::vector<std::string>{});
    WriteWholeFile(session.Directory() + "/given.pgn", "[White \"Ann\"]\n[Black \"Bob\"]\n\n1. e4 e5 *\n");
    for (const char* line : {"easy", "st 0.1"}) session.Send(line);
    for (const std::string& line : c.lines) {
      session.Send(line);
      if (line.compare(0, 5, "ping ") == 0)
        ASSERT_NE(session.WaitFor("pong " + line.substr(5)), "") << session.Output();
    }
    session.Send("force");
    session.Send("savegame game.pgn");
    ASSERT_NE(session.WaitFor("PGN save complete."), "") << session.Output();
    session.Send("savepos");
    std::string position = session.WaitFor("setboard ");
    position = position.substr(position.find("setboard ") + 9);
    std::string pgn = ReadWholeFile(session.Directory() + "/game.pgn");
    EXPECT_EQ(TagLine(pgn, "White"), std::string("[White \"") + c.white + "\"]") << c.lines.back() << pgn;
    EXPECT_EQ(TagLine(pgn, "Black"), std::string("[Black \"") + c.black + "\"]") << c.lines.back() << pgn;
    ExpectPgnExtractReplays(session.Directory() + "/game.pgn", {FourFenFields(position)});
    EXPECT_EQ(session.Finish(), 0);
  }
}

}  // namespace
