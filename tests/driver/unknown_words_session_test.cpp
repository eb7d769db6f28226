// Under an interface a word that is no command and not spelled like a move is
// an unknown command, never an illegal move (which would have the interface
// take its last move back); a word spelled like a move that is not legal is
// an illegal move. Idle and while pondering.
#include <gtest/gtest.h>

#include <string>

#include "support/engine_run.h"
#include "support/engine_session.h"

namespace {

// Each line and the answer it gets: the unknown words are protocol commands
// this engine does not have, sent unasked by interfaces.
const struct {
  const char* line;
  const char* answer;
} words[] = {
    {"nps 5000", "Error (unknown command): nps\n"},
    {"foo", "Error (unknown command): foo\n"},
    {"memory 64", "Error (unknown command): memory\n"},
    {"cores 2", "Error (unknown command): cores\n"},
    {"option Ponder=1", "Error (unknown command): option\n"},
    {"pause", "Error (unknown command): pause\n"},
    {"exclude e2e4", "Error (unknown command): exclude\n"},
    {"e2e5", "Illegal move: e2e5\n"},
    {"e7e8q", "Illegal move: e7e8q\n"},
    {"Nf6", "Illegal move: Nf6\n"},
    {"dxe5", "Illegal move: dxe5\n"},
    {"O-O", "Illegal move: O-O\n"},
    {"0-0-0", "Illegal move: 0-0-0\n"},
    {"Qxf7+", "Illegal move: Qxf7+\n"},
    {"e8=Q", "Illegal move: e8=Q\n"},
    {"Bb4!?", "Illegal move: Bb4"},
};

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
  return count;
}

// Every word sent after the lines before, then the lines after, under xboard.
EngineRun RunWordsBetween(const std::string& before, const std::string& after) {
  EngineLaunch launch;
  launch.arguments = {"xboard"};
  launch.input = before;
  for (const auto& word : words) launch.input += std::string(word.line) + "\n";
  launch.input += after;
  return RunEngine(launch);
}

void ExpectPosition(const EngineRun& run, const std::string& placement) {
  EXPECT_NE(run.output.find("setboard " + placement + " w KQkq\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.exit_code, 0);
}

TEST(UnknownWords, IdleAnswersLeaveTheGameAsItWas) {
  EngineRun run = RunWordsBetween("protover 2\nforce\ne4\ne5\n", "savepos\n");
  for (const auto& word : words) EXPECT_EQ(Count(run.output, word.answer), 1) << word.line << run.output;
  EXPECT_EQ(Count(run.output, "Error"), 7) << run.output;
  EXPECT_EQ(Count(run.output, "Illegal"), 9) << run.output;
  ExpectPosition(run, "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR");
}

TEST(UnknownWords, WhilePonderingTheGameGoesOn) {
  EngineSession engine;
  ASSERT_TRUE(StartPonderingAfterE4(engine)) << engine.Output();
  for (const auto& word : words) engine.Send(word.line);
  engine.Send("ping 1");
  ASSERT_NE(engine.WaitFor("pong 1"), "") << engine.Output();
  for (const auto& word : words) EXPECT_EQ(engine.Count(word.answer), 1) << word.line << engine.Output();
  // No move was taken back: white's next move is answered.
  engine.Send("a3");
  ASSERT_NE(engine.WaitFor("move "), "") << engine.Output();
  engine.Send("force");
  EXPECT_EQ(engine.Finish(), 0);
  EXPECT_EQ(ReadWholeFile(engine.Directory() + "/game.001").size(), 40u) << engine.Output();
}

// Analysis names an illegal move in its own words, with the whole line.
TEST(UnknownWords, AnalysisAnswersThemTheSameWay) {
  EngineRun run = RunWordsBetween("protover 2\nforce\nsd 3\nanalyze\n", "exit\nsavepos\n");
  for (const auto& word : words)
    if (std::string(word.answer).rfind("Error", 0) == 0)
      EXPECT_EQ(Count(run.output, word.answer), 1) << word.line << run.output;
  EXPECT_EQ(Count(run.output, "Error"), 7) << run.output;
  EXPECT_EQ(Count(run.output, "illegal move: "), 9) << run.output;
  ExpectPosition(run, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
}

}  // namespace
