#include <cstring>

#include "driver/driver.h"

int log_number = 0;
FILE* history_stream = nullptr;
char log_file_name[256];
char history_file_name[256];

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
// later game never empties the record of an earlier one.
int PickLogNumber() {
  int number = log_number > 0 ? log_number : 1;
  for (; number < 300; number++) {
    char log_name[256], history_name[256];
    BuildGameFileNames(number, log_name, history_name);
    if (!FileExists(log_name) && !FileExists(history_name)) break;
  }
  if (number > 300) number = 300;
  log_number = number + 1;
  return number;
}

void OpenGameFiles(int number) {
  BuildGameFileNames(number, log_file_name, history_file_name);
  log_stream = fopen(log_file_name, "wb");
  history_stream = fopen(history_file_name, "wb+");
  if (!history_stream) {
    printf("ERROR, unable to open game history file, exiting\n");
    ExitProgram(1);
  }
}

void WriteHistoryRecord(int half_move, const char* text) {
  if (!history_stream || half_move < 0) return;
  fseek(history_stream, 10L * half_move, SEEK_SET);
  fprintf(history_stream, "%9.9s\n", text);
  fflush(history_stream);
}

int ReadHistoryRecord(int half_move, char* word, int capacity) {
  word[0] = 0;
  if (!history_stream || half_move < 0 || capacity < 2) return 0;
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

void RecordPassInHistory() {
  int half_move = 2 * engine_state->game_move_number - 1 - wtm;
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
