#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "driver/commands.h"
#include "driver/driver.h"
#include "search/search.h"
#include "tools/tools.h"

namespace {
struct TestTotals {
  int right;
  int wrong;
  uint64_t nodes;
  uint64_t time;
  int depth_sum;
};
TestTotals totals;
// A solution word of the current position was no legal move: the position cannot be solved.
bool solution_unreadable = false;
// A legal solution move found no room: a move to avoid that is not held could be played unseen.
bool solution_dropped = false;
// A test file that names itself (or another test) must not start a run inside a run.
bool suite_running = false;
// The words of one test line, kept apart from the interpreter's own.
char words[token_buffers][token_size];

constexpr int solution_capacity = sizeof test_solutions / sizeof test_solutions[0];
const char banner_rule[] = "======================================================================\n";

FILE* OpenTestFile(const char* file_name) {
  FILE* file = OpenFileToRead(file_name);
  if (!file) {
    printf("file %s does not exist.\n", file_name);
    return nullptr;
  }
  if (RefuseUnreadableFile(file)) return nullptr;
  // The books stay closed for the rest of the process, as "book off" leaves them.
  CloseBookFiles();
  totals = TestTotals{};
  return file;
}

void PrintBannerEnd(int width, int target) {
  for (; width < target; width++) printf(" ");
  fflush(stdout);
  LogPrint(4095, "!\n");
  LogPrint(4095, "%s", banner_rule);
}

// Reads one solution word for the side to move; classic files may mark it with "?" or "!".
void AddSolutionWord(SearchBlock* block, char* word, bool marks) {
  size_t length = strlen(word);
  if (marks && length > 0 && word[length - 1] == '?') {
    test_avoid_mode = 1;
    word[--length] = 0;
  }
  if (marks && length > 0 && word[length - 1] == '!') {
    test_avoid_mode = 0;
    word[--length] = 0;
  }
  Move move = SanToMove(block, word, 0, wtm, 0, 0);
  if (!move) {
    ShowBoard(stdout, block->position);
    solution_unreadable = true;
    return;
  }
  if (test_solution_count >= solution_capacity) {
    LogPrint(4095, "(more than %d solutions, %s ignored) ", solution_capacity, word);
    solution_dropped = true;
    return;
  }
  test_solutions[test_solution_count++] = move;
  LogPrint(4095, "%d. %s%s", test_solution_count, MoveToSan(block, move, 0, wtm), test_avoid_mode ? "? " : "  ");
}

void SearchAndJudge(SearchBlock* block) {
  EngineState& s = *engine_state;
  LogPrint(4095, "\n");
  WipeHashTables();
  previous_pv.path_depth = 0;
  s.engine_thinking = 1;
  block->ply_status[1] = block->ply_status[0];
  // The board a command shows or writes during the search.
  saved_position = block->position;
  DeepenIteratively(wtm, 1, 0);
  s.engine_thinking = 0;
  totals.nodes += block->node_count;
  totals.time += s.last_check_time - s.search_start_time;
  totals.depth_sum += s.current_iteration;

  Move best = block->pv_lines[0].path_moves[1];
  bool listed = false;
  for (int i = 0; i < test_solution_count; i++) listed = listed || test_solutions[i] == best;
  // Avoiding only the moves that could be read would reward a typing error.
  bool right = !solution_unreadable && (test_avoid_mode ? !listed && !solution_dropped : listed);
  solution_unreadable = solution_dropped = false;
  if (right)
    totals.right++;
  else
    totals.wrong++;
  LogPrint(4095, "----------------------> solution %s (%d/%d).\n", right ? "correct" : "incorrect", totals.right,
           totals.right + totals.wrong);
}

void FinishTestRun() {
  int total = totals.right + totals.wrong;
  if (total > 0) {
    uint64_t time = totals.time > 0 ? totals.time : 1;
    LogPrint(4095, "\n\n\n");
    LogPrint(4095, "test results summary:\n\n");
    LogPrint(4095, "total positions searched..........%12d\n", total);
    LogPrint(4095, "number right......................%12d\n", totals.right);
    LogPrint(4095, "number wrong......................%12d\n", totals.wrong);
    LogPrint(4095, "percentage right..................%12d\n", totals.right * 100 / total);
    LogPrint(4095, "percentage wrong..................%12d\n", totals.wrong * 100 / total);
    LogPrint(4095, "total nodes searched..............%12llu\n", static_cast<unsigned long long>(totals.nodes));
    LogPrint(4095, "average search depth..............%12.1f\n", static_cast<double>(totals.depth_sum) / total);
    LogPrint(4095, "nodes per second..................%12d\n", static_cast<int>(totals.nodes * 100 / time));
    LogPrint(4095, "total time........................%12s\n", FormatTimeWide(static_cast<uint32_t>(totals.time)));
  }
  test_exit_count = 99;
  ReturnToStandardInput();
}

// Runs a line of the test file as a command; it never reaches the shell.
void RunTestFileCommand(SearchBlock* block, const char* line) {
  int saved_shell = shell_escape_allowed;
  shell_escape_allowed = 0;
  CopyBoundedText(command_line, line, sizeof command_line);
  ExecuteCommand(block);
  shell_escape_allowed = saved_shell;
}

void RunClassicLines(SearchBlock* block, FILE* file, char* line) {
  int read = 1;
  for (; read != 0; read = ReadTestLine(file, line, command_line_size)) {
    if (read < 0) continue;
    int count = SplitLine(line, words, " ;");
    if (count == 0) continue;
    if (strcmp(words[0], "end") == 0) break;
    if (strcmp(words[0], "title") == 0) {
      LogPrint(4095, "%s", banner_rule);
      LogPrint(4095, "! ");
      int width = 0;
      for (int i = 1; i < count && width <= 65; i++) {
        LogPrint(4095, "%s ", words[i]);
        width += static_cast<int>(strlen(words[i])) + 1;
      }
      PrintBannerEnd(width, 67);
    } else if (strcmp(words[0], "solution") == 0) {
      test_solution_count = 0;
      test_avoid_mode = 0;
      LogPrint(4095, "solution ");
      for (int i = 1; i < count; i++) AddSolutionWord(block, words[i], true);
      SearchAndJudge(block);
    } else {
      RunTestFileCommand(block, line);
    }
  }
}

// The start of the id word: at the line's start or after a blank or ';'.
char* FindIdField(char* line) {
  for (char* found = strstr(line, "id"); found; found = strstr(found + 1, "id")) {
    bool starts = found == line || found[-1] == ' ' || found[-1] == ';' || found[-1] == '\t';
    bool ends = found[2] == 0 || found[2] == ' ' || found[2] == '"' || found[2] == '\t';
    if (starts && ends) return found;
  }
  return nullptr;
}

// The title between the quotes after id; without a quote, the text up to ';'.
void TakeEpdTitle(const char* id, char* title, size_t capacity) {
  const char* start = strchr(id, '"');
  size_t length;
  if (start) {
    start++;
    const char* end = strchr(start, '"');
    length = end ? static_cast<size_t>(end - start) : strlen(start);
  } else {
    start = id + 2;
    start += strspn(start, " \t");
    length = strcspn(start, ";");
    while (length > 0 && (start[length - 1] == ' ' || start[length - 1] == '\t')) length--;
  }
  if (length > capacity - 1) length = capacity - 1;
  memcpy(title, start, length);
  title[length] = 0;
}

// An EPD line's text before its operations sets up the position, and nothing
// else: it must start with a FEN placement, which is never a command.
bool IsPositionText(const char* text) {
  text += strspn(text, " \t");
  size_t length = strcspn(text, " \t;");
  int slashes = 0;
  for (size_t i = 0; i < length; i++) slashes += text[i] == '/';
  return slashes >= 7;
}

void RunEpdLines(SearchBlock* block, FILE* file) {
  char line[command_line_size];
  int read;
  while ((read = ReadTestLine(file, line, sizeof line)) != 0) {
    if (read < 0) continue;
    char* best = strstr(line, " bm ");
    char* avoid = strstr(line, " am ");
    char* field = best ? best : avoid;
    if (!field) {
      LogPrint(4095, "Error am/bm field missing, input string follows\n%s\n", line);
      continue;
    }
    // The position ends where the first operation starts, whichever comes first.
    char* position_end = avoid && avoid < field ? avoid : field;
    char title[command_line_size] = "";
    char* id = FindIdField(line);
    if (id) {
      TakeEpdTitle(id, title, sizeof title);
      *id = 0;
    }
    // The operation's moves end at its own ';': a second operation is no move.
    char* solution = field + 1;
    char* operation_end = strchr(solution, ';');
    if (operation_end) *operation_end = 0;
    *position_end = 0;
    if (!IsPositionText(line)) {
      LogPrint(4095, "Error EPD position missing before bm/am, line skipped, input string follows\n%s\n", line);
      continue;
    }

    LogPrint(4095, "%s", banner_rule);
    LogPrint(4095, "! ");
    LogPrint(4095, "%s ", title);
    PrintBannerEnd(static_cast<int>(strlen(title)), 66);

    RunNestedCommand(block, "setboard %s", line);
    int count = SplitLine(solution, words, " ;");
    test_solution_count = 0;
    test_avoid_mode = count > 0 && strcmp(words[0], "am") == 0;
    LogPrint(4095, "solution ");
    for (int i = 1; i < count; i++) AddSolutionWord(block, words[i], false);
    SearchAndJudge(block);
  }
}
}  // namespace

