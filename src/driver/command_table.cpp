/*
 * Turns one typed line into the call of a handler. ExecuteCommand splits the global command_line
 * into the global tokens, deals with blank lines, comments and shell lines itself, and then runs
 * the first table row that fits. Handlers take their arguments from tokens and token_count, and
 * matched_keyword tells them which row chose them. The result is 0 when no row fits, 2 when the
 * row has to wait for an idle engine, and otherwise what the handler returns. RunNestedCommand
 * sends a line of its own down the same path and so overwrites the shared line and words.
 */
#include <cstdarg>
#include <cstring>

#include "driver/commands.h"
#include "platform/console.h"

// Belongs to the line that ExecuteCommand split last. A nested command replaces the count together
// with the words, so a handler must take what it needs from both before it starts one.
int token_count = 0;
// Zero makes ExecuteCommand answer a shell line with a message instead of running it. In xboard
// mode such a line is dropped before this flag is looked at.
int shell_escape_allowed = 1;
// Points at a string literal, so nothing has to free it. It stays empty until the first row is
// run.
const char* matched_keyword = "";

namespace {

// A prefix row takes any abbreviation of its keyword. An exact row takes the full word alone,
// which leaves short forms to other rows: w passes the exact white row and selects whisper. The
// last two modes look at the second word and at the slashes in the first.
enum MatchMode { match_prefix, match_exact, match_second_word, match_fen_shape };

struct CommandRow {
  // The handler sees this text through matched_keyword, so rows that share a handler, such as
  // logpath and bookpath, can be told apart.
  const char* keyword;
  MatchMode match;
  // The busy test: refused with 2 while the engine thinks or ponders.
  bool needs_idle;
  CommandHandler handler;
  // A typed first word that does not select this row.
  const char* excluded = nullptr;
};

// The order is part of the language: an abbreviation selects the first row it fits.
const CommandRow command_table[] = {
    {".", match_prefix, false, RunProgressCommand},
    {"accepted", match_prefix, false, RunAcceptedCommand},
    {"adaptive", match_prefix, false, RunAdaptiveCommand},
    {"alarm", match_prefix, false, RunAlarmCommand},
    {"analyze", match_prefix, true, RunAnalyzeCommand},
    {"annotate", match_prefix, true, RunAnnotateCommand},
    {"annotateh", match_prefix, true, RunAnnotateCommand},
    {"annotatet", match_prefix, true, RunAnnotateCommand},
    {"ansi", match_prefix, false, RunAnsiCommand},
    {"batch", match_prefix, false, RunBatchCommand},
    {"beep", match_prefix, false, RunBeepCommand},
    // Its searches must never start inside a running search.
    {"bench", match_prefix, true, RunBenchCommand},
    {"bk", match_prefix, false, RunBookLineCommand},
    {"white", match_exact, true, RunWhiteCommand},
    {"black", match_exact, true, RunBlackCommand},
    {"bogus", match_prefix, false, RunBogusCommand},
    {"bookw", match_exact, false, RunBookWeightsCommand},
    {"book", match_exact, false, RunBookCommand},
    // "help create" asks for the page, it builds no book "help.bin".
    {"create", match_second_word, false, RunBookCreateCommand, "help"},
    {"channel", match_prefix, false, RunChannelCommand},
    {"cache", match_prefix, false, RunCacheCommand},
    {"clock", match_prefix, false, RunClockCommand},
    {"computer", match_prefix, false, RunComputerCommand},
    {"display", match_prefix, false, RunDisplayCommand},
    {"depth", match_exact, false, RunDepthCommand},
    {"draw", match_prefix, false, RunDrawCommand},
    {"drawscore", match_prefix, false, RunDrawScoreCommand},
    {"easy", match_prefix, true, RunEasyCommand},
    {"echo", match_prefix, false, RunNoOpCommand},
    {"title", match_prefix, false, RunNoOpCommand},
    {"edit", match_prefix, true, RunEditCommand, "ed"},
    {"egtb", match_prefix, false, RunEgtbCommand},
    {"end", match_prefix, false, RunEndCommand},
    {"quit", match_prefix, false, RunEndCommand},
    {"eot", match_prefix, false, RunNoOpCommand},
    {"evaluation", match_prefix, false, RunEvaluationCommand},
    {"evtest", match_prefix, true, RunEvtestCommand},
    {"exit", match_prefix, false, RunExitCommand},
    {"extensions", match_prefix, false, RunExtensionsCommand},
    {"flag", match_exact, false, RunFlagCommand},
    {"flip", match_prefix, true, RunFlipCommand},
    {"flop", match_prefix, true, RunFlopCommand},
    {"force", match_prefix, false, RunForceCommand},
    {"go", match_prefix, true, RunGoCommand},
    {"move", match_prefix, true, RunGoCommand},
    {"history", match_prefix, false, RunHistoryCommand},
    {"hard", match_prefix, false, RunHardCommand},
    {"hash", match_prefix, true, RunHashCommand},
    {"hashp", match_prefix, true, RunPawnHashCommand},
    {"help", match_prefix, false, RunHelpCommand},
    {"hint", match_exact, false, RunHintCommand},
    {"ics", match_prefix, false, RunIcsCommand},
    {"input", match_prefix, true, RunInputCommand},
    {"info", match_prefix, false, RunInfoCommand},
    {"kibitz", match_prefix, false, RunKibitzCommand},
    {"learn", match_prefix, false, RunLearnCommand},
    {"level", match_prefix, false, RunLevelCommand},
    {"list", match_prefix, false, RunListCommand},
    {"load", match_prefix, true, RunLoadCommand},
    // The search threads write to the log: it changes only between searches.
    {"log", match_prefix, true, RunLogCommand},
    {"smpgroup", match_prefix, false, RunSmpGroupCommand},
    {"smpmin", match_prefix, false, RunSmpMinCommand},
    {"smpmt", match_prefix, false, RunThreadsCommand},
    {"mt", match_prefix, false, RunThreadsCommand},
    {"smpnice", match_prefix, false, RunSmpNiceCommand},
    {"smproot", match_prefix, false, RunSmpRootCommand},
    {"mn", match_prefix, false, RunMoveNumberCommand},
    {"mode", match_prefix, false, RunModeCommand},
    {"name", match_prefix, false, RunNameCommand},
    {"new", match_prefix, false, RunNewCommand},
    {"noise", match_prefix, false, RunNoiseCommand},
    {"operator", match_prefix, false, RunOperatorCommand},
    {"otime", match_prefix, false, RunOpponentTimeCommand},
    {"output", match_prefix, false, RunOutputCommand},
    {"logpath", match_prefix, false, RunPathCommand},
    {"perspath", match_prefix, false, RunPathCommand},
    {"bookpath", match_prefix, false, RunPathCommand},
    {"tbpath", match_prefix, false, RunPathCommand},
    {"perf", match_prefix, true, RunPerfCommand},
    {"perft", match_prefix, true, RunPerftCommand},
    {"personality", match_prefix, false, RunPersonalityCommand},
    {"pgn", match_prefix, false, RunPgnTagCommand},
    {"ping", match_exact, false, RunPingCommand},
    {"playother", match_exact, false, RunPlayOtherCommand},
    {"ponder", match_prefix, true, RunPonderCommand},
    {"post", match_exact, false, RunPostCommand},
    {"nopost", match_exact, false, RunNoPostCommand},
    {"protover", match_exact, false, RunProtoverCommand},
    {"random", match_prefix, false, RunRandomCommand},
    {"rating", match_prefix, false, RunRatingCommand},
    {"reduce", match_prefix, false, RunReduceCommand},
    {"remove", match_exact, true, RunRemoveCommand},
    {"reset", match_prefix, true, RunResetCommand},
    {"read", match_prefix, true, RunReadCommand},
    {"reada", match_prefix, true, RunReadCommand},
    {"rejected", match_prefix, false, RunRejectedCommand},
    {"resign", match_prefix, false, RunResignCommand},
    {"result", match_prefix, false, RunResultCommand},
    {"savegame", match_prefix, false, RunSaveGameCommand},
    {"savepos", match_prefix, false, RunSavePositionCommand},
    {"search", match_prefix, true, RunSearchMoveCommand},
    {"selective", match_prefix, false, RunSelectiveCommand},
    {"settc", match_prefix, true, RunSetClocksCommand},
    {"setboard", match_prefix, true, RunSetBoardCommand},
    {"", match_fen_shape, true, RunSetBoardCommand},
    {"score", match_prefix, true, RunScoreCommand},
    {"sd", match_prefix, false, RunSearchDepthCommand},
    {"show", match_prefix, false, RunShowCommand},
    {"sn", match_prefix, false, RunSearchNodesCommand},
    {"speech", match_prefix, false, RunSpeechCommand},
    {"st", match_exact, false, RunSearchTimeCommand},
    {"surplus", match_prefix, false, RunSurplusCommand},
    {"swindle", match_prefix, false, RunSwindleCommand},
    {"tags", match_prefix, false, RunTagsCommand},
    {"test", match_prefix, true, RunTestCommand},
    // Busy only at the console: the interface's clock update always runs.
    {"time", match_prefix, false, RunTimeCommand},
    {"timebook", match_prefix, false, RunTimeBookCommand},
    {"timeleft", match_prefix, false, RunTimeLeftCommand},
    {"trace", match_prefix, false, RunTraceCommand},
    // It reads standard input itself: never inside a running search.
    {"tt", match_prefix, true, RunTimeTrialCommand},
    {"undo", match_exact, true, RunUndoCommand},
    {"usage", match_prefix, false, RunUsageCommand},
    {"variant", match_prefix, true, RunVariantCommand},
    {"whisper", match_prefix, false, RunWhisperCommand},
    {"wild", match_prefix, false, RunWildCommand},
    {"white", match_prefix, true, RunWhiteCommand},
    {"xboard", match_prefix, false, RunXboardCommand},
    {"winboard", match_prefix, false, RunXboardCommand},
    {"?", match_prefix, false, RunMoveNowCommand},
};

int CountSlashes(const char* text) {
  int count = 0;
  for (; *text; text++) count += *text == '/';
  return count;
}

// Reads tokens[0], so the line must have been split into at least one word. The excluded word is
// compared in full: ed does not select edit, but edi does.
bool RowMatches(const CommandRow& row) {
  const char* word = tokens[0];
  if (row.excluded && strcmp(word, row.excluded) == 0) return false;
  switch (row.match) {
    case match_prefix:
      return MatchCommandKeyword(row.keyword, word);
    case match_exact:
      return strcmp(row.keyword, word) == 0;
    case match_second_word:
      // Here the first word is a name and the keyword follows it. Rows higher in the table still
      // come first, so "book create" goes to the book row.
      return token_count > 1 && strcmp(tokens[1], row.keyword) == 0;
    case match_fen_shape:
      // ExecuteCommand leaves slashes inside words only when the line holds seven or more, so on
      // shorter counts this mode finds none.
      return CountSlashes(word) > 3;
  }
  return false;
}

}  // namespace

