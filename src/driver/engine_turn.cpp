#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "driver/driver.h"
#include "search/search.h"

// The line loses the engine's move and the predicted reply; what is left seeds the next search.
static void KeepPonderMove(SearchBlock* root) {
  PvRecord& line = previous_pv;
  // The move is on the board but wtm is not flipped yet, so wtm ^ 1 is the opponent. path_moves[1]
  // was the engine's move and [2] is the reply.
  if (line.pathl >= 2 && MoveIsLegalHere(root, 0, wtm ^ 1, line.path_moves[2])) {
    ponder_move = line.path_moves[2];
    for (int p = 3; p <= line.pathl && p < 65; p++) line.path_moves[p - 2] = line.path_moves[p];
    line.pathl = static_cast<uint8_t>(line.pathl - 2);
    // Two plies of the line are used up, and the depth may not exceed what is left: 6 moves at
    // depth 10 leave 4 moves, and the depth goes to 8, then to 4.
    int depth = line.path_depth - 2;
    if (depth > line.pathl) depth = line.pathl;
    if (depth < 0 || line.pathl == 0) depth = 0;
    line.path_depth = static_cast<uint8_t>(depth);
  } else {
    line.pathl = 0;
    line.path_depth = 0;
    ponder_move = 0;
  }
}

static void AnnounceMate(int value) {
  EngineState& state = *engine_state;
  uint64_t nodes = state.search_blocks[0]->node_count;
  if (value >= 32469 && value <= 32765) {
    // The moves are half the distance to 32768: 32765 gives 3 / 2 = 1, and below, -32764 gives 4 /
    // 2 = 2 until the engine is mated.
    int moves = (32768 - value) / 2;
    LogPrint(128, "\nmate in %d moves.\n\n", moves);
    AnnounceResult(1, state.engine_side, 0, 0, moves, nodes, 0, "");
  } else if (value >= -32766 && value <= -32469) {
    int moves = (32768 + value) / 2;
    LogPrint(128, "\nmated in %d moves.\n\n", moves);
    AnnounceResult(1, state.engine_side, 0, 0, -moves, nodes, 0, "");
  }
}

// Claims after the engine's move, tried on the scratch plies; a claim turns the value into a draw.
// An interface gets the result line only after the move. *mates tells whether the move mates:
// mate ends the game at once, so nothing is claimed after it.
static int ClaimDrawAfterEngineMove(SearchBlock* root, Move move, int value, bool* mates) {
  root->ply_status[65] = root->ply_status[0];
  PlayMove(root, 65, move, wtm);
  *mates = SideIsMated(root, 66, wtm ^ 1);
  if (!*mates) {
    int draw = CheckRepetitionDraw(root, 66, wtm ^ 1);
    if (draw == 1)
      PrintDrawClaim("I claim a draw by 3-fold repetition after my move.", "1/2-1/2 {Drawn by 3-fold repetition}\n");
    else if (draw == 2)
      PrintDrawClaim("I claim a draw by the 50 move rule after my move.", "1/2-1/2 {Drawn by 50-move rule}\n");
    if (draw) value = engine_state->draw_value[wtm];
    if (CheckMaterialDraw(root, played_move_value) == 2 && InterfaceAcceptsMaterialClaim(root))
      PrintDrawClaim("I claim a draw due to insufficient material after my move.",
                     "1/2-1/2 {Insufficient material}\n");
  }
  // The caller still writes the move's text and plays it from the position before it, so the trial
  // must be undone.
  TakeBackMove(root, 65, move, wtm);
  return value;
}

static void AnnounceEngineMove(const char* san) {
  EngineState& state = *engine_state;
  const char* format = wtm ? "White(%d): %s\n" : "Black(%d): %s\n";
  // Here stdout carries the bare move for the interface; the numbered form goes to the log alone.
  if (xboard_mode) {
    if (log_stream) {
      fprintf(log_stream, format, state.game_move_number, san);
      fflush(log_stream);
    }
    printf("move %s\n", san);
    fflush(stdout);
  } else if (ics_mode) {
    LogPrint(128, "*%s\n", san);
  } else {
    LogPrint(128, "\n");
    printf("%s", SetConsoleHighlight());
    SoundAlarm();
    SpeakWord(san);
    LogPrint(128, wtm ? "White(%d): %s " : "Black(%d): %s ", state.game_move_number, san);
    printf("%s", SetConsoleNormal());
    LogPrint(128, "\n");
  }
}

// The side to move has no move: the game is over and its result is stored for the game record.
static void AnnounceNoMove(bool mated) {
  game_over = 1;
  if (mated) {
    SendResultLine(wtm ? "0-1 {Black mates}\n" : "1-0 {White mates}\n");
    CopyBoundedText(tag_result, wtm ? "0-1" : "1-0", sizeof tag_result);
    SpeakWord(" Checkmate");
    return;
  }
  CopyBoundedText(tag_result, "1/2-1/2", sizeof tag_result);
  if (xboard_mode) {
    SendResultLine("1/2-1/2 {stalemate}\n");
  } else {
    printf("%s", SetConsoleHighlight());
    LogPrint(128, "stalemate\n");
    SpeakWord(" Stalemate");
    printf("%s", SetConsoleNormal());
  }
}

