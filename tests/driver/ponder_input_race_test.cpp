// Lines an interface sends while a four-thread search ponders or thinks: every
// answer comes, the game goes on, and a thread-sanitizer build finds no race
// between the input side and the helper threads.
#include <gtest/gtest.h>

#include <string>

#include "support/engine_session.h"

namespace {

std::string WordAfter(const std::string& line, const std::string& head) {
  size_t at = line.find(head);
  return at == std::string::npos ? "" : line.substr(at + head.size());
}

class PonderInputRace : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.Send("xboard");
    engine_.Send("protover 2");
    ASSERT_NE(engine_.WaitFor("feature done=1"), "");
  }
  // Plays the opponent's move; the engine's answer and the move it then ponders on.
  void Exchange(const std::string& move, std::string* answer, std::string* predicted) {
    engine_.Send(move);
    *answer = WordAfter(engine_.WaitFor("move "), "move ");
    *predicted = WordAfter(engine_.WaitFor("Hint: "), "Hint: ");
  }
  void Burst(const std::string& ping) {
    // The settings are sent with the values they already have: the game stays as it was.
    for (const char* line : {".", "nopost", "post", "time 3000", "otim 3000", "?", "hint", "history", "noise 0",
                             "drawscore 0", "st 0.5", "output short", "extensions check 1", "reduce value 4",
                             "selective 2 3", "smpmin 40", "smpgroup 4", "."})
      engine_.Send(line);
    engine_.Send(ping);
  }
  EngineSession engine_;
};

TEST_F(PonderInputRace, CommandsAndMovesIntoAFourThreadPonderSearch) {
  // The engine plays black, then white: a ponder search on black's move counts the next move number.
  const char* openings[] = {"e4", "go", "d4", "go"};
  int pong = 0;
  for (const char* opening : openings) {
    bool engine_white = opening[0] == 'g';
    for (const char* line : {"new", "mt 4", "hard", "post", "level 0 30 0", "st 0.5"}) engine_.Send(line);
    std::string answer, predicted;
    Exchange(opening, &answer, &predicted);
    ASSERT_NE(predicted, "") << engine_.Output();
    // Into the ponder search, then the predicted move turns it into the engine's own.
    std::string ping = "ping " + std::to_string(++pong);
    Burst(ping);
    ASSERT_NE(engine_.WaitFor("pong " + std::to_string(pong)), "") << engine_.Output();
    engine_.Send(predicted);
    Burst("ping " + std::to_string(++pong));
    ASSERT_NE(engine_.WaitFor("move "), "") << engine_.Output();
    ASSERT_NE(engine_.WaitFor("pong " + std::to_string(pong)), "") << engine_.Output();
    // The prediction since the move, if the engine has one by now: a hint without one sends nothing.
    size_t moved = engine_.Output().rfind("\nmove ");
    engine_.Send("hint");
    engine_.Send("ping " + std::to_string(++pong));
    ASSERT_NE(engine_.WaitFor("pong " + std::to_string(pong)), "") << engine_.Output();
    const std::string& out = engine_.Output();
    size_t hint = out.rfind("\nHint: ");
    std::string next;
    if (hint != std::string::npos && hint >= moved) next = out.substr(hint + 7, out.find('\n', hint + 1) - hint - 7);
    // Another move stops the ponder search; the engine searches afresh.
    Burst("ping " + std::to_string(++pong));
    ASSERT_NE(engine_.WaitFor("pong " + std::to_string(pong)), "") << engine_.Output();
    const char* other[2][2] = {{"a3", "h3"}, {"a6", "h6"}};
    Exchange(next == other[engine_white][0] ? other[engine_white][1] : other[engine_white][0], &answer, &predicted);
    ASSERT_NE(answer, "") << engine_.Output();
  }
  EXPECT_EQ(engine_.Count("llegal"), 0) << engine_.Output();
  EXPECT_EQ(engine_.Count("ThreadSanitizer"), 0) << engine_.Output();
  EXPECT_EQ(engine_.Finish(), 0) << engine_.Output();
}

}  // namespace
