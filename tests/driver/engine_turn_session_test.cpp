// The engine's own turn under an interface: the lines the interface judges
// (claims, draw answers, the move) and their order, through the real program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_run.h"
#include "support/engine_session.h"

namespace {

// A new game in force mode, the engine not pondering, quick moves unless another control is given.
void OpenForcedGame(EngineSession& engine, const char* control = "st 0.2") {
  engine.Send("xboard");
  engine.Send("protover 2");
  ASSERT_NE(engine.WaitFor("feature done=1"), "");
  for (const char* line : {"accepted ping", "accepted san", "new", "easy", "random", control, "force"})
    engine.Send(line);
}

// Waits until every line sent so far has been handled.
void Sync(EngineSession& engine, int number) {
  engine.Send("ping " + std::to_string(number));
  ASSERT_NE(engine.WaitFor("pong " + std::to_string(number)), "") << engine.Output();
}

TEST(EngineTurnSession, RepetitionMadeByTheEngineIsClaimedAfterItsMove) {
  EngineSession engine;
  OpenForcedGame(engine);
  // Black's king can only step between h8 and g8; white's king shuffles.
  engine.Send("setboard 7k/p6p/p3N2P/P6B/8/8/8/K7 w - - 0 1");
  engine.Send("playother");
  for (const char* white : {"Kb1", "Ka1", "Kb1", "Ka1"}) {
    engine.Send(white);
    ASSERT_NE(engine.WaitFor("move K"), "") << engine.Output();
  }
  ASSERT_NE(engine.WaitFor("1/2-1/2"), "") << engine.Output();
  // The start position is on the board for the third time only once black has moved.
  EXPECT_NE(engine.Output().find("move Kh8\n1/2-1/2 {Drawn by 3-fold repetition}\n"), std::string::npos)
      << engine.Output();
  EXPECT_EQ(engine.Count("1/2-1/2"), 1);
  EXPECT_EQ(engine.Finish(), 0);
}

TEST(EngineTurnSession, FiftyMoveLimitReachedByTheEngineIsClaimedAfterItsMove) {
  EngineSession engine;
  OpenForcedGame(engine);
  // The rook and the knight tour cycles of 7 and 8 squares: 99 quiet half-moves without a threefold repetition.
  engine.Send("setboard 7k/8/8/8/n7/R7/8/7K w - - 0 1");
  const char* knight_cycle[] = {"a4", "b6", "d7", "e5", "c6", "d4", "e6", "c5"};
  for (int move = 1; move <= 50; move++) {
    engine.Send(std::string("R") + "abcdefg"[move % 7] + "3");
    if (move < 50) engine.Send(std::string("N") + knight_cycle[move % 8]);
  }
  Sync(engine, 1);
  EXPECT_EQ(engine.Count("1/2-1/2"), 0) << engine.Output();
  // No capture is open to black: any move is the hundredth quiet half-move.
  engine.Send("go");
  ASSERT_NE(engine.WaitFor("move "), "");
  ASSERT_NE(engine.WaitFor("1/2-1/2"), "") << engine.Output();
  const std::string& out = engine.Output();
  size_t claim = out.find("1/2-1/2 {Drawn by 50-move rule}\n");
  ASSERT_NE(claim, std::string::npos) << out;
  EXPECT_EQ(out.rfind("move ", claim), out.rfind('\n', claim - 2) + 1) << out;
  EXPECT_EQ(engine.Count("Illegal move"), 0) << out;
  EXPECT_EQ(engine.Finish(), 0);
}

// 99 quiet half-moves from "r7/8/8/8/8/6k1/8/7K w": white's king steps between h1 and g1 while black's
// rook walks the files a to e rank by rank and back, so no position comes a third time. The rook
// ends on a5 with black to move: Ra1 mates on the hundredth half-move.
std::vector<std::string> QuietHalfMovesToTheLimit() {
  std::vector<std::string> walk;
  for (int rank = 8; rank >= 2; rank--)
    for (int i = 0; i < 5; i++) walk.push_back(std::string(1, "abcde"[rank % 2 ? 4 - i : i]) + char('0' + rank));
  for (int i = static_cast<int>(walk.size()) - 2; i >= 0; i--) walk.push_back(walk[i]);
  std::vector<std::string> moves;
  for (int i = 0; i < 50; i++) {
    moves.push_back(i % 2 ? "Kh1" : "Kg1");
    if (i < 49) moves.push_back("R" + walk[i + 1]);
  }
  return moves;
}

// The last line of a text of whole lines, for WaitFor, which matches one line.
std::string LastLine(const std::string& text) {
  std::string lines = text.substr(0, text.size() - 1);
  return lines.substr(lines.rfind('\n') + 1);
}

TEST(EngineTurnSession, MateOnTheHundredthQuietHalfMoveIsNoFiftyMoveDraw) {
  struct Case {
    std::vector<const char*> lines;
    const char* result;  // the first result line after them
    bool drawn;
  } cases[] = {
      {{"go"}, "move Ra1#\n0-1 {Black mates}\n", false},                  // the engine mates
      {{"playother", "Ra1"}, "0-1 {Black mates}\n", false},               // the opponent mates
      {{"playother", "Ra4"}, "1/2-1/2 {Drawn by 50-move rule}\n", true},  // a quiet move is a draw
  };
  for (const Case& c : cases) {
    EngineSession engine;
    OpenForcedGame(engine);
    engine.Send("setboard r7/8/8/8/8/6k1/8/7K w - - 0 1");
    for (const std::string& move : QuietHalfMovesToTheLimit()) engine.Send(move);
    Sync(engine, 1);
    size_t start = engine.Output().size();
    EXPECT_EQ(engine.Count("1/2-1/2"), 0) << engine.Output();
    for (const char* line : c.lines) engine.Send(line);
    ASSERT_NE(engine.WaitFor(LastLine(c.result)), "") << engine.Output();
    Sync(engine, 2);
    std::string after = engine.Output().substr(start);
    size_t result = after.find(c.result);
    ASSERT_NE(result, std::string::npos) << after;
    EXPECT_EQ(after.find("1/2-1/2"), c.drawn ? result : std::string::npos) << after;
    EXPECT_EQ(engine.Count("Illegal move"), 0) << after;
    EXPECT_EQ(engine.Finish(), 0);
  }
}

TEST(EngineTurnSession, AfterAMateOrStalemateNothingIsPlayed) {
  struct Case {
    const char* position;  // the engine's only sensible move ends the game
    const char* ending;
    const char* result;
    const char* refused[2];  // one move of each side
    bool drawn;
  } cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "move Rd8#\n1-0 {White mates}\n", "1-0 {White mates}\n",
       {"Rd7", "Kh8"}, false},
      // In check, white's one legal move takes the rook and leaves black's king no square.
      {"7k/8/Q5r1/8/8/8/5P1P/5RKR w - - 0 1", "move Qxg6\n1/2-1/2 {stalemate}\n", "1/2-1/2 {stalemate}\n",
       {"Qg7", "Kh7"}, true},
  };
  for (const Case& c : cases) {
    EngineSession engine;
    OpenForcedGame(engine);
    engine.Send(std::string("setboard ") + c.position);
    engine.Send("go");
    ASSERT_NE(engine.WaitFor(LastLine(c.result)), "") << engine.Output();
    for (const char* move : c.refused) engine.Send(move);
    // "go" only repeats the result; "black" (the side already to move) passes no move.
    for (const char* line : {"go", "black", "go"}) engine.Send(line);
    Sync(engine, 1);
    const std::string& out = engine.Output();
    EXPECT_NE(out.find(c.ending), std::string::npos) << out;
    for (const char* move : c.refused) EXPECT_EQ(engine.Count(std::string("Illegal move: ") + move + "\n"), 1) << out;
    EXPECT_EQ(engine.Count(c.result), 3) << out;
    EXPECT_EQ(engine.Count("move "), 1) << out;
    EXPECT_EQ(engine.Count("1/2-1/2"), c.drawn ? 3 : 0) << out;
    EXPECT_EQ(engine.Finish(), 0);
  }
}

