/*
 * Checks the evaluation symmetry test in two ways: RunEvalTest called in process on the fixture's
 * root block, and the evtest command given to the engine binary. Both feed a file of positions and
 * judge the printed text alone, where a bare "score=" line means the scores agree and a "(flop)"
 * report means they do not. The in-process tests share the global evaluation tables, so a test
 * that changes one has to put it back.
 */
#include <gtest/gtest.h>

#include <string>

#include "eval/eval_fixture.h"
#include "support/engine_run.h"
#include "tools/tools.h"

namespace {
class EvalTestTool : public EvalTest {
 protected:
  std::string RunOn(const std::string& text) {
    std::string directory = MakeTemporaryDirectory();
    std::string path = directory + "/positions.fen";
    WriteWholeFile(path, text);
    StandardOutputCapture capture;
    RunEvalTest(Root(), path.c_str());
    return capture.Finish();
  }
};

TEST_F(EvalTestTool, SymmetricPositionsPrintOnlyTheirScores) {
  // Six lines give three scores: the blank line prints nothing, and "end" stops the reading before
  // the rook position, which would otherwise add a fourth.
  std::string output = RunOn(
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - id start\n"
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -\r\n"
      "\n"
      "8/5pk1/6p1/1P6/P4P2/6K1/8/8 b - -\n"
      "end\n"
      "4k3/8/8/8/8/8/8/R3K3 w - -\n");
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(output.substr(start, end - start));
  ASSERT_EQ(lines.size(), 3u) << output;
  for (const std::string& line : lines) EXPECT_EQ(line.rfind("score=", 0), 0u) << line;
  // Castling rights are cleared first, so both start positions score alike.
  EXPECT_EQ(lines[0], lines[1]);
}

TEST_F(EvalTestTool, OneSidedTermPrintsTheFourScores) {
  int saved = knight_square_table[Square("b1")];
  // Only b1 changes, so the knight table no longer treats the two wings alike. MirrorBlackTables
  // has to follow each change, the restoring one too, to bring the black tables into step.
  knight_square_table[Square("b1")] = 50;
  MirrorBlackTables();
  std::string output = RunOn("4k3/pppp4/8/8/8/8/PPPP4/1N2K3 w - - id lopsided\n");
  knight_square_table[Square("b1")] = saved;
  MirrorBlackTables();
  EXPECT_EQ(output.rfind("score=", 0), 0u) << output;
  EXPECT_NE(output.find("FEN = 4k3/pppp4/8/8/8/8/PPPP4/1N2K3\n"), std::string::npos) << output;
  EXPECT_NE(output.find("id=lopsided  wtm=1  score="), std::string::npos) << output;
  EXPECT_NE(output.find(" (flop)  "), std::string::npos) << output;
  // The position is left as read.
  EXPECT_EQ(Root()->position.board[Square("b1")], knight);
  EXPECT_EQ(wtm, 1);
}

TEST_F(EvalTestTool, MissingFileAndOverlongLines) {
  StandardOutputCapture capture;
  RunEvalTest(Root(), "/nonexistent/positions.fen");
  EXPECT_EQ(capture.Finish(), "file /nonexistent/positions.fen does not exist.\n");
  // The notice must appear once with a score right after it, so the rest of the 600 characters is
  // dropped and not read as another line.
  std::string output = RunOn(std::string(600, 'x') + "\n4k3/8/8/8/8/8/8/R3K3 w - -\n");
  EXPECT_EQ(output.rfind("line too long, skipped\nscore=", 0), 0u) << output;
}

TEST(EvtestCommand, SymmetryFileGivesOnlyScores) {
  std::string here = __FILE__;
  std::string data = here.substr(0, here.rfind("/tools/")) + "/data/eval_symmetry.fen";
  EngineLaunch launch;
  launch.input = "evtest " + data + "\nevtest\nquit\n";
  EngineRun run = RunEngine(launch);
  EXPECT_EQ(run.exit_code, 0);
  int scores = 0;
  for (const std::string& line : run.Lines()) {
    if (line.find("score=") != std::string::npos) scores++;
    EXPECT_EQ(line.find("(flop)"), std::string::npos) << line;
    EXPECT_EQ(line.find("FEN = "), std::string::npos) << line;
  }
  // The count matters because the checks in the loop would also pass on a run that printed
  // nothing.
  EXPECT_EQ(scores, 800);
  EXPECT_NE(run.output.find("usage:  evtest <filename>\n"), std::string::npos);
}
TEST(EvtestCommand, ABadFenScoresTheNormalStart) {
  std::string directory = MakeTemporaryDirectory();
  // The first line has four ranks instead of eight and is refused; the second spells out the
  // normal start and so supplies the score to match.
  WriteWholeFile(directory + "/positions.fen", "8/8/8/8 w - -\nrnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -\n");
  EngineLaunch launch;
  launch.working_directory = directory;
  // The game's own start, which the bad line must not fall back on.
  launch.input = "setboard 4k3/8/8/8/8/8/8/QQQ1K3 w - -\nevtest positions.fen\nquit\n";
  EngineRun run = RunEngine(launch);
  std::vector<std::string> scores;
  for (const std::string& line : run.Lines())
    if (line.find("score=") != std::string::npos) scores.push_back(line.substr(line.find("score=")));
  ASSERT_EQ(scores.size(), 2u) << run.output;
  EXPECT_NE(run.output.find("Illegal position, using normal initial chess position\n"), std::string::npos);
  EXPECT_EQ(scores[0], scores[1]);
}
}  // namespace
