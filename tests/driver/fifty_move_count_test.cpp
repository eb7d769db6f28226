// A set-up's half-move counter through the real program: the search's draw
// score, the claims, a take-back and the saved game all count on from it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "support/engine_run.h"
#include "support/engine_session.h"
#include "support/pgn_extract.h"

namespace {

constexpr char rook_ending[] = "8/8/8/4k3/8/8/8/R3K3";

class FiftyMoveCount : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.Send("xboard");
    engine_.Send("protover 2");
    ASSERT_NE(engine_.WaitFor("feature done=1"), "");
    for (const char* line : {"new", "easy", "post", "noise 0"}) engine_.Send(line);
  }
  void SetUpRookEnding(const std::string& rest) {
    engine_.Send("force");
    engine_.Send(std::string("setboard ") + rook_ending + " " + rest);
  }
  // Everything written since the last call.
  std::string NewOutput() {
    std::string output = engine_.Output().substr(seen_);
    seen_ = engine_.Output().size();
    return output;
  }
  void Synchronise(const std::string& ping, const std::string& pong) {
    engine_.Send(ping);
    ASSERT_NE(engine_.WaitFor(pong), "") << engine_.Output();
  }
  EngineSession engine_;
  size_t seen_ = 0;
};

// The scores of the thinking lines ("\t depth score time nodes line").
std::vector<int> PostedScores(const std::string& output) {
  std::vector<int> scores;
  std::regex line("\n\t *\\d+ +(-?\\d+) ");
  for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
    scores.push_back(std::stoi((*it)[1]));
  return scores;
}

TEST_F(FiftyMoveCount, FourHalfMovesLeftGiveADrawScoreInsteadOfAMate) {
  engine_.Send("sd 16");
  // Without counters the rook is worth its material; at 96 the rule ends the game first.
  SetUpRookEnding("w - -");
  engine_.Send("go");
  ASSERT_NE(engine_.WaitFor("move "), "") << engine_.Output();
  std::vector<int> counted_from_zero = PostedScores(NewOutput());
  ASSERT_FALSE(counted_from_zero.empty());
  EXPECT_GT(counted_from_zero.back(), 300);
  SetUpRookEnding("w - - 96 80");
  engine_.Send("go");
  ASSERT_NE(engine_.WaitFor("move "), "") << engine_.Output();
  std::vector<int> scores = PostedScores(NewOutput());
  ASSERT_FALSE(scores.empty());
  // A search too shallow to reach the hundredth half-move still sees the rook.
  EXPECT_LT(std::abs(scores.back()), 100) << engine_.Output();
  for (int score : scores) EXPECT_LT(std::abs(score), 32000) << engine_.Output();
}

TEST_F(FiftyMoveCount, EngineClaimsAfterItsMoveAtTheHundredthHalfMove) {
  engine_.Send("sd 4");
  const struct {
    const char* counter;
    bool claimed;
  } cases[] = {{"98", false}, {"99", true}};
  int ping = 0;
  for (const auto& c : cases) {
    // A move played and taken back: the replay of the game starts from the set-up's count.
    SetUpRookEnding(std::string("w - - ") + c.counter + " 80");
    engine_.Send("Ra8");
    engine_.Send("undo");
    engine_.Send("go");
    ASSERT_NE(engine_.WaitFor("move "), "") << engine_.Output();
    std::string tag = std::to_string(++ping);
    Synchronise("ping " + tag, "pong " + tag);
    std::string output = NewOutput();
    size_t claim = output.find("1/2-1/2 {Drawn by 50-move rule}");
    EXPECT_EQ(claim != std::string::npos, c.claimed) << c.counter << output;
    if (c.claimed) EXPECT_GT(claim, output.find("\nmove ")) << output;
  }
}

