/*
 * Feeds single command lines to the interpreter inside the test process and checks the returned
 * code, the table row that was matched, and the change in global state or printed text. A code of
 * 1 means the line was dealt with, 0 that it is no command here, and 2 or 3 that a busy engine
 * held it off. Because the settings are globals, several tests put back what they changed before
 * they end.
 */
#include <string>

#include "driver/commands.h"
#include "driver_fixture.h"
#include "support/engine_run.h"

namespace {

class Interpreter : public CommandTest {
 protected:
  // The keyword of the row a line selects, "" when none.
  std::string Selected(const char* line, int* result = nullptr) {
    // Cleared first so that a line matching no row cannot report the keyword of an earlier line.
    matched_keyword = "";
    StandardOutputCapture capture;
    int code = Run(line);
    capture.Finish();
    if (result) *result = code;
    return matched_keyword;
  }
};

TEST_F(Interpreter, SplitKeepsFenPlacementsWhole) {
  char words[token_buffers][token_size];
  EXPECT_EQ(SplitLine("hash=64M", words, " \t;=/"), 2);
  EXPECT_STREQ(words[0], "hash");
  EXPECT_STREQ(words[1], "64M");
  EXPECT_EQ(SplitLine("  a;;b\tc  ", words, " \t;=/"), 3);
  EXPECT_STREQ(words[2], "c");
  EXPECT_STREQ(words[3], "");
  // Six slashes split, seven do not (the interpreter picks the set).
  Run("4k/5ppp/8/8 w");
  EXPECT_STREQ(tokens[0], "4k");
  EXPECT_EQ(Run("zz rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w"), 0);
  EXPECT_STREQ(tokens[1], "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
  EXPECT_EQ(token_count, 3);
}

TEST_F(Interpreter, SplitStaysWithinItsBuffers) {
  char words[token_buffers][token_size];
  std::string many;
  for (int i = 0; i < 300; i++) many += "w ";
  many.resize(511);
  // The 511 characters hold 256 one-letter words, at the even offsets 0 to 510, so a result of 255
  // shows the last one being dropped at the limit.
  EXPECT_EQ(SplitLine(many.c_str(), words, " "), 255);
  std::string long_word(200, 'q');
  EXPECT_EQ(SplitLine(long_word.c_str(), words, " "), 1);
  EXPECT_EQ(strlen(words[0]), 127u);
}

// The first fitting row wins, not the alphabetically first keyword: "s" gives smpgroup although
// "set" gives settc, so moving a row can change what a short form means.
TEST_F(Interpreter, AbbreviationsFollowTheTableOrder) {
  struct Case {
    const char* typed;
    const char* keyword;
  } cases[] = {
      {"d", "display"}, {"s", "smpgroup"},   {"p", "perspath"}, {"r", "random"},  {"re", "reduce"},
      {"res", "reset"}, {"t", "title"},      {"w", "whisper"},  {"wh", "whisper"}, {"whit", "white"},
      {"bo", "bogus"},  {"boo", "bookpath"}, {"no", "noise"},   {"e", "easy"},    {"f", "flip"},
      {"m", "move"},    {"h", "history"},    {"i", "ics"},      {"le", "learn"},  {"set", "settc"},
      {"v", "variant"}, {"g", "go"},         {"po", "ponder"},
  };
  for (const Case& c : cases) EXPECT_EQ(Selected(c.typed), c.keyword) << c.typed;
  EXPECT_EQ(Selected("x"), "xboard");
}

TEST_F(Interpreter, ExactKeywordsAreNeverAbbreviated) {
  for (const char* typed : {"bl", "un", "rem", "hin", "pi", "pr", "pos", "blac", "ed", "boo2", "ste"}) {
    int result = 7;
    EXPECT_EQ(Selected(typed, &result), "") << typed;
    EXPECT_EQ(result, 0) << typed;
  }
}

TEST_F(Interpreter, XboardOnlyWordsAreNoCommandsAtTheConsole) {
  int result = 7;
  // The row is still found at the console, and only the result 0 tells that the word is not
  // accepted there, so both have to be checked.
  EXPECT_EQ(Selected("random", &result), "random");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Selected(".", &result), ".");
  EXPECT_EQ(result, 0);
  xboard_mode = 1;
  Selected("beep", &result);
  EXPECT_EQ(result, 1);
}

TEST_F(Interpreter, SecondWordCreateAndFenShape) {
  EXPECT_EQ(Selected("mybook create games.pgn"), "create");
  // A first word that matched earlier wins over the second-word row.
  EXPECT_EQ(Selected("book create"), "book");
  EXPECT_EQ(Selected("black create"), "black");
  matched_keyword = "";
  // With the engine marked as thinking, a bare placement returns the busy code 2, which shows that
  // it was recognised as a position and not as an unknown word.
  engine_state->engine_thinking = 1;
  EXPECT_EQ(Run("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"), 2);
  engine_state->engine_thinking = 0;
}

TEST_F(Interpreter, CommentsEmptyLinesAndTheShellEscape) {
  EXPECT_EQ(Run(""), 1);
  EXPECT_EQ(Run(" ;; "), 1);
  EXPECT_EQ(Run("# anything at all"), 1);
  // The escape needs "!" as the first character; after a blank the line is an unknown command.
  EXPECT_EQ(Run(" !echo"), 0);
  std::string directory = MakeTemporaryDirectory();
  std::string mark = directory + "/ran";
  std::string line = "!touch " + mark;
  EXPECT_EQ(Run(line.c_str()), 1);
  EXPECT_TRUE(PathExists(mark));
  std::string second = directory + "/blocked";
  line = "!touch " + second;
  // The same line is refused twice, first by the flag and then by xboard mode with the flag back
  // on, and one look for the missing file covers both. The code stays 1 either way.
  shell_escape_allowed = 0;
  StandardOutputCapture capture;
  EXPECT_EQ(Run(line.c_str()), 1);
  capture.Finish();
  shell_escape_allowed = 1;
  xboard_mode = 1;
  EXPECT_EQ(Run(line.c_str()), 1);
  EXPECT_FALSE(PathExists(second));
}

TEST_F(Interpreter, BusyTestRefusesWithoutActing) {
  engine_state->engine_pondering = 1;
  EXPECT_EQ(Run("go"), 2);
  EXPECT_EQ(Run("mn 7"), 1);
  EXPECT_EQ(engine_state->game_move_number, 7);
  // Code 3 comes back with the request not carried out: "new" only raises its pending flag, and
  // "force" leaves force_mode at 0.
  EXPECT_EQ(Run("new"), 3);
  EXPECT_EQ(new_game_pending, 1);
  EXPECT_EQ(Run("force"), 3);
  EXPECT_EQ(force_mode, 0);
  EXPECT_EQ(Run("mt 2"), 3);
  EXPECT_EQ(Run("time 100"), 2);
  // The search threads write to the log.
  FILE* log = log_stream;
  EXPECT_EQ(Run("log off"), 2);
  EXPECT_EQ(log_stream, log);
  xboard_mode = 1;
  StandardOutputCapture capture;
  EXPECT_EQ(Run("time 100"), 1);
  capture.Finish();
  new_game_pending = 0;
}

TEST_F(Interpreter, AbbreviationsReachTheirCommands) {
  StandardOutputCapture capture;
  EXPECT_EQ(Run("rating 2000 1800"), 1);
  EXPECT_EQ(Run("usag"), 1);
  EXPECT_EQ(Run("varia"), 1);
  EXPECT_EQ(capture.Finish(), "usage:  usage <percentage>\ncommand=[varia]\n");
}

TEST_F(Interpreter, MoveNumberNeedsAPositiveNumber) {
  StandardOutputCapture capture;
  EXPECT_EQ(Run("mn"), 1);
  EXPECT_EQ(Run("mn 0"), 1);
  EXPECT_EQ(Run("mn -4"), 1);
  EXPECT_EQ(engine_state->game_move_number, 1);
  EXPECT_EQ(Run("mn 12"), 1);
  EXPECT_EQ(engine_state->game_move_number, 12);
  std::string text = capture.Finish();
  EXPECT_EQ(text.find("usage:  mn <number>\n"), 0u);
  EXPECT_NE(text.find("move number set to 12\n"), std::string::npos);
}

TEST_F(Interpreter, DirectoriesAndLists) {
  StandardOutputCapture capture;
  Run("tbpath (/tb/a;/tb/b)");
  EXPECT_STREQ(tb_dirs, "/tb/a;/tb/b");
  Run("tbpath (/tb/c");
  EXPECT_STREQ(tb_dirs, "/tb/a;/tb/b");
  Run("perspath=/p/q");
  EXPECT_STREQ(personality_dir, "/p/q");
  Run("bookp /nowhere");
  EXPECT_STREQ(book_dir, ".");
  std::string long_path(300, 'z');
  Run(("logpath " + long_path).c_str());
  EXPECT_EQ(strlen(log_dir), 127u);
  std::string text = capture.Finish();
  EXPECT_NE(text.find("ERROR multiple paths must be enclosed in ( and )"), std::string::npos);
  CopyBoundedText(tb_dirs, "./TB", directory_size);
  CopyBoundedText(personality_dir, ".", directory_size);
  CopyBoundedText(log_dir, ".", directory_size);
}

TEST_F(Interpreter, XboardModeOnce) {
  StandardOutputCapture capture;
  Run("xboard");
  Run("winboard");
  std::string text = capture.Finish();
  EXPECT_EQ(engine_state->display_mask, 0xc40);
  EXPECT_EQ(ansi_enabled, 0);
  // Each greeting appears once in the exact text, so the second switch command printed nothing.
  EXPECT_EQ(text, "\ntellicsnoalias set 1 Tolven v22.0 (1 cpus)\ntellicsnoalias kibitz Hello from Tolven v22.0! (1 cpus)\n");
  ansi_enabled = 1;
}

}  // namespace
