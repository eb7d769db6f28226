// Analyze mode: the position is searched without end until a line arrives;
// moves are played for either side, commands run, "back" steps back, "exit" leaves.
#include <cstring>

#include "driver/commands.h"
#include "search/search.h"
#include "tools/tools.h"

// A search without end that never looks at its input would never end: with
// input redirected at the console only a depth or node limit lets it search.
static bool SearchCanEnd() { return InputIsPolled() || search_depth_limit || search_nodes_limit; }

static void SearchUntilInput(SearchBlock* root) {
  EngineState& state = *engine_state;
  // A refused set-up leaves no position the interface knows: nothing to analyse until the next one.
  if (!SearchCanEnd() || position_refused) return;
  state.engine_pondering = 1;
  previous_pv.path_depth = 0;
  previous_pv.pathl = 0;
  root->ply_status[1] = root->ply_status[0];
  saved_position = root->position;
  search_interrupt = 0;
  DeepenIteratively(wtm, 1, 0);
  state.engine_pondering = 0;
  if (played_book_move) state.moves_since_book = 0;
}

static void PromptForLine() {
  if (xboard_mode) return;
  printf(wtm ? "analyze.White(%d): " : "analyze.Black(%d): ", engine_state->game_move_number);
  fflush(stdout);
}

// Takes the next line into command_line and its words into tokens; 0 at the end of input.
static int TakeAnalysisLine() {
  PromptForLine();
  if (search_interrupt) {
    // The line that stopped the search is already in command_line.
    search_interrupt = 0;
    token_count = SplitLine(command_line, tokens, " \t;");
    if (!command_line[0] && standard_input_ended) return 0;
    return 1;
  }
  for (;;) {
    if (TakeInputLine(1, command_line) < 0) return 0;
    token_count = SplitLine(command_line, tokens, " \t;");
    LogPrint(128, "%s\n", command_line);
    if (!strstr(tokens[0], "timeleft")) return 1;
    PromptForLine();
  }
}

static void StepBack(SearchBlock* root) {
  EngineState& state = *engine_state;
  int steps = token_count > 1 ? ReadInteger(tokens[1]) : 1;
  // More steps than half-moves played only reach the start ("mn" may have renumbered it).
  int first_number = 1 + move_number_offset;
  int played = 2 * (state.game_move_number - first_number + 1);
  if (steps > played) steps = played;
  for (int i = 0; i < steps; i++) {
    wtm ^= 1;
    if (!wtm) state.game_move_number--;
  }
  if (state.game_move_number < first_number) {
    state.game_move_number = first_number;
    wtm = 1;
  }
  RunNestedCommand(root, "reset %d", state.game_move_number);
}

static void PlayAnalysisMove(SearchBlock* root, Move move) {
  EngineState& state = *engine_state;
  char san[token_size];
  CopyBoundedText(san, MoveToSan(root, move, 0, wtm), sizeof san);
  WriteHistoryRecord(CurrentHalfMove(), san);
  LogPrint(128, wtm ? "White(%d): " : "Black(%d): ", state.game_move_number);
  LogPrint(128, "%s\n", san);
  SpeakWord(san);
  PlayGameMove(root, move, wtm);
  saved_position = root->position;
  last_mate_value = 0;
  if (log_stream) ShowBoard(log_stream, root->position);
  wtm ^= 1;
  if (wtm) state.game_move_number++;
}

void RunAnalysisLoop() {
  EngineState& state = *engine_state;
  SearchBlock* root = state.search_blocks[0];
  analysis_active = 1;
  ponder_move = 0;
  int saved_swindle = swindle_enabled;
  swindle_enabled = 0;
  if (!xboard_mode) state.display_mask |= 1 | 2 | 4;
  printf("Analyze Mode: type \"exit\" to terminate.\n");
  if (!SearchCanEnd()) printf("input is not polled: set a depth with \"sd\" to analyse.\n");
  fflush(stdout);
  for (;;) {
    SearchUntilInput(root);
    if (!TakeAnalysisLine()) break;
    if (token_count > 0 && strcmp(tokens[0], "exit") == 0) break;
    if (token_count > 0 && MatchCommandKeyword("back", tokens[0])) {
      StepBack(root);
      saved_position = root->position;
      continue;
    }
    char line[command_line_size];
    CopyBoundedText(line, command_line, sizeof line);
    if (ExecuteCommand(root) != 0) {
      saved_position = root->position;
      continue;
    }
    token_count = SplitLine(line, tokens, " \t;");
    if (token_count && (AnswerUnknownWord(tokens[0]) || RefuseMoveInRefusedPosition())) continue;
    Move move = token_count ? SanToMove(root, tokens[0], 0, wtm, 1, 0) : 0;
    if (!move) {
      printf("illegal move: %s\n", line);
      fflush(stdout);
      saved_position = root->position;
      continue;
    }
    PlayAnalysisMove(root, move);
  }
  analysis_active = 0;
  printf("analyze complete.\n");
  fflush(stdout);
  state.engine_pondering = 0;
  swindle_enabled = saved_swindle;
}

int RunAnalyzeCommand(SearchBlock* block) {
  // Already analysing: the running loop goes on.
  if (analysis_active) return 1;
  // Without an error the interface and the engine agree on the mode: it is
  // entered, and the interface's next set-up in it is analysed.
  RunAnalysisLoop();
  return 1;
}
