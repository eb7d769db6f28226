// The engine under an interface: the protocol spoken line by line through a pipe.
#include <gtest/gtest.h>

#include <string>

#include "support/engine_run.h"
#include "support/engine_session.h"

namespace {

// The word after "move " in a line of the engine.
std::string MoveOf(const std::string& line) {
  size_t at = line.find("move ");
  return at == std::string::npos ? "" : line.substr(at + 5);
}

// Starts a game the way an interface does; the engine plays black.
void OpenGame(EngineSession& engine, const std::string& control) {
  engine.Send("xboard");
  engine.Send("protover 2");
  ASSERT_NE(engine.WaitFor("feature done=1"), "");
  for (const char* line : {"accepted ping", "accepted san", "new", "random"}) engine.Send(line);
  engine.Send(control);
}

// White mates at once with Rd8.
const char* const back_rank = "setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";

// The engine answers 1. e4 with an hour on its clock: it thinks for minutes.
void StartLongThought(EngineSession& engine) {
  OpenGame(engine, "level 0 60 0");
  for (const char* line : {"easy", "time 360000", "otim 360000", "e4"}) engine.Send(line);
}

TEST(ProtocolSession, HandshakeAndTheFeatureLines) {
  EngineSession engine;
  engine.Send("xboard");
  engine.Send("protover 2");
  ASSERT_NE(engine.WaitFor("feature done=1"), "");
  const std::string& out = engine.Output();
  size_t block = out.find("feature ping=1 setboard=1 san=1 time=1 draw=1\n"
                          "feature sigint=0 sigterm=0 reuse=1 analyze=1\n"
                          "feature myname=\"Tolven-22.0\" name=1\n"
                          "feature playother=1 colors=0\n"
                          "feature variants=\"normal,nocastle\"\n"
                          "feature done=1\n");
  EXPECT_NE(block, std::string::npos) << out;
  EXPECT_EQ(engine.Finish(), 0);
}

TEST(ProtocolSession, StartedForAnInterfaceTheFeatureBlockEndsOnlyAfterItsFeatures) {
  EngineSession engine({"xboard"});
  // The pong comes from a pass of the game loop: the loop's own start is behind us.
  engine.Send("ping 1");
  ASSERT_NE(engine.WaitFor("pong 1"), "");
  engine.Send("protover 2");
  ASSERT_NE(engine.WaitFor("feature done=1"), "");
  const std::string& out = engine.Output();
  size_t done = out.find("feature done=1\n");
  EXPECT_LT(out.find("feature variants=\"normal,nocastle\"\n"), done) << out;
  EXPECT_EQ(out.find("feature done=1\n", done + 1), std::string::npos) << out;
  EXPECT_EQ(engine.Finish(), 0);
}

TEST(ProtocolSession, MovesClocksPingAndResult) {
  EngineSession engine;
  OpenGame(engine, "level 40 0:30 0");
  engine.Send("easy");
  engine.Send("time 3000");
  engine.Send("otim 3000");
  engine.Send("e4");
  // Sent while the engine thinks: answered only after its move.
  engine.Send("ping 4");
  std::string reply = engine.WaitFor("move ");
  ASSERT_NE(reply, "") << engine.Output();
  EXPECT_NE(engine.WaitFor("pong 4"), "");
  EXPECT_LT(engine.Output().find("move "), engine.Output().find("pong 4"));
  for (const char* line : {"result 1/2-1/2 {Draw agreed}", "new", "force", "d4", "d5", "remove", back_rank, "ping 5"})
    engine.Send(line);
  ASSERT_NE(engine.WaitFor("pong 5"), "");
  engine.Send("go");
  // The back-rank mate is found and announced.
  EXPECT_EQ(MoveOf(engine.WaitFor("move ")), "Rd8#");
  EXPECT_NE(engine.WaitFor("1-0 {White mates}"), "");
  EXPECT_EQ(engine.Count("Illegal move"), 0) << engine.Output();
  EXPECT_EQ(engine.Finish(), 0);
}

TEST(ProtocolSession, MoveNowStopsALongSearch) {
  EngineSession engine;
  StartLongThought(engine);
  engine.Send("ping 1");
  EXPECT_EQ(engine.WaitFor("move ", 1500), "");
  engine.Send("?");
  EXPECT_NE(engine.WaitFor("move ", 5000), "");
  EXPECT_NE(engine.WaitFor("pong 1"), "");
  EXPECT_EQ(engine.Finish(), 0);
}

TEST(ProtocolSession, UndoAndCommandsRefusedWhileThinking) {
  EngineSession engine;
  StartLongThought(engine);
  engine.Send("undo");
  engine.Send("bogusword");
  engine.Send("?");
  ASSERT_NE(engine.WaitFor("move ", 5000), "");
  EXPECT_NE(engine.Output().find("unrecognized/illegal command: bogusword"), std::string::npos);
  // "undo" was refused while the engine thought; after its move it takes back one half-move.
  engine.Send("undo");
  engine.Send("force");
  engine.Send("e5");
  engine.Send("ping 2");
  ASSERT_NE(engine.WaitFor("pong 2"), "");
  EXPECT_EQ(engine.Count("Illegal move"), 0) << engine.Output();
  EXPECT_EQ(engine.Finish(), 0);
}

TEST(ProtocolSession, AnalyzeShowsThinkingUntilExit) {
  EngineSession engine;
  OpenGame(engine, "post");
  engine.Send("force");
  engine.Send("e4");
  engine.Send("analyze");
  ASSERT_NE(engine.WaitFor("Analyze Mode: type \"exit\" to terminate."), "");
  // A thinking line: depth, score, time, nodes and the line.
  ASSERT_NE(engine.WaitFor("\t"), "") << engine.Output();
  engine.Send(".");
  EXPECT_NE(engine.WaitFor("stat01: "), "");
  for (const char* line : {"e5", "undo", back_rank, "exit"}) engine.Send(line);
  EXPECT_NE(engine.WaitFor("analyze complete."), "");
  // The position set up while analysing is the game's.
  engine.Send("go");
  EXPECT_EQ(MoveOf(engine.WaitFor("move ")), "Rd8#");
  EXPECT_EQ(engine.Count("illegal move"), 0) << engine.Output();
  EXPECT_EQ(engine.Finish(), 0);
}

TEST(ProtocolSession, EndOfInputLeavesAnalyzeAndEndsTheProgram) {
  EngineLaunch launch;
  launch.arguments = {"xboard"};
  launch.input = "new\nanalyze\n";
  launch.timeout_seconds = 20;
  EngineRun run = RunEngine(launch);
  EXPECT_NE(run.output.find("analyze complete.\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.exit_code, 0);
}

}  // namespace
