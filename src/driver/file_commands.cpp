/*
 * Handles commands for logs, paths, command files and move-generator timing, and holds the line
 * reader that personality loading shares. Handlers that take a file name split command_line again
 * with separators that leave '/' in the word. RunInputCommand changes where later commands come
 * from, and RunExitCommand or a file that does not open leads back to standard input.
 * RunEndCommand stops the search, closes the shared streams and ends the program.
 */
#include <cstring>
#include <ctime>

#include "book/book.h"
#include "driver/commands.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "tools/tools.h"

// The deepest perft the move store and the per-ply arrays hold.
constexpr int deepest_perft = 20;

// Gives one line without its line end, cut to size - 1 characters. False means end of file or a
// read error, which ReportReadFailure tells apart.
bool ReadFileLine(FILE* file, char* line, size_t size) {
  if (!fgets(line, static_cast<int>(size), file)) return false;
  char* end = strchr(line, '\n');
  if (end) {
    *end = 0;
  } else {
    int c;
    // Drops the rest of an overlong line; otherwise the next call would return its tail as a line
    // of its own, and a loader would run it as a command.
    while ((c = fgetc(file)) != EOF && c != '\n') {
    }
  }
  // A line from a CR LF file ends in a blank instead: "exit\r\n" becomes "exit ", which splits
  // into the same word.
  char* carriage_return = strchr(line, '\r');
  if (carriage_return) *carriage_return = ' ';
  return true;
}

// A null file or a plain end of file gives false. The file stays open for the caller to close.
bool ReportReadFailure(FILE* file) {
  if (!file || !ferror(file)) return false;
  LogPrint(4095, "ERROR!  input I/O stream is unreadable.\n");
  return true;
}

// On true the file has been closed and the caller must not touch it again; on false it is still
// open and still the caller's to close.
bool RefuseUnreadableFile(FILE* file) {
  if (!FileReadFails(file)) return false;
  ReportReadFailure(file);
  fclose(file);
  return true;
}

// Writes the last count lines of the current log file.
static void WriteLogTail(int count, const char* file_name) {
  FILE* log = fopen(log_file_name, "rb");
  // The log is opened first, so a missing one leaves the output file untouched.
  if (!log) return;
  CommandOutput destination;
  if (!OpenCommandOutput(&destination, file_name)) {
    fclose(log);
    return;
  }
  FILE* output = destination.file;
  char line[command_line_size];
  // The first pass counts the lines and the second skips lines - count of them: 100 lines and a
  // count of 10 skip 90. If the log has no more than count lines, nothing is skipped and it is
  // written whole.
  long lines = 0;
  while (lines < 99999999 && ReadFileLine(log, line, sizeof line)) lines++;
  rewind(log);
  for (long skip = lines - count; skip > 0 && ReadFileLine(log, line, sizeof line); skip--) {
  }
  while (ReadFileLine(log, line, sizeof line)) fprintf(output, "%s\n", line);
  fclose(log);
  FinishCommandOutput(&destination);
}

int RunLogCommand(SearchBlock* block) {
  if (token_count < 2) {
    printf("usage:  log on|off|n [filename]\n");
    return 1;
  }
  const char* word = tokens[1];
  if (strcmp(word, "on") == 0) {
    // The game goes on: its record moves to the new game-history file.
    if (OpenNextGameFiles(true, true))
      LogPrint(4095, "ERROR, unable to open log files in %s, the old ones are kept\n", log_dir);
  } else if (strcmp(word, "off") == 0) {
    // Only the log just closed goes: any other numbered log is an earlier run's.
    if (log_stream) {
      // Closed before it is removed, and set to null because RunEndCommand would otherwise close
      // the stream a second time.
      fclose(log_stream);
      log_stream = nullptr;
      remove(log_file_name);
    }
  } else if (word[0] >= '0' && word[0] <= '9') {
    int number;
    if (log_number == 0 && ReadIntegerWithin(word, 0, 99999, "the log number", &number)) log_number = number;
  } else {
    // The file name keeps its slashes.
    token_count = SplitLine(command_line, tokens, " \t=");
    WriteLogTail(ReadInteger(tokens[1]), tokens[2]);
  }
  return 1;
}

// The text need not end at length, since part of a longer word may be stored; the terminator is
// added here. Longer text is cut to directory_size - 1, so directory must hold directory_size
// bytes.
static void StoreDirectory(char* directory, const char* text, size_t length) {
  if (length > directory_size - 1) length = directory_size - 1;
  memcpy(directory, text, length);
  directory[length] = 0;
}