// The row count comes from the size of the array, so a new row needs no change here. A negative
// index gives nullptr too.
const char* CommandTableKeyword(int index) {
  int rows = static_cast<int>(sizeof command_table / sizeof command_table[0]);
  return index >= 0 && index < rows ? command_table[index].keyword : nullptr;
}

// Compares only as many characters as were typed. The word ann fits annotate, but annotateh does
// not, because its ninth character meets the keyword's terminating zero; that is why the longer
// form has a row of its own. An empty typed word fits every keyword, so callers should pass a real
// one.
int MatchCommandKeyword(const char* keyword, const char* typed) {
  size_t length = strlen(typed);
  return strncmp(keyword, typed, length) == 0 ? 1 : 0;
}

// Returns the number of words stored, at most max_tokens; further words on the line are dropped.
// It reads from a copy made before the words are cleared, so the line may itself lie in that
// array.
int SplitLine(const char* line, char (*words)[token_size], const char* delimiters) {
  char work[command_line_size];
  CopyBoundedText(work, line, sizeof work);
  // Every slot is emptied, not just those about to be filled, so a word past the count reads as an
  // empty string and not as a leftover of the previous line.
  for (int i = 0; i < max_tokens; i++) words[i][0] = 0;
  int count = 0;
  const char* cursor = work;
  while (count < max_tokens) {
    // A run of delimiters is skipped as a whole, so it yields no empty words.
    cursor += strspn(cursor, delimiters);
    if (!*cursor) break;
    size_t length = strcspn(cursor, delimiters);
    // An overlong word keeps its first 127 characters.
    size_t kept = length < token_size - 1 ? length : token_size - 1;
    memcpy(words[count], cursor, kept);
    words[count][kept] = 0;
    count++;
    // Moves on by the full length and not by what was kept. The tail of a word of 200 characters
    // is thus lost and does not turn up as a second word.
    cursor += length;
  }
  return count;
}

