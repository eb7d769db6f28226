#include <cstring>

#include "driver/driver.h"
#include "platform/console.h"
#include "platform/files.h"

FILE* command_source = nullptr;
char command_line[command_line_size];
char input_buffer[input_buffer_size];
int standard_input_ended = 0;

// Set while the rest of an overlong line is being thrown away; its kept
// start waits in the area for the newline that ends it.
static int dropping_long_line = 0;

// Bytes of standard input read before a command file became current; they
// run after the file, in the order they arrived.
static char waiting_standard_input[input_buffer_size];
static int standard_input_waits = 0;
static int waiting_input_dropping = 0;

static void RestoreWaitingStandardInput() {
  if (!standard_input_waits) return;
  standard_input_waits = 0;
  size_t length = strlen(input_buffer);
  size_t extra = strlen(waiting_standard_input);
  // The file's unfinished text gives way when both do not fit.
  if (length + extra + 1 > sizeof input_buffer) length = 0;
  memcpy(input_buffer + length, waiting_standard_input, extra + 1);
  dropping_long_line = waiting_input_dropping;
}

// Waits while the engine searches for its move; see SetCommandFileAside.
static FILE* file_set_aside = nullptr;
static char file_input_aside[input_buffer_size];
static int file_dropping_aside = 0;

static void KeepStandardInputWaiting() {
  memcpy(waiting_standard_input, input_buffer, sizeof input_buffer);
  waiting_input_dropping = dropping_long_line;
  standard_input_waits = 1;
}

void SetCommandFileAside() {
  if (!command_source || command_source == stdin || file_set_aside) return;
  file_set_aside = command_source;
  memcpy(file_input_aside, input_buffer, sizeof input_buffer);
  file_dropping_aside = dropping_long_line;
  input_buffer[0] = 0;
  dropping_long_line = 0;
  command_source = stdin;
  RestoreWaitingStandardInput();
}

void TakeCommandFileBack() {
  if (!file_set_aside) return;
  // Standard input read meanwhile and not taken runs after the file again.
  KeepStandardInputWaiting();
  memcpy(input_buffer, file_input_aside, sizeof input_buffer);
  dropping_long_line = file_dropping_aside;
  command_source = file_set_aside;
  file_set_aside = nullptr;
}

bool IsCommandFileAt(const char* path) {
  return (command_source && command_source != stdin && FileIsOpenAt(command_source, path)) ||
         FileIsOpenAt(file_set_aside, path);
}

void SwitchCommandSource(FILE* file) {
  if (!command_source || command_source == stdin) {
    KeepStandardInputWaiting();
  } else if (command_source != file) {
    // A command file that is replaced is never read again: it goes with its bytes.
    fclose(command_source);
  }
  input_buffer[0] = 0;
  dropping_long_line = 0;
  command_source = file;
}

void ReturnToStandardInput() {
  if (command_source && command_source != stdin) {
    fclose(command_source);
    input_buffer[0] = 0;
    dropping_long_line = 0;
  }
  command_source = stdin;
  RestoreWaitingStandardInput();
}

static void ReportOverlongLine() {
  printf("ERROR: input line longer than %d characters, cut at the limit\n", command_line_size - 1);
  fflush(stdout);
}

// Appends bytes to the input area. A line too long for the area keeps its
// first characters; the rest, up to its newline, is thrown away.
static void AppendInput(const char* bytes, long count) {
  size_t length = strlen(input_buffer);
  for (long i = 0; i < count; i++) {
    if (bytes[i] == 0) continue;  // a NUL would end the text early
    if (dropping_long_line) {
      if (bytes[i] != '\n') continue;
      dropping_long_line = 0;
    }
    if (length + 1 >= sizeof input_buffer) {
      // Only a line longer than the area can fill it: no newline is buffered.
      ReportOverlongLine();
      length = command_line_size - 1;
      input_buffer[length] = 0;
      dropping_long_line = 1;
      if (bytes[i] != '\n') continue;
      dropping_long_line = 0;
    }
    input_buffer[length++] = bytes[i];
  }
  input_buffer[length] = 0;
}

// Set when a read of a command file failed, until its end is reported.
static int command_file_unreadable = 0;