int RunPathCommand(SearchBlock* block) {
  if ((MatchCommandKeyword("logpath", tokens[0]) || MatchCommandKeyword("bookpath", tokens[0])) && log_stream)
    LogPrint(4095, "ERROR -- this must be used on command line only\n");
  token_count = SplitLine(command_line, tokens, " \t=");
  if (token_count < 2) {
    printf("usage:  bookpath|perspath|logpath|tbpath <path>\n");
    return 1;
  }
  const char* command = tokens[0];
  const char* text = tokens[1];
  size_t length = strlen(text);
  bool list = strchr(text, '(') != nullptr;
  if (list) {
    const char* close = strchr(text, ')');
    if (!close) {
      LogPrint(4095, "ERROR multiple paths must be enclosed in ( and )\n");
      return 1;
    }
    // The length leaves out both brackets: in "(books)" the ')' is at index 6, which gives 5, and
    // text then moves past the '('.
    length = close > text ? static_cast<size_t>(close - text - 1) : 0;
    text++;
  }
  char* directory = nullptr;
  if (strstr(command, "bookpath"))
    directory = book_dir;
  else if (!list && strstr(command, "perspath"))
    directory = personality_dir;
  else if (strstr(command, "logpath"))
    directory = log_dir;
  else if (strstr(command, "tbpath"))
    directory = tb_dirs;
  // A list is not accepted for perspath: directory then stays null and nothing is stored.
  if (directory) StoreDirectory(directory, text, length);
  return 1;
}

constexpr int max_chained_input_commands = 100;

// Both the chain limit and a file that does not open hand control back to standard input, so a
// command file that asked for the bad file is not read on.
int RunInputCommand(SearchBlock* block) {
  token_count = SplitLine(command_line, tokens, " \t=");
  if (token_count < 2) {
    printf("usage:  input <filename>\n");
    return 1;
  }
  // Files that open each other, or one that opens itself, would be read for ever.
  if (CountChainedInputCommand() > max_chained_input_commands) {
    printf("ERROR: more than %d \"input\" commands in a row from command files, back to standard input\n",
           max_chained_input_commands);
    fflush(stdout);
    ReturnToStandardInput();
    return 1;
  }
  // A directory opens, but holds no lines: it is no command file.
  FILE* file = OpenFileToRead(tokens[1]);
  if (!file) {
    printf("file does not exist.\n");
    ReturnToStandardInput();
    return 1;
  }
  // The file is not closed here: commands are read from it after this handler returns.
  SwitchCommandSource(file);
  return 1;
}

int RunLoadCommand(SearchBlock* block) {
  token_count = SplitLine(command_line, tokens, " \t=");
  if (token_count < 3) {
    printf("usage:  load <filename> <title>\n");
    return 1;
  }
  FILE* file = OpenFileToRead(tokens[1]);
  if (!file) {
    printf("file does not exist.\n");
    return 1;
  }
  char title[token_size];
  // Copied because SplitLine refills tokens for the lines read below.
  CopyBoundedText(title, tokens[2], sizeof title);
  bool found = false;
  while (ReadFileLine(file, command_line, sizeof command_line)) {
    token_count = SplitLine(command_line, tokens, " \t;\n");
    if (!found) {
      // The title is looked for in the whole line, so part of it is enough. A "setboard" line
      // before the match is passed over.
      found = strcmp(tokens[0], "title") == 0 && strstr(command_line, title);
    } else if (strcmp(tokens[0], "setboard") == 0) {
      // Closing the file does not disturb command_line, which still holds the "setboard" line that
      // ExecuteCommand runs.
      fclose(file);
      ExecuteCommand(block);
      return 1;
    }
  }
  ReportReadFailure(file);
  fclose(file);
  return 1;
}

int RunExitCommand(SearchBlock* block) {
  if (analysis_active) return 0;
  // Only the command file's own bytes go; standard input's wait behind it.
  if (command_source != stdin) ReturnToStandardInput();
  LogPrint(128, "\n");
  return 1;
}

static void CloseIfOpen(FILE** file) {
  if (*file) fclose(*file);
  *file = nullptr;
}

