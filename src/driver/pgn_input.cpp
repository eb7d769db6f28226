#include <cstring>

#include "driver/commands.h"

namespace {

// Where the moves of "read" come from: a PGN file, or the lines typed.
struct ReadSource {
  FILE* file;
  FILE* typed_line;
  bool command_file_ended;  // its last line had no newline: the moves end with it
};

// The next item of the PGN reader. Typed lines are taken through the
// engine's own input, one line at a time, so no buffered input is skipped.
int TakeReadItem(ReadSource& source) {
  if (source.file) return ReadPgnItem(source.file, 0);
  printf(wtm ? "read.White(%d): " : "read.Black(%d): ", engine_state->game_move_number);
  fflush(stdout);
  for (;;) {
    if (source.typed_line) {
      int item = ReadPgnItem(source.typed_line, 0);
      if (item >= 0) return item;
      fclose(source.typed_line);
      source.typed_line = nullptr;
    }
    if (source.command_file_ended) return -1;
    char line[command_line_size];
    FILE* before = command_source;
    if (TakeInputLine(1, line) < 0) return -1;
    source.command_file_ended = before && before != stdin && command_source != before;
    source.typed_line = tmpfile();
    if (!source.typed_line) return -1;
    fprintf(source.typed_line, "%s\n", line);
    rewind(source.typed_line);
  }
}

void CloseReadSource(ReadSource& source) {
  if (source.file) fclose(source.file);
  if (source.typed_line) fclose(source.typed_line);
}

}  // namespace

int RunReadCommand(SearchBlock* block) {
  // A file name keeps its slashes.
  token_count = SplitLine(command_line, tokens, " \t=");
  bool append = strcmp(tokens[0], "reada") == 0;
  ForgetPrediction();
  ReadSource source{nullptr, nullptr, false};
  if (token_count >= 2) {
    source.file = fopen(tokens[1], "rb");
    if (!source.file) {
      printf("file %s does not exist.\n", tokens[1]);
      return 1;
    }
  } else {
    printf("type \"exit\" to terminate.\n");
  }
  EngineState& state = *engine_state;
  if (!append) {
    SetInitialPosition(block, &block->ply_status[0]);
    wtm = 1;
    state.game_move_number = 1;
  }
  ReadPgnItem(nullptr, 0);
  int item = TakeReadItem(source);
  while (item == 1) item = TakeReadItem(source);
  if (item < 0) {
    CloseReadSource(source);
    saved_position = block->position;
    return 1;
  }
  for (; item >= 0; item = TakeReadItem(source)) {
    if (item != 0) continue;
    int token = ReadMoveToken(block, command_line, 0, wtm);
    if (token == -1) break;
    Move move = static_cast<Move>(token);
    if (!move) {
      if (!source.file) printf("illegal move.\n");
      continue;
    }
    char text[token_size];
    CopyBoundedText(text, MoveToSan(block, move, 0, wtm), sizeof text);
    if (source.file) {
      printf("%s ", text);
      if (!wtm && state.game_move_number % 8 == 0) printf("\n");
    }
    WriteHistoryRecord(CurrentHalfMove(), text);
    PlayGameMove(block, move, wtm);
    wtm ^= 1;
    if (wtm) state.game_move_number++;
  }
  ReportMovesToControl();
  state.root_side = wtm ^ 1;
  saved_position = block->position;
  if (source.file) printf("\n");
  CloseReadSource(source);
  fflush(stdout);
  return 1;
}
