#include <cstring>

#include "driver/driver.h"
#include "search/search.h"

// How a line read by the loop came out.
enum TurnOutcome { opponent_moved, search_requested };

static void LogLineRead(const char* line) {
  if (!log_stream) return;
  fprintf(log_stream, wtm ? "White(%d): %s\n" : "Black(%d): %s\n", engine_state->game_move_number, line);
  fflush(log_stream);
}

// Steps 4 to 10: reads lines and runs them until one is the opponent's move
// (left in *move) or asks the engine to search.
static TurnOutcome ReadOpponentTurn(SearchBlock* root, Move* move) {
  EngineState& state = *engine_state;
  for (;;) {
    if (pending_ping) {
      LogPrint(4095, "pong %d\n", pending_ping);
      pending_ping = 0;
      saved_position = root->position;
    }
    // The engine does not ponder yet: every pass reads the next line.
    if (!ics_mode && !xboard_mode) {
      printf(wtm ? "White(%d): " : "Black(%d): ", state.game_move_number);
      fflush(stdout);
    }
    FILE* source = command_source;
    if (TakeInputLine(1, command_line) < 0) {
      // A command file ended: go on reading standard input.
      if (source != stdin) continue;
      LogLineRead("");
      CopyBoundedText(command_line, "end", sizeof command_line);
      ExecuteCommand(root);
      continue;
    }
    LogLineRead(command_line);
    state.opponent_move_end = ClockCentiseconds();
    int result = ExecuteCommand(root);
    search_interrupt = 0;
    if (result == -1) {
      root->ply_status[1] = root->ply_status[0];
      return search_requested;
    }
    if (result != 0) continue;
    token_count = SplitLine(command_line, tokens, " \t;");
    *move = SanToMove(root, tokens[0], 0, wtm, 0, 0);
    if (*move) {
      previous_pv.path_moves[1] = 0;
      return opponent_moved;
    }
  }
}

// Steps 11 to 14: records and plays the opponent's move, claims draws and charges the clock.
static void PlayOpponentMove(SearchBlock* root, Move move) {
  EngineState& state = *engine_state;
  WriteHistoryRecord(CurrentHalfMove(), MoveToSan(root, move, 0, wtm));
  PlayGameMove(root, move, wtm);
  opponent_last_move = move;
  game_moves_played = 1;
  ClaimDrawAfterOpponentMove(root);
  wtm ^= 1;
  if (wtm) state.game_move_number++;
  opponent_time_used = static_cast<int>(state.opponent_move_end - state.opponent_move_start);
  if (!force_mode) LogPrint(1, "              time used: %s\n", FormatTimeWide(opponent_time_used));
  UpdateClocksAfterMove(opponent_time_used, 1);
}

void RunGameLoop() {
  SearchBlock* root = engine_state->search_blocks[0];
  EngineState& state = *engine_state;
  for (;;) {
    if (new_game_pending) ResetForNewGame(0);
    state.opponent_move_start = ClockCentiseconds();
    search_interrupt = 0;
    saved_position = root->position;
    if (!features_sent && xboard_mode) {
      features_sent = 1;
      // A protocol line: the interface must see it whatever the display mask.
      LogPrint(4095, "feature done=1\n");
    }
    Move move = 0;
    if (ReadOpponentTurn(root, &move) == opponent_moved) PlayOpponentMove(root, move);
    VerifyPositionRecord(root, move, "Main(1)");
    if (force_mode) continue;
    PlayEngineTurn(root);
  }
}
