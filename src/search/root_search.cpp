/*
 * Builds the ordered list of root moves for a search and then searches it one move at a time.
 * PrepareRootList must run first: it fills the shared root_list, which PickRootMove hands out by
 * setting root_searched on each entry it gives away. ScanRootMoves plays each such move, searches
 * the reply and passes an improvement to AdoptRootValue, which moves it to the front of the list
 * and copies its line into the first search block. When enough threads are idle, the rest of the
 * list goes through SplitNode. A result of 0 can mean an interrupted scan, so stop_search and
 * out_of_time must be read beside the value.
 */
#include <cstring>

#include "driver/driver.h"
#include "egtb/egtb.h"
#include "search/search.h"

// Compares the low 21 bits only, so two moves that differ in higher bits still match;
// FindRootEntry and AdoptRootValue compare the whole word instead.
static inline bool SameMove(Move a, Move b) { return (a & 0x1fffff) == (b & 0x1fffff); }

// The tablebases may answer for the position at this ply: few enough men and no castling left.
static bool TablebaseCovers(SearchBlock* block, int castle_ply) {
  const PlyStatus& status = block->ply_status[castle_ply];
  return tb_max_pieces > 0 && block->position.TotalAllPieces <= tb_max_pieces &&
         status.castle_status[0] == 0 && status.castle_status[1] == 0;
}

void PrepareRootList(int wtm) {
  EngineState& s = *engine_state;
  SearchBlock* block = s.search_blocks[0];
  swindle_mode = 0;
  bool root_win = false;
  int win_mark = 0;
  int value;
  if (TablebaseCovers(block, 1) && ProbeTablebase(block, 1, wtm, &value)) {
    int material = block->position.material_evaluation;
    // The tables call it a draw although the side to move is ahead in material;
    // material_evaluation is positive when white is ahead, so the test turns with wtm.
    if (swindle_enabled && value == s.draw_value[wtm] && (wtm ? material > 0 : material < 0)) swindle_mode = 1;
    if (value > mate_threshold) {
      root_win = true;
      // A root value of 32758 gives a mark of -32759. A reply scored -32758 for the opponent is
      // above it and its move is dropped; one scored -32759 stays.
      win_mark = -1 - value;
    }
  }
  s.obvious_move = 0;
  // Root moves live in a local array, so ply 1 takes no room in the move store and the list of ply
  // 2 starts here.
  block->move_list_end[1] = block->move_list_end[0];
  Move moves[256];
  int32_t keys[256];
  Move* end = ListCaptures(block, 1, wtm, moves);
  end = ListQuietMoves(block, 1, wtm, end);
  int count = static_cast<int>(end - moves);
  for (int i = 0; i < count; i++) {
    Move move = moves[i];
    PlayMove(block, 1, move, wtm);
    int key;
    if (KingLeftInCheck(block, wtm)) {
      // Far below any search score, so that after sorting the rejected moves gather at the end and
      // are cut off there.
      key = -4000000;
    } else {
      block->current_move[1] = move;
      int reply;
      bool removed = false;
      // Castling rights are still read at ply 1 after the move: a right absent at the root cannot
      // come back.
      if (TablebaseCovers(block, 1) && ProbeTablebase(block, 2, wtm ^ 1, &reply)) {
        // In swindle mode a move must keep the draw; with a known win it must keep the shortest one.
        removed = (swindle_mode && reply != s.draw_value[wtm ^ 1]) || (root_win && reply > win_mark);
      }
      if (removed) {
        key = -4000000;
      } else {
        key = -SearchCaptures(block, -32768, 32768, wtm ^ 1, 2);
        // The bonus lifts the previous best move above every real score, so it is searched first
        // whatever its capture search says.
        if (SameMove(move, previous_pv.path_moves[1])) key += 2000000;
        if (MovePromote(move) && MovePromote(move) != queen) key -= 50;
      }
    }
    TakeBackMove(block, 1, move, wtm);
    keys[i] = key;
  }
  SortMovesByKey(moves, keys, count);
  while (count > 0 && keys[count - 1] <= -3000000) count--;
  // Takes the bonus off again, or the comparison with the second key would succeed merely because
  // the move came from the previous line.
  if (count > 0 && keys[0] > 1000000) keys[0] -= 2000000;
  // With a single move there is nothing to compare it against.
  if (count > 1 && keys[0] > keys[1] + 200) {
    Move last = opponent_last_move;
    bool recapture = last && MoveTo(moves[0]) == MoveTo(last) && MoveCaptured(moves[0]) == MovePiece(last);
    // With keys 350 and 120 the lead of 230 is enough, but only a recapture counts as obvious;
    // with 50 and -180 the move counts even without one.
    if (recapture || keys[0] < 100) s.obvious_move = 1;
  }
  if (s.display_mask & 0x200) {
    LogPrint(512, "%d moves at root\n", count);
    LogPrint(512, "        move   score\n");
    for (int i = 0; i < count; i++) {
      LogPrint(512, "%12s", MoveToSan(block, moves[i], 1, wtm));
      LogPrint(512, "%8d\n", keys[i]);
    }
  }
  tb_root_unconfirmed = 0;
  if (root_win) {
    // Stays 1 unless some remaining move reaches a position for which the tables give a result
    // other than a draw.
    tb_root_unconfirmed = 1;
    for (int i = 0; i < count && tb_root_unconfirmed; i++) {
      PlayMove(block, 1, moves[i], wtm);
      int reply;
      if (TablebaseCovers(block, 1) && ProbeTablebase(block, 2, wtm ^ 1, &reply) && reply != s.draw_value[wtm ^ 1])
        tb_root_unconfirmed = 0;
      TakeBackMove(block, 1, moves[i], wtm);
    }
  }
  s.root_list_count = count;
  for (int i = 0; i < count; i++) s.root_list[i] = RootEntry{0, moves[i], root_reducible};
  // The first move loses root_reducible, so TakeNextRootMove returns phase 1 for it rather than 8.
  if (count > 0) s.root_list[0].status = 0;
}

