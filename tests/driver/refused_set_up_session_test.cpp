// A set-up the engine refuses under an interface: the interface is told which
// text was refused, and nothing is searched or played on the stand-in
// position until the next "new", "setboard" or "edit".
#include <gtest/gtest.h>

#include <string>

#include "support/engine_session.h"

namespace {

void OpenGame(EngineSession& engine) {
  engine.Send("xboard");
  engine.Send("protover 2");
  ASSERT_NE(engine.WaitFor("feature done=1"), "");
  for (const char* line : {"accepted ping", "new", "easy", "post", "st 0.2"}) engine.Send(line);
}

void Sync(EngineSession& engine, int number) {
  engine.Send("ping " + std::to_string(number));
  ASSERT_NE(engine.WaitFor("pong " + std::to_string(number)), "") << engine.Output();
}

TEST(RefusedSetUpSession, TheRefusalNamesTheTextSent) {
  EngineSession engine;
  OpenGame(engine);
  engine.Send("force");
  const struct {
    std::string line;
    std::string told;
  } cases[] = {
      {"setboard 8/8/8/8/8/8/8/8 w - - 0 1", "tellusererror Illegal position: 8/8/8/8/8/8/8/8 w - - 0 1"},
      // A bare FEN line, a carriage return at its end.
      {"4k3/8/8/8/8/8/8/R2K3R w K - 0 1\r", "tellusererror Illegal position: 4k3/8/8/8/8/8/8/R2K3R w K - 0 1"},
      {"setboard  k7/8/8/8/8/8/8/K6q b - -", "tellusererror Illegal position: k7/8/8/8/8/8/8/K6q b - -"},
  };
  for (const auto& c : cases) {
    engine.Send(c.line);
    EXPECT_EQ(engine.WaitFor("tellusererror"), c.told) << engine.Output();
  }
  // The board editor has no text to name.
  for (const char* line : {"edit", "#", "."}) engine.Send(line);
  EXPECT_EQ(engine.WaitFor("tellusererror"), "tellusererror Illegal position") << engine.Output();
  EXPECT_EQ(engine.Finish(), 0);
}

TEST(RefusedSetUpSession, NoSearchNorMoveUntilTheNextGame) {
  EngineSession engine;
  OpenGame(engine);
  engine.Send("setboard 8/8/8/8/8/8/8/8 w - - 0 1");
  ASSERT_NE(engine.WaitFor("tellusererror"), "") << engine.Output();
  size_t refused = engine.Output().size();
  for (const char* command : {"go", "playother", "analyze", "reada"}) {
    engine.Send(command);
    EXPECT_EQ(engine.WaitFor("Error ("), std::string("Error (illegal position): ") + command) << engine.Output();
  }
  // The analysis that was entered analyses nothing; the interface's moves are refused in it.
  for (const char* line : {"e4", "exit"}) engine.Send(line);
  ASSERT_NE(engine.WaitFor("analyze complete."), "") << engine.Output();
  engine.Send("e4");
  Sync(engine, 1);
  std::string after = engine.Output().substr(refused);
  EXPECT_EQ(after.find("move "), std::string::npos) << after;
  EXPECT_EQ(after.find('\t'), std::string::npos) << after;
  EXPECT_EQ(after.find("NOTICE"), std::string::npos) << after;
  EXPECT_EQ(engine.Count("Illegal move: e4"), 2) << after;
  // A new game is played as ever: the engine answers as black, then moves as white when told.
  engine.Send("new");
  engine.Send("e4");
  ASSERT_NE(engine.WaitFor("move "), "") << engine.Output();
  engine.Send("new");
  engine.Send("go");
  ASSERT_NE(engine.WaitFor("move "), "") << engine.Output();
  EXPECT_EQ(engine.Count("Error"), 4) << engine.Output();
  EXPECT_EQ(engine.Count("Illegal move"), 2) << engine.Output();
  EXPECT_EQ(engine.Finish(), 0);
}

}  // namespace
