// Pondering under an interface: the predicted reply, another reply, a ponder
// search that ends by itself, and the end of input while the engine ponders.
#include <gtest/gtest.h>

#include <string>

#include "support/engine_run.h"
#include "support/engine_session.h"

namespace {

std::string WordAfter(const std::string& line, const std::string& head) {
  size_t at = line.find(head);
  return at == std::string::npos ? "" : line.substr(at + head.size());
}

class PonderSession : public ::testing::Test {
 protected:
  // The engine plays black with pondering on, half a second a move, and a log.
  void SetUp() override {
    engine_.Send("xboard");
    engine_.Send("protover 2");
    ASSERT_NE(engine_.WaitFor("feature done=1"), "");
    for (const char* line : {"new", "hard", "post", "level 0 30 0", "st 0.5"}) engine_.Send(line);
  }
  std::string Log() const { return ReadWholeFile(engine_.Directory() + "/log.001"); }
  static int Occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
    return count;
  }
  // Plays the opponent's move and returns the engine's answer and the move it then ponders on.
  void Exchange(const std::string& move, std::string* answer, std::string* predicted) {
    engine_.Send(move);
    *answer = WordAfter(engine_.WaitFor("move "), "move ");
    *predicted = WordAfter(engine_.WaitFor("Hint: "), "Hint: ");
  }
  void Synchronise(const std::string& ping, const std::string& pong) {
    engine_.Send(ping);
    ASSERT_NE(engine_.WaitFor(pong), "") << engine_.Output();
  }
  EngineSession engine_;
};

TEST_F(PonderSession, PredictedReplyAndAnotherReply) {
  std::string answer, predicted;
  Exchange("e4", &answer, &predicted);
  ASSERT_NE(answer, "") << engine_.Output();
  ASSERT_NE(predicted, "") << engine_.Output();
  // The predicted move: the running search becomes the real one.
  std::string next_prediction;
  Exchange(predicted, &answer, &next_prediction);
  ASSERT_NE(answer, "") << engine_.Output();
  EXPECT_EQ(Occurrences(Log(), "predicted move made."), 1) << Log();
  // Another move stops the ponder search; the engine searches afresh and answers.
  std::string other = next_prediction == "a3" ? "h3" : "a3";
  Exchange(other, &answer, &predicted);
  ASSERT_NE(answer, "") << engine_.Output();
  EXPECT_EQ(Occurrences(Log(), "predicted move made."), 1);
  engine_.Send("hint");
  EXPECT_EQ(WordAfter(engine_.WaitFor("Hint: "), "Hint: "), predicted);
  // A ping while pondering is answered at once.
  engine_.Send("ping 8");
  EXPECT_NE(engine_.WaitFor("pong 8", 3000), "");
  EXPECT_EQ(engine_.Count("Illegal move"), 0) << engine_.Output();
  EXPECT_EQ(engine_.Count("illegal"), 0) << engine_.Output();
  // The end of input stops the ponder search, which has no time limit, and ends the program.
  EXPECT_EQ(engine_.Finish(5000), 0);
}

TEST_F(PonderSession, FinishedPonderSearchAnswersThePredictedMove) {
  engine_.Send("sd 4");  // every ponder search ends by itself at once
  std::string answer, predicted;
  Exchange("d4", &answer, &predicted);
  ASSERT_NE(predicted, "") << engine_.Output();
  Synchronise("ping 1", "pong 1");
  int searches = Occurrences(Log(), "variation (");
  std::string next;
  Exchange(predicted, &answer, &next);
  ASSERT_NE(answer, "") << engine_.Output();
  Synchronise("ping 2", "pong 2");
  // Only the next ponder search ran: the finished one gave the answer.
  EXPECT_EQ(Occurrences(Log(), "variation ("), searches + 1) << Log();
  EXPECT_EQ(engine_.Finish(5000), 0);
}

