/*
 * Keeps the numbered pair of files for a game, a log and a history of fixed-width move records,
 * and reads and writes those records by half-move index. A new pair is created, and filled if the
 * record is kept, before the open streams are replaced, so a failure leaves the current game on
 * its old files. The record count, not the file length, decides what can be read back.
 */
#include <cstring>

#include "driver/driver.h"
#include "platform/files.h"

// The next number to try, not the one in use; at 0 the search starts from 1.
int log_number = 0;
FILE* history_stream = nullptr;
char log_file_name[256];
char history_file_name[256];
// Records of the current game: those past them belong to an earlier game.
static int recorded_half_moves = 0;

// The names arrive as bare pointers, so the limits come from the global arrays: a caller's buffers
// must hold at least 256 characters.
static void BuildGameFileNames(int number, char* log_name, char* history_name) {
  snprintf(log_name, sizeof log_file_name, "%s/log.%03d", log_dir, number);
  snprintf(history_name, sizeof history_file_name, "%s/game.%03d", log_dir, number);
}

static bool FileExists(const char* name) {
  FILE* file = fopen(name, "rb");
  if (!file) return false;
  fclose(file);
  return true;
}

// Every call looks for a number whose log and game files are both free, so a
// later game never empties the record of an earlier one; past 299 the numbers
// simply grow instead of reusing one.
int PickLogNumber() {
  constexpr int last_number = 99999;
  int number = log_number > 0 ? log_number : 1;
  for (; number < last_number; number++) {
    char log_name[256], history_name[256];
    BuildGameFileNames(number, log_name, history_name);
    if (!FileExists(log_name) && !FileExists(history_name)) break;
  }
  log_number = number + 1;
  return number;
}

static bool CopyWholeFile(FILE* from, FILE* to) {
  if (fseek(from, 0, SEEK_SET) != 0) return false;
  char buffer[4096];
  size_t count;
  while ((count = fread(buffer, 1, sizeof buffer, from)) > 0)
    if (fwrite(buffer, 1, count, to) != count) return false;
  // A zero count from fread means either the end or an error, which ferror tells apart; the flush
  // brings out a write failure still held in the buffer.
  return !ferror(from) && fflush(to) == 0;
}

int OpenNextGameFiles(bool need_log, bool keep_record) {
  int saved_number = log_number;
  char log_name[sizeof log_file_name], history_name[sizeof history_file_name];
  BuildGameFileNames(PickLogNumber(), log_name, history_name);
  // Neither file may exist yet: an existing one is someone's record.
  FILE* history = CreateNewFileExclusively(history_name);
  FILE* log = history ? CreateNewFileExclusively(log_name) : nullptr;
  bool copied = history && (!keep_record || !history_stream || CopyWholeFile(history_stream, history));
  if (!history || !copied || (need_log && !log)) {
    if (log) {
      fclose(log);
      remove(log_name);
    }
    if (history) {
      fclose(history);
      remove(history_name);
    }
    // PickLogNumber has already moved the number on; putting it back lets the next attempt start
    // from the same place.
    log_number = saved_number;
    return 1;
  }
  if (log_stream) fclose(log_stream);
  if (history_stream) fclose(history_stream);
  log_stream = log;
  history_stream = history;
  CopyBoundedText(log_file_name, log_name, sizeof log_file_name);
  CopyBoundedText(history_file_name, history_name, sizeof history_file_name);
  if (!keep_record) recorded_half_moves = 0;
  return 0;
}

void StartGameRecord() {
  recorded_half_moves = 0;
  move_number_offset = 0;
  // The file holds this game alone, as a new one would.
  if (history_stream) CutFileToLength(history_stream, 0);
}

int RecordedHalfMoves() { return recorded_half_moves; }

void WriteHistoryRecord(int half_move, const char* text) {
  if (!history_stream || half_move < 0) return;
  // A record takes ten bytes, nine right-aligned characters and a newline, so half-move 3 starts
  // at byte 30. Longer text is cut to nine to keep later records in place.
  fseek(history_stream, 10L * half_move, SEEK_SET);
  fprintf(history_stream, "%9.9s\n", text);
  fflush(history_stream);
  if (half_move >= recorded_half_moves) recorded_half_moves = half_move + 1;
}

int ReadHistoryRecord(int half_move, char* word, int capacity) {
  word[0] = 0;
  if (!history_stream || half_move < 0 || half_move >= recorded_half_moves || capacity < 2) return 0;
  if (fseek(history_stream, 10L * half_move, SEEK_SET) != 0) return 0;
  char record[11];
  size_t count = fread(record, 1, 10, history_stream);
  record[count] = 0;
  char* start = record;
  while (*start == ' ') start++;
  int length = 0;
  while (start[length] && start[length] != '\n' && start[length] != ' ' && length < capacity - 1) length++;
  memcpy(word, start, static_cast<size_t>(length));
  word[length] = 0;
  return length > 0;
}

// A pass straight after a recorded pass takes it back. If black passes at move 4, the number
// becomes 5 with white to move; a second pass returns to move 4 with black to move.
void RecordPassInHistory() {
  int half_move = CurrentHalfMove();
  char previous[16];
  if (half_move > 0 && ReadHistoryRecord(half_move - 1, previous, sizeof previous) &&
      strcmp(previous, "pass") == 0) {
    if (wtm) engine_state->game_move_number--;
  } else {
    WriteHistoryRecord(half_move, "pass");
    if (!wtm) engine_state->game_move_number++;
  }
  wtm ^= 1;
}
