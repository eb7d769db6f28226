// Test files run through the engine binary: verdicts, banners and the summary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_run.h"

namespace {
// Builds the path from where this source was compiled, so the result does not depend on the
// current directory as long as the compiler was given an absolute path. The last "/tools/" is the
// cut: /src/tests/tools/test_suite_test.cpp turns into /src/tests/data/ plus the name, even if a
// directory further up is called tools too.
std::string DataFile(const char* name) {
  std::string here = __FILE__;
  return here.substr(0, here.rfind("/tools/")) + "/data/" + name;
}

// The report lines of a run, without the search's own lines and the figures that vary with it.
std::vector<std::string> ReportLines(const EngineRun& run) {
  // Each entry is compared with the start of a line only. "total positions" is spelled out because
  // the node and time totals also start with "total" and differ from run to run. The bare "!"
  // keeps the banner titles, but also an echoed input line that starts with that mark.
  static const char* const kept[] = {"!",
                                     "solution",
                                     "---------------------->",
                                     "test results",
                                     "total positions",
                                     "number ",
                                     "percentage ",
                                     "average search depth",
                                     "Error am/bm",
                                     "Error EPD",
                                     "line too long",
                                     "file ",
                                     "usage:",
                                     "a test suite",
                                     "shell commands"};
  std::vector<std::string> lines;
  // Taken by value because the prompts are cut off the copy. The loop below repeats since several
  // prompts can stand before one report: "White(1): White(1): solution" loses both and is then
  // recognised by its start.
  for (std::string line : run.Lines()) {
    // Prompts run into the line that follows them.
    while (line.rfind("White(", 0) == 0 || line.rfind("Black(", 0) == 0) line = line.substr(line.find(": ") + 2);
    for (const char* start : kept)
      if (line.rfind(start, 0) == 0) {
        // The whole line is stored, trailing blanks included, so the expected texts have to match
        // the engine's spacing exactly.
        lines.push_back(line);
        // One match is enough: without the break, a prefix added later that overlaps another would
        // enter the same line twice.
        break;
      }
  }
  return lines;
}

// The summary lines of a run that judged total positions, right of them correctly.
std::vector<std::string> SummaryLines(int total, int right, const char* depth) {
  // Label and dots take 34 characters and the figure 12, so a line of 46 and its terminator fit
  // well within 80.
  char text[8][80];
  snprintf(text[0], sizeof text[0], "total positions searched..........%12d", total);
  snprintf(text[1], sizeof text[1], "number right......................%12d", right);
  snprintf(text[2], sizeof text[2], "number wrong......................%12d", total - right);
  // Whole-number division drops the fraction of both shares separately, so they need not add up to
  // 100: 1 right of 3 gives 33 and 66. The total must not be zero.
  snprintf(text[3], sizeof text[3], "percentage right..................%12d", right * 100 / total);
  snprintf(text[4], sizeof text[4], "percentage wrong..................%12d", (total - right) * 100 / total);
  snprintf(text[5], sizeof text[5], "average search depth..............%12s", depth);
  // The heading comes first, which puts the average depth at index 6; the exit count test picks it
  // out by that index.
  return {"test results summary:", text[0], text[1], text[2], text[3], text[4], text[5]};
}

// The first list is a copy, so the operands stay as they were and the result has to be assigned.
// Chained calls append from left to right, which is the order of the report.
std::vector<std::string> operator+(std::vector<std::string> first, const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// A test that writes files of its own passes its temporary directory, so relative names in the
// commands, and anything a command might wrongly create, end up there. Left empty, the directory
// is passed on as an empty string.
EngineRun RunTests(const std::string& input, const std::string& directory = "") {
  EngineLaunch launch;
  launch.input = input;
  launch.working_directory = directory;
  return RunEngine(launch);
}

// The last position names a key the engine does not play, so the run covers both verdicts. The
// figures in brackets are solved and judged so far, hence (4/4) is followed by (4/5).
TEST(TestSuite, EpdFileIsSolvedAndSummed) {
  EngineRun run = RunTests("sd 4\ntest " + DataFile("test_suite.epd") + "\n");
  EXPECT_EQ(run.exit_code, 0);
  // A move to avoid is printed with "?" in place of the first of the two blanks after a move, so
  // "Qxd5? " ends in one blank and "Rxd5  " in two.
  std::vector<std::string> expected = {
      "! white mates on the back rank                                       !",
      "solution 1. Rd8#  ",
      "----------------------> solution correct (1/1).",
      "! black mates on the back rank                                       !",
      "solution 1. Rd1#  ",
      "----------------------> solution correct (2/2).",
      "! the queen hangs                                                    !",
      "solution 1. Rxd5  ",
      "----------------------> solution correct (3/3).",
      "! the pawn is guarded                                                !",
      "solution 1. Qxd5? ",
      "----------------------> solution correct (4/4).",
      "! a wrong key                                                        !",
      "solution 1. Kf1  ",
      "----------------------> solution incorrect (4/5).",
  };
  expected = expected + SummaryLines(5, 4, "4.0");
  EXPECT_EQ(ReportLines(run), expected) << run.output;
  // The rule above the banner starts with "=", which ReportLines drops, so it is looked for in the
  // raw output together with the title below it.
  EXPECT_NE(run.output.find("\n======================================================================\n! white"),
            std::string::npos);
  // Node count and time vary, so only the presence of their labels is checked.
  EXPECT_NE(run.output.find("total nodes searched.............."), std::string::npos);
  EXPECT_NE(run.output.find("\ntotal time........................"), std::string::npos);
}

TEST(TestSuite, TitledFileWithMarksAndEnd) {
  EngineRun run = RunTests("test " + DataFile("test_suite.tst") + "\n");
  EXPECT_EQ(run.exit_code, 0);
  std::vector<std::string> expected = {
      "! white mates in one on the back rank                                !",
      "solution 1. Rd8#  ",
      "----------------------> solution correct (1/1).",
      // The title stops after the word that takes it past the width.
      "! the rook takes the loose queen, and this title goes on well past the !",
      "solution 1. Kf1? 2. Ke2? ",
      "----------------------> solution correct (2/2).",
      "! black takes the loose rook                                         !",
      "solution 1. Rxd2  ",
      "----------------------> solution correct (3/3).",
      "! the key to avoid is the best move                                  !",
      "solution 1. Rxd5? ",
      "----------------------> solution incorrect (3/4).",
  };
  // The fourth position fails because the engine plays the very move marked to be avoided, leaving
  // 3 of 4: 75 and 25 percent.
  expected = expected + SummaryLines(4, 3, "4.0");
  EXPECT_EQ(ReportLines(run), expected) << run.output;
}

TEST(TestSuite, MalformedLinesAreReportedAndSkipped) {
  std::string directory = MakeTemporaryDirectory();
  std::string epd = directory + "/bad.epd";
  WriteWholeFile(epd,
                 "4k3/8/8/3q4/8/8/3R4/4K3 w - - c0 \"no solution field\";\n"
                 "\n" +
                     std::string(700, 'x') +
                     " bm e4\n"
                     "!touch shell_ran bm ;\n"
                     // Twelve legal moves, then a word that is none: the count stays within its store.
                     "4k3/8/8/3q4/8/8/3R4/4K3 w - - bm Rxd5 Rd1 Rd3 Rd4 Ra2 Rb2 Rc2 Re2 Rf2 Rg2 Rh2 Kf1 Zz9; id plain "
                     "title;\n"
                     "4k3/8/8/3q4/8/8/3R4/4K3 w - - bm Rxd5; am Rd1; id \"two fields\n");
  std::string titled = directory + "/bad.tst";
  // The file names itself in a test command. The run must refuse it with one line and carry on to
  // the setboard and solution that follow, instead of starting the same file again.
  WriteWholeFile(titled,
                 "title shell\n"
                 "sd 2\n"
                 "!touch shell_ran\n"
                 "test " + titled + "\n"
                 "setboard 4k3/8/8/3q4/8/8/3R4/4K3 w - -\n"
                 "solution ? !\n");
  // Both suites run in one engine, so the second also shows that its counts start again from zero.
  // With the temporary directory as working directory, a shell command that did run would leave
  // shell_ran where the next check looks.
  EngineRun run = RunTests("sd 2\ntest " + epd + "\ntest " + titled + "\n", directory);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_FALSE(PathExists(directory + "/shell_ran"));
  // The two missing-field errors belong to the line with only c0 and to the empty line. Lines that
  // are reported and skipped are not judged: the total is 2, from the last two lines of the file.
  std::vector<std::string> expected = {
      "Error am/bm field missing, input string follows",
      "Error am/bm field missing, input string follows",
      "line too long, skipped",
      // No command runs from an EPD line: the shell line is refused whole.
      "Error EPD position missing before bm/am, line skipped, input string follows",
      "!touch shell_ran",
      "! plain title                                                        !",
      "solution 1. Rxd5  2. Rd1  3. Rd3  4. Rd4  5. Ra2  6. Rb2  7. Rc2  8. Re2+  9. Rf2  10. Rg2  (more than 10 "
      "solutions, Rh2 ignored) (more than 10 solutions, Kf1 ignored) Illegal move: Zz9",
      // A solution that cannot be read whole is never solved.
      "----------------------> solution incorrect (0/1).",
      // The bm moves end at their ';'.
      "! two fields                                                         !",
      "solution 1. Rxd5  ",
      "----------------------> solution correct (1/2).",
  };
  // The vector type is written out because a bare braced list cannot be an operand of +. The first
  // suite's summary has to come before the second one's banner.
  expected = expected + SummaryLines(2, 1, "2.0") + std::vector<std::string>{
      "! shell                                                              !",
      "shell commands are not run from this file.",
      "a test suite is running already.",
      // Marks alone leave empty words: no solutions, and no avoid mark left standing.
      "solution ",
      "----------------------> solution incorrect (0/1).",
  };
  // A solution line without moves still counts as a judged position, so the summary shows 1
  // searched and 0 right, not an empty run.
  expected = expected + SummaryLines(1, 0, "2.0");
  EXPECT_EQ(ReportLines(run), expected) << run.output;
}

// Each command fails or ends on its own and the next one is still read. The file without a
// solution line prints its banner but no summary, as there is no total to take percentages of.
TEST(TestSuite, CommandErrorsAndFilesWithoutSolutions) {
  std::string directory = MakeTemporaryDirectory();
  WriteWholeFile(directory + "/empty.tst", "title nothing to solve\nsd 2\n");
  EngineRun run = RunTests("test\ntest missing.epd\ntest empty.tst\n", directory);
  EXPECT_EQ(run.exit_code, 0);
  std::vector<std::string> expected = {
      "usage:  test <filename> [exitcnt]",
      "file missing.epd does not exist.",
      "! nothing to solve                                                   !",
  };
  EXPECT_EQ(ReportLines(run), expected) << run.output;
}
}  // namespace

namespace {
// Rxd5 is found at once, so with an exit count of 1 the search stops after depth 1. The second run
// gives no count and must go to the full depth 6; an average of 1.0 there would mean the count had
// outlived its run.
TEST(TestSuite, ExitCountEndsSolvedSearchesForOneRunOnly) {
  std::string directory = MakeTemporaryDirectory();
  WriteWholeFile(directory + "/queen.epd", "4k3/8/8/3q4/8/8/3R4/4K3 w - - bm Rxd5; id \"loose queen\";\n");
  EngineRun run = RunTests("sd 6\ntest queen.epd 1\ntest queen.epd\n", directory);
  std::vector<std::string> depths;
  for (const std::string& line : ReportLines(run))
    if (line.rfind("average", 0) == 0) depths.push_back(line);
  // Only the depth lines are compared, in the order of the two commands.
  std::vector<std::string> expected = {SummaryLines(1, 1, "1.0")[6], SummaryLines(1, 1, "6.0")[6]};
  EXPECT_EQ(depths, expected) << run.output;
}
}  // namespace

namespace {
TEST(TestSuite, EpdLinesSetUpPositionsAndNothingElse) {
  std::string directory = MakeTemporaryDirectory();
  WriteWholeFile(directory + "/mixed.epd",
                 // Commands before the operations are refused and never run.
                 "quit bm Rxd5;\n"
                 "savegame saved.pgn 4k3/8/8/3q4/8/8/3R4/4K3 w - - bm Rxd5;\n"
                 "personality save evil 4k3/8/8/3q4/8/8/3R4/4K3 w - - bm Rxd5;\n"
                 // With both operations each reads to its own ';' and bm decides: the engine's
                 // capture is no solution here, whichever operation comes first.
                 "4k3/8/8/3q4/8/8/3R4/4K3 w - - bm Kf1; am Rxd5; id \"bm then am\";\n"
                 "4k3/8/8/3q4/8/8/3R4/4K3 w - - am Kf1; bm Rxd5; id \"am then bm\";\n"
                 // Fields after the placement that are no position's are left unread.
                 "4k3/8/8/3q4/8/8/3R4/4K3 w - - hmvc 0; am Rxd5; id \"avoid only\";\n");
  // The savepos after the suite prints the position then on the board, which proves that the
  // engine still reads commands after the line starting with "quit".
  EngineRun run = RunTests("sd 3\ntest mixed.epd\nsavepos\n", directory);
  EXPECT_EQ(run.exit_code, 0);
  std::vector<std::string> expected = {
      "Error EPD position missing before bm/am, line skipped, input string follows",
      "Error EPD position missing before bm/am, line skipped, input string follows",
      "Error EPD position missing before bm/am, line skipped, input string follows",
      "! bm then am                                                         !",
      "solution 1. Kf1  ",
      "----------------------> solution incorrect (0/1).",
      "! am then bm                                                         !",
      "solution 1. Rxd5  ",
      "----------------------> solution correct (1/2).",
      "! avoid only                                                         !",
      "solution 1. Rxd5? ",
      "----------------------> solution incorrect (1/3).",
  };
  expected = expected + SummaryLines(3, 1, "3.0");
  EXPECT_EQ(ReportLines(run), expected) << run.output;
  // The echoed input stops before the operation, without "bm Rxd5;". It starts with "savegame", so
  // ReportLines does not keep it and the raw output is searched.
  EXPECT_NE(run.output.find("follows\nsavegame saved.pgn 4k3/8/8/3q4/8/8/3R4/4K3 w - -\n"), std::string::npos);
  // The error lines alone would not show that nothing ran; the files that savegame and personality
  // save would have written must be missing as well.
  EXPECT_FALSE(PathExists(directory + "/saved.pgn"));
  EXPECT_FALSE(PathExists(directory + "/evil.tpf"));
  // The run went on to its end and the next command: nothing quit it.
  EXPECT_NE(run.output.find("setboard 4k3/8/8/3q4/8/8/3R4/4K3 w  -\n"), std::string::npos) << run.output;
}
}  // namespace
