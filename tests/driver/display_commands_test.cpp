// The display, information and help commands through the real program.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver_fixture.h"
#include "support/engine_run.h"

namespace {

// Each call starts the program afresh, so settings do not carry over from one call to the next;
// files left in the directory do.
EngineRun RunIn(const std::string& directory, const std::string& input, std::vector<std::string> arguments = {}) {
  EngineLaunch launch;
  launch.working_directory = directory;
  launch.arguments = arguments;
  launch.input = input;
  return RunEngine(launch);
}

TEST(DisplayCommand, WordsAndAbbreviationsChangeTheMask) {
  struct Case {
    const char* words;
    const char* listed;
  };
  // xboard mode leaves of the listed bits only the move numbers.
  const Case cases[] = {
      {"", "display move numbers in variations.\n"},
      {"display n\ndisplay t\n", "display time for moves\ndisplay move numbers in variations.\n"},
      {"display nomovenum\ndisplay m\n", "display move numbers in variations.\n"},
      {"display nodes\ndisplay ply\n", "display move numbers in variations.\n"
                                       "display ply-1 node counts every iteration.\n"
                                       "display ply-1 moves and evaluations.\n"},
      {"display moves\ndisplay nono\ndisplay noply1\n", "display ply-1 moves as they are searched.\n"
                                                        "display move numbers in variations.\n"},
      {"display x\ndisplay stats\ndisplay ext\ndisplay ch\ndisplay v\n",
       "display variation when it changes.\ndisplay variation at end of iteration.\ndisplay basic search stats.\n"
       "display extended search stats.\ndisplay move numbers in variations.\n"},
  };
  std::string directory = MakeTemporaryDirectory();
  for (const Case& c : cases) {
    EngineRun run = RunIn(directory, std::string(c.words) + "display *\n", {"xboard"});
    const std::string greeting = "tellicsnoalias kibitz Hello from Tolven v22.0! (1 cpus)\n";
    size_t start = run.output.find(greeting);
    // Without this check a missing greeting would make the sum below wrap round and compare some
    // unrelated part of the output.
    ASSERT_NE(start, std::string::npos);
    // Everything after the greeting is compared, so the changes themselves must print nothing in
    // xboard mode.
    EXPECT_EQ(run.output.substr(start + greeting.size()), c.listed) << c.words;
  }
}

TEST(DisplayCommand, ChangesReportAfterTheChange) {
  std::string directory = MakeTemporaryDirectory();
  // The report on "general" is itself an informational message. Switched off, it is already
  // suppressed when its report is due; switched on again, it is heard.
  EngineRun run = RunIn(directory, "display nogeneral\ndisplay general\ndisplay nostats\ndisplay\n");
  EXPECT_EQ(run.output.find("don't display informational messages.\n"), std::string::npos);
  EXPECT_NE(run.output.find("White(1): display informational messages.\n"), std::string::npos);
  EXPECT_NE(run.output.find("don't.display statistics at end of each search.\n"), std::string::npos);
  // The board of the game follows the last prompt.
  size_t last = run.output.find("don't.display statistics at end of each search.\nWhite(1): \n");
  ASSERT_NE(last, std::string::npos);
  EXPECT_NE(run.output.find("    8  |<R>|<N>|<B>|<Q>|<K>|", last), std::string::npos)
      << run.output;
}

TEST(SwitchCommands, UsageTextsAndSettingReports) {
  std::string directory = MakeTemporaryDirectory();
  EngineRun run = RunIn(directory,
                        "alarm\nalarm maybe\nalarm off\nansi\nansi maybe\nansi off\n"
                        "speech\nspeech maybe\nspeech on\nspeech maybe\nspeech off\n"
                        "output\noutput wide\noutput long\noutput short\n");
  // Prompts in a row stand for commands that answered nothing: "alarm off", "ansi maybe" and "ansi
  // off". A wrong word is treated differently by each command: "alarm" gives its usage, "ansi" is
  // silent, "speech" reports the present state, and "output" gives both usage and state.
  const std::string expected =
      "White(1): usage:  alarm on|off\n"
      "White(1): usage:  alarm on|off\n"
      "White(1): White(1): usage:  ansi on|off\n"
      "White(1): White(1): White(1): usage:  speech on|off\n"
      "White(1): Audio output disabled\n"
      "White(1): Audio output enabled\n"
      "White(1): Audio output enabled\n"
      "White(1): Audio output disabled\n"
      "White(1): usage:  output long|short\n"
      "White(1): usage:  output long|short\n"
      "output moves in short algebraic format\n"
      "White(1): output moves in long algebraic format\n"
      "White(1): output moves in short algebraic format\n"
      "White(1): ";
  size_t start = run.output.find("White(1): usage:  alarm");
  ASSERT_NE(start, std::string::npos) << run.output;
  // The comparison runs to the end of the output, so one extra or missing line anywhere fails the
  // test.
  EXPECT_EQ(run.output.substr(start), expected);
}

TEST(InfoCommand, SettingsSummaryByTimeControl) {
  std::string directory = MakeTemporaryDirectory();
  EngineRun run = RunIn(directory, "info\n");
  const std::string& out = run.output;
  size_t start = out.find("White(1): Tolven version 22.0\nhash table memory =      ");
  ASSERT_NE(start, std::string::npos) << out;
  // The sizes of the two hash tables are not fixed here, so the text is matched in pieces around
  // them, each search starting from the piece before.
  size_t pawns = out.find(" bytes.\npawn hash table memory = ", start);
  ASSERT_NE(pawns, std::string::npos);
  // The search starts 8 characters on, past the " bytes." and line end that close the first size,
  // at the start of the pawn table's line.
  EXPECT_NE(out.find(" bytes.\nEGTB cache memory =         1M bytes.\n"
                     "60 moves/30 minutes 0 seconds primary time control\n"
                     "30 moves/15 minutes 0 seconds secondary time control\n"
                     "frequency (freq)..............1.00\nstatic evaluation (eval)......0.10\n"
                     "learning (learn)..............1.00\nWhite(1): ",
                     pawns + 8),
            std::string::npos)
      << out;
}

using InfoTest = CommandTest;

// The settings are written straight into the engine's state and the command is run in this
// process, which reaches kinds of control without typing the commands that would set them up.
TEST_F(InfoTest, EveryKindOfControlReportsItsIncrement) {
  struct Case {
    int sudden_death;
    const char* lines;
  };
  // Times are in hundredths of a second: 30000 is 300 seconds, or 5 minutes, 15000 is 2 minutes 30
  // seconds, and 9000 is 90 seconds. Kind 2 shows the second time as "game/2 minutes", without the
  // 30 seconds. Kind 3 matches no form and prints no line at all, not even the increment.
  const Case cases[] = {
      {1, " game/5 minutes primary time control\nincrement 90 seconds.\n"},
      {2, "40 moves/5 minutes primary time control\ngame/2 minutes secondary time control\nincrement 90 seconds.\n"},
      {0, "40 moves/5 minutes 0 seconds primary time control\n20 moves/2 minutes 30 seconds secondary time control\n"
          "increment 90 seconds.\n"},
      {3, ""},
  };
  for (const Case& c : cases) {
    EngineState& state = *engine_state;
    state.sudden_death = c.sudden_death;
    state.control_moves = 40;
    state.control_time = 30000;
    state.second_control_moves = 20;
    state.second_control_time = 15000;
    state.time_increment = 9000;
    StandardOutputCapture capture;
    EXPECT_EQ(Run("info"), 1);
    std::string text = capture.Finish();
    size_t start = text.find(" bytes.\nEGTB cache memory = ");
    ASSERT_NE(start, std::string::npos) << text;
    // Adding 8 steps over the line end inside the text just found. The next line end closes the
    // cache line, and the character after it begins the time control lines. What lies between
    // there and "frequency (freq)" must match in full, so extra lines are caught too.
    start = text.find('\n', start + 8) + 1;
    EXPECT_EQ(text.substr(start, text.find("frequency (freq)") - start), c.lines) << c.sudden_death;
  }
}

// A help file of a list, a long topic and a short one.
std::string HelpFile() {
  // The part up to the first "<end>" is what "help" alone prints. It holds a line that looks like
  // a topic, to show that such a line does not end the list.
  std::string text = "commands:\n  alpha\n<beta topic>\n<end>\n<alpha>\n";
  // Thirty lines are more than the 24 after which a page break could come.
  for (int i = 1; i <= 30; i++) text += "line " + std::to_string(i) + "\n";
  // This topic has carriage returns before its line ends, and a line after its "<end>" that must
  // not be shown.
  text += "<end>\n<gamma>\r\nshort text\r\n<end>\r\nafter\n";
  return text;
}

TEST(HelpCommand, TopicsPagesAndMissingFile) {
  std::string directory = MakeTemporaryDirectory();
  // This run has to come before the help file is written.
  EngineRun missing = RunIn(directory, "help\n");
  EXPECT_NE(missing.output.find("ERROR.  Unable to open \"tolven.hlp\" -- help unavailable\n"), std::string::npos);

  WriteWholeFile(directory + "/tolven.hlp", HelpFile());
  // The two "mn" lines follow the long topic: a page break that waited for a key would swallow one
  // of them.
  EngineRun run = RunIn(directory, "help\nhelp delta\nhelp gamma\nhelp alpha\nmn 7\nmn 8\n");
  const std::string& out = run.output;
  // Topic lines met on the way are text.
  EXPECT_NE(out.find("White(1): commands:\n  alpha\n<beta topic>\nWhite(1): "), std::string::npos) << out;
  EXPECT_NE(out.find("Sorry, no help available for \"delta\"\n"), std::string::npos);
  // The topic is found although its title line ends in a carriage return, and the carriage return
  // of the text comes out as a blank. The prompt right after it shows that reading stopped at
  // "<end>".
  EXPECT_NE(out.find("White(1): short text \nWhite(1): "), std::string::npos);
  // Through a pipe no page break waits: the next line is the next command.
  EXPECT_NE(out.find("line 23\nline 24\n"), std::string::npos);
  EXPECT_NE(out.find("line 30\nWhite(1): move number set to 7\nWhite(7): move number set to 8\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("<return> for more"), std::string::npos);
}

TEST(HelpCommand, TheShippedHelpFileCoversItsTopics) {
  std::string text = ReadWholeFile(std::string(TOLVEN_SOURCE_DIR) + "/tolven.hlp");
  ASSERT_FALSE(text.empty());
  std::string directory = MakeTemporaryDirectory();
  // The engine runs in a fresh directory, so the shipped file is copied there for it to find.
  WriteWholeFile(directory + "/tolven.hlp", text);
  std::string input = "help\n\n";
  std::vector<std::string> topics = {"evaluation", "personality", "display", "read", "savegame", "list", "score"};
  for (const std::string& topic : topics) input += "help " + topic + "\n";
  EngineRun run = RunIn(directory, input);
  for (const std::string& topic : topics) {
    EXPECT_EQ(run.output.find("Sorry, no help available for \"" + topic + "\""), std::string::npos) << topic;
    // The text of a topic has to begin with the topic's own word, directly after the prompt.
    EXPECT_NE(run.output.find("White(1): " + topic), std::string::npos) << topic;
  }
  EXPECT_EQ(run.output.find("<end>"), std::string::npos);
  // end gets its value in the body before the step "start = end + 1" reads it. The loop needs a
  // line end on the last line as well: for "ab" and a line end, end is 2, start becomes 3, the
  // size, and the walk stops. The length checked leaves the line end out.
  for (size_t start = 0, end; start < text.size(); start = end + 1) {
    end = text.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - start, 127u);
  }
}

}  // namespace

namespace {

// The placement part of a FEN for every board "display" printed, in order:
// "-X-" is a white man, "<x>" a black one.
std::vector<std::string> ShownBoards(const std::string& output) {
  // A line counts as a rank if the whole of it has this form: blanks, the rank's digit, two blanks
  // and the cells between bars. The second group keeps the inner bars but not the outer ones.
  static const std::regex rank_line(" +([1-8])  \\|(.*)\\|");
  std::vector<std::string> boards;
  std::string placement;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (!std::regex_match(line, match, rank_line)) continue;
    std::string cells = match[2].str();
    int empty = 0;
    // A cell is three characters and a bar follows it, hence the step of 4. Eight cells make 31
    // characters, the last one starting at 28.
    for (size_t at = 0; at + 3 <= cells.size(); at += 4) {
      std::string cell = cells.substr(at, 3);
      // The bracket tells the side and the letter the man; Black's letter is made small as in a
      // FEN. A cell that starts with anything else counts as empty.
      char man = cell[0] == '-' ? cell[1] : cell[0] == '<' ? static_cast<char>(tolower(cell[1])) : 0;
      if (!man) {
        empty++;
        continue;
      }
      // A run of empty squares is written out when a man ends it, and once more after the loop for
      // a run that reaches the edge: four empty squares, a white king and three empty ones give
      // "4K3".
      if (empty) placement += std::to_string(empty);
      empty = 0;
      placement += man;
    }
    if (empty) placement += std::to_string(empty);
    // Ranks come from 8 down to 1, so rank 1 completes a board and gets no slash after it.
    if (match[1] != "1") {
      placement += "/";
      continue;
    }
    boards.push_back(placement);
    placement.clear();
  }
  return boards;
}

TEST(DisplayCommand, ShowsTheGamePositionAfterEveryCommand) {
  const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
  const std::string set_up = "4k3/8/8/8/8/8/4P3/4K3";
  // Six "display" commands, six boards. "undo" takes back Kd6 alone. "reset 1" returns to Black's
  // first move, with e4 still played. "remove" takes back Kf2 and Kg6, which leaves the black king
  // on f7. In "edit", "#" clears the board and "c" changes to Black before Kh8.
  EngineRun run = RunIn(MakeTemporaryDirectory(),
                        "xboard\nforce\nsetboard " + set_up + " w - -\ndisplay\ne4\nKe7\nKd2\nKd6\nundo\ndisplay\n"
                        "reset 1\ndisplay\nKf7\nKf2\nKg6\nremove\ndisplay\n"
                        "edit\n#\nKa1\nc\nKh8\n.\ndisplay\nnew\ndisplay\n");
  std::vector<std::string> expected = {set_up, "8/4k3/8/8/4P3/8/3K4/8", "4k3/8/8/8/4P3/8/8/4K3",
                                       "8/5k2/8/8/4P3/8/8/4K3", "7k/8/8/8/8/8/8/K7", start};
  // The whole list is compared, so a command that printed a board unasked would fail the test as
  // well.
  EXPECT_EQ(ShownBoards(run.output), expected) << run.output;
}

TEST(DisplayCommand, ShowsTheGamePositionWhileTheEngineThinks) {
  const std::string set_up = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R";
  // An interface's input is read during the search: "display" comes in while the engine thinks.
  EngineRun run = RunIn(MakeTemporaryDirectory(), "xboard\nsetboard " + set_up + " w KQ -\nst 2\ngo\ndisplay\n");
  std::vector<std::string> boards = ShownBoards(run.output);
  ASSERT_EQ(boards.size(), 1u) << run.output;
  // The board shown must be the one of the game and not a position the search has reached at that
  // moment.
  EXPECT_EQ(boards[0], set_up);
  // The board comes before the engine's move, so the command was answered during the search and
  // not kept until its end.
  EXPECT_LT(run.output.find("    8  |"), run.output.find("\nmove ")) << run.output;
}

}  // namespace
