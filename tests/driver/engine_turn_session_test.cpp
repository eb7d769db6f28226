// The engine's own turn under an interface: the lines the interface judges
// (claims, draw answers, the move) and their order, through the real program.
#include <gtest/gtest.h>

#include <string>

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
    engine.Send("playother");
    // The claim is tried after white's move and after black's answer.
    engine.Send("Ka2");
    std::string move = engine.WaitFor("move ");
    ASSERT_NE(move, "") << c.position;
    Sync(engine, 1);
    const std::string& out = engine.Output();
    EXPECT_EQ(engine.Count("1/2-1/2 {Insufficient material}\n"), c.claimed ? 2 : 0) << c.position << out;
    EXPECT_EQ(engine.Count("1/2-1/2"), c.claimed ? 2 : 0) << c.position;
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
