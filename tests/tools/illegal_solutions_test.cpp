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
  WriteWholeFile(directory + "/suite.epd", position + " am Qxd5;\n" +       // only an illegal move to avoid
                                               position + " am Rd1 Qxd5;\n" +   // one of two
                                               position + " bm Qxd5;\n" +       // only an illegal best move
                                               position + " bm Rxd5 Qxd5;\n" +  // found, beside an illegal one
                                               position + " am Rd1;\n");        // a legal move avoided
  WriteWholeFile(directory + "/suite.tst", "title classic\nsd 3\nsetboard " + position +
                                               "\nsolution Qxd5?\nsetboard " + position + "\nsolution Rxd5 Qxd5\n");
  EngineLaunch launch;
  launch.working_directory = directory;
  launch.input = "sd 3\ntest suite.epd\ntest suite.tst\n";
  EngineRun run = RunEngine(launch);
  const std::string report = "Illegal move: Qxd5";
  std::vector<std::string> expected = {
      report, "----------------------> solution incorrect (0/1).",
      report, "----------------------> solution incorrect (0/2).",
      report, "----------------------> solution incorrect (0/3).",
      report, "----------------------> solution incorrect (0/4).",
      "----------------------> solution correct (1/5).",
      "number right......................           1",
      report, "----------------------> solution incorrect (0/1).",
      report, "----------------------> solution incorrect (0/2).",
      "number right......................           0",
  };
  EXPECT_EQ(VerdictLines(run), expected) << run.output;
}

TEST(IllegalSolutions, MovesToAvoidBeyondTheListNeverSolve) {
  std::string directory = MakeTemporaryDirectory();
  // Ten rook moves fill the list; the eleventh, the one the engine plays, finds no room.
  const std::string moves = "Rd1 Rd3 Rd4 Ra2 Rb2 Rc2 Re2 Rf2 Rg2 Rh2 Rxd5";
  WriteWholeFile(directory + "/suite.epd", "4k3/8/8/3q4/8/8/3R4/4K3 w - - am " + moves + ";\n" +
                                               "4k3/8/8/3q4/8/8/3R4/4K3 w - - bm " + moves + ";\n");
  EngineLaunch launch;
  launch.working_directory = directory;
  launch.input = "sd 3\ntest suite.epd\n";
  EngineRun run = RunEngine(launch);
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