// The highest bit set decides, so the bits may add up over repeated fail-lows. With low at 50,
// status 0x01 gives -50, 0x03 gives -150 and 0x07 opens the window fully.
int RootAlphaFromFailLows(int status, int low) {
  if (status & 0x04) return -infinity_score;
  if (status & 0x02) return low - 200;
  if (status & 0x01) return low - 100;
  return low;
}

// Mirrors the fail-low case: with high at 50, 0x08 gives 150, 0x18 gives 250 and 0x38 gives
// infinity_score.
int RootBetaFromFailHighs(int status, int high) {
  if (status & 0x20) return infinity_score;
  if (status & 0x10) return high + 200;
  if (status & 0x08) return high + 100;
  return high;
}

// The root list is read and changed only under root_value_lock: helpers take
// moves from it while others move a new best move to the front.
static int TakeNextRootMove(SearchBlock* block, SearchBlock* text_block, int wtm) {
  EngineState& s = *engine_state;
  int searched = 0;
  for (int i = 0; i < s.root_list_count; i++)
    if (s.root_list[i].status & root_searched) searched++;
  RootEntry& first = s.root_list[0];
  // If the first move alone has been searched and did not raise the value above the window's low
  // end, no further move is handed out, unless that move had failed high before.
  if (searched == 1 && (first.status & root_searched) && s.root_best_value == s.root_window_low &&
      !(first.status & root_failed_high))
    return 0;
  int index = 0;
  while (index < s.root_list_count && (s.root_list[index].status & root_searched)) index++;
  while (index < s.root_list_count && forced_root_move && !SameMove(s.root_list[index].move, forced_root_move)) {
    // Marking the other moves as searched hides them from every later call too, so a forced move
    // is the only one handed out.
    s.root_list[index].status |= root_searched;
    while (index < s.root_list_count && (s.root_list[index].status & root_searched)) index++;
  }
  if (index >= s.root_list_count) return 0;
  RootEntry& entry = s.root_list[index];
  block->root_move_index = index;
  block->current_move[1] = entry.move;
  // Set while the lock is held, so two threads cannot receive the same move.
  entry.status |= root_searched;
  if (ReadNodeCount(s.search_blocks[0]) > static_cast<uint64_t>(s.noise_nodes) && (s.display_mask & 0x20))
    NoteRootMoveProgress(text_block, index, MoveToSan(text_block, entry.move, 1, wtm));
  return (entry.status & root_reducible) ? 8 : 1;
}

int PickRootMove(SearchBlock* block, SearchBlock* text_block, int wtm) {
  EngineState& s = *engine_state;
  // The time check runs before the lock is taken. Its 0 looks to the caller like an exhausted
  // list; out_of_time tells the two apart.
  if (RootMoveTimeUp(block, text_block)) s.out_of_time++;
  if (s.out_of_time) return 0;
  TakeSpinLock(&s.root_value_lock);
  int phase = TakeNextRootMove(block, text_block, wtm);
  ReleaseSpinLock(&s.root_value_lock);
  return phase;
}

