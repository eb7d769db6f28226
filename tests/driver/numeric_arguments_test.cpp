// Numbers typed far out of range, through the real program: each is clamped or
// refused with a message, and the searches that follow read only sane values.
// The sanitizer build aborts on any overflow, so a clean exit is part of the test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_run.h"

namespace {

std::string Repeat(const std::string& word, int times) {
  std::string text;
  for (int i = 0; i < times; i++) text += " " + word;
  return text;
}

struct NumericCase {
  std::string lines;     // run in order; "go" searches with the settings they leave
  std::string expected;  // printed for them ("" when only the clean run counts)
};

TEST(NumericArguments, OutOfRangeNumbersAreClampedOrRefused) {
  const std::string refused_moves = "ERROR.  moves must be from 1 to 1000\n";
  const std::vector<NumericCase> cases = {
      {"settc 2147483647 10 10\ngo", refused_moves},
      {"settc 1000 99999999 99999999\ngo", ""},
      {"time 2147483647 30\ngo", refused_moves},
      {"time 60 30 2147483647 30", refused_moves},
      {"time 1000 99999999 1000 99999999 99999999\noperator 99999999999\ngo", ""},
      {"level 40 5 1e20\ngo", "increment 5368709.11 seconds.\n"},
      {"level 40 5 nan", "ERROR.  the increment must be a number\n"},
      {"time 60 30 60 30 99999999999\nlevel 40 5 0\nst 1e20\ngo", "search time set to 5368709.11.\n"},
      {"st nan", "ERROR.  the search time must be a number\n"},
      {"st 0\nextensions check 1e20\nextensions onerep -1e20\nextensions mate 0.5",
       "one-reply extension..................0.00\nin-check extension...................1.00\n"
       "mate thrt extension..................0.50\n"},
      {"extensions mate nan", "ERROR.  an extension must be a number\n"},
      {"reduce mindepth 1e20\nreduce mindepth nan", "ERROR.  the reduction depth must be from 0 to 64\n"},
      {"reduce value 2147483647\ngo", "ERROR.  the reduction must be from 0 to 256\n"},
      {"selective 2147483647 2147483647\nselective -2147483648 1",
       "ERROR.  the null-move reduction must be from -1 to 64\n"},
      {"selective 64 64\nreduce value 256\ngo", "null depth set to 64/64 (min/max)\n"},
      {"selective 2 3\nreduce value 4\nevaluation 1 2147483647\nevaluation 2 -2147483648\ngo",
       "ERROR.  \"2147483647\" is not a value for evaluation term 1 (from -10000 to 10000)\n"},
      {"evaluation 44 1001 1 1 1", "ERROR.  \"1001\" is not a value for evaluation term 44 (from -1000 to 1000)\n"},
      // The largest values admitted, where terms are multiplied: mobility and king danger.
      {"evaluation 44" + Repeat("1000", 4) + "\nevaluation 59" + Repeat("-1000", 4) + "\nevaluation 78" +
           Repeat("10000", 16) + "\nevaluation 79" + Repeat("10000", 16) + "\nevaluation 5 -10000\nscore\ngo",
       "total evaluation"},
      {"bookw freq nan\nbookw eval 1e40", "ERROR.  a book weight must be from -1000 to 1000\n"},
      {"bookw", "frequency (freq)..............1.00\n"},
      {"resign 2147483647 5\nresign -2147483648\ngo", "ERROR.  the resign threshold must be from 0 to 324\n"},
      {"smpmin 2147483647\nmt 2\nsd 6\ngo", "ERROR.  the minimum thread depth must be from 0 to 100\n"},
      {"kibitz 2147483647\nwhisper 2147483647", "ERROR.  the kibitz level must be from 0 to 15\n"},
      {"annotate x.pgn w 1-99999999999 1e20 1", "ERROR.  the margin must be from -300 to 300\n"},
      {"annotate x.pgn w 99999999999b-2 1 nan", "ERROR.  the time must be from 0 to 1789569\n"},
      {"cache 4096M", "EGTB cache memory = 4096M bytes.\n"},
      {"cache 99999999999999999999M",
       "ERROR:  unable to malloc specified cache size, using default\nEGTB cache memory =    1M bytes.\n"},
  };
  for (const NumericCase& numeric : cases) {
    EngineLaunch launch;
    launch.input = "ponder off\nsd 2\n" + numeric.lines + "\nquit\n";
    // The sanitizers' allocators must fail a huge allocation as malloc does, not abort.
    launch.environment = {{"ASAN_OPTIONS", "allocator_may_return_null=1"}, {"TSAN_OPTIONS", "allocator_may_return_null=1"}};
    EngineRun run = RunEngine(launch);
    EXPECT_EQ(run.exit_code, 0) << numeric.lines << "\n---\n" << run.output;
    EXPECT_NE(run.output.find(numeric.expected), std::string::npos) << numeric.lines << "\n---\n" << run.output;
  }
}

}  // namespace
