// The engine run as a program: it answers moves with its own, announces mates and posts its thinking.
#include <cstring>
#include <regex>
#include <string>

#include "search/search.h"
#include "support/board_fixture.h"
#include "support/engine_run.h"
#include "support/engine_session.h"

namespace {

// Starts an engine process of its own for each call, so limits set in one run do not reach the
// next. The inputs here carry no quit: the engine has to finish at the end of its input.
EngineRun RunWith(const std::string& input) {
  EngineLaunch launch;
  launch.input = input;
  return RunEngine(launch);
}

// The fixture's board lives in the test process and serves to check moves; the engine runs do not
// touch it.
class SearchSession : public BoardTest {};

TEST_F(SearchSession, EngineAnswersWithLegalMoves) {
  EngineRun run = RunWith("xboard\nnew\nsd 3\ne4\ngo\n");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(run.output, match, std::regex("\nmove (\\S+)\n"))) << run.output;
  // The answer to 1. e4 is a legal black move.
  char text[16] = "e4";
  Move first = SanToMove(Root(), text, 0, 1, 1, 0);
  ASSERT_NE(first, 0u);
  PlayMove(Root(), 0, first, 1);
  Root()->ply_status[0] = Root()->ply_status[1];
  CopyBoundedText(text, match[1].str().c_str(), sizeof text);
  EXPECT_NE(SanToMove(Root(), text, 0, 0, 1, 0), 0u) << text;
  EXPECT_EQ(run.exit_code, 0);
}

TEST_F(SearchSession, MateAndStalemateAreAnnounced) {
  struct Case {
    const char* input;
    const char* announcement;
  };
  // In the second position Black is in check from the queen on b7 with no way out, which is mate;
  // in the third the queen on b6 takes every flight square without giving check, which is
  // stalemate. The fourth repeats the stalemate at the console, where the announcement carries no
  // result score.
  const Case cases[] = {
      {"setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -\ngo\n", "White(1): Rd8# \n1-0 {White mates}\n"},
      {"xboard\nsetboard k7/1Q6/1K6/8/8/8/8/8 b - -\ngo\n", "1-0 {White mates}\n"},
      {"xboard\nsetboard k7/8/1Q6/8/8/8/8/7K b - -\ngo\n", "1/2-1/2 {stalemate}\n"},
      {"setboard k7/8/1Q6/8/8/8/8/7K b - -\ngo\n", "stalemate\n"},
      {"setboard kbK5/pp6/1P6/8/8/8/8/R7 w - -\ngo\n", "\nmate in 2 moves.\n\n\n\aWhite(1): Ra6 \n"},
  };
  for (const Case& c : cases) {
    EngineRun run = RunWith(c.input);
    EXPECT_NE(run.output.find(c.announcement), std::string::npos) << c.input << run.output;
    // Both xboard cases start with no legal move, so the result must come without a move line.
    if (strstr(c.input, "xboard")) {
      EXPECT_EQ(run.output.find("\nmove "), std::string::npos);
    }
  }
}

TEST_F(SearchSession, ThinkingLinesInPostMode) {
  // An interface sends its depth limit after "new", which lifts any earlier one.
  EngineRun run = RunWith("xboard\npost\nnew\nsd 11\ngo\n");
  // The columns have fixed widths: a depth of two characters, a signed score, then two
  // right-aligned numbers at least 7 and 6 wide, and the line of moves starting at 1.
  std::regex thinking("\t[ \\d]\\d  [ -]*\\d+ [ \\d]{6}\\d [ \\d]{5}\\d  1\\. \\S+.*");
  int lines = 0;
  for (const std::string& line : run.Lines()) {
    if (line.empty() || line[0] != '\t') continue;
    EXPECT_TRUE(std::regex_match(line, thinking)) << line;
    lines++;
  }
  // Without this count the loop would pass even if no thinking line had been printed.
  EXPECT_GT(lines, 0) << run.output;
  EXPECT_NE(run.output.find("\nmove "), std::string::npos);
  // The later nopost cancels post, so no output line may begin with a tab.
  run = RunWith("xboard\npost\nnopost\nnew\nsd 11\ngo\n");
  EXPECT_EQ(run.output.find("\n\t"), std::string::npos);
}

