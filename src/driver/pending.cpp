// Driver entry points whose full form is still to come; each keeps the program correct meanwhile.
#include <cstring>

#include "driver/driver.h"

int ExecuteCommand(SearchBlock* block) { return 0; }

void ResetForNewGame(int snapshot_only) {}

static bool LineIsWord(const char* line, const char* word) {
  while (*line == ' ' || *line == '\t') line++;
  size_t length = strlen(word);
  if (strncmp(line, word, length) != 0) return false;
  for (line += length; *line; line++)
    if (*line != ' ' && *line != '\t') return false;
  return true;
}

void RunGameLoop() {
  SearchBlock* root = engine_state->search_blocks[0];
  for (;;) {
    if (TakeInputLine(1, command_line) < 0) ExitProgram(0);
    if (LineIsWord(command_line, "quit") || LineIsWord(command_line, "end")) ExitProgram(0);
    ExecuteCommand(root);
  }
}
