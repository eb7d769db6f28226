// Lines that arrive while the engine searches: answered at once, run as
// commands, refused, or the cause for the search to stop.
#include <cstring>

#include "driver/commands.h"
#include "driver/driver.h"

// The deepest ply of the line the block is on, for the progress display.
static int CurrentPly(SearchBlock* block) {
  // Helpers hand out this block's moves under its lock while it waits at a split.
  TakeSpinLock(&block->block_lock);
  int ply = 1;
  while (ply < 64 && block->current_move[ply + 1]) ply++;
  ReleaseSpinLock(&block->block_lock);
  return ply;
}

// A line an interface sent while the engine thought on its own move that
// needs an idle engine: the engine moves at once, and the game loop runs the
// line right after the move. Input behind it waits until then.
static char line_after_move[command_line_size];
static bool line_waits_for_move = false;

bool TakeLineRefusedWhileThinking(char* line) {
  if (!line_waits_for_move) return false;
  CopyBoundedText(line, line_after_move, command_line_size);
  line_waits_for_move = false;
  return true;
}

bool MoveWithdrawnByInterface() { return xboard_mode && (force_mode || new_game_pending); }

// Refused while busy: result 2, or a thread count that waits for the search to end.
static bool NeedsIdleEngine(int result) {
  if (result == 2) return true;
  return result == 3 && (!strcmp(matched_keyword, "smpmt") || !strcmp(matched_keyword, "mt"));
}

static void StopForGameLoop() {
  engine_state->stop_search = 1;
  search_interrupt = 2;
}

static void AnswerProgressRequest(SearchBlock* block, SearchBlock* root) {
  EngineState& state = *engine_state;
  state.last_check_time = ClockCentiseconds();
  uint32_t elapsed = state.last_check_time - state.search_start_time;
  if (xboard_mode) {
    int left = 0;
    // Helpers change the root list at root splits.
    TakeSpinLock(&state.root_value_lock);
    for (int i = 0; i < state.root_list_count; i++)
      if (!(state.root_list[i].status & 0x80)) left++;
    ReleaseSpinLock(&state.root_value_lock);
    printf("stat01: %d %llu %d %d %d\n", static_cast<int>(elapsed),
           static_cast<unsigned long long>(ReadNodeCount(root)), state.current_iteration, left, state.root_list_count);
    fflush(stdout);
    return;
  }
  // The time text shares its buffer with the helpers' lines.
  TakeSpinLock(&state.output_lock);
  printf("time:%s ", FormatTimeWide(elapsed));
  printf("nodes:%llu\n", static_cast<unsigned long long>(ReadNodeCount(root)));
  // The block this thread works in may be a helper's copy whose lists lie in another block.
  ShowSearchProgress(root, 1, 0, CurrentPly(block));
  ReleaseSpinLock(&state.output_lock);
}

// The move the opponent typed while the engine ponders; 1 when the search must stop.
static int TakeMoveWhilePondering(SearchBlock* root) {
  EngineState& state = *engine_state;
  token_count = SplitLine(command_line, tokens, " \t;");
  char text[token_size];
  CopyBoundedText(text, tokens[0], sizeof text);
  // The board shows the predicted position: the move is read against the game's own replies.
  Move move = SanToMove(root, text, 0, state.root_side ^ 1, 1, 1);
  if (!move) {
    if (!strcmp(tokens[0], "go") || !strcmp(tokens[0], "move") || !strcmp(tokens[0], "SP")) {
      state.stop_search = 1;
      return 1;
    }
    if (!AnswerUnknownWord(tokens[0])) LogPrint(4095, "Illegal move: %s\n", tokens[0]);
    return 0;
  }
  if (move == ponder_move) {
    predicted_count++;
    state.engine_thinking = 1;
    state.engine_pondering = 0;
    search_interrupt = 1;
    state.opponent_move_end = state.engine_move_start = ClockCentiseconds();
    LogPrint(128, "predicted move made.\n");
    return 0;
  }
  StopForGameLoop();
  return 1;
}

// Runs the line as a command; 1 when the search must stop.
static int RunLineAsCommand(SearchBlock* root) {
  EngineState& state = *engine_state;
  // A nested command may have overwritten the line by the time it is refused.
  char line[command_line_size];
  CopyBoundedText(line, command_line, sizeof line);
  int result = ExecuteCommand(root);
  if (result >= 2 && state.engine_thinking) {
    if (NeedsIdleEngine(result)) {
      if (!xboard_mode) {
        if (result == 2) {
          LogPrint(128, "command not legal now.\n");
          return 0;
        }
      } else {
        CopyBoundedText(line_after_move, line, sizeof line_after_move);
        line_waits_for_move = true;
      }
    }
    // The search ends and the engine moves; a predicted move that already
    // arrived stays the game's.
    state.stop_search = 1;
    return 1;
  }
  if (result >= 2) {
    StopForGameLoop();
    return 1;
  }
  if (result == 1) return 0;
  if (analysis_active) {
    // The analyze loop takes moves and searches itself.
    StopForGameLoop();
    return 1;
  }
  if (result == -1) return 0;
  if (state.engine_thinking) {
    if (!AnswerUnknownWord(tokens[0])) LogPrint(4095, "unrecognized/illegal command: %s\n", tokens[0]);
    return 0;
  }
  return TakeMoveWhilePondering(root);
}

void HandleInputWhileSearching(SearchBlock* block) {
  EngineState& state = *engine_state;
  SearchBlock* root = state.search_blocks[0];
  if (state.finding_ponder_move) {
    state.stop_search = 1;
    return;
  }
  for (;;) {
    if (line_waits_for_move) break;
    if (TakeInputLine(0, command_line) <= 0) {
      // A search with no time limit would never end once input has ended; the
      // game loop (or the analyze loop) meets the end of input itself.
      if (standard_input_ended && !strchr(input_buffer, '\n') && (state.engine_pondering || analysis_active)) {
        command_line[0] = 0;
        StopForGameLoop();
      }
      break;
    }
    token_count = SplitLine(command_line, tokens, " \t;");
    if (token_count == 0) {
      LogPrint(128, "ok.\n");
      break;
    }
    if (strcmp(tokens[0], ".") != 0)
      LogPrint(128, wtm ? "White(%d): %s\n" : "Black(%d): %s\n", state.game_move_number, command_line);
    if (!strcmp(tokens[0], ".")) {
      AnswerProgressRequest(block, root);
      if (xboard_mode) break;
      continue;
    }
    if (!strcmp(tokens[0], "mn")) {
      // The command itself keeps the number within the game's bounds.
      if (token_count == 2) ExecuteCommand(root);
      continue;
    }
    if (!strcmp(tokens[0], "?")) {
      if (state.engine_thinking) {
        state.out_of_time = 1;
        state.stop_search = 1;
      }
      continue;
    }
    if (RunLineAsCommand(root)) break;
  }
  if (log_stream) fflush(log_stream);
}
