// A fixed time per move ("st") under an interface: every move arrives inside it.
#include <chrono>
#include <dirent.h>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/engine_run.h"
#include "support/engine_session.h"

namespace {

// The search times the engine logged for its own moves ("time=" of the statistics), in centiseconds.
std::vector<int> LoggedSearchTimes(const std::string& directory) {
  std::vector<std::string> logs;
  if (DIR* folder = opendir(directory.c_str())) {
    while (dirent* entry = readdir(folder))
      if (std::string(entry->d_name).rfind("log.", 0) == 0) logs.push_back(directory + "/" + entry->d_name);
    closedir(folder);
  }
  std::vector<int> times;
  std::regex statistics(R"(\n {14}time=(\d+)\.(\d\d)  mat=)");
  for (const std::string& log : logs) {
    std::string text = ReadWholeFile(log);
    for (std::sregex_iterator at(text.begin(), text.end(), statistics), end; at != end; ++at)
      times.push_back(std::stoi((*at)[1]) * 100 + std::stoi((*at)[2]));
  }
  return times;
}

// Plays the first moves of new games under "st seconds" and times each answer
// from the move sent to the "move" line. The wall-clock bound is generous, so a
// loaded machine cannot fail it; the engine's own account of its search must be
// inside the time, which it never was while it aimed at the time itself.
void ExpectMovesInsideFixedTime(int seconds, int threads, const std::vector<std::string>& openings) {
  EngineSession engine({"xboard"});
  engine.Send("protover 2");
  ASSERT_NE(engine.WaitFor("feature done=1"), "");
  if (threads > 1) engine.Send("mt " + std::to_string(threads));
  for (const std::string& opening : openings) {
    engine.Send("new");
    engine.Send("easy");
    engine.Send("st " + std::to_string(seconds));
    engine.Send("ping 1");
    ASSERT_NE(engine.WaitFor("pong 1"), "");
    auto sent = std::chrono::steady_clock::now();
    engine.Send(opening);
    std::string move = engine.WaitFor("move ", (seconds + 20) * 1000);
    auto taken = std::chrono::steady_clock::now() - sent;
    ASSERT_NE(move, "") << opening << engine.Output();
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(taken).count(), seconds * 1000 + 1500)
        << opening;
  }
  EXPECT_EQ(engine.Finish(), 0);
  std::vector<int> times = LoggedSearchTimes(engine.Directory());
  ASSERT_EQ(times.size(), openings.size());
  for (int time : times) EXPECT_LT(time, seconds * 100);
  // The budget itself stops short of the time by a margin.
  std::string log = ReadWholeFile(engine.Directory() + "/log.001");
  std::smatch limit;
  ASSERT_TRUE(std::regex_search(log, limit, std::regex(R"(time limit (\d+)\.(\d\d) \(\+0\.00\) \((\d+)\.(\d\d)\))")));
  int target = std::stoi(limit[1]) * 100 + std::stoi(limit[2]);
  EXPECT_LE(target, seconds * 100 - 15);
  EXPECT_GE(target, seconds * 100 * 3 / 4);
  EXPECT_EQ(std::stoi(limit[3]) * 100 + std::stoi(limit[4]), target);
}

TEST(MoveTimeSession, OneSecondPerMove) { ExpectMovesInsideFixedTime(1, 1, {"e4", "d4", "c4"}); }

TEST(MoveTimeSession, ThreeSecondsPerMoveOnTwoThreads) { ExpectMovesInsideFixedTime(3, 2, {"Nf3", "e4"}); }

}  // namespace