// Sends, records and plays the engine's move, with the result it brings.
static void PlayChosenMove(SearchBlock* root, Move move, int value, bool mates) {
  EngineState& state = *engine_state;
  char san[32];
  CopyBoundedText(san, MoveToSan(root, move, 0, wtm), sizeof san);
  AnnounceEngineMove(san);
  // The interface judges a claim against the position after the move.
  SendClaimedResult();
  if (mates) {
    SendResultLine(wtm ? "1-0 {White mates}\n" : "0-1 {Black mates}\n");
    CopyBoundedText(tag_result, wtm ? "1-0" : "0-1", sizeof tag_result);
    game_over = 1;
  }
  engine_time_used = static_cast<int>(state.engine_move_end - state.engine_move_start);
  LogPrint(1, "              time used: %s\n", FormatTimeWide(engine_time_used));
  UpdateClocksAfterMove(engine_time_used, 0);
  WriteHistoryRecord(CurrentHalfMove(), san);
  played_move_value = value;
  PlayGameMove(root, move, wtm);
  game_moves_played = 1;
  if (state.target_time > 300 && log_stream) ShowBoard(log_stream, root->position);
  KeepPonderMove(root);
  wtm ^= 1;
  if (wtm) state.game_move_number++;
  // A stalemating move ends the game as a mating one does.
  if (!mates && !SideHasLegalMove(root, wtm)) AnnounceNoMove(false);
}

// Expects a board where wtm has no legal move; check alone separates mate from stalemate.
void AnnounceGameResult(SearchBlock* root) { AnnounceNoMove(KingLeftInCheck(root, wtm)); }

int PlayEngineTurn(SearchBlock* root, int answered_by_ponder, int value) {
  EngineState& state = *engine_state;
  state.engine_side = wtm;
  ponder_move = 0;
  state.engine_thinking = 1;
  if (!answered_by_ponder) {
    CopyBoundedText(state.pv_text, "n/a", sizeof state.pv_text);
    previous_pv.path_depth = 0;
    previous_pv.pathl = 0;
    saved_position = root->position;
    value = DeepenIteratively(wtm, 1, 0);
  }
  if (MoveWithdrawnByInterface()) {
    state.engine_thinking = 0;
    return value;
  }
  if (draw_offer_pending) AnswerDrawOffer(value);
  previous_pv = root->pv_lines[0];
  previous_search_value = value;
  if (abs(value) > mate_threshold) last_mate_value = value;
  state.engine_thinking = 0;

  Move move = previous_pv.pathl ? previous_pv.path_moves[1] : 0;
  if (!move) {
    AnnounceNoMove(value == -32767);
  } else {
    AnnounceMate(value);
    bool mates = false;
    value = ClaimDrawAfterEngineMove(root, move, value, &mates);
    WeighResignAndDrawOffer(root, value);
    // An interface ends the game at the resignation: a move after it would be one too many.
    if (!result_sent) PlayChosenMove(root, move, value, mates);
  }

  // Without a move the side to move and the move number stay: the game ended.
  if (played_book_move) {
    state.moves_since_book = 0;
    predicted_count++;
    if (ponder_move) CopyBoundedText(book_reply_text, MoveToSan(root, ponder_move, 0, wtm), sizeof book_reply_text);
  } else {
    state.moves_since_book++;
  }
  VerifyPositionRecord(root, move, "Main(2)");
  if (kibitz_level) {
    if (state.best_change_iteration)
      AnnounceResult(2, state.engine_side, state.current_iteration,
                     static_cast<int>(state.last_check_time - state.search_start_time), value,
                     root->node_count, root->tb_hit_count, state.pv_text);
    else
      AnnounceResult(4, state.engine_side, 0, 0, 0, 0, 0, state.pv_text);
  }
  if (state.moves_since_book == 0 && book_learn_count < 63) {
    book_learn_records[book_learn_count++] = BookLearnRecord{learn_cluster_offset, learn_book_key, learn_choice_count};
  } else {
    LearnBook(root, wtm, previous_search_value, previous_pv.path_depth + 2, 0, 0);
  }
  if (abs(value) > 32568) {
    bool white_wins = (state.engine_side == 1) == (value > 0);
    LearnBook(root, wtm, white_wins ? 300 : -300, 0, 1, 2);
  }
  if (tournament_play == 1) {
    RunNestedCommand(root, "clock");
    LogPrint(128, "if clocks are wrong, use 'clock' command to adjust them\n");
  }
  return value;
}
