// "savepos" while the engine searches, through the real program: it writes the
// game's position, never the node being searched nor the predicted reply.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_run.h"
#include "support/engine_session.h"

namespace {

std::string WordAfter(const std::string& line, const std::string& head) {
  size_t at = line.find(head);
  return at == std::string::npos ? "" : line.substr(at + head.size());
}

// The setboard lines an idle engine writes after each of the moves.
std::vector<std::string> IdlePositions(const std::vector<std::string>& moves) {
  EngineLaunch launch;
  launch.arguments = {"xboard"};
  launch.input = "force\n";
  for (const std::string& move : moves) launch.input += move + "\nsavepos\n";
  std::vector<std::string> lines;
  for (const std::string& line : RunEngine(launch).Lines())
    if (line.rfind("setboard ", 0) == 0) lines.push_back(line);
  return lines;
}

class SavePosition : public ::testing::TestWithParam<const char*> {};

TEST_P(SavePosition, WhileThinkingAndPonderingWritesTheGamePosition) {
  EngineSession engine;
  engine.Send("xboard");
  engine.Send("protover 2");
  ASSERT_NE(engine.WaitFor("feature done=1"), "");
  for (const char* line : {"new", "hard", "post", "st 1", GetParam()}) engine.Send(line);
  // While the engine thinks on its reply to d4.
  engine.Send("d4");
  engine.Send("savepos");
  std::vector<std::string> written;
  written.push_back(engine.WaitFor("setboard "));
  std::string answer = WordAfter(engine.WaitFor("move "), "move ");
  std::string predicted = WordAfter(engine.WaitFor("Hint: "), "Hint: ");
  ASSERT_NE(answer, "") << engine.Output();
  ASSERT_NE(predicted, "") << engine.Output();
  // While it ponders on the predicted reply.
  engine.Send("savepos");
  written.push_back(engine.WaitFor("setboard "));
  // After the predicted reply came, while the ponder search goes on as the real one.
  engine.Send(predicted);
  engine.Send("savepos");
  written.push_back(engine.WaitFor("setboard "));
  ASSERT_NE(engine.WaitFor("move "), "") << engine.Output();
  EXPECT_EQ(engine.Finish(5000), 0);
  EXPECT_EQ(written, IdlePositions({"d4", answer, predicted})) << engine.Output();
}

// One thread, and four, where the command may come while helpers search.
INSTANTIATE_TEST_SUITE_P(Threads, SavePosition, ::testing::Values("mt 1", "mt 4"));

}  // namespace