TEST(EngineTurnSession, InsufficientMaterialIsClaimedOnlyWhereNoMateExists) {
  struct Case {
    const char* position;
    bool claimed;
  } cases[] = {
      {"7k/8/8/8/8/8/8/K3N3 w - - 0 1", true},       // knight alone
      {"1b5k/8/8/8/8/8/8/K3B3 w - - 0 1", true},     // bishops on dark squares
      {"7k/1b6/8/8/8/8/8/K3N3 w - - 0 1", false},    // knight against bishop
      {"1b5k/8/8/8/8/8/8/K4B2 w - - 0 1", false},    // bishops of unlike colours
      {"7k/8/8/8/8/8/8/K2NN3 w - - 0 1", false},     // two knights
  };
  for (const Case& c : cases) {
    EngineSession engine;
    OpenForcedGame(engine, "drawscore 0");
    engine.Send(std::string("setboard ") + c.position);
    engine.Send("st 0.2");
    engine.Send("go");
    std::string move = engine.WaitFor("move ");
    ASSERT_NE(move, "") << c.position;
    // Black's answer: after its claim the engine neither claims again nor moves.
    engine.Send("Kh7");
    Sync(engine, 1);
    const std::string& out = engine.Output();
    EXPECT_EQ(engine.Count("1/2-1/2 {Insufficient material}\n"), c.claimed ? 1 : 0) << c.position << out;
    EXPECT_EQ(engine.Count("1/2-1/2"), c.claimed ? 1 : 0) << c.position;
    EXPECT_EQ(engine.Count("move "), c.claimed ? 1 : 2) << c.position << out;
    if (c.claimed) {
      EXPECT_NE(out.find(move + "\n1/2-1/2 {Insufficient material}\n"), std::string::npos) << out;
    }
    EXPECT_EQ(engine.Finish(), 0);
  }
  // At the console the rule of the game record stays: knight against bishop is claimed.
  EngineSession console;
  console.Send("drawscore 0");
  console.Send("setboard 7k/1b6/8/8/8/8/8/K3N3 b - - 0 1");
  console.Send("st 0.2");
  console.Send("go");
  EXPECT_NE(console.WaitFor("I claim a draw due to insufficient material after my move."), "") << console.Output();
  EXPECT_EQ(console.Finish(), 0);
}

