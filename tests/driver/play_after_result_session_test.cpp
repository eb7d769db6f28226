// Under an interface a result ends the engine's play until the interface goes
// on ("new", a set-up, a take-back, "go"); "go" at a finished game hands the
// engine the side to move all the same. Through the real program.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/engine_session.h"

namespace {

void OpenGame(EngineSession& engine) {
  engine.Send("xboard");
  engine.Send("protover 2");
  ASSERT_NE(engine.WaitFor("feature done=1"), "");
  for (const char* line : {"accepted ping", "accepted san", "new", "easy", "post", "st 0.2", "force"})
    engine.Send(line);
}

void Sync(EngineSession& engine, int number) {
  engine.Send("ping " + std::to_string(number));
  ASSERT_NE(engine.WaitFor("pong " + std::to_string(number)), "") << engine.Output();
}

TEST(PlayAfterResultSession, MoveAfterATakeBackFromAFinishedGameIsAnswered) {
  const struct {
    const char* position;
    const char* ending;  // white's move that ends the game
    const char* command;
    const char* result;
    const char* other;  // white's move instead, after the take-back
    const char* reply;  // black's only answer
  } cases[] = {
      {"k7/8/8/8/8/8/8/KQ6 w - - 0 1", "Qb6", "go", "1/2-1/2 {stalemate}", "Qb2", "move Ka7"},
      {"k7/8/1K6/8/8/8/7Q/8 w - - 0 1", "Qh8", "move", "1-0 {White mates}", "Qh7", "move Kb8"},
  };
  for (const auto& c : cases) {
    EngineSession engine;
    OpenGame(engine);
    engine.Send(std::string("setboard ") + c.position);
    engine.Send(c.ending);
    engine.Send(c.command);
    ASSERT_NE(engine.WaitFor(c.result), "") << engine.Output();
    engine.Send("undo");
    engine.Send(c.other);
    EXPECT_NE(engine.WaitFor(c.reply), "") << c.command << engine.Output();
    EXPECT_EQ(engine.Count("move "), 1) << engine.Output();
    EXPECT_EQ(engine.Finish(), 0);
  }
}

TEST(PlayAfterResultSession, NoMoveNorSearchAfterTheEnginesClaim) {
  const struct {
    const char* position;
    std::vector<const char*> moves;  // the last one, the opponent's, is claimed
    const char* claim;
    const char* take_back;  // the opponent's other move after "undo", answered by the engine
  } cases[] = {
      {"r3k3/8/8/8/8/8/8/R3K3 w - - 0 40",
       {"Rb1", "Rb8", "Ra1", "playother", "Ra8"},
       "1/2-1/2 {Drawn by 3-fold repetition}",
       "Ke7"},
      {"8/8/8/4k3/8/8/8/R3K3 b - - 99 80", {"playother", "Kd5"}, "1/2-1/2 {Drawn by 50-move rule}", nullptr},
      {"k7/8/8/8/8/8/1q6/K7 w - - 0 1", {"playother", "Kxb2"}, "1/2-1/2 {Insufficient material}", nullptr},
  };
  for (const auto& c : cases) {
    EngineSession engine;
    OpenGame(engine);
    engine.Send(std::string("setboard ") + c.position);
    // The repetition: the same moves twice.
    if (c.moves.size() > 2)
      for (const char* move : {"Rb1", "Rb8", "Ra1", "Ra8"}) engine.Send(move);
    for (const char* line : c.moves) engine.Send(line);
    ASSERT_NE(engine.WaitFor(c.claim), "") << engine.Output();
    size_t claimed = engine.Output().size();
    // Neither "draw" nor a changed clock brings a search.
    for (const char* line : {"draw", "time 1000", "otim 1000"}) engine.Send(line);
    Sync(engine, 1);
    std::string after = engine.Output().substr(claimed);
    EXPECT_EQ(after.find("move "), std::string::npos) << after;
    EXPECT_EQ(after.find('\t'), std::string::npos) << after;
    EXPECT_EQ(after.find("1/2-1/2"), std::string::npos) << after;
    if (c.take_back) {
      engine.Send("undo");
      engine.Send(c.take_back);
      EXPECT_NE(engine.WaitFor("move "), "") << engine.Output();
    }
    // The next game is played as ever.
    engine.Send("new");
    engine.Send("e4");
    EXPECT_NE(engine.WaitFor("move "), "") << engine.Output();
    EXPECT_EQ(engine.Count(c.claim), 1) << engine.Output();
    EXPECT_EQ(engine.Finish(), 0);
  }
}

// Its claim after its own move and its resignation: the engine then neither
// ponders (an idle "." answers with zeros) nor, after resigning, moves.
TEST(PlayAfterResultSession, NoPonderingAfterTheEnginesOwnResult) {
  const struct {
    const char* position;
    const char* setting;
    const char* result;
    int moves;
  } cases[] = {
      {"7k/8/8/8/8/8/8/K3N3 w - - 0 1", "drawscore 0", "1/2-1/2 {Insufficient material}", 1},
      {"r3k3/8/8/8/8/8/8/4K3 w - - 0 1", "resign 3 1", "0-1 {White resigns}", 0},
  };
  for (const auto& c : cases) {
    EngineSession engine;
    OpenGame(engine);
    for (const char* line : {"hard", c.setting}) engine.Send(line);
    engine.Send(std::string("setboard ") + c.position);
    engine.Send("go");
    ASSERT_NE(engine.WaitFor(c.result), "") << engine.Output();
    // Pondering starts only with no input waiting: a "." sent at once would
    // come first. An engine that ponders is searching well within this wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    engine.Send(".");
    EXPECT_EQ(engine.WaitFor("stat01"), "stat01: 0 0 0 0 0") << engine.Output();
    Sync(engine, 1);
    EXPECT_EQ(engine.Count("move "), c.moves) << engine.Output();
    engine.Send("new");
    engine.Send("e4");
    EXPECT_NE(engine.WaitFor("move "), "") << engine.Output();
    EXPECT_EQ(engine.Finish(), 0);
  }
}

// Its claim of the opponent's fallen flag is a result like any other.
TEST(PlayAfterResultSession, NoMoveAfterClaimingTheOpponentsFlag) {
  EngineSession engine;
  OpenGame(engine);
  for (const char* line : {"flag on", "new", "st 0.2", "otim 0"}) engine.Send(line);
  ASSERT_NE(engine.WaitFor("0-1 {White ran out of time}"), "") << engine.Output();
  engine.Send("e4");
  Sync(engine, 1);
  EXPECT_EQ(engine.Count("move "), 0) << engine.Output();
  engine.Send("new");
  engine.Send("e4");
  EXPECT_NE(engine.WaitFor("move "), "") << engine.Output();
  EXPECT_EQ(engine.Finish(), 0);
}

}  // namespace