int EngineIsBusy() { return engine_state->engine_thinking || engine_state->engine_pondering; }

int ExecuteCommand(SearchBlock* block) {
  // A FEN placement holds seven slashes: they must not split it.
  const char* delimiters = CountSlashes(command_line) >= 7 ? " \t;=" : " \t;=/";
  // With the slash as a delimiter, "level 40/5" becomes the three words level, 40 and 5.
  token_count = SplitLine(command_line, tokens, delimiters);
  if (token_count == 0) return 1;
  if (tokens[0][0] == '#') return 1;
  // Tests the raw line, so the mark counts only in the very first column; after a blank it is part
  // of an ordinary word.
  if (command_line[0] == '!') {
    if (xboard_mode) return 1;
    if (!shell_escape_allowed) {
      printf("shell commands are not run from this file.\n");
      fflush(stdout);
      return 1;
    }
    // Pending output goes out first, so that it appears ahead of what the shell command prints.
    fflush(stdout);
    RunShellCommand(command_line + 1);
    return 1;
  }
  for (const CommandRow& row : command_table) {
    if (!RowMatches(row)) continue;
    // The first fitting row decides even when it is refused: no later row gets the word.
    if (row.needs_idle && EngineIsBusy()) return 2;
    // The keyword of the FEN row is empty, so its handler is given the name setboard, as if that
    // had been typed.
    matched_keyword = row.match == match_fen_shape ? "setboard" : row.keyword;
    return row.handler(block);
  }
  return 0;
}

// Formats a line into command_line and runs it at once. Only matched_keyword is put back
// afterwards; command_line, tokens and token_count keep the nested line's contents.
int RunNestedCommand(SearchBlock* block, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // Text that does not fit is cut. No argument may point into command_line, because vsnprintf must
  // not read from the buffer it is writing.
  vsnprintf(command_line, sizeof command_line, format, arguments);
  va_end(arguments);
  // The outer command's handler still runs under its own keyword.
  const char* outer_keyword = matched_keyword;
  int result = ExecuteCommand(block);
  matched_keyword = outer_keyword;
  return result;
}

// The result 1 marks the word as handled, where 0 would report it as no command.
int RunNoOpCommand(SearchBlock* block) { return 1; }
