// The answer to "." typed at a console while the engine thinks with helper threads.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/engine_session.h"

namespace {

// The text of a line after the last carriage return: the progress line before it is overwritten.
std::string VisiblePart(const std::string& line) {
  size_t at = line.rfind('\r');
  return at == std::string::npos ? line : line.substr(at + 1);
}

// Every "p:left/generated" count of a progress answer: left within generated, and
// generated no more than a position can have; the first line counts the root list.
void ExpectSaneAnswer(const std::vector<std::string>& lines, size_t first, int root_moves) {
  static const std::regex time_line("time: *\\d+\\.\\d\\d nodes:\\d+");
  static const std::regex ply_lines("( *\\[p ?\\d\\] )?(\\d+:\\d+/\\d+  )*");
  static const std::regex count("(\\d+):(\\d+)/(\\d+)");
  ASSERT_TRUE(std::regex_match(VisiblePart(lines[first]), time_line)) << lines[first];
  ASSERT_LT(first + 1, lines.size());
  std::smatch root;
  std::string root_line = lines[first + 1];
  ASSERT_TRUE(std::regex_search(root_line, root, count)) << root_line;
  EXPECT_EQ(root[1], "1");
  EXPECT_EQ(std::stoi(root[3]), root_moves) << root_line;
  EXPECT_LE(std::stoi(root[2]), root_moves) << root_line;
  for (size_t i = first + 1; i < lines.size() && std::regex_match(lines[i], ply_lines); i++) {
    for (std::sregex_iterator it(lines[i].begin(), lines[i].end(), count), end; it != end; ++it) {
      int left = std::stoi((*it)[2]), generated = std::stoi((*it)[3]);
      EXPECT_LE(left, generated) << lines[i];
      EXPECT_LE(generated, 256) << lines[i];
    }
  }
}

TEST(ProgressRequest, DotAtATerminalDuringAnEightThreadSearch) {
  EngineSession engine(EngineSession::OnTerminal{});
  engine.Send("mt 8");
  ASSERT_NE(engine.WaitFor("max threads set to 8"), "") << engine.Output();
  // 37 legal moves for white: enough work at every ply for all threads to split.
  engine.Send("setboard r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 1");
  engine.Send("st 4");
  engine.Send("go");
  // The budget line opens the search: every "." after it arrives while it runs.
  ASSERT_NE(engine.WaitFor("time limit "), "") << engine.Output();
  constexpr int requests = 30;
  for (int i = 0; i < requests; i++) {
    engine.Send(".");
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  }
  ASSERT_NE(engine.WaitFor("White(1): ", 60000), "") << engine.Output();
  EXPECT_EQ(engine.Finish(), 0) << engine.Output();

  std::vector<std::string> lines;
  std::istringstream text(engine.Output());
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  int answers = 0;
  for (size_t i = 0; i < lines.size(); i++) {
    if (VisiblePart(lines[i]).rfind("time:", 0) != 0) continue;
    answers++;
    ExpectSaneAnswer(lines, i, 37);
  }
  EXPECT_EQ(answers, requests) << engine.Output();
}

}  // namespace
