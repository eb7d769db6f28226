#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "driver/driver.h"
#include "platform/console.h"

// Entries a game keeps per side; the rest of each list serves the search.
constexpr int game_repetition_room = 64;

// A game far past the fifty-move rule drops its oldest keys instead of
// writing past the end of the list.
static void KeepRepetitionRoom(SearchBlock* block, int side) {
  int count = block->repetition_count[side];
  if (count < game_repetition_room) return;
  int kept = game_repetition_room - 1;
  uint64_t* list = block->repetition_list[side];
  memmove(list, list + (count - kept), sizeof(uint64_t) * static_cast<size_t>(kept));
  block->repetition_count[side] = kept;
}

void PlayGameMove(SearchBlock* block, Move move, int side) {
  KeepRepetitionRoom(block, side);
  PlayMove(block, 0, move, side);
  PlyStatus& next = block->ply_status[1];
  if (next.rule50_count == 0) block->repetition_count[0] = block->repetition_count[1] = 0;
  for (int s = 0; s < 2; s++)
    if (next.castle_status[s] < 0) next.castle_status[s] = 0;
  block->ply_status[0] = next;
}

int CheckRepetitionDraw(SearchBlock* block, int ply, int side) {
  if (block->ply_status[ply].rule50_count > 99) return 2;
  int count = block->repetition_count[side];
  if (count > 128) count = 128;
  int same = 0;
  for (int i = 0; i < count; i++) same += block->repetition_list[side][i] == block->position.hash_key;
  return same == 2 ? 1 : 0;
}

int ClassifyPieceMaterial(SearchBlock* block) {
  const Position& position = block->position;
  if (position.white_pawns || position.black_pawns) return 0;
  int white = position.white_pieces, black = position.black_pieces;
  if (white == 5 || white >= 7) return 0;
  if (white <= 4 && black <= 4) return 2;
  if (black == 5 || black >= 7) return 0;
  // Two knights cannot force mate.
  if (white == 6 && position.TotalBishops[1] == 0 && position.material_evaluation > 0) return 2;
  if (black == 6 && position.TotalBishops[0] == 0 && position.material_evaluation < 0) return 2;
  return white == black ? 1 : 0;
}

int CheckMaterialDraw(SearchBlock* block, int value) {
  const Position& position = block->position;
  if (position.white_pawns || position.black_pawns) return 0;
  if (value != engine_state->draw_value[wtm]) return 0;
  return ClassifyPieceMaterial(block);
}

void SoundAlarm() {
  // Never a bell to an interface: it is no part of the protocol.
  if (!alarm_char || xboard_mode) return;
  putchar(alarm_char);
  fflush(stdout);
}

void SpeakWord(const char* word) {
  if (!speech_enabled) return;
  RunSpeechProgram(word);
}

// An interface ends the game at the first result line: later claims of the
// same move stay console lines.
static const char* claimed_result_line = nullptr;

void PrintDrawClaim(const char* claim, const char* result_line) {
  LogPrint(128, "%s%s%s\n", SetConsoleHighlight(), claim, "");
  SetConsoleNormal();
  if (xboard_mode && !claimed_result_line) claimed_result_line = result_line;
}

int result_sent = 0;

void SendResultLine(const char* line) {
  LogPrint(4095, "%s", line);
  if (xboard_mode) result_sent = 1;
}

void SendClaimedResult() {
  if (!claimed_result_line) return;
  SendResultLine(claimed_result_line);
  claimed_result_line = nullptr;
}

static bool SameSquareColour(uint64_t first, uint64_t second) {
  int a = LowestSetBit(first), b = LowestSetBit(second);
  return ((a / 8 + a % 8) & 1) == ((b / 8 + b % 8) & 1);
}