TEST_F(PonderSession, FinishedPonderSearchIsDroppedWhenThePredictionChanges) {
  engine_.Send("sd 4");
  std::string answer, predicted;
  Exchange("e4", &answer, &predicted);
  ASSERT_NE(predicted, "");
  std::string other = predicted == "a3" ? "h3" : "a3";
  engine_.Send("ponder " + other);
  // The finished search answered the old prediction: the engine ponders again on the new one.
  ASSERT_NE(engine_.WaitFor("Hint: " + other, 5000), "") << engine_.Output();
  std::string next;
  Exchange(other, &answer, &next);
  ASSERT_NE(answer, "") << engine_.Output();
  EXPECT_EQ(engine_.Count("Illegal move"), 0) << engine_.Output();
  EXPECT_EQ(engine_.Finish(5000), 0);
}

TEST_F(PonderSession, HistoryDuringASearchListsTheGamesMoves) {
  // The engine thinks on black's first move: the history holds white's move and black is to move.
  engine_.Send("easy");
  engine_.Send("d4");
  engine_.Send("history");
  ASSERT_NE(engine_.WaitFor("  1  d4          ..."), "") << engine_.Output();
  std::string answer = WordAfter(engine_.WaitFor("move "), "move ");
  ASSERT_NE(answer, "") << engine_.Output();
  // Now the engine plays white and ponders on black's predicted reply.
  for (const char* line : {"new", "hard", "go"}) engine_.Send(line);
  std::string first = WordAfter(engine_.WaitFor("move "), "move ");
  ASSERT_NE(first, "") << engine_.Output();
  ASSERT_NE(engine_.WaitFor("Hint: "), "") << engine_.Output();
  engine_.Send("history");
  std::string expected = "  1  " + first + std::string(12 - first.size(), ' ') + "...";
  EXPECT_NE(engine_.WaitFor(expected), "") << expected << engine_.Output();
  EXPECT_EQ(engine_.Finish(5000), 0);
}

// A command whose nested command needs an idle engine waits for one: the
// ponder search stops and the whole line runs again.
TEST_F(PonderSession, CommandsThatSetUpOrLoadAPersonalityRunOnceThePonderSearchStops) {
  WriteWholeFile(engine_.Directory() + "/calm.tpf", "evaluation 1 123  -> pawn value\n");
  engine_.Send("list SP +bob personality calm.tpf");
  std::string answer, predicted;
  Exchange("e4", &answer, &predicted);
  ASSERT_NE(predicted, "") << engine_.Output();
  engine_.Send("name Bob");
  Synchronise("ping 1", "pong 1");
  EXPECT_EQ(Occurrences(Log(), "Loading personality file ./calm.tpf\n"), 1) << Log();
  engine_.Send("evaluation list");
  EXPECT_NE(engine_.WaitFor("  1  pawn value                           123"), "") << engine_.Output();
  // The game goes on, and the engine ponders again after its next move.
  Exchange(predicted == "d4" ? "Nf3" : "d4", &answer, &predicted);
  ASSERT_NE(predicted, "") << engine_.Output();
  engine_.Send("wild 7");
  Synchronise("ping 2", "pong 2");
  engine_.Send("savepos");
  EXPECT_NE(engine_.WaitFor("setboard 4k3/5ppp/8/8/8/8/PPP5/3K4 w "), "") << engine_.Output();
  EXPECT_EQ(engine_.Count("Illegal move"), 0) << engine_.Output();
  EXPECT_EQ(engine_.Finish(5000), 0);
}

TEST(PonderPipe, RedirectedConsoleInputNeverPonders) {
  EngineLaunch launch;
  launch.input = "sd 3\ne4\nhint\nquit\n";
  EngineRun run = RunEngine(launch);
  EXPECT_EQ(run.output.find("[pondering]"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Hint: none"), std::string::npos);
  EXPECT_EQ(run.exit_code, 0);
}

}  // namespace
