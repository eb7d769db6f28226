// The engine under an interface: the protocol spoken line by line through a pipe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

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

// The game position as "savepos" writes it: placement, side, castling, en passant.
std::string SavedPosition(EngineSession& engine) {
  engine.Send("savepos");
  std::string line = engine.WaitFor("setboard ");
  size_t at = line.find("setboard ");
  return at == std::string::npos ? "" : line.substr(at + 9);
}

const char* const after_e4_e5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq";
const char* const start_position = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq";

TEST(ProtocolSession, CommandsRefusedWhileThinkingRunRightAfterTheMove) {
  const struct {
    std::vector<std::string> lines;  // the first needs an idle engine; the rest belong to it
    std::vector<std::string> after;  // sent once the move is in
    const char* position;
  } cases[] = {
      {{"undo"}, {"force", "e5"}, after_e4_e5},
      {{"remove"}, {}, start_position},
      {{"setboard 4k3/8/8/8/8/8/8/4K2R w K - 0 1"}, {}, "4k3/8/8/8/8/8/8/4K2R w K"},
      // The editor reads the lines behind its command itself.
      {{"edit", "#", "Ke1", "Pe2", "c", "Ke8", "."}, {}, "4k3/8/8/8/8/8/4P3/4K3 w  -"},
  };
  for (const auto& c : cases) {
    EngineSession engine;
    StartLongThought(engine);
    engine.Send("bogusword");
    for (const std::string& line : c.lines) engine.Send(line);
    engine.Send("ping 2");
    // The engine moves at once instead of thinking for minutes.
    ASSERT_NE(engine.WaitFor("move ", 10000), "") << c.lines[0] << engine.Output();
    ASSERT_NE(engine.WaitFor("pong 2"), "") << engine.Output();
    const std::string& out = engine.Output();
    EXPECT_LT(out.find("Error (unknown command): bogusword"), out.find("move ")) << out;
    for (const std::string& line : c.after) engine.Send(line);
    EXPECT_EQ(SavedPosition(engine), c.position) << c.lines[0] << engine.Output();
    EXPECT_EQ(engine.Count("not legal"), 0) << engine.Output();
    EXPECT_EQ(engine.Count("Illegal"), 0) << engine.Output();
    EXPECT_EQ(engine.Finish(), 0);
  }
}

TEST(ProtocolSession, EasyWhileThinkingKeepsTheEngineFromPondering) {
  EngineSession engine;
  OpenGame(engine, "level 0 60 0");
  for (const char* line : {"post", "hard", "time 360000", "otim 360000", "e4", "easy"}) engine.Send(line);
  ASSERT_NE(engine.WaitFor("move ", 10000), "") << engine.Output();
  engine.Send("ping 1");
  ASSERT_NE(engine.WaitFor("pong 1"), "");
  // A ponder search would have named its prediction first.
  EXPECT_EQ(engine.Count("Hint: "), 0) << engine.Output();
  EXPECT_EQ(engine.Count("not legal"), 0) << engine.Output();
  EXPECT_EQ(engine.Finish(), 0);
}

TEST(ProtocolSession, ForceOrNewWhileThinkingSendsNoMove) {
  const struct {
    std::vector<std::string> lines;
    std::vector<std::string> after;
    const char* position;
  } cases[] = {
      {{"force"}, {"e5"}, after_e4_e5},
      {{"result 1/2-1/2 {Draw agreed}", "force"}, {"e5"}, after_e4_e5},
      {{"new"}, {}, start_position},
  };
  for (const auto& c : cases) {
    EngineSession engine;
    StartLongThought(engine);
    for (const std::string& line : c.lines) engine.Send(line);
    engine.Send("ping 3");
    ASSERT_NE(engine.WaitFor("pong 3", 10000), "") << c.lines[0] << engine.Output();
    for (const std::string& line : c.after) engine.Send(line);
    EXPECT_EQ(SavedPosition(engine), c.position) << c.lines[0] << engine.Output();
    // In force mode the engine does not think; after "new" white is to move.
    EXPECT_EQ(engine.WaitFor("move ", 1000), "");
    EXPECT_EQ(engine.Count("move "), 0) << c.lines[0] << engine.Output();
    EXPECT_EQ(engine.Count("Illegal"), 0) << engine.Output();
    EXPECT_EQ(engine.Finish(), 0);
  }
}

TEST(ProtocolSession, NewLiftsTheDepthLimitOfAnInterfaceOnly) {
  // Under an interface the search goes past the old limit of 2 plies ("noise 0"
  // shows every thinking line, however few nodes a loaded machine searches).
  EngineRun run = RunEngine({{"xboard"}, "post\nnoise 0\nsd 2\nnew\nst 0.3\ngo\n"});
  int deepest = 0;
  for (const std::string& line : run.Lines())
    if (!line.empty() && line[0] == '\t') deepest = std::max(deepest, atoi(line.c_str() + 1));
  EXPECT_GT(deepest, 2) << run.output;
  // At the console the limit stays: a two-ply search of the start takes a few hundred nodes.
  run = RunEngine({{}, "sd 2\nnew\nst 0.3\ngo\n"});
  size_t at = run.output.find(" n=");
  ASSERT_NE(at, std::string::npos) << run.output;
  EXPECT_LT(atoi(run.output.c_str() + at + 3), 5000) << run.output;
}

