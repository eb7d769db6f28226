// The line the tables give from the game position: each side plays its best
// tablebase move until mate, a repetition or a position no table covers.
#include <cstdarg>
#include <cstring>

#include "driver/driver.h"
#include "egtb/egtb.h"

namespace {

// Plays out the best table moves on the search block itself, writes them as text, and then
// restores the block. ShowTablebaseLine tries each move at ply 1, probes the reply at ply 2, and
// plays the best one for good. A LineStep keeps what is needed to take each move back in reverse
// order. The steps and the text are static, so two calls must not overlap.
constexpr int max_line_moves = 1023;
constexpr int line_text_size = 16384;

// Every move of the line is played at ply 1, so the next one overwrites the saved keys and status
// there. Each step keeps its own copy for the way back.
struct LineStep {
  uint64_t start_key;
  uint64_t saved_key;
  uint64_t saved_pawn_key;
  PlyStatus status;  // before the move: an en-passant capture is taken back by it
  Move move;
  int side;
};

void PrintLineText(char* text) {
  while (strlen(text) > 72) {
    char* cut = nullptr;
    // Cuts at the first space from column 64 to 79, so a space at 66 gives a line of 66
    // characters. With no space in that range the rest is printed in one piece.
    for (int i = 64; i <= 79 && text[i]; i++)
      if (text[i] == ' ') {
        cut = text + i;
        break;
      }
    if (!cut) break;
    *cut = 0;
    printf("%s\n", text);
    text = cut + 1;
  }
  printf("%s\n", text);
}

void AppendText(char* text, size_t* length, const char* format, ...) __attribute__((format(printf, 3, 4)));
void AppendText(char* text, size_t* length, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  int written = vsnprintf(text + *length, line_text_size - *length, format, arguments);
  va_end(arguments);
  if (written > 0) *length += static_cast<size_t>(written);
  // vsnprintf returns the length it wanted, not what it wrote. From 16380, a wanted 10 would give
  // 16390; held at 16383, later calls have room only for the terminator.
  if (*length >= line_text_size) *length = line_text_size - 1;
}

}  // namespace

void ShowTablebaseLine(SearchBlock* block, int wtm) {
  if (!tb_ready) return;
  block->ply_status[1] = block->ply_status[0];
  if (block->ply_status[0].castle_status[0] || block->ply_status[0].castle_status[1]) return;
  int probe_score = 0;
  if (!ProbeTablebase(block, 1, wtm, &probe_score)) return;
  static LineStep steps[max_line_moves + 1];
  static char text[line_text_size];
  // A long line pushes the game's own entries out of the repetition lists.
  static uint64_t saved_repetitions[2][128];
  static_assert(sizeof saved_repetitions == sizeof block->repetition_list);
  memcpy(saved_repetitions, block->repetition_list, sizeof saved_repetitions);
  int saved_counts[2] = {block->repetition_count[0], block->repetition_count[1]};
  size_t length = 0;
  text[0] = 0;
  bool numbers = engine_state->display_mask & 0x40;
  int move_number = engine_state->game_move_number;
  if (numbers) AppendText(text, &length, wtm ? "%d." : "%d. ...", move_number);
  int played = 0;
  for (int p = 1; p <= max_line_moves; p++) {
    steps[p].start_key = block->position.hash_key;
    Move moves[max_moves_per_ply];
    Move* end = ListCaptures(block, 1, wtm, moves);
    end = ListQuietMoves(block, 1, wtm, end);
    int legal = 0, scored = 0, best = 0;
    bool unique = false;
    Move best_move = 0;
    for (Move* move = moves; move < end; move++) {
      PlayMove(block, 1, *move, wtm);
      int king_square = wtm ? block->position.white_king : block->position.black_king;
      if (SideAttacksSquare(block, king_square, wtm ^ 1)) {
        TakeBackMove(block, 1, *move, wtm);
        continue;
      }
      legal++;
      int score = 0;
      bool bare_kings = CountSetBits(block->position.w_occupied | block->position.b_occupied) == 2;
      // No table covers two bare kings, so a capture of the last man would otherwise be skipped as
      // unknown.
      if (bare_kings) {
        score = engine_state->draw_value[wtm];
      } else if (ProbeTablebase(block, 2, wtm ^ 1, &score)) {
        score = -score;
      } else {
        TakeBackMove(block, 1, *move, wtm);
        continue;
      }
      // The first scored move is taken whatever its score, because best starts at 0 and would beat
      // every losing move. On a tie the earlier move stays but is no longer unique.
      if (!scored || score > best) {
        best = score;
        best_move = *move;
        unique = true;
      } else if (score == best) {
        unique = false;
      }
      scored++;
      TakeBackMove(block, 1, *move, wtm);
    }
    // Ends the line at mate and stalemate, and also where no legal move leads to a known score.
    if (!scored) break;
    if (numbers && p > 1 && wtm) AppendText(text, &length, " %d.", move_number);
    AppendText(text, &length, " %s", MoveToSan(block, best_move, 1, wtm));
    // Marks a move that is the only best one among several legal moves; a forced move gets no
    // mark.
    if (!strchr(text, '#') && legal > 1 && unique) AppendText(text, &length, "!");
    steps[p].saved_key = block->position.hash_key;
    steps[p].saved_pawn_key = block->position.pawn_hash_key;
    steps[p].status = block->ply_status[1];
    steps[p].move = best_move;
    steps[p].side = wtm;
    PlayMove(block, 1, best_move, wtm);
    played = p;
    wtm ^= 1;
    // Moves the new status down to ply 1, so that the next move is again played from there.
    block->ply_status[1] = block->ply_status[2];
    bool repeated = false;
    // Steps back by two to compare only positions with the same side to move: move 5 is checked
    // against 3 and 1. The repeating move is already played and stays in the text.
    for (int earlier = p - 2; earlier >= 1 && !repeated; earlier -= 2)
      repeated = steps[earlier].start_key == steps[p].start_key;
    if (repeated) break;
    if (wtm) move_number++;
    if (strchr(text, '#')) break;
  }
  // Undoes the line from its end, putting back the keys and status of each step before
  // TakeBackMove needs them.
  for (int p = played; p >= 1; p--) {
    block->key_before_move[1] = steps[p].saved_key;
    block->pawn_key_before_move[1] = steps[p].saved_pawn_key;
    block->ply_status[1] = steps[p].status;
    TakeBackMove(block, 1, steps[p].move, steps[p].side);
  }
  block->ply_status[1] = block->ply_status[0];
  memcpy(block->repetition_list, saved_repetitions, sizeof saved_repetitions);
  block->repetition_count[0] = saved_counts[0];
  block->repetition_count[1] = saved_counts[1];
  // Tested only after the block is restored, so an empty line also leaves it as it was.
  if (played == 0) return;
  PrintLineText(text);
}
