// The score of the thinking lines: the engine's own under an interface (in
// play, while pondering, in analysis), white's at the console.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "support/engine_run.h"
#include "support/engine_session.h"

namespace {

// Black to move, a rook up.
const char* const black_ahead = "setboard r3k3/pppp1ppp/8/8/8/8/PPPP1PPP/4K3 b - - 0 1";

void OpenBlackGame(EngineSession& engine, const char* ponder) {
  engine.Send("xboard");
  engine.Send("protover 2");
  ASSERT_NE(engine.WaitFor("feature done=1"), "");
  for (const char* line : {"accepted ping", "new", ponder, "post", "noise 0", "sd 5", "force", black_ahead})
    engine.Send(line);
}

// The scores of the thinking lines ("\t depth score time nodes line") in text.
std::vector<int> PostedScores(const std::string& text) {
  std::vector<int> scores;
  size_t at = 0;
  while ((at = text.find("\n\t", at)) != std::string::npos) {
    at += 2;
    char* end = nullptr;
    strtol(text.c_str() + at, &end, 10);
    scores.push_back(static_cast<int>(strtol(end, nullptr, 10)));
  }
  return scores;
}

void ExpectBlackAhead(const std::vector<int>& scores, const std::string& where, const std::string& output) {
  ASSERT_FALSE(scores.empty()) << where << output;
  for (int score : scores) EXPECT_GT(score, 300) << where << output;
}

TEST(ThinkingScoreSession, BlackToMoveAtTheRootPostsBlacksAdvantagePositive) {
  EngineSession engine;
  OpenBlackGame(engine, "hard");
  engine.Send("go");
  ASSERT_NE(engine.WaitFor("move "), "") << engine.Output();
  // Pondering: white's predicted reply is on the board, black to move at the root again.
  ASSERT_NE(engine.WaitFor("Hint: "), "") << engine.Output();
  engine.Send("ping 1");
  ASSERT_NE(engine.WaitFor("pong 1"), "") << engine.Output();
  const std::string& out = engine.Output();
  ExpectBlackAhead(PostedScores(out.substr(0, out.find("\nmove "))), "in play: ", out);
  ExpectBlackAhead(PostedScores(out.substr(out.find("\nHint: "))), "pondering: ", out);
  EXPECT_EQ(engine.Finish(), 0);
}

TEST(ThinkingScoreSession, AnalysisWithBlackToMovePostsBlacksAdvantagePositive) {
  EngineSession engine;
  OpenBlackGame(engine, "easy");
  engine.Send("analyze");
  ASSERT_NE(engine.WaitFor("Analyze Mode"), "");
  // The first lines may come in the same read as the banner.
  size_t analysing = engine.Output().find("Analyze Mode");
  engine.Send("exit");
  ASSERT_NE(engine.WaitFor("analyze complete."), "");
  ExpectBlackAhead(PostedScores(engine.Output().substr(analysing)), "analysing: ", engine.Output());
  EXPECT_EQ(engine.Finish(), 0);
}

TEST(ThinkingScoreSession, TheConsoleKeepsWhitesSide) {
  EngineRun run = RunEngine({{}, std::string("post\nnoise 0\nsd 5\n") + black_ahead + "\ngo\n"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  std::vector<int> scores = PostedScores(run.output);
  ASSERT_FALSE(scores.empty()) << run.output;
  for (int score : scores) EXPECT_LT(score, -300) << run.output;
  // The variation lines at the end of each iteration show white's side too: black's rook as minus five and more.
  std::regex iteration_end("[0-9]-> +[0-9:.]+ +(\\S+) ");
  int shown = 0;
  for (std::sregex_iterator it(run.output.begin(), run.output.end(), iteration_end), end; it != end; ++it, ++shown)
    EXPECT_LT(atof((*it)[1].str().c_str()), -3.0) << (*it)[0];
  EXPECT_EQ(shown, 5) << run.output;
}

}  // namespace
