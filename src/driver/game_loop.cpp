#include <cstring>

#include "driver/driver.h"
#include "search/search.h"

// How a line read by the loop came out.
enum TurnOutcome { opponent_moved, search_requested };

// What pondering left for the engine's next move.
struct PonderState {
  int result;          // 0 none, 1 the search ran on as the real one, 2 it ended by itself, 3 input stopped it
  int carried_value;   // the value used when the engine does not search afresh
  PvRecord answer;     // the line of a finished ponder search
  uint64_t position_key;
  int side;
};

static void LogLineRead(const char* line) {
  if (!log_stream) return;
  fprintf(log_stream, wtm ? "White(%d): %s\n" : "Black(%d): %s\n", engine_state->game_move_number, line);
  fflush(log_stream);
}

static void AnswerPendingPing(SearchBlock* root) {
  if (!pending_ping_count) return;
  AnswerPendingPings();
  saved_position = root->position;
}

// Ponders unless the engine opens the game; 1 when a line or move is already at hand.
static int Ponder(SearchBlock* root, PonderState* ponder) {
  EngineState& state = *engine_state;
  if ((state.game_move_number == 1 && wtm) || position_refused || result_sent) return 0;
  // Nothing is left to ponder on once the game has ended.
  if (GameHasEnded(root)) return 0;
  ponder->result = PonderOpponentReply(wtm);
  if (ponder->result == 1) ponder->carried_value = state.last_root_value;
  if (ponder->result == 2) {
    ponder->carried_value = ponder_value;
    ponder->answer = root->pv_lines[0];
    ponder->position_key = root->position.hash_key;
    ponder->side = wtm;
  }
  return ponder->result == 1 || ponder->result == 3;
}

// A finished ponder search answers only the position and prediction it was made for.
static void DropStalePonderAnswer(SearchBlock* root, PonderState* ponder, Move predicted) {
  if (ponder->result != 2) return;
  if (root->position.hash_key != ponder->position_key || wtm != ponder->side || ponder_move != predicted)
    ponder->result = 0;
}

bool RefuseMoveInRefusedPosition() {
  if (!position_refused) return false;
  LogPrint(4095, "Illegal move: %s\n", tokens[0]);
  return true;
}

bool RefuseSearchInRefusedPosition() {
  if (!position_refused) return false;
  LogPrint(4095, "Error (illegal position): %.*s\n", LengthWithoutTrailingBlanks(command_line), command_line);
  return true;
}

// Reads lines and runs them until one is the opponent's move
// (left in *move) or asks the engine to search.
static TurnOutcome ReadOpponentTurn(SearchBlock* root, Move* move, PonderState* ponder) {
  EngineState& state = *engine_state;
  bool keep_finished_ponder = false;
  for (;;) {
    if (!keep_finished_ponder) ponder->result = 0;
    keep_finished_ponder = false;
    // A line refused while the engine thought comes before the ping's answer and pondering.
    bool line_at_hand = TakeLineRefusedWhileThinking(command_line);
    if (!line_at_hand) {
      AnswerPendingPing(root);
      line_at_hand = ponder->result == 2 ? false : Ponder(root, ponder);
    }
    if (ponder->result == 1) {
      *move = ponder_move;
      return opponent_moved;
    }
    if (!line_at_hand) {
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
    }
    state.opponent_move_end = ClockCentiseconds();
    Move predicted = ponder_move;
    int result = ExecuteCommand(root);
    // "display" shows this copy, also during the next search.
    saved_position = root->position;
    search_interrupt = 0;
    if (result == -1) {
      root->ply_status[1] = root->ply_status[0];
      ponder->result = 0;
      return search_requested;
    }
    if (result != 0) {
      DropStalePonderAnswer(root, ponder, predicted);
      keep_finished_ponder = result != 3 && ponder->result == 2;
      continue;
    }
    token_count = SplitLine(command_line, tokens, " \t;");
    bool refused = AnswerUnknownWord(tokens[0]) || RefuseMoveInRefusedPosition();
    *move = refused ? 0 : SanToMove(root, tokens[0], 0, wtm, 0, 0);
    if (*move) {
      previous_pv.path_moves[1] = 0;
      return opponent_moved;
    }
    keep_finished_ponder = ponder->result == 2;
  }
}

// Records and plays the opponent's move, claims draws and charges the clock.
static int PlayOpponentMove(SearchBlock* root, Move move, int value) {
  EngineState& state = *engine_state;
  WriteHistoryRecord(CurrentHalfMove(), MoveToSan(root, move, 0, wtm));
  PlayGameMove(root, move, wtm);
  opponent_last_move = move;
  game_moves_played = 1;
  if (ClaimDrawAfterOpponentMove(root)) value = state.draw_value[wtm];
  wtm ^= 1;
  if (wtm) state.game_move_number++;
  opponent_time_used = static_cast<int>(state.opponent_move_end - state.opponent_move_start);
  if (!force_mode) LogPrint(1, "              time used: %s\n", FormatTimeWide(opponent_time_used));
  UpdateClocksAfterMove(opponent_time_used, 1);
  return value;
}

// A ponder search that finished before the predicted move came is the answer to it.
static void TakeFinishedPonderAnswer(SearchBlock* root, PonderState* ponder, Move move) {
  if (ponder->result != 2) return;
  ponder->result = 0;
  if (move != ponder_move) return;
  EngineState& state = *engine_state;
  if (!played_book_move) predicted_count++;
  root->pv_lines[0] = ponder->answer;
  // The answer is at hand: the time of the finished search was the opponent's.
  state.engine_move_start = state.engine_move_end = ClockCentiseconds();
  ponder->result = 1;
}

void RunGameLoop() {
  SearchBlock* root = engine_state->search_blocks[0];
  EngineState& state = *engine_state;
  PonderState ponder{};
  for (;;) {
    if (new_game_pending) ResetForNewGame(0);
    ApplyWaitingTableSizes(root);
    state.opponent_move_start = ClockCentiseconds();
    search_interrupt = 0;
    saved_position = root->position;
    if (!features_sent && xboard_mode) {
      features_sent = 1;
      // The "protover" answer ends the feature block; this copy must not
      // reach an interface before it, so xboard's display mask hides it.
      LogPrint(128, "feature done=1\n");
    }
    Move move = 0;
    if (ReadOpponentTurn(root, &move, &ponder) == opponent_moved) {
      // The side that moved is still wtm when the claim value is taken.
      ponder.carried_value = PlayOpponentMove(root, move, ponder.carried_value);
    }
    VerifyPositionRecord(root, move, "Main(1)");
    // After its result the engine plays on only when the interface says so.
    if (force_mode || result_sent) {
      ponder.result = 0;
      continue;
    }
    TakeFinishedPonderAnswer(root, &ponder, move);
    // Lines typed during the search come from standard input; a command
    // file's next lines are the game's, read once the engine has moved.
    SetCommandFileAside();
    int side = wtm;
    ponder.carried_value = PlayEngineTurn(root, ponder.result == 1, ponder.carried_value);
    // The player tags follow the sides as played, whatever made the engine move.
    if (wtm != side) NameEngineSide(side);
    TakeCommandFileBack();
    ponder.result = 0;
  }
}