TEST_F(FiftyMoveCount, OpponentsMoveToTheHundredthIsClaimedAndTheSavedGameKeepsTheCount) {
  engine_.Send("sd 4");
  const struct {
    const char* counter;
    const char* answer;
    const char* final_counter;  // after the opponent's move and the engine's, if it answers
  } cases[] = {{"50", "tellics decline", "52"}, {"99", "1/2-1/2 {Drawn by 50-move rule}", "100"}};
  int ping = 0;
  for (const auto& c : cases) {
    SetUpRookEnding(std::string("b - - ") + c.counter + " 80");
    engine_.Send("playother");
    engine_.Send("draw");
    engine_.Send("Kd5");
    ASSERT_NE(engine_.WaitFor(c.answer), "") << engine_.Output();
    bool claimable = std::string(c.counter) == "99";
    if (!claimable) ASSERT_NE(engine_.WaitFor("move "), "") << engine_.Output();
    std::string tag = std::to_string(++ping);
    Synchronise("ping " + tag, "pong " + tag);
    std::string path = engine_.Directory() + "/fifty.pgn";
    engine_.Send("savegame " + path);
    ASSERT_NE(engine_.WaitFor("PGN save complete."), "") << engine_.Output();
    std::string output = NewOutput();
    // The engine claims the draw itself as soon as the opponent's move reaches
    // it; the claim ends the game, so neither a move nor a draw answer follows.
    EXPECT_EQ(output.find("1/2-1/2 {Drawn by 50-move rule}") != std::string::npos, claimable) << output;
    EXPECT_EQ(output.find("\nmove ") == std::string::npos, claimable) << output;
    EXPECT_EQ(output.find("offer draw"), std::string::npos) << output;
    std::string game = ReadWholeFile(path);
    EXPECT_NE(game.find(std::string("[FEN \"") + rook_ending + " b - - " + c.counter + " 1\"]"), std::string::npos)
        << game;
    std::string tool = FindPgnExtract();
    if (tool.empty()) GTEST_SKIP() << "pgn-extract is not installed";
    PgnExtractCheck check = CheckWithPgnExtract(tool, path);
    EXPECT_EQ(check.complaints, "") << game;
    ASSERT_EQ(check.final_fens.size(), 1u) << game;
    std::istringstream fields(check.final_fens[0]);
    std::string field[5];
    for (auto& f : field) fields >> f;
    EXPECT_EQ(field[4], c.final_counter) << check.final_fens[0];
  }
}

TEST_F(FiftyMoveCount, OpponentsRepetitionIsClaimedToo) {
  engine_.Send("sd 4");
  engine_.Send("force");
  engine_.Send("setboard r3k3/8/8/8/8/8/8/R3K3 w - - 0 40");
  for (const char* move : {"Rb1", "Rb8", "Ra1", "Ra8", "Rb1", "Rb8", "Ra1"}) engine_.Send(move);
  engine_.Send("playother");
  engine_.Send("draw");
  engine_.Send("Ra8");  // the third time with white to move
  ASSERT_NE(engine_.WaitFor("1/2-1/2 {Drawn by 3-fold repetition}"), "") << engine_.Output();
  Synchronise("ping 1", "pong 1");
  // The claim is the draw: the offer needs no answer and no move follows.
  EXPECT_EQ(engine_.Output().find("tellics decline"), std::string::npos) << engine_.Output();
  EXPECT_EQ(engine_.Output().find("\nmove "), std::string::npos) << engine_.Output();
}

// The stored start keeps its count where no en-passant square stands; the tag writes both counters.
TEST(FiftyMoveTag, FullFenFromTheStoredStart) {
  const struct {
    const char* stored;
    int side;
    const char* fen;
  } cases[] = {
      {"8/8/8/4k3/8/8/8/R3K3 w  - 96", 1, "8/8/8/4k3/8/8/8/R3K3 w - - 96 1"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w  - d6 3", 1, "4k3/8/8/3pP3/8/8/8/4K3 w - d6 3 1"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", 1,
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", 0,
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"},
  };
  for (const auto& c : cases) {
    char fen[256];
    FormatFullFen(c.stored, c.side, fen, sizeof fen);
    EXPECT_STREQ(fen, c.fen) << c.stored;
  }
}

}  // namespace
