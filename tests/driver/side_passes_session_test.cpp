// "white" and "black" under an interface: a side that is not in check passes,
// stalemated or not, so the engine plays the side it is given; at a mate the
// pass is refused with the reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_run.h"
#include "support/engine_session.h"

namespace {

TEST(SidePasses, ColourCommandsThroughAStalemateLeaveTheEngineItsMate) {
  // "black" passes for white; black, stalemated there, passes back with "white".
  const struct {
    const char* handshake;
    std::vector<std::string> set_up;
  } cases[] = {
      {"", {"edit", "#", "Kg6", "Qf7", "c", "Kh8", "."}},
      {"protover 2", {"setboard 7k/5Q2/6K1/8/8/8/8/8 w - - 0 1"}},
  };
  for (const auto& c : cases) {
    EngineSession engine;
    engine.Send("xboard");
    if (c.handshake[0]) engine.Send(c.handshake);
    for (const char* line : {"new", "easy", "st 0.2", "force"}) engine.Send(line);
    for (const std::string& line : c.set_up) engine.Send(line);
    for (const char* line : {"black", "time 1000", "otim 1000", "white", "go"}) engine.Send(line);
    std::string move = engine.WaitFor("move ");
    EXPECT_TRUE(move == "move Qf8#" || move == "move Qg7#") << engine.Output();
    ASSERT_NE(engine.WaitFor("1-0 {White mates}"), "") << engine.Output();
    engine.Send("ping 1");
    ASSERT_NE(engine.WaitFor("pong 1"), "") << engine.Output();
    EXPECT_EQ(engine.Count("1/2-1/2"), 0) << engine.Output();
    EXPECT_EQ(engine.Count("rror"), 0) << engine.Output();
    EXPECT_EQ(engine.Finish(), 0);
  }
}

TEST(SidePasses, AtAMateThePassIsRefusedWithTheReason) {
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{}, "Illegal pass: black is checkmated.\n"},
      {{"xboard"}, "Error (side to move is checkmated): white\n"},
  };
  for (const auto& c : cases) {
    EngineLaunch launch;
    launch.arguments = c.arguments;
    launch.input = "setboard 7k/6Q1/6K1/8/8/8/8/8 b - -\nwhite\nsavepos\n";
    EngineRun run = RunEngine(launch);
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("setboard 7k/6Q1/6K1/8/8/8/8/8 b  -\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.exit_code, 0);
  }
}

}  // namespace