void RunEpdTestSuite(SearchBlock* block, const char* file_name) {
  FILE* file = OpenTestFile(file_name);
  if (!file) return;
  running_test_file = file;
  RunEpdLines(block, file);
  running_test_file = nullptr;
  fclose(file);
  FinishTestRun();
}

void RunTestSuite(SearchBlock* block, const char* file_name) {
  if (suite_running) {
    printf("a test suite is running already.\n");
    return;
  }
  FILE* file = OpenTestFile(file_name);
  if (!file) return;
  suite_running = true;
  LogPrint(4095, "\n");
  char line[command_line_size];
  int read = ReadTestLine(file, line, sizeof line);
  if (read <= 0 || !strstr(line, "title")) {
    fclose(file);
    RunEpdTestSuite(block, file_name);
  } else {
    running_test_file = file;
    RunClassicLines(block, file, line);
    running_test_file = nullptr;
    fclose(file);
    FinishTestRun();
  }
  suite_running = false;
}

int RunTestCommand(SearchBlock* block) {
  // Split again without '/', so that the file name may hold a directory.
  token_count = SplitLine(command_line, tokens, "\t ;=");
  if (token_count < 2) {
    printf("usage:  test <filename> [exitcnt]\n");
    return 1;
  }
  char file_name[token_size];
  CopyBoundedText(file_name, tokens[1], sizeof file_name);
  if (token_count > 2) test_exit_count = ReadInteger(tokens[2]);
  RunTestSuite(block, file_name);
  ForgetPrediction();
  return 1;
}