int RunEndCommand(SearchBlock* block) {
  EngineState& state = *engine_state;
  state.stop_search = 1;
  state.threads_exit = 1;
  if (state.moves_since_book != 0) {
    // The value is negated when engine_side is 0: 50 is then passed on as -50.
    int value = state.engine_side ? played_move_value : -played_move_value;
    LearnBook(block, wtm, value, 0, 0, 1);
  }
  // start_book may be the same stream as books_bin_handle; without this, fclose would be called on
  // it twice.
  if (start_book == books_bin_handle) start_book = nullptr;
  CloseIfOpen(&book_bin_handle);
  CloseIfOpen(&start_book);
  CloseIfOpen(&books_bin_handle);
  CloseIfOpen(&history_stream);
  CloseIfOpen(&log_stream);
  // ExitProgram must not return, as this function has no value to give back after it.
  ExitProgram(0);
}

int RunBatchCommand(SearchBlock* block) {
  if (token_count >= 2 && strcmp(tokens[1], "on") == 0)
    batch_mode = 1;
  else if (token_count >= 2 && strcmp(tokens[1], "off") == 0)
    batch_mode = 0;
  else
    printf("usage:  batch on|off\n");
  return 1;
}

int RunPerftCommand(SearchBlock* block) {
  clock_t start = clock();
  // Waits for a fresh tick, so the timing does not start part-way through one. The loop spins
  // rather than sleeps because clock() counts processor time, which sleep would not advance.
  while (clock() == start) {
  }
  start = clock();
  if (token_count < 2) {
    printf("usage:  perft <depth>\n");
    return 1;
  }
  // RunPerft starts at ply 1, so that ply takes the current status, and the list of ply 0 ends
  // where the move store begins.
  block->ply_status[1] = block->ply_status[0];
  block->move_list_end[0] = block->move_store;
  int depth = ReadInteger(tokens[1]);
  if (depth <= 0) {
    LogPrint(128, "usage:  perft <maxply>\n");
    return 1;
  }
  if (depth > deepest_perft) {
    printf("perft depth must be %d or less\n", deepest_perft);
    return 1;
  }
  perft_count = 0;
  RunPerft(block, 1, depth, wtm);
  double seconds = static_cast<double>(clock() - start) / CLOCKS_PER_SEC;
  printf("total moves=%llu  time=%.2f\n", static_cast<unsigned long long>(perft_count), seconds);
  fflush(stdout);
  return 1;
}

// Returns the time at the start of a new millisecond, so a measured run does not include the
// remains of an old one.
static uint64_t WaitForClockTick() {
  uint64_t start = MonotonicMilliseconds();
  uint64_t now;
  while ((now = MonotonicMilliseconds()) == start) {
  }
  return now;
}

static void PrintRate(const char* what, long long moves, uint64_t start) {
  double seconds = static_cast<double>(MonotonicMilliseconds() - start) / 1000.0;
  printf("%s %lld moves, time=%.2f seconds\n", what, moves, seconds);
  // A run that ends within the same millisecond has seconds == 0, and the rate would divide by
  // zero.
  if (seconds > 0)
    printf("%s %lld moves per second\n", what, static_cast<long long>(moves / seconds));
  else
    printf("%s moves too fast to time\n", what);
  fflush(stdout);
}

int RunPerfCommand(SearchBlock* block) {
  constexpr int rounds = 4000000;
  Move* list = block->move_store;
  uint64_t start = WaitForClockTick();
  long long per_round = 0;
  for (int round = 0; round < rounds; round++) {
    Move* end = ListCaptures(block, 0, wtm, list);
    // Quiet moves are appended where the captures end, which gives one unbroken list.
    end = ListQuietMoves(block, 0, wtm, end);
    per_round = end - list;
  }
  // The position is the same in each round, so the last round's count times rounds is the total:
  // 20 moves give 80,000,000. per_round is long long, which keeps the product in 64 bits.
  PrintRate("generated", per_round * rounds, start);
  start = WaitForClockTick();
  for (int round = 0; round < rounds; round++) {
    Move* end = ListCaptures(block, 0, wtm, list);
    end = ListQuietMoves(block, 0, wtm, end);
    for (Move* move = list; move < end; move++) {
      // Each move is taken back before the next is played, so the list stays valid and later
      // rounds start from the same position.
      PlayMove(block, 0, *move, wtm);
      TakeBackMove(block, 0, *move, wtm);
    }
  }
  PrintRate("generated/made/unmade", per_round * rounds, start);
  return 1;
}