TEST(ProtocolSession, VariantOnlyNamesItAndTheSetUpFensOfAnInterfaceAreRead) {
  EngineSession engine;
  engine.Send("xboard");
  engine.Send("protover 2");
  ASSERT_NE(engine.WaitFor("feature done=1"), "");
  // What an interface sends to start a game of the variant without castling.
  for (const char* line : {"new", "variant nocastle", "force", "setboard nqnrkrbb/pppppppp/8/8/8/8/PPPPPPPP/NQNRKRBB w - 0 1",
                           "level 0 0:10 0.1", "post", "hard", "easy", "ping 1"})
    engine.Send(line);
  ASSERT_NE(engine.WaitFor("pong 1"), "") << engine.Output();
  EXPECT_NE(engine.Output().find("command=[variant nocastle]\n"), std::string::npos);
  EXPECT_EQ(engine.WaitFor("move ", 1000), "") << engine.Output();
  EXPECT_EQ(SavedPosition(engine), "nqnrkrbb/pppppppp/8/8/8/8/PPPPPPPP/NQNRKRBB w  -");
  // Without a castling field a square in its place is the en-passant field; a
  // field that starts with a digit is a counter.
  const struct {
    const char* fen;
    const char* position;
  } fens[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - 0 1", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w  -"},
      {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b e3 0 1", "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b  - e3"},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 12 40", "4k3/8/8/8/8/8/8/4K3 w  -"},
      {"4k3/8/8/8/8/8/8/4K3 b 0 1", "4k3/8/8/8/8/8/8/4K3 b  -"},
  };
  for (const auto& f : fens) {
    engine.Send(std::string("setboard ") + f.fen);
    EXPECT_EQ(SavedPosition(engine), f.position) << f.fen;
  }
  EXPECT_EQ(engine.Count("bad"), 0) << engine.Output();
  EXPECT_EQ(engine.Count("Illegal"), 0) << engine.Output();
  // The engine moves when it is told to.
  engine.Send("setboard nqnrkrbb/pppppppp/8/8/8/8/PPPPPPPP/NQNRKRBB w - 0 1");
  engine.Send("go");
  std::string reply = MoveOf(engine.WaitFor("move "));
  EXPECT_NE(reply, "");
  EXPECT_EQ(engine.Count("Illegal"), 0) << engine.Output();
  EXPECT_EQ(engine.Finish(), 0);
}

TEST(ProtocolSession, RefusedPositionRefusesMovesUntilTheNextSetUp) {
  EngineSession engine;
  engine.Send("xboard");
  engine.Send("protover 2");
  ASSERT_NE(engine.WaitFor("feature done=1"), "");
  engine.Send("new");
  engine.Send("force");
  // White's king-side right without the king on e1: refused, with the reasons.
  engine.Send("setboard 4k3/8/8/8/8/8/8/R2K3R w K - 0 1");
  ASSERT_NE(engine.WaitFor("tellusererror Illegal position"), "") << engine.Output();
  const std::string& out = engine.Output();
  EXPECT_LT(out.find("ERROR-- castling status does not match board position"),
            out.find("Illegal position, using normal initial chess position"));
  EXPECT_LT(out.find("Illegal position, using normal initial chess position"), out.find("tellusererror"));
  // The engine holds the initial position, which the interface does not show.
  for (const char* move : {"e4", "Kd2"}) {
    engine.Send(move);
    EXPECT_NE(engine.WaitFor(std::string("Illegal move: ") + move), "") << engine.Output();
  }
  // The board editor refuses a board without kings the same way.
  for (const char* line : {"new", "force", "e4", "edit", "#", "."}) engine.Send(line);
  ASSERT_NE(engine.WaitFor("tellusererror Illegal position"), "") << engine.Output();
  engine.Send("d4");
  ASSERT_NE(engine.WaitFor("Illegal move: d4"), "") << engine.Output();
  // Analysis takes no move there either.
  for (const char* line : {"analyze", "Nf3", "exit"}) engine.Send(line);
  ASSERT_NE(engine.WaitFor("Illegal move: Nf3"), "") << engine.Output();
  // Each of "new", "setboard" and "edit" sets up a position the moves are played in again.
  const struct {
    std::vector<std::string> set_up;
    const char* move;
    const char* position;
  } cases[] = {
      {{"new", "force"}, "e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq"},
      {{"setboard 4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1"}, "O-O", "4k3/8/8/8/8/8/8/R4RK1 b  -"},
      {{"edit", "#", "Ke1", "c", "Ke8", "."}, "Kd2", "4k3/8/8/8/8/8/3K4/8 b  -"},
  };
  for (const auto& c : cases) {
    engine.Send("setboard 8/8/8/8/8/8/8/8 w - - 0 1");
    ASSERT_NE(engine.WaitFor("tellusererror Illegal position"), "") << engine.Output();
    for (const std::string& line : c.set_up) engine.Send(line);
    engine.Send(c.move);
    EXPECT_EQ(SavedPosition(engine), c.position) << c.move << engine.Output();
  }
  EXPECT_EQ(engine.Count("Illegal move"), 4) << engine.Output();
  EXPECT_EQ(engine.Finish(), 0);
  // At the console a refused position is only reported.
  EngineRun run = RunEngine({{}, "setboard 8/8/8/8/8/8/8/8 w - - 0 1\n"});
  EXPECT_NE(run.output.find("Illegal position, using normal initial chess position"), std::string::npos);
  EXPECT_EQ(run.output.find("tellusererror"), std::string::npos) << run.output;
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