int FillInputBuffer() {
  if (!command_source) command_source = stdin;
  char bytes[512];
  size_t room = sizeof input_buffer - 1 - strlen(input_buffer);
  size_t wanted = room < sizeof bytes ? room : sizeof bytes;
  if (wanted == 0) wanted = sizeof bytes;  // a full area without newline is dropped on append
  long count;
  int error_number = 0;
  // A terminal's end of input is read once; the next read would wait for more.
  if (command_source == stdin && standard_input_ended) {
    count = 0;
  } else {
    do {
      error_number = 0;
      count = ReadDescriptor(fileno(command_source), bytes, wanted, &error_number);
    } while (count < 0 && error_number == 4);
  }
  if (count > 0) {
    AppendInput(bytes, count);
    return 1;
  }
  if (count == 0) {
    if (command_source == stdin) standard_input_ended = 1;
    // A last line without its newline is still a line.
    size_t length = strlen(input_buffer);
    if (length > 0 && length + 2 <= sizeof input_buffer && !strchr(input_buffer, '\n')) {
      input_buffer[length] = '\n';
      input_buffer[length + 1] = 0;
    }
    if (command_source != stdin) fclose(command_source);
    command_source = stdin;
    dropping_long_line = 0;
    RestoreWaitingStandardInput();
    return 0;
  }
  if (command_source != stdin) {
    // Only the command file is lost, with its unfinished line; the game goes on.
    LogPrint(4095, "ERROR!  input I/O stream is unreadable.\n");
    ReturnToStandardInput();
    command_file_unreadable = 1;
    return 0;
  }
  LogPrint(4095, "ERROR!  input I/O stream is unreadable, exiting.\n");
  ExitProgram(1);
}

int TakeBufferedLine(char* destination) {
  char* newline = strchr(input_buffer, '\n');
  if (!newline) return 0;
  *newline = 0;
  char* carriage_return = strchr(input_buffer, '\r');
  if (carriage_return) *carriage_return = ' ';
  if (strlen(input_buffer) >= command_line_size) {
    ReportOverlongLine();
    input_buffer[command_line_size - 1] = 0;
  }
  strcpy(destination, input_buffer);
  memmove(input_buffer, newline + 1, strlen(newline + 1) + 1);
  return 1;
}

// "input" commands read from command files since the last line of standard
// input, and where the last line taken came from.
static int chained_input_commands = 0;
static int line_from_command_file = 0;

int CountChainedInputCommand() { return line_from_command_file ? ++chained_input_commands : 0; }

static int TakeLineFromSource(int wait, char* destination);

int TakeInputLine(int wait, char* destination) {
  FILE* source = command_source ? command_source : stdin;
  int result = TakeLineFromSource(wait, destination);
  if (result == 1) {
    // A file's last line without its newline is taken after the switch back.
    line_from_command_file = source != stdin;
    if (!line_from_command_file) chained_input_commands = 0;
  }
  return result;
}

static int TakeLineFromSource(int wait, char* destination) {
  destination[0] = 0;
  if (TakeBufferedLine(destination)) return 1;
  if (wait) {
    for (;;) {
      FILE* source = command_source ? command_source : stdin;
      int unfinished_line = input_buffer[0] != 0;
      command_file_unreadable = 0;
      if (FillInputBuffer()) {
        if (TakeBufferedLine(destination)) return 1;
        continue;
      }
      // The end of a command file that finished its last line (or lost it
      // to a failed read) is reported, even when standard input has lines
      // waiting behind it.
      if (source != stdin && (!unfinished_line || command_file_unreadable)) return -1;
      return TakeBufferedLine(destination) ? 1 : -1;
    }
  }
  if (!InputWaiting()) return 0;
  FillInputBuffer();
  return TakeBufferedLine(destination);
}

int InputIsPolled() {
  if (!xboard_mode && !ics_mode && !DescriptorIsTerminal(0)) return 0;
  return batch_mode ? 0 : 1;
}

int InputWaiting() {
  if (!InputIsPolled()) return 0;
  if (strchr(input_buffer, '\n')) return 1;
  if (!xboard_mode) return KeyWasHit(0);
  long waiting = BytesWaiting(0);
  return waiting > 0 ? static_cast<int>(waiting > 1000000 ? 1000000 : waiting) : 0;
}

void ClearInputBuffer() {
  if (!command_source || command_source == stdin) return;
  input_buffer[0] = 0;
  dropping_long_line = 0;
}