bool InterfaceAcceptsMaterialClaim(SearchBlock* block) {
  if (!xboard_mode) return true;
  // Only material that no series of legal moves can mate with: the interface
  // forfeits the engine for any other claim.
  const Position& position = block->position;
  if (position.w_pawn | position.b_pawn | position.w_rook | position.b_rook | position.w_queen | position.b_queen)
    return false;
  int knights = CountSetBits(position.w_knight | position.b_knight);
  int bishops = CountSetBits(position.w_bishop | position.b_bishop);
  if (knights + bishops <= 1) return true;
  return knights == 0 && CountSetBits(position.w_bishop) == 1 && CountSetBits(position.b_bishop) == 1 &&
         SameSquareColour(position.w_bishop, position.b_bishop);
}

int ClaimDrawAfterOpponentMove(SearchBlock* block) {
  // Moves played in force mode (a game an interface replays) are no game the
  // engine plays; nor are those after its result.
  if (force_mode || result_sent) return 0;
  // Mate ends the game at once: no draw is claimed after a mating move.
  if (SideIsMated(block, 0, wtm ^ 1)) return 0;
  int claimed = 0;
  if (block->ply_status[0].rule50_count > 99) {
    PrintDrawClaim("I claim a draw by the 50 move rule.", "1/2-1/2 {Drawn by 50-move rule}\n");
    claimed = 1;
  } else if (CheckRepetitionDraw(block, 0, wtm ^ 1) == 1) {
    PrintDrawClaim("I claim a draw by 3-fold repetition.", "1/2-1/2 {Drawn by 3-fold repetition}\n");
    claimed = 1;
  }
  // played_move_value is the engine's own view: it meets the draw score of
  // the side the engine searched for, not that of the side that just moved.
  if (ClassifyPieceMaterial(block) == 2 && played_move_value == engine_state->draw_value[engine_state->engine_side] &&
      InterfaceAcceptsMaterialClaim(block))
    PrintDrawClaim("I claim a draw due to insufficient material.", "1/2-1/2 {Insufficient material}\n");
  SendClaimedResult();
  return claimed;
}

void AnswerDrawOffer(int value) {
  EngineState& state = *engine_state;
  draw_offer_pending = 0;
  int threshold = state.game_move_number >= 40 && accept_draws ? draw_score_setting : -300;
  // A draw the rules give is the opponent's claim, never declined.
  bool claimed = CheckRepetitionDraw(state.search_blocks[0], 0, wtm) != 0;
  bool decline = !claimed && (value > threshold || (state.time_increment == 0 && state.opponent_clock < 1000));
  if (decline) {
    if (xboard_mode) {
      LogPrint(4095, "tellics decline\n");
      LogPrint(128, "Decline\n");
    } else {
      LogPrint(4095, "Draw declined.\n");
    }
    return;
  }
  if (xboard_mode) {
    LogPrint(4095, "tellics draw\n");
  } else {
    LogPrint(128, "Draw accepted.\n");
    SoundAlarm();
    SpeakWord(" Drawaccept");
  }
  AgreeToDraw();
}

void AgreeToDraw() {
  // An interface takes a result line as a claim by rule and forfeits a false
  // one; it agrees to a draw when both sides offer it.
  LogPrint(4095, xboard_mode ? "offer draw\n" : "1/2-1/2 {Draw agreed}\n");
  CopyBoundedText(tag_result, "1/2-1/2", tag_size);
}

static void Resign(SearchBlock* block) {
  int engine_white = engine_state->engine_side;
  LearnBook(block, wtm, engine_white ? -300 : 300, 0, 1, 2);
  if (xboard_mode) LogPrint(4095, "tellics resign\n");
  SoundAlarm();
  SpeakWord("Resign");
  if (engine_white) {
    SendResultLine("0-1 {White resigns}\n");
    CopyBoundedText(tag_result, "0-1", tag_size);
  } else {
    SendResultLine("1-0 {Black resigns}\n");
    CopyBoundedText(tag_result, "1-0", tag_size);
  }
}

