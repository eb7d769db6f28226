/*
 * Prints a line of best play as numbered moves, wrapped into columns. ShowPvLine plays the line on
 * the block's own board, because each move is written from the position before it, and takes it
 * all back at the end. A line that ended in a transposition table hit is continued with table
 * moves, which also lengthens the caller's record.
 */
#include <cstring>

#include "driver/driver.h"
#include "platform/threads.h"
#include "search/search.h"

static const char* const blanks_15 = "               ";
static const char* const blanks_36 = "                                    ";

// Appends one move of a line in the position before it, with the move numbers when they are on.
static void AppendLineMove(SearchBlock* block, char* text, size_t capacity, Move move, int ply, int side,
                           int* number, bool numbers, bool first) {
  // The first move gets no number here because ShowPvLine has already written it.
  if (!first && side == 1 && numbers) AppendText(text, capacity, " %d.", *number);
  AppendText(text, capacity, " %s", MoveToSan(block, move, ply, side));
}

// Stops the table continuation at a move already in the line, so a repeating cycle cannot fill it
// up to ply 64.
static bool MoveInLine(const PvRecord* pv, int last_ply, Move move) {
  for (int p = 1; p <= last_ply; p++)
    if (pv->path_moves[p] == move) return true;
  return false;
}

void ShowPvLine(SearchBlock* block, int type, int wtm, int elapsed, int value, PvRecord* pv, bool must_show) {
  EngineState& s = *engine_state;
  s.show_pv = s.show_pv || block->node_count > static_cast<uint64_t>(s.noise_nodes);
  int expensive = 0;
  for (int i = 0; i < s.root_list_count; i++)
    if ((s.root_list[i].status & root_expensive) && !(s.root_list[i].status & root_searched)) expensive++;
  int category = type == 5 ? 4 : 2;
  int number = s.search_move_number;
  bool numbers = (s.display_mask & 0x40) != 0;
  char text[1536] = "";
  if (numbers) {
    AppendText(text, sizeof text, " %d.", number);
    if (!wtm) AppendText(text, sizeof text, " ...");
  }
  int side = wtm;
  int played = 0;
  for (int p = 1; p <= pv->pathl && p <= 64; p++) {
    AppendLineMove(block, text, sizeof text, pv->path_moves[p], p, side, &number, numbers, p == 1);
    PlayMove(block, p, pv->path_moves[p], side);
    played = p;
    side ^= 1;
    if (side == 1) number++;
  }
  if (pv->path_end == 1) {
    for (int p = played + 1; p <= 64; p++) {
      // Depth 0 and an open window are passed because only the move left in table_move[p] matters,
      // not the score.
      int alpha = -infinity_score, threat = 0;
      LookUpTransposition(block, p, 0, side, &alpha, infinity_score, &threat);
      Move move = block->table_move[p];
      if (!move || !MoveIsPlayable(block, p, side, move) || MoveInLine(pv, p - 1, move)) break;
      PlayMove(block, p, move, side);
      // A table move that leaves the own king attacked ends the line too.
      if (KingLeftInCheck(block, side)) {
        TakeBackMove(block, p, move, side);
        break;
      }
      // The check test needed the move on the board, but its text needs the position before it, so
      // it is taken back and played again.
      TakeBackMove(block, p, move, side);
      AppendLineMove(block, text, sizeof text, move, p, side, &number, numbers, p == 1);
      PlayMove(block, p, move, side);
      pv->path_moves[p] = move;
      pv->pathl = static_cast<uint8_t>(p);
      played = p;
      side ^= 1;
      if (side == 1) number++;
    }
    AppendText(text, sizeof text, " <HT>");
  } else if (pv->path_end == 2) {
    AppendText(text, sizeof text, " <EGTB>");
  }
  // Copied before the count of expensive moves is added, so the kept and announced text lacks that
  // suffix.
  CopyBoundedText(s.pv_text, text, sizeof s.pv_text);
  if (expensive > 1 && s.thread_limit > 1) AppendText(text, sizeof text, " (s=%d)", expensive);
  if (s.show_pv || must_show) {
    TakeSpinLock(&s.output_lock);
    LogPrint(category, "%s", blanks_15);
    if (type == 6)
      LogPrint(category, "%2i   %s%s   ", s.current_iteration, FormatTimeWide(elapsed), FormatScoreWide(value, wtm));
    else
      LogPrint(category, "%2i-> %s%s   ", s.current_iteration, FormatTimeWide(elapsed), FormatScoreWide(value, wtm));
    const char* rest = text[0] ? text + 1 : text;
    // Breaks at the first blank at or after column 34, so no move is split and a row can run
    // slightly longer. Without such a blank the rest is printed whole.
    while (strlen(rest) > 34) {
      const char* cut = strchr(rest + 34, ' ');
      if (!cut) break;
      LogPrint(category, "%.*s\n", static_cast<int>(cut - rest), rest);
      LogPrint(category, "%s", blanks_36);
      rest = cut + 1;
    }
    LogPrint(category, "%s\n", rest);
    AnnounceResult(type, wtm, s.current_iteration, static_cast<int>(s.last_check_time - s.search_start_time), value,
                   block->node_count, block->tb_hit_count, s.pv_text);
    ReleaseSpinLock(&s.output_lock);
  }
  // Here side is the one to move after the line, so it flips before each take-back to name the
  // mover.
  for (int p = played; p >= 1; p--) {
    side ^= 1;
    TakeBackMove(block, p, pv->path_moves[p], side);
  }
}

