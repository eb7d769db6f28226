// The term commands through the real program: changes, term files, personality files and the breakdown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/driver_fixture.h"
#include "eval/eval.h"
#include "support/engine_run.h"

namespace {

// Each call is a separate engine run, so settings pass from one call to the next only through
// files left in the directory.
EngineRun RunIn(const std::string& directory, const std::string& input) {
  EngineLaunch launch;
  launch.working_directory = directory;
  launch.arguments = {"xboard"};
  launch.input = "display general\n" + input;
  return RunEngine(launch);
}

// The search resumes one character past the last hit, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
  return count;
}

// Every number brings its own leading space, so the result is appended straight after a term
// number: Numbers(3, 3) gives " 3 4 5". A count of zero gives an empty text.
std::string Numbers(int from, int count) {
  std::string text;
  for (int i = 0; i < count; i++) text += " " + std::to_string(from + i);
  return text;
}

TEST(EvaluationCommand, ChangesReportsAndRefusals) {
  std::string directory = MakeTemporaryDirectory();
  // One good change comes first, then one line for each kind of refusal: unknown terms, 63 values
  // where 64 are needed, two values for a single one, a malformed number and one out of range. The
  // closing list shows what was really stored.
  EngineRun run = RunIn(directory,
                        "evaluation 1 110\n"
                        "evaluation 300\nevaluation -1 5\nevaluation 0 5\n"
                        "evaluation 19" + Numbers(0, 63) + "\n"
                        "evaluation 2 300 4\n"
                        "evaluation 2 3x\nevaluation 13 1 2 3 4 5 6 7 8 99999999999\n"
                        "evaluation list\n");
  const std::string& out = run.output;
  EXPECT_NE(out.find("pawn value                       old:100  new:110\n"), std::string::npos) << out;
  for (const char* text : {"ERROR.  evaluation term 300 is not defined\n", "ERROR.  evaluation term -1 is not defined\n",
                           "ERROR.  evaluation term 0 is not defined\n",
                           "this eval term (pawn piece/square table          [19]) requires exactly 64 values.\n",
                           "this eval term requires exactly 1 value.\n",
                           "ERROR.  \"3x\" is not a value for evaluation term 2 (from -10000 to 10000)\n",
                           "ERROR.  \"99999999999\" is not a value for evaluation term 13 (from -10000 to 10000)\n"})
    EXPECT_EQ(Count(out, text), 1u) << text;
  // Only the pawn value changed.
  EXPECT_NE(out.find("  1  pawn value                           110\n"), std::string::npos);
  // 300 lies within the allowed range, so storing the first value of "2 300 4" before counting the
  // values would show up here.
  EXPECT_NE(out.find("  2  knight value                         325\n"), std::string::npos);
  // Eight of the nine values typed for term 13 were acceptable. The old row 0 to 80 shows that one
  // bad value leaves the whole term as it was.
  EXPECT_NE(out.find(" 13  pawn weak [n]                   \n      0  10  20  30  40  50  60  70  80 \n"),
            std::string::npos);
  EXPECT_NE(out.find("------------raw piece values----------------\n"), std::string::npos);
}

TEST(EvaluationCommand, NewPieceValuesReachTheGamePositionAtOnce) {
  std::string directory = MakeTemporaryDirectory();
  // Force mode lets the test play both a4 and Kd7 itself. The last score then covers a position
  // reached by moves after the change, not just the one set up.
  EngineRun run = RunIn(directory,
                        "force\nsetboard 4k3/8/8/8/8/8/PP6/4K3 w - -\nscore\nevaluation 1 130\nscore\n"
                        "a4\nKd7\nscore\n");
  const std::string line = "material evaluation.................";
  size_t first = run.output.find(line + "   2.00\n");
  ASSERT_NE(first, std::string::npos) << run.output;
  // Two pawns at 130 make 2.60 where two at 100 made 2.00, with no new setboard in between.
  size_t second = run.output.find(line + "   2.60\n", first);
  ASSERT_NE(second, std::string::npos) << run.output;
  // Starting one past the second hit demands a further line; starting at it would find the same
  // one again.
  EXPECT_NE(run.output.find(line + "   2.60\n", second + 1), std::string::npos);
  EXPECT_EQ(run.exit_code, 0);
}