static void OfferDraw() {
  draw_offered = 1;
  if (ics_mode) {
    LogPrint(4095, xboard_mode ? "offer draw\n" : "\n*draw\n");
  } else if (xboard_mode) {
    LogPrint(4095, "offer draw\n");
  } else {
    LogPrint(128, "\nI offer a draw.\n\n");
    SoundAlarm();
    SpeakWord("Drawoffer");
  }
}

void WeighResignAndDrawOffer(SearchBlock* block, int value) {
  EngineState& state = *engine_state;
  enum { keep_playing, resign, offer_draw } decision = CheckMaterialDraw(block, value) == 1 ? offer_draw : keep_playing;
  if (state.time_increment > 200 || state.opponent_clock >= 3000) {
    if (resign_threshold != 0) {
      bool losing = value < -32753 || (value < -100 * resign_threshold && value > -32468);
      if (losing) {
        if (++resign_counter >= resign_count) decision = resign;
      } else {
        resign_counter = 0;
      }
    }
    if (abs(abs(value) - abs(state.draw_value[wtm])) < 2 && state.moves_since_book > 3) {
      if (++draw_counter >= draw_count) {
        draw_counter = 0;
        decision = offer_draw;
      }
    } else {
      draw_counter = 0;
    }
  }
  if (decision == resign) Resign(block);
  if (decision == offer_draw && offer_draws)
    OfferDraw();
  else
    draw_offered = 0;
}

// Increments and new controls add up move after move: the clocks stop at their limit.
static int32_t ClockPlus(int32_t clock, long long centiseconds) { return LimitCentiseconds(clock + centiseconds); }

void UpdateClocksAfterMove(int time_used, int opponent) {
  EngineState& state = *engine_state;
  if (opponent) {
    state.opponent_clock -= time_used < state.opponent_clock ? time_used : state.opponent_clock;
    state.opponent_clock = ClockPlus(state.opponent_clock, state.time_increment);
    return;
  }
  int32_t clock = state.engine_clock;
  clock -= time_used < clock ? time_used : clock;
  if (state.moves_to_control == 1) {
    if (state.sudden_death == 2) state.sudden_death = 1;
    state.moves_to_control = state.second_control_moves;
    clock = ClockPlus(clock, state.second_control_time);
    state.opponent_clock = ClockPlus(state.opponent_clock, state.second_control_time);
    LogPrint(4095, "time control reached\n");
  } else {
    state.moves_to_control--;
  }
  state.engine_clock = ClockPlus(clock, state.time_increment);
}

bool SideHasLegalMove(SearchBlock* block, int side) {
  block->ply_status[65] = block->ply_status[0];
  Move moves[max_moves_per_ply];
  Move* end = ListQuietMoves(block, 65, side, ListCaptures(block, 65, side, moves));
  for (Move* move = moves; move < end; move++) {
    PlayMove(block, 65, *move, side);
    bool legal = !KingLeftInCheck(block, side);
    TakeBackMove(block, 65, *move, side);
    if (legal) return true;
  }
  return false;
}

int GameHasEnded(SearchBlock* block) {
  // The board decides: one changed since (set up, read, edited, taken back) holds a game
  // that goes on, and a mate played in force mode ends the game as one the engine saw.
  game_over = !SideHasLegalMove(block, wtm);
  return game_over;
}

void ForgetPrediction() {
  ponder_move = 0;
  previous_pv.path_depth = 0;
  previous_pv.pathl = 0;
}

int move_number_offset = 0;

int CurrentHalfMove() { return 2 * (engine_state->game_move_number - move_number_offset) - 1 - wtm; }

void NumberCurrentMove(int number) {
  move_number_offset += number - engine_state->game_move_number;
  engine_state->game_move_number = number;
}

bool PassIsLegal(SearchBlock* block, int side) { return !KingLeftInCheck(block, side); }

void ExitProgram(int exit_code) {
  if (engine_state) {
    engine_state->stop_search = 1;
    engine_state->threads_exit = 1;
  }
  fflush(stdout);
  exit(exit_code);
}