void IgnoreForcedMoveNotAtRoot() {
  EngineState& s = *engine_state;
  if (!forced_root_move) return;
  for (int i = 0; i < s.root_list_count; i++)
    if (SameMove(s.root_list[i].move, forced_root_move)) return;
  // A move of the other side (kept for after its reply) would leave no move to search.
  forced_root_move = 0;
}

// The pointer is good only while root_value_lock is held, since a new best move shifts the
// entries.
RootEntry* FindRootEntry(Move move) {
  EngineState& s = *engine_state;
  for (int i = 0; i < s.root_list_count; i++)
    if (s.root_list[i].move == move) return &s.root_list[i];
  return nullptr;
}

void RecordRootMoveNodes(Move move, uint64_t nodes) {
  TakeSpinLock(&engine_state->root_value_lock);
  RootEntry* entry = FindRootEntry(move);
  if (entry) entry->nodes = nodes;
  ReleaseSpinLock(&engine_state->root_value_lock);
}

// Records a new best root value; on_board tells whether the root move is made on the board.
static void AdoptRootValue(SearchBlock* block, int value, int beta, bool on_board) {
  EngineState& s = *engine_state;
  s.show_pv = s.show_pv || block->node_count > static_cast<uint64_t>(s.noise_nodes);
  // The value of an interrupted search is not reliable, so neither the list order nor the stored
  // line changes.
  if (s.stop_search) return;
  s.best_change_iteration = s.current_iteration;
  Move move = block->current_move[1];
  for (int i = 1; on_board && i < s.root_list_count; i++) {
    if (s.root_list[i].move == move) {
      RootEntry entry = s.root_list[i];
      // Entries before the move slide down by one and keep their order: A B C D with C as new best
      // becomes C A B D. The ranges overlap, hence memmove.
      memmove(&s.root_list[1], &s.root_list[0], sizeof(RootEntry) * i);
      s.root_list[0] = entry;
      s.obvious_move = 0;
      break;
    }
  }
  s.last_check_time = ClockCentiseconds();
  PvRecord& line = block->pv_lines[1];
  if (value < beta) {
    // The line is shown with the root position on the board; the move is then replayed because the
    // caller still has to take it back.
    if (on_board) TakeBackMove(block, 1, move, s.root_side);
    ShowPvLine(block, 6, s.root_side, static_cast<int>(s.last_check_time - s.search_start_time), value, &line);
    if (on_board) PlayMove(block, 1, move, s.root_side);
  } else if (!(line.pathl >= 1 && line.path_moves[1] == move)) {
    // On a fail-high the stored line may belong to another move, so a line of just this move
    // replaces it.
    line.path_moves[1] = move;
    line.pathl = 1;
    line.path_depth = static_cast<uint8_t>(s.current_iteration);
    line.path_end = 0;
  }
  block->pv_lines[0] = line;
  s.search_blocks[0]->pv_lines[0] = line;
}

// Called with root_value_lock held.
void AdoptRootBest(SearchBlock* block, int value, int beta) { AdoptRootValue(block, value, beta, true); }