TEST(EvaluationCommand, SquareTablesAreTypedRankEightFirst) {
  std::string directory = MakeTemporaryDirectory();
  EngineRun run = RunIn(directory, "evaluation 32" + Numbers(0, 64) + "\nevaluation save " + directory + "/table\n");
  // The first eight values typed form the top rank of the board shown.
  EXPECT_NE(run.output.find("new:\n      0   1   2   3   4   5   6   7  | 8\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("     56  57  58  59  60  61  62  63  | 1\n"), std::string::npos);
  std::string saved = ReadWholeFile(directory + "/table.tpf");
  // The file keeps the typed order, so a saved line can be read back as a command without turning
  // the board over.
  EXPECT_NE(saved.find("evaluation  32" + Numbers(0, 64) + " \n"), std::string::npos);
  EXPECT_EQ(saved.substr(0, 23), "evaluation   1     100\n");
  // With fewer than five characters the subtraction below would wrap around and substr would
  // throw.
  ASSERT_GE(saved.size(), 5u);
  EXPECT_EQ(saved.substr(saved.size() - 5), "\nexit");
}

TEST(PersonalityCommand, SaveThenLoadRestoresEveryTerm) {
  // Term 1 holds a single value, 13 a row of nine, 19 a board of 64 and 56 a set of 72. The
  // extension and selective settings belong to the same file and are changed too.
  std::string directory = MakeTemporaryDirectory();
  // Terms of every shape changed away from their defaults, then saved.
  RunIn(directory, "evaluation 1 97\nevaluation 13" + Numbers(3, 9) + "\nevaluation 19" + Numbers(-30, 64) +
                       "\nevaluation 56" + Numbers(1, 72) +
                       "\nextensions check 0.5\nextensions onerep 0.25\nextensions mate 0\nselective 1 2\n"
                       "personality save tuned\n");
  std::string tuned = ReadWholeFile(directory + "/tuned.tpf");
  ASSERT_NE(tuned.find("evaluation   1      97  -> pawn value"), std::string::npos) << tuned;
  // Comparing the position with 0 ties this text to the very start of the file, settings before
  // terms.
  EXPECT_EQ(tuned.find("# Tolven v22.0 personality file\nextension/onerep      0.25\nextension/check       0.50\n"
                       "extension/mate        0.00\nselective             1 2\nevaluation   1      97  -> "),
            0u);

  // A fresh engine loads it silently and writes the same file again.
  EngineRun loaded = RunIn(directory, "personality load tuned.tpf\npersonality save again\nevaluation save plain\n");
  EXPECT_NE(loaded.output.find("Loading personality file ./tuned.tpf\n"), std::string::npos);
  // "old:" is part of the report a typed change prints, so its absence shows that the load was
  // silent.
  EXPECT_EQ(loaded.output.find("old:"), std::string::npos);
  EXPECT_EQ(loaded.output.find("extension"), std::string::npos);
  EXPECT_EQ(loaded.output.find("null depth"), std::string::npos);
  // Comparing whole files covers every saved setting at once: a value lost or altered by the load
  // would make the second file differ.
  EXPECT_EQ(ReadWholeFile(directory + "/again.tpf"), tuned);

  // The defaults differ, so the load did the work.
  RunIn(directory, "personality save fresh\n");
  EXPECT_NE(ReadWholeFile(directory + "/fresh.tpf"), tuned);
}

TEST(PersonalityCommand, PathsAndNames) {
  std::string directory = MakeTemporaryDirectory();
  EngineRun run = RunIn(directory,
                        "personality save test\npersonality load test\npersonality save sub/x\n"
                        "personality save named.tpf\npersonality load ./test.tpf\n");
  EXPECT_TRUE(PathExists(directory + "/test.tpf"));
  // A name that already ends in .tpf is used as it stands, while plain "test" gets the ending
  // added.
  EXPECT_TRUE(PathExists(directory + "/named.tpf"));
  // ./test names no file: the load takes what "save" wrote under the name.
  EXPECT_EQ(run.output.find("Loading personality file ./test\n"), std::string::npos);
  // Nothing creates the directory sub, so opening the file fails. The message repeats the name as
  // typed, without the ending.
  EXPECT_NE(run.output.find("ERROR.  Unable to open personality file sub/x for writing\n"), std::string::npos);
  size_t first = run.output.find("Loading personality file ./test.tpf\n");
  ASSERT_NE(first, std::string::npos) << run.output;
  // This second line comes from "./test.tpf", which must not gain another "./" in front.
  EXPECT_NE(run.output.find("Loading personality file ./test.tpf\n", first + 1), std::string::npos);
}

TEST(PersonalityCommand, FileNeverRunsShellCommandsNorLoadsItselfForever) {
  std::string directory = MakeTemporaryDirectory();
  // The file holds a shell line with and without leading blanks, a term line with a label and a
  // carriage return, and a load of itself.
  WriteWholeFile(directory + "/evil.tpf",
                 "!touch escaped\n  !touch escaped2\nevaluation 2 333  -> knight value\r\npersonality load evil.tpf\n");
  // No xboard argument is given here, unlike in RunIn, so the engine runs as a console.
  EngineRun run = RunEngine({{}, "display general\npersonality load evil.tpf\nevaluation list\n!touch allowed\nquit\n",
                             directory});
  EXPECT_FALSE(PathExists(directory + "/escaped"));
  EXPECT_FALSE(PathExists(directory + "/escaped2"));
  // The file is read again at each level of nesting, so the message may repeat and only a minimum
  // is checked.
  EXPECT_GE(Count(run.output, "shell commands are not run from this file.\n"), 1u);
  EXPECT_NE(run.output.find("ERROR.  personality files nested too deeply, ./evil.tpf not loaded\n"), std::string::npos);
  // The value is taken although a label and a carriage return follow it on the line.
  EXPECT_NE(run.output.find("  2  knight value                         333\n"), std::string::npos);
  // The console keeps its shell escape.
  EXPECT_TRUE(PathExists(directory + "/allowed"));
  EXPECT_EQ(run.exit_code, 0);
}

using TermCommandTest = CommandTest;

TEST_F(TermCommandTest, ChangesWaitWhileTheEngineSearches) {
  StandardOutputCapture capture;
  int pawn = piece_values[1];
  // The flag is set by hand; no search runs. While it is set, commands that would change or use
  // the terms are expected to return 2, and handled ones 1.
  engine_state->engine_thinking = 1;
  EXPECT_EQ(Run("evaluation 1 150"), 2);
  EXPECT_EQ(Run("personality load x.tpf"), 2);
  EXPECT_EQ(Run("score"), 2);
  EXPECT_EQ(piece_values[1], pawn);
  // Listing reads the terms only.
  EXPECT_EQ(Run("evaluation list"), 1);
  engine_state->engine_thinking = 0;
  EXPECT_EQ(Run("personality"), 1);
  EXPECT_NE(capture.Finish().find("usage:  personality load|save <filename>\n"), std::string::npos);
}

// Breakdown rows fill the gap after their label with dots, which tells them from other output.
std::vector<std::string> ScoreLines(const EngineRun& run) {
  std::vector<std::string> lines;
  for (const std::string& line : run.Lines())
    if (line.find("....") != std::string::npos) lines.push_back(line);
  return lines;
}

// The value text of a breakdown line, its sign turned.
std::string Negated(const std::string& line) {
  // The label takes columns 0 to 35 and the value the next seven, right-aligned.
  std::string value = line.substr(36, 7);
  size_t digit = value.find_first_not_of(' ');
  // Zero has no sign to turn and would otherwise become "-0.00".
  if (value.substr(digit) == "0.00") return value;
  // The minus gives way to a blank in front, which keeps the width: "  -2.00" becomes "   2.00".
  if (value[digit] == '-') return " " + value.substr(0, digit) + value.substr(digit + 1);
  // One leading blank is traded for the minus: "   2.00" becomes "  -2.00". A positive value
  // therefore needs at least one blank before it.
  return value.substr(1, digit - 1) + "-" + value.substr(digit);
}

TEST(ScoreCommand, BreakdownTermsTurnSignWithTheColours) {
  // A middlegame with passed pawns and its colour-mirrored twin.
  const std::string position = "setboard r3k2r/pp3ppp/2n1b3/3pP3/1P6/2N2N2/P4PPP/R3K2R w KQkq -\n";
  // Ranks are reversed, colours swapped and the side to move turned as well. A score given from
  // the mover's side would come out equal here, not negated.
  const std::string mirrored = "setboard r3k2r/p4ppp/2n2n2/1p6/3Pp3/2N1B3/PP3PPP/R3K2R b KQkq -\n";
  std::string directory = MakeTemporaryDirectory();
  std::vector<std::string> white = ScoreLines(RunIn(directory, position + "score\n"));
  std::vector<std::string> black = ScoreLines(RunIn(directory, mirrored + "score\n"));
  // The fixed indexes and the paired loop below rely on both lists having twelve rows.
  ASSERT_EQ(white.size(), 12u);
  ASSERT_EQ(black.size(), 12u);
  EXPECT_EQ(white[0].substr(0, 36), "material evaluation.................");
  EXPECT_EQ(white[11].substr(0, 36), "total evaluation....................");
  EXPECT_EQ(white[2].substr(36 + 7, 2), " (");
  // Only the value column is compared; what follows it on a row is left out.
  for (size_t i = 0; i < white.size(); i++) EXPECT_EQ(Negated(white[i]), black[i].substr(36, 7)) << white[i];
  // A zero would pass the sign check whatever the sign rule, so this row must hold a real value.
  EXPECT_NE(white[2].substr(36, 7), "   0.00");
}

}  // namespace