// A mate found in a handful of nodes is still shown to the interface's analysis
// window, its score from white's side.
TEST_F(SearchSession, MateInOneShownInAnalyzeMode) {
  struct Case {
    const char* fen;
    const char* line;
    int score;
  };
  const Case cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "1. Ra8#", 32766},
      // The interface reads the score as the side to move's: black's mate is positive too.
      {"r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", "1. ... Ra1#", 32766},
  };
  std::regex thinking(R"(\t *\d+ +(-?\d+) +\d+ +\d+ +(.*))");
  for (const Case& c : cases) {
    EngineSession engine({"xboard"});
    engine.Send("protover 2");
    engine.Send("post");
    engine.Send(std::string("setboard ") + c.fen);
    engine.Send("analyze");
    std::string line = engine.WaitFor("#");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, thinking)) << c.fen << "\n" << engine.Output();
    EXPECT_EQ(std::stoi(match[1]), c.score);
    EXPECT_EQ(match[2], c.line);
    engine.Send("exit");
    EXPECT_NE(engine.WaitFor("analyze complete."), "");
    EXPECT_EQ(engine.Finish(), 0);
  }
}

// Times and rates masked, two runs of the same fixed-depth search print the same bytes.
TEST_F(SearchSession, SearchOutputRepeatsByteForByte) {
  const std::string input =
      "setboard r2q1rk1/pp2bppp/2n1bn2/3p4/3N4/2N1B3/PPPQBPPP/R4RK1 w - -\nsd 9\ngo\n";
  // A time's width depends on how long the search took: the padding before it goes too.
  std::regex times(R"( *\d+:\d\d| *\d+\.\d\d|nps=\S*|elap=\S*|time=\S*|\([\d.]+[KM]?nps\))");
  // A time of 9.98 in one run and 10.02 in the other both become T together with the spaces before
  // them, so the shift in width does not count as a difference.
  std::string first = std::regex_replace(RunWith(input).output, times, "T");
  std::string second = std::regex_replace(RunWith(input).output, times, "T");
  EXPECT_EQ(first, second);
  // Two empty or cut-off outputs would also be equal, so the first must contain each summary line.
  // The patterns are matched against the masked text, which is why they hold T where a time or
  // rate stood.
  for (const char* shape : {R"(\n              T  mat=0  n=\d+  fh=\d+%  T\n)",
                            R"(\n              ext-> check=\S+ 1rep=\S+ mate=\S+ pp=0 reduce=\S+/\S+\n)",
                            R"(\n              predicted=0  evals=\S+  50move=0  EGTBprobes=0  hits=0\n)",
                            R"(\n              SMP->  splits=0  aborts=0  data=0/512  T\n)",
                            R"(              time surplusT  time limitT \(\+T\) \(T\)\n)",
                            R"(\n              depth   time  score   variation \(1\)\n)"})
    EXPECT_TRUE(std::regex_search(first, std::regex(shape))) << shape << first;
}

TEST_F(SearchSession, LimitCommandsReport) {
  // Each command is sent once with a value and once bare: the first form must confirm the value,
  // with 2.5 seconds shown as 2.50, and the second must print its usage.
  EngineRun run = RunWith("sd 7\nsn 5000\nst 2.5\nsd\nst\nsn\n");
  for (const char* text : {"search depth set to 7.\n", "search nodes set to 5000.\n", "search time set to 2.50.\n",
                           "usage:  sd <depth>\n", "usage:  st <time>\n", "usage:  sn <nodes>\n"})
    EXPECT_NE(run.output.find(text), std::string::npos) << text;
}

}  // namespace
