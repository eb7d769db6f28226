// What an interface waits for: a "pong" for every "ping", in the order sent
// (during the engine's own search after its move, at any other time at once,
// also in an analysis whose search has ended by itself); and after a set-up
// the engine refuses, the refused text named and nothing searched or played
// on the stand-in position until the next "new", "setboard" or "edit".
#include <gtest/gtest.h>

#include <string>

#include "support/engine_session.h"

namespace {

void OpenGame(EngineSession& engine) {
  engine.Send("xboard");
  engine.Send("protover 2");
  ASSERT_NE(engine.WaitFor("feature done=1"), "");
  for (const char* line : {"accepted ping", "new", "easy", "post", "noise 0", "st 0.2"}) engine.Send(line);
}

TEST(InterfaceAnswersSession, PingsDuringOneSearchAreAnsweredInOrderAfterTheMove) {
  EngineSession engine;
  OpenGame(engine);
  engine.Send("st 1");
  engine.Send("go");
  // Commands between the pings run during the search too; each pong comes after them.
  for (const char* line : {"ping 1", "otim 5000", "ping 2", "time 5000", "ping 3"}) engine.Send(line);
  ASSERT_NE(engine.WaitFor("pong 3"), "") << engine.Output();
  const std::string& out = engine.Output();
  size_t move = out.find("\nmove "), first = out.find("pong 1\n"), second = out.find("pong 2\n");
  ASSERT_NE(move, std::string::npos) << out;
  ASSERT_NE(first, std::string::npos) << out;
  ASSERT_NE(second, std::string::npos) << out;
  EXPECT_LT(move, first) << out;
  EXPECT_LT(first, second) << out;
  EXPECT_LT(second, out.find("pong 3\n")) << out;
  EXPECT_EQ(engine.Count("pong"), 3) << out;
  EXPECT_EQ(engine.Finish(), 0);
}

TEST(InterfaceAnswersSession, PingInAnAnalysisWhoseSearchHasEnded) {
  const struct {
    const char* why;
    const char* set_up;
    const char* last_line;  // the analysis has shown it when its search ends
  } cases[] = {
      {"mate on the board", "setboard 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "Analyze Mode"},
      {"stalemate on the board", "setboard 7k/8/6Q1/6K1/8/8/8/8 b - - 0 1", "Analyze Mode"},
      {"a proved mate", "setboard 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "Ra8#"},
      {"the depth limit", "sd 3", "\t 3 "},
  };
  for (const auto& c : cases) {
    EngineSession engine;
    OpenGame(engine);
    engine.Send(c.set_up);
    engine.Send("analyze");
    ASSERT_NE(engine.WaitFor(c.last_line), "") << c.why << engine.Output();
    for (const char* ping : {"ping 1", "ping 2"}) engine.Send(ping);
    // Each command starts the analysis afresh; the answers keep their order.
    ASSERT_NE(engine.WaitFor("pong 1", 5000), "") << c.why << engine.Output();
    ASSERT_NE(engine.WaitFor("pong 2", 5000), "") << c.why << engine.Output();
    engine.Send("exit");
    ASSERT_NE(engine.WaitFor("analyze complete."), "") << c.why;
    EXPECT_EQ(engine.Finish(), 0) << c.why;
  }
}

TEST(InterfaceAnswersSession, TheRefusalNamesTheTextSent) {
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

TEST(InterfaceAnswersSession, NoSearchNorMoveUntilTheNextGame) {
  EngineSession engine;
  OpenGame(engine);
  engine.Send("setboard 8/8/8/8/8/8/8/8 w - - 0 1");
  ASSERT_NE(engine.WaitFor("tellusererror"), "") << engine.Output();
  size_t refused = engine.Output().size();
  // "analyze" enters the mode without an error: the interface takes an error as no analysis at all.
  for (const char* command : {"go", "playother", "reada", "e4", "analyze", "e4"}) {
    engine.Send(command);
    if (command[0] == 'a') continue;
    std::string expected = command[0] == 'e' ? "Illegal move: e4" : std::string("Error (illegal position): ") + command;
    EXPECT_EQ(engine.WaitFor(expected), expected) << engine.Output();
  }
  engine.Send("ping 1");
  ASSERT_NE(engine.WaitFor("pong 1"), "") << engine.Output();
  std::string after = engine.Output().substr(refused);
  EXPECT_EQ(after.find("move "), std::string::npos) << after;
  EXPECT_EQ(after.find('\t'), std::string::npos) << after;
  EXPECT_EQ(after.find("NOTICE"), std::string::npos) << after;
  // The analysis entered analyses the next set-up.
  engine.Send("setboard 4k3/8/8/8/8/8/8/R3K3 w Q - 0 1");
  ASSERT_NE(engine.WaitFor("\t"), "") << engine.Output();
  engine.Send("exit");
  ASSERT_NE(engine.WaitFor("analyze complete."), "") << engine.Output();
  // A new game is played as ever: the engine answers as black, then moves as white when told.
  engine.Send("new");
  engine.Send("e4");
  ASSERT_NE(engine.WaitFor("move "), "") << engine.Output();
  engine.Send("new");
  engine.Send("go");
  ASSERT_NE(engine.WaitFor("move "), "") << engine.Output();
  EXPECT_EQ(engine.Count("Error"), 3) << engine.Output();
  EXPECT_EQ(engine.Count("Illegal move"), 2) << engine.Output();
  EXPECT_EQ(engine.Finish(), 0);
}

// What xboard sends to analyse a position it loaded: the engine refuses the
// set-up and, with no error to "analyze", the two agree that it analyses
// (xboard takes an error as no analysis at all and plays on as if none ran).
// It searches nothing and suggests nothing there; the interface leaves the
// mode with "exit" and the next game is played as ever.
TEST(InterfaceAnswersSession, AnalysisOfARefusedSetUpWaitsForAPosition) {
  EngineSession engine;
  OpenGame(engine);
  for (const char* line : {"force", "setboard k7/8/8/8/8/8/8/8 w - - 0 1", "analyze", ".", "hint", "e4"})
    engine.Send(line);
  ASSERT_NE(engine.WaitFor("Illegal move: e4"), "") << engine.Output();
  engine.Send("ping 1");
  ASSERT_NE(engine.WaitFor("pong 1"), "") << engine.Output();
  const std::string analysed = engine.Output();
  EXPECT_NE(analysed.find("stat01: 0 0 0 0 0"), std::string::npos) << analysed;
  for (const char* line : {"Error", "Hint", "\t", "move "}) EXPECT_EQ(analysed.find(line), std::string::npos) << line;
  engine.Send("exit");
  ASSERT_NE(engine.WaitFor("analyze complete."), "") << engine.Output();
  size_t left = engine.Output().size();
  for (const char* line : {"new", "nopost", "force", "e4", "go", "ping 2"}) engine.Send(line);
  ASSERT_NE(engine.WaitFor("pong 2"), "") << engine.Output();
  engine.Send("d4");
  engine.Send("ping 3");
  ASSERT_NE(engine.WaitFor("pong 3"), "") << engine.Output();
  std::string game = engine.Output().substr(left);
  EXPECT_EQ(engine.Count("move "), 2) << game;
  EXPECT_EQ(game.find('\t'), std::string::npos) << game;
  EXPECT_EQ(engine.Finish(), 0);
}

}  // namespace
