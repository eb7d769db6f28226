// A solution move that is not legal in its position is reported, and the
// position is never counted as solved: avoiding the moves that could be read
// would reward a typing error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_run.h"

namespace {

// The verdicts of a run and the reports of the moves that could not be read.
std::vector<std::string> VerdictLines(const EngineRun& run) {
  std::vector<std::string> lines;
  for (const std::string& line : run.Lines())
    for (const char* part : {"Illegal move", "----------------------> ", "number right"}) {
      size_t at = line.find(part);
      if (at != std::string::npos) lines.push_back(line.substr(at));
    }
  return lines;
}

TEST(IllegalSolutions, AreReportedAndNeverSolve) {
  std::string directory = MakeTemporaryDirectory();
  // White takes the loose queen with the rook; white has no queen.
  const std::string position = "4k3/8/8/3q4/8/8/3R4/4K3 w - -";
  std::string epd;
  for (const char* solution : {"am Qxd5",       // only an illegal move to avoid
                               "am Rd1 Qxd5",   // one of two
                               "bm Qxd5",       // only an illegal best move
                               "bm Rxd5 Qxd5",  // found, beside an illegal one
                               "am Rd1"})       // a legal move avoided: the one solved
    epd += position + " " + solution + ";\n";
  WriteWholeFile(directory + "/suite.epd", epd);
  WriteWholeFile(directory + "/suite.tst", "title classic\nsd 3\nsetboard " + position + "\nsolution Qxd5?\nsetboard " +
                                               position + "\nsolution Rxd5 Qxd5\n");
  EngineRun run = RunEngineInDirectory(directory, "sd 3\ntest suite.epd\ntest suite.tst\n");
  std::vector<std::string> expected;
  auto expect_unsolved = [&expected](int count) {
    for (int i = 1; i <= count; i++) {
      expected.push_back("Illegal move: Qxd5");
      expected.push_back("----------------------> solution incorrect (0/" + std::to_string(i) + ").");
    }
  };
  expect_unsolved(4);
  expected.push_back("----------------------> solution correct (1/5).");
  expected.push_back("number right......................           1");
  expect_unsolved(2);
  expected.push_back("number right......................           0");
  EXPECT_EQ(VerdictLines(run), expected) << run.output;
}

TEST(IllegalSolutions, MovesToAvoidBeyondTheListNeverSolve) {
  std::string directory = MakeTemporaryDirectory();
  // Ten rook moves fill the list; the eleventh, the one the engine plays, finds no room.
  const std::string moves = "Rd1 Rd3 Rd4 Ra2 Rb2 Rc2 Re2 Rf2 Rg2 Rh2 Rxd5";
  WriteWholeFile(directory + "/suite.epd", "4k3/8/8/3q4/8/8/3R4/4K3 w - - am " + moves + ";\n" +
                                               "4k3/8/8/3q4/8/8/3R4/4K3 w - - bm " + moves + ";\n");
  EngineRun run = RunEngineInDirectory(directory, "sd 3\ntest suite.epd\n");
  std::vector<std::string> expected = {
      "----------------------> solution incorrect (0/1).",
      // A move to play that found no room is not seen either: the engine's Rxd5 does not count.
      "----------------------> solution incorrect (0/2).",
      "number right......................           0",
  };
  EXPECT_EQ(VerdictLines(run), expected) << run.output;
  EXPECT_NE(run.output.find("(more than 10 solutions, Rxd5 ignored)"), std::string::npos);
}

}  // namespace
