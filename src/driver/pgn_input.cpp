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

// The game result of a token as the PGN reader hands it back, its leading
// digit removed; null for any other token.
const char* ResultOfToken(const char* token) {
  static const struct {
    const char* token;
    const char* result;
  } results[] = {{"-0", "1-0"}, {"-1", "0-1"}, {"/2-1/2", "1/2-1/2"}, {"*", "*"}};
  for (const auto& entry : results)
    if (strcmp(token, entry.token) == 0) return entry.result;
  return nullptr;
}

// The side to move skips its half-move, as a "pass" record is replayed.
void RecordPass() {
  WriteHistoryRecord(CurrentHalfMove(), "pass");
  wtm ^= 1;
  if (wtm) engine_state->game_move_number++;
}

// The position of the FEN tag the reader kept; the move token waiting in command_line stays.
void SetUpKeptFenTag(SearchBlock* block) {
  char waiting[command_line_size];
  CopyBoundedText(waiting, command_line, sizeof waiting);
  RunNestedCommand(block, "setboard %s", pgn_fen_tag);
  CopyBoundedText(command_line, waiting, sizeof command_line);
  pgn_fen_tag[0] = 0;
}

// The moves echoed from a file, a line ending after every eighth black move.
struct MoveEcho {
  bool line_open = false;
  void Show(const char* text) {
    printf("%s ", text);
    line_open = true;
    if (!wtm && engine_state->game_move_number % 8 == 0) End();
  }
  void End() {
    if (line_open) printf("\n");
    line_open = false;
  }
};

}  // namespace

int RunReadCommand(SearchBlock* block) {
  // A file name keeps its slashes.
  token_count = SplitLine(command_line, tokens, " \t=");
  bool append = strcmp(tokens[0], "reada") == 0;
  if (append && RefuseSearchInRefusedPosition()) return 1;
  ForgetPrediction();
  ReadSource source{nullptr, nullptr, false};
  if (token_count >= 2) {
    source.file = OpenFileToRead(tokens[1]);
    if (!source.file) {
      printf("file %s does not exist.\n", tokens[1]);
      return 1;
    }
    if (RefuseUnreadableFile(source.file)) return 1;
  } else {
    printf("type \"exit\" to terminate.\n");
  }
  EngineState& state = *engine_state;
  if (!append) {
    // A file's game starts from the normal position unless its own FEN tag sets up another.
    if (source.file) start_fen[0] = 0;
    // Nor does it keep the names or the result of the game before it.
    if (source.file) ResetTagsForGame();
    StartGameRecord();
    SetInitialPosition(block, &block->ply_status[0]);
    state.game_move_number = 1;
    // A start with black to move opens with white's pass, as after "setboard".
    bool black_starts = !wtm;
    wtm = 1;
    if (black_starts) RecordPassInHistory();
  }
  // A file's FEN tag is set up once the tags are read: the tags of the next
  // game, read while this one is still going, must not touch its position.
  pgn_keep_fen_tag = source.file != nullptr;
  pgn_single_game = pgn_keep_fen_tag;
  pgn_fen_tag[0] = 0;
  ReadPgnItem(nullptr, 0);
  int item = TakeReadItem(source);
  while (item == 1) item = TakeReadItem(source);
  if (pgn_fen_tag[0]) SetUpKeptFenTag(block);
  if (item < 0) {
    pgn_keep_fen_tag = pgn_single_game = 0;
    ReportReadFailure(source.file);
    CloseReadSource(source);
    saved_position = block->position;
    return 1;
  }
  int game = pgn_game_number;
  MoveEcho echo;
  for (; item >= 0; item = TakeReadItem(source)) {
    // The file's next game has begun.
    if (source.file && pgn_game_number != game) break;
    if (item != 0) continue;
    // A pass in check is no pass: it ends the reading as a word that is no move does.
    if (PlayPassToken(block, command_line, 0, wtm)) {
      if (source.file) echo.Show("pass");
      RecordPass();
      continue;
    }
    int token = ReadMoveToken(block, command_line, 0, wtm);
    if (token == -1) break;
    Move move = static_cast<Move>(token);
    if (!move && !source.file) {
      // "*" ends a game in a file; typed, it is passed over.
      if (strcmp(command_line, "*") != 0) printf("illegal move.\n");
      continue;
    }
    // Past a word that is no move every later move would fall to the wrong side: the game ends there.
    if (!move) {
      const char* result = ResultOfToken(command_line);
      if (result) {
        // The game ends as its movetext says, whatever its tags claim.
        CopyBoundedText(tag_result, result, tag_size);
      } else {
        echo.End();
        LogPrint(4095, "ERROR!  move %d: %s is illegal (line %d)\n", state.game_move_number, command_line,
                 ReadPgnItem(source.file, -2));
      }
      break;
    }
    char text[token_size];
    CopyBoundedText(text, MoveToSan(block, move, 0, wtm), sizeof text);
    if (source.file) echo.Show(text);
    WriteHistoryRecord(CurrentHalfMove(), text);
    PlayGameMove(block, move, wtm);
    wtm ^= 1;
    if (wtm) state.game_move_number++;
  }
  pgn_keep_fen_tag = pgn_single_game = 0;
  pgn_fen_tag[0] = 0;
  ReportReadFailure(source.file);
  ReportMovesToControl();
  state.root_side = wtm ^ 1;
  saved_position = block->position;
  if (source.file) printf("\n");
  CloseReadSource(source);
  fflush(stdout);
  return 1;
}