int ScanRootMoves(SearchBlock* block, int alpha, int beta, int wtm, int depth) {
  EngineState& s = *engine_state;
  int king_square = wtm ? block->position.white_king : block->position.black_king;
  block->side_in_check[1] = static_cast<int8_t>(SideAttacksSquare(block, king_square, wtm ^ 1));
  int searched = 0;
  for (;;) {
    int phase = PickRootMove(block, block, wtm);
    ShowDueProgress(block, block, wtm);
    block->move_phase[1] = static_cast<int8_t>(phase);
    if (!phase) break;
    Move move = block->current_move[1];
    PlayMove(block, 1, move, wtm);
    int ext = ExtendOrReduce(block, wtm, 1, depth, 0);
    uint64_t nodes_before = block->node_count;
    // Depths are in quarter plies: depth 24 without extension leaves 20 for the reply, and a
    // reduction of 4 leaves 16. Below 4 less than a full ply remains and the capture search takes
    // over.
    int d = depth + ext - 4;
    int value;
    if (searched == 0) {
      value = d < 4 ? -SearchCaptures(block, -beta, -alpha, wtm ^ 1, 2)
                    : -SearchNode(block, -beta, -alpha, wtm ^ 1, d, 2, 1);
    } else if (d < 4) {
      // Later moves need only be shown no better than alpha, so they get a null window. A reduced
      // move that beats alpha is tried again without the reduction, and a value strictly between
      // alpha and beta is searched once more with the full window.
      value = -SearchCaptures(block, -alpha - 1, -alpha, wtm ^ 1, 2);
    } else {
      value = -SearchNode(block, -alpha - 1, -alpha, wtm ^ 1, d, 2, 1);
      if (value > alpha && ext < 0 && !s.stop_search)
        value = -SearchNode(block, -alpha - 1, -alpha, wtm ^ 1, depth - 4, 2, 1);
    }
    if (searched > 0 && !s.stop_search && value > alpha && value < beta) {
      value = d < 4 ? -SearchCaptures(block, -beta, -alpha, wtm ^ 1, 2)
                    : -SearchNode(block, -beta, -alpha, wtm ^ 1, d, 2, 1);
    }
    searched++;
    if (!s.stop_search) {
      RecordRootMoveNodes(move, block->node_count - nodes_before);
      if (value > alpha) {
        TakeSpinLock(&s.root_value_lock);
        AdoptRootBest(block, value, beta);
        ReleaseSpinLock(&s.root_value_lock);
        s.root_best_value = alpha;
        if (value >= beta) {
          RecordKiller(block, 1, move);
          TakeBackMove(block, 1, move, wtm);
          return value;
        }
        alpha = value;
      }
      s.root_best_value = alpha;
    }
    // Comes before the stop test so that the board is back at the root on that exit as well.
    TakeBackMove(block, 1, move, wtm);
    if (s.stop_search) return 0;

    if (s.split_at_root && s.idle_threads > s.idle_reserve) {
      int next = 0;
      while (next < s.root_list_count && (s.root_list[next].status & root_searched)) next++;
      // Splitting waits until the best value is at most 33 below last_root_value or more than a
      // third of the list is passed: with 30 moves, from index 11 on.
      if (next < s.root_list_count && !(s.root_list[next].status & root_expensive) &&
          (s.root_best_value >= s.last_root_value - 33 || next > s.root_list_count / 3)) {
        block->split_alpha = block->split_value_start = alpha;
        block->split_beta = beta;
        block->split_ply = 1;
        block->split_wtm = wtm;
        block->split_threat = 0;
        block->split_depth = depth;
        if (SplitNode(block)) {
          if (s.stop_search) return 0;
          int split = block->split_value;
          if (split > alpha) {
            if (split >= beta) {
              RecordKiller(block, 1, block->current_move[1]);
              block->cutoff_count++;
              return split;
            }
            alpha = split;
            break;
          }
        }
      }
    }
  }
  if (s.stop_search || s.out_of_time) return 0;
  if (searched > 0) {
    RecordKiller(block, 1, block->pv_lines[1].path_moves[1]);
    return alpha;
  }
  // No move was searched: in check this is mate at ply 1, -(32768 - 1), otherwise a draw.
  int value = block->side_in_check[1] ? -32767 : s.draw_value[wtm];
  if (alpha <= value && value < beta) {
    // No root move is on the board here: the empty line is adopted as it stands.
    PvRecord empty{};
    empty.path_depth = static_cast<uint8_t>(s.current_iteration);
    block->pv_lines[1] = empty;
    block->pv_lines[0] = empty;
    block->current_move[1] = 0;
    TakeSpinLock(&s.root_value_lock);
    AdoptRootValue(block, value, beta, false);
    ReleaseSpinLock(&s.root_value_lock);
  }
  return value;
}

int MoveIsLegalHere(SearchBlock* block, int ply, int wtm, Move move) {
  if (!move) return 0;
  // Works in slot 65, beyond the deepest search ply, so the lists and status of plies in use stay
  // untouched.
  block->ply_status[65] = block->ply_status[ply];
  Move moves[256];
  Move* end = ListCaptures(block, 65, wtm, moves);
  end = ListQuietMoves(block, 65, wtm, end);
  for (Move* m = moves; m < end; m++) {
    // The generators may list moves that leave the king attacked, so a match must still be played
    // and tested; it is taken back before returning.
    if (*m != move) continue;
    PlayMove(block, 65, *m, wtm);
    int legal = !KingLeftInCheck(block, wtm);
    TakeBackMove(block, 65, *m, wtm);
    if (legal) return 1;
  }
  return 0;
}