TEST(EngineTurnSession, AcceptedDrawOfferIsAnsweredWithAnOfferBeforeTheMove) {
  EngineSession engine;
  OpenForcedGame(engine);
  // Black, a queen down before move 40, takes the draw.
  engine.Send("setboard 7k/8/8/8/8/8/8/KQ6 b - - 0 1");
  engine.Send("otim 30000");
  engine.Send("draw");
  engine.Send("go");
  ASSERT_NE(engine.WaitFor("move "), "") << engine.Output();
  const std::string& out = engine.Output();
  size_t offer = out.find("offer draw\n");
  ASSERT_NE(offer, std::string::npos) << out;
  EXPECT_LT(offer, out.find("move "));
  EXPECT_NE(out.find("tellics draw\n"), std::string::npos);
  EXPECT_EQ(engine.Count("1/2-1/2"), 0) << out;
  EXPECT_EQ(engine.Finish(), 0);
}

TEST(EngineTurnSession, SearchNamingAMoveOfTheOtherSideStillPlaysALegalMove) {
  EngineSession engine;
  OpenForcedGame(engine);
  engine.Send("search e5");
  engine.Send("go");
  std::string reply = engine.WaitFor("move ");
  ASSERT_NE(reply, "") << engine.Output();
  EXPECT_EQ(engine.Count("stalemate"), 0) << engine.Output();
  // The reply was played for white: black's e5 is legal next.
  engine.Send("force");
  engine.Send("e5");
  Sync(engine, 1);
  EXPECT_EQ(engine.Count("Illegal move"), 0) << engine.Output();
  EXPECT_EQ(engine.Finish(), 0);
}

TEST(EngineTurnSession, LevelDuringASearchWithAdaptiveSizingKeepsTheSearchGoing) {
  EngineSession engine;
  OpenForcedGame(engine, "adaptive 100K 64K 1M 16K 256K");
  for (const char* line : {"level 0 60 0", "time 360000", "otim 360000", "go"}) engine.Send(line);
  ASSERT_EQ(engine.WaitFor("move ", 500), "");
  engine.Send("level 0 60 0");
  // With an hour on the clock the move takes far longer than a few seconds.
  EXPECT_EQ(engine.WaitFor("move ", 4000), "") << engine.Output();
  engine.Send("?");
  EXPECT_NE(engine.WaitFor("move ", 5000), "");
  // The tables are sized for the control once the search is over.
  Sync(engine, 1);
  std::string log = ReadWholeFile(engine.Directory() + "/log.001");
  size_t first = log.find("\nhash table memory = ");
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_NE(log.find("\nhash table memory = ", first + 1), std::string::npos);
  EXPECT_EQ(engine.Finish(), 0);
}

}  // namespace
