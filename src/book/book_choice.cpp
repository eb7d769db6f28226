// The book move at the root: candidates from book.bin and the start book,
// screened and weighed, then drawn at random, taken by mark, or searched.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "driver/driver.h"
#include "eval/eval.h"
#include "search/search.h"

// Set as soon as the root's cluster is found in book.bin. learn_book_key follows later and only
// from DrawBookMove, so a move settled by SearchBookMoves leaves that key unchanged.
int learn_cluster_offset = 0;
int learn_choice_count = 0;
uint64_t learn_book_key = 0;

namespace {

// One root move on its way from collecting to the final draw. It holds copies of the record's
// values, so it survives when book_records is filled with another cluster.
struct BookCandidate {
  Move move;
  uint64_t key;
  int status;
  int played;
  int learn;  // hundredths of a pawn for the side to move
  int score;
  // The count field of the start book's record; nonzero is what makes a row a start-book move in
  // the later steps.
  int start_percent;
  float sortv;
};

constexpr int max_candidates = 200;
constexpr int mark_blunder = 0x01, mark_weak = 0x02, mark_equal = 0x04, mark_good = 0x08, mark_very_good = 0x10;
constexpr int marks_bad = mark_blunder | mark_weak;
constexpr int marks_good = mark_good | mark_very_good;

BookCandidate candidates[max_candidates];
BookRecord start_hits[max_candidates];

// The count sits in the low 24 bits and the status in the top 8: 0x08000005 is a count of 5 with
// the good mark.
int CountField(uint32_t status_played) { return static_cast<int>(status_played & 0xFFFFFF); }
int StatusByte(uint32_t status_played) { return static_cast<int>(status_played >> 24); }

// A damaged file may hold any bits: only a sane value becomes a number.
int LearnHundredths(float learn) { return std::fabs(learn) < 1.0e6f ? static_cast<int>(learn * 100) : 0; }

// The mark of the lowest of the five annotation bits; padded to two columns when wide.
const char* MarkText(int status, bool wide) {
  static const char* const padded[] = {"??", "? ", "= ", "! ", "!!"};
  static const char* const bare[] = {"??", "?", "=", "!", "!!"};
  for (int bit = 0; bit < 5; bit++)
    if (status & (1 << bit)) return wide ? padded[bit] : bare[bit];
  return wide ? "  " : "";
}

// The text lives in one static buffer and lasts until the next call; DrawBookMove copies it for
// that reason.
const char* RootSan(SearchBlock* block, Move move, int wtm) {
  static char text[16];
  CopyBoundedText(text, MoveToSan(block, move, 1, wtm), sizeof text);
  return text;
}

int Percent(int played, int total) { return played * 100 / (total > 0 ? total : 1); }

void ShowCandidateRows(SearchBlock* block, const BookCandidate* rows, int count, int wtm, int total, bool learn_column) {
  int win_bit = wtm ? 0x80 : 0x20;
  for (int i = 0; i < count; i++) {
    const BookCandidate& row = rows[i];
    char line[160] = "";
    AppendText(line, sizeof line, "%6s%s   %6d  %3d%s", RootSan(block, row.move, wtm), MarkText(row.status, true),
               row.played, Percent(row.played, total), FormatScoreWide(row.score, wtm));
    if (learn_column) AppendText(line, sizeof line, "%9.2f", row.learn / 100.0);
    AppendText(line, sizeof line, " %9.1f %3d", row.sortv, row.start_percent);
    // A reject bit overrides everything else; otherwise an accept bit, a start-book percentage, a
    // good mark or the mover's win bit is enough. The answer is printed and does not steer the
    // choice.
    bool acceptable = !(row.status & book_mask_reject) &&
                      ((row.status & book_mask_accept) || row.start_percent || (row.status & marks_good) ||
                       (row.status & win_bit));
    AppendText(line, sizeof line, "  %s", acceptable ? "Y" : "N");
    LogPrint(128, "%s\n", line);
  }
}

void ShowMoveSet(SearchBlock* block, const char* head, const BookCandidate* rows, int count, int wtm) {
  char line[512] = "";
  for (int i = 0; i < count; i++) AppendText(line, sizeof line, "%s%s", i ? ", " : "", RootSan(block, rows[i].move, wtm));
  LogPrint(128, "%s%s}\n", head, line);
}

void SetBookLine(SearchBlock* block, Move move) {
  PvRecord& line = block->pv_lines[1];
  line.path_moves[1] = move;
  line.pathl = 1;
  line.path_depth = 0;
}

// Runs a search restricted to the root list as it stands; the line is handed back in pv_lines[1].
int SearchRootListOnly(SearchBlock* block, int wtm) {
  EngineState& state = *engine_state;
  previous_pv.path_depth = 0;
  state.book_moves_only = 1;
  int value = DeepenIteratively(wtm, 1, 1);
  state.book_moves_only = 0;
  state.stop_search = 0;
  block->pv_lines[1] = block->pv_lines[0];
  return value;
}

// Returns 0 when the search finds the book moves too poor to play. An annotated tier skips the
// search and its first row, the best sorted, is taken at once.
int SearchBookMoves(SearchBlock* block, int wtm, const BookCandidate* rows, int k, bool annotated) {
  EngineState& state = *engine_state;
  if (annotated) {
    SetBookLine(block, rows[0].move);
    return 1;
  }
  for (int i = 0; i < k; i++) state.root_list[i] = RootEntry{0, rows[i].move, 0};
  state.root_list_count = k;
  if (SearchRootListOnly(block, wtm) < -50) {
    previous_pv.path_depth = 0;
    return 0;
  }
  return 1;
}

int SearchNonBookMoves(SearchBlock* block, int wtm, const BookCandidate* rows, int k, Move fallback) {
  EngineState& state = *engine_state;
  // The list is built afresh, then thinned in place: kept never runs ahead of i, so no entry is
  // overwritten before it has been looked at.
  PrepareRootList(wtm);
  int kept = 0;
  for (int i = 0; i < state.root_list_count; i++) {
    bool considered = false;
    for (int j = 0; j < k; j++) considered |= state.root_list[i].move == rows[j].move;
    if (!considered) state.root_list[kept++] = state.root_list[i];
  }
  state.root_list_count = kept;
  LogPrint(128, "               moves considered {only non-book moves}\n");
  // With one move or none left there is nothing to compare, so the fallback is used without a
  // search.
  if (kept > 1) {
    SearchRootListOnly(block, wtm);
    return 1;
  }
  SetBookLine(block, fallback);
  return 1;
}

int DrawBookMove(SearchBlock* block, int wtm, const BookCandidate* rows, int k, int total) {
  int32_t r = static_cast<int32_t>(NextRandom());
  int extra = static_cast<int>(ClockCentiseconds() / 100 % 13);
  for (int i = 0; i < extra; i++) r = static_cast<int32_t>(NextRandom());
  // FilterCandidates leaves either start-book moves alone or none of them, so the first row speaks
  // for all.
  bool start_weights = rows[0].start_percent != 0;
  int64_t weight_total = 0;
  for (int i = 0; i < k; i++) {
    // Start-book weights are already shares and count as they are. Other weights are squared to
    // favour the stronger rows: 3 and 1 become 9 and 1, so the first is drawn nine times in ten,
    // not three in four.
    double w = start_weights ? rows[i].sortv : static_cast<double>(rows[i].sortv) * rows[i].sortv;
    weight_total = static_cast<int64_t>(static_cast<double>(weight_total) + w);
  }
  if (weight_total < 1) weight_total = 1;
  // Widened to 64 bits before the absolute value, because the lowest 32-bit number has no positive
  // counterpart in 32 bits.
  int64_t x = std::llabs(static_cast<int64_t>(r)) % weight_total;
  int chosen = k - 1;
  for (int i = 0; i < k; i++) {
    double w = start_weights ? rows[i].sortv : static_cast<double>(rows[i].sortv) * rows[i].sortv;
    // With weights 9 and 1 the total is 10: x from 0 to 8 drops below zero on the first row, while
    // 9 leaves exactly 0 and goes on to the second.
    x = static_cast<int64_t>(static_cast<double>(x) - w);
    if (x < 0) {
      chosen = i;
      break;
    }
  }
  const BookCandidate& row = rows[chosen];
  SetBookLine(block, row.move);
  char san[16];
  CopyBoundedText(san, RootSan(block, row.move, wtm), sizeof san);
  char reply_text[24] = "";
  // The reply is looked up in the position after the move, so the move is made and then taken
  // back. The lookup overwrites book_records, but the rows are copies.
  if (tournament_play != 1) {
    PlayMove(block, 1, row.move, wtm);
    Move reply = PickPonderMoveFromBook(block, wtm ^ 1);
    if (reply) {
      block->pv_lines[1].path_moves[2] = reply;
      block->pv_lines[1].pathl = 2;
      snprintf(reply_text, sizeof reply_text, " %s", MoveToSan(block, reply, 2, wtm ^ 1));
    }
    TakeBackMove(block, 1, row.move, wtm);
  }
  learn_book_key = row.key;
  LogPrint(128, "               book   0.0s    %3d%%    %s%s%s\n", Percent(row.played, total), san,
           MarkText(row.status & book_mask_accept & 0x1F, false), reply_text);
  return 1;
}

// Makes the root move at ply 1 and gives its book key; false, with the move
// taken back, when it repeats a position.
bool PlayBookRootMove(SearchBlock* block, int wtm, Move move, uint64_t* key) {
  // Saved before the move, since the book key joins parts of both hash keys. On success the move
  // stays on the board and the caller has to take it back.
  uint64_t parent = block->position.hash_key;
  PlayMove(block, 1, move, wtm);
  if (BookMoveRepeats(block, 2, wtm)) {
    TakeBackMove(block, 1, move, wtm);
    return false;
  }
  *key = ComputeBookKey(parent, block->position.hash_key, wtm);
  return true;
}

// Copies the start book's records of the root moves; 0 when a root move repeats.
int CollectStartBookHits(SearchBlock* block, int wtm, int* hit_count) {
  EngineState& state = *engine_state;
  *hit_count = 0;
  if (!start_book) return 1;
  int32_t offset = ReadClusterOffset(start_book, block->position.hash_key);
  if (offset <= 0) return 1;
  // Uses book_records as scratch space, so this has to run before ChooseBookMove reads the
  // book.bin cluster into the same buffer.
  int n = ReadBookCluster(start_book, offset, book_records, book_record_capacity);
  for (int i = 0; i < state.root_list_count; i++) {
    Move move = state.root_list[i].move;
    uint64_t key;
    if (!PlayBookRootMove(block, wtm, move, &key)) return 0;
    int found = FindBookRecord(book_records, n, key);
    if (found >= 0 && *hit_count < max_candidates) start_hits[(*hit_count)++] = book_records[found];
    TakeBackMove(block, 1, move, wtm);
  }
  return 1;
}

// One row per root move with a record; -1 when a root move repeats.
int CollectCandidates(SearchBlock* block, int wtm, int n, int hit_count, int* total) {
  EngineState& state = *engine_state;
  int count = 0;
  *total = 0;
  for (int i = 0; i < state.root_list_count; i++) {
    Move move = state.root_list[i].move;
    uint64_t key;
    if (!PlayBookRootMove(block, wtm, move, &key)) return -1;
    int found = FindBookRecord(book_records, n, key);
    if (found >= 0 && count < max_candidates) {
      const BookRecord& record = book_records[found];
      BookCandidate& row = candidates[count++];
      row = BookCandidate{move, key, StatusByte(record.status_played), CountField(record.status_played), 0, 0, 0, 0};
      // Adds one to each count when looking for a ponder move, so that a record with a count of
      // zero still has a share.
      if (state.finding_ponder_move) row.played++;
      // Learned values are stored from White's side: 0.50 is 50 for White and -50 for Black, so a
      // higher row.learn is better for the mover.
      row.learn = wtm ? LearnHundredths(record.learn) : -LearnHundredths(record.learn);
      block->current_move[1] = move;
      int material = block->position.material_evaluation;
      // Material is turned to the mover's side and taken out, which leaves the positional part for
      // WeighCandidates to compare.
      row.score = ScorePosition(block, 2, wtm, -99999, 99999) - (wtm ? material : -material);
      int hit = FindBookRecord(start_hits, hit_count, key);
      if (hit >= 0) {
        row.start_percent = CountField(start_hits[hit].status_played);
        row.status |= StatusByte(start_hits[hit].status_played);
      }
      *total += row.played;
    }
    TakeBackMove(block, 1, move, wtm);
  }
  return count;
}

// Marks weak and good moves; returns the largest played count of the moves not marked weak.
int ScreenCandidates(int count, int wtm) {
  int most_played = -999999;
  for (int i = 0; i < count; i++)
    if (!(candidates[i].status & mark_weak) && candidates[i].played > most_played) most_played = candidates[i].played;
  // With 250 as the top count the limit is 25, so 24 plays are too few. When all rows are weak,
  // the start value makes the tenth negative and the test catches nothing.
  int tenth = most_played / 10;
  int win_bit = wtm ? 0x80 : 0x20;
  for (int i = 0; i < count; i++) {
    BookCandidate& row = candidates[i];
    bool unmarked = !row.start_percent;
    if (row.learn <= -80 && unmarked && !(row.status & marks_good)) row.status |= mark_weak;
    if (!(row.status & win_bit) && unmarked && !(row.status & marks_good)) row.status |= mark_weak;
    if (row.played < tenth && unmarked && book_random_mode && !(row.status & marks_good)) row.status |= mark_weak;
    // Comes after the weak tests, so a learned gain of a full pawn cannot earn a good mark for a
    // move just marked weak.
    if (row.learn >= 100 && !(row.status & marks_bad)) row.status |= mark_good;
    if (row.start_percent) row.status |= mark_good;
  }
  return most_played;
}

// Adds three scaled terms to a base of 1: play count, learned value and static score. Rows marked
// weak are weighed too but do not set the ranges, so they can fall outside them.
void WeighCandidates(int count, int most_played) {
  int lmin = 0, lmax = 0, smin = 0, smax = 0;
  bool any = false;
  for (int i = 0; i < count; i++) {
    const BookCandidate& row = candidates[i];
    if (row.status & mark_weak) continue;
    if (!any || row.learn < lmin) lmin = row.learn;
    if (!any || row.learn > lmax) lmax = row.learn;
    if (!any || row.score < smin) smin = row.score;
    if (!any || row.score > smax) smax = row.score;
    any = true;
  }
  double divisor = most_played + 1.0;
  bool marked = false;
  for (int i = 0; i < count; i++) {
    BookCandidate& row = candidates[i];
    double weight = 1 + 1000.0 * book_weight_frequency * row.played / divisor;
    if (lmin < lmax) weight += 1000.0 * book_weight_learned * (row.learn - lmin) / (lmax - lmin);
    // The spread counts as at least 50, so small differences stay small: with scores 0 and 10 the
    // better one gets 200 times the factor, not 1000.
    if (smin < smax) weight += 1000.0 * book_weight_static * (row.score - smin) / std::max(smax - smin, 50);
    row.sortv = static_cast<float>(weight);
    marked |= (row.status & marks_good) != 0;
  }
  if (!marked) return;
  for (int i = 0; i < count; i++) {
    BookCandidate& row = candidates[i];
    // With a good mark somewhere, a row that is good and not bad gains 12000 in all, an unmarked
    // one 4000, and a bad one without a good mark nothing.
    if (row.status & marks_good) row.sortv += 8000;
    if (!(row.status & marks_bad)) row.sortv += 4000;
  }
}

bool SortsBefore(const BookCandidate& a, const BookCandidate& b) {
  return a.start_percent > b.start_percent || (a.start_percent == b.start_percent && a.sortv > b.sortv);
}

void SortCandidates(int count) {
  for (bool exchanged = true; exchanged;) {
    exchanged = false;
    for (int i = 0; i + 1 < count; i++) {
      if (SortsBefore(candidates[i + 1], candidates[i])) {
        std::swap(candidates[i], candidates[i + 1]);
        exchanged = true;
      }
    }
  }
}

// Keeps the start-book moves when there are any, else the moves not marked weak.
int FilterCandidates(int count) {
  bool start_moves = false;
  for (int i = 0; i < count; i++) start_moves |= candidates[i].start_percent != 0;
  int kept = 0;
  for (int i = 0; i < count; i++) {
    BookCandidate row = candidates[i];
    // With start-book moves present, even a bad mark does not remove one of them; without them, a
    // blunder mark removes a row just as a weak mark does.
    if (start_moves ? row.start_percent == 0 : (row.status & marks_bad) != 0) continue;
    row.sortv = static_cast<float>(static_cast<int>(row.sortv));
    candidates[kept++] = row;
  }
  return kept;
}

// The rows of the first tier that has any; the annotated flag tells a "!!" or "!" tier.
int SelectTier(int kept, BookCandidate* selected, bool* annotated) {
  *annotated = false;
  if (engine_state->finding_ponder_move) {
    for (int i = 0; i < kept; i++) selected[i] = candidates[i];
    return kept;
  }
  static const int tiers[] = {mark_very_good, mark_good, mark_equal};
  for (int tier : tiers) {
    if (!(book_mask_accept & tier)) continue;
    int count = 0;
    for (int i = 0; i < kept; i++)
      if (candidates[i].status & tier) selected[count++] = candidates[i];
    if (count) {
      *annotated = tier != mark_equal;
      return count;
    }
  }
  // No tier matched: first come the rows sharing any bit with the accept mask, then all kept rows.
  // Both leave the annotated flag false, so SearchBookMoves will search them.
  int count = 0;
  for (int i = 0; i < kept; i++)
    if (candidates[i].status & book_mask_accept) selected[count++] = candidates[i];
  if (count) return count;
  for (int i = 0; i < kept; i++) selected[i] = candidates[i];
  return kept;
}

// Gives the start-book moves their percentages of the total weight.
void ShareStartBookWeight(BookCandidate* rows, int k) {
  // Each start-book row gets its percentage of the whole and the others keep the remainder: one
  // row at 30 beside others of 700 gets 0.3 * 700 / 0.7 = 300, which is 30% of 1000.
  float others = 0;
  int percent_sum = 0;
  for (int i = 0; i < k; i++) {
    if (!rows[i].start_percent) others += rows[i].sortv;
    percent_sum += rows[i].start_percent;
  }
  // After FilterCandidates a set with start-book moves has no others, so 1000 is used: percentages
  // 60 and 30 become about 6000 and 3000, still two to one.
  if (std::fabs(others) < 0.0001f) others = 1000.0f;
  // Percentages may add up to 100 or more; the cap keeps the divisor below from reaching zero.
  if (percent_sum > 99) percent_sum = 99;
  for (int i = 0; i < k; i++)
    if (rows[i].start_percent)
      rows[i].sortv = rows[i].start_percent / 100.0f * others / (1 - percent_sum / 100.0f);
}

}  // namespace

int BookMoveRepeats(SearchBlock* block, int ply, int side) {
  if (block->ply_status[2].rule50_count > 99) return 1;
  // The position after the move has the other side to move: it repeats one of that side's list.
  int to_move = side ^ 1;
  int count = block->repetition_count[to_move] < 128 ? block->repetition_count[to_move] : 128;
  for (int i = 0; i < count; i++)
    if (block->repetition_list[to_move][i] == block->position.hash_key) return 1;
  return 0;
}

// Expects the root move already made and side to move at ply 2. Returns the legal reply with the
// highest count in book.bin, or 0 when there is none, and overwrites book_records on the way.
Move PickPonderMoveFromBook(SearchBlock* block, int side) {
  if (!book_bin_handle) return 0;
  int32_t offset = ReadClusterOffset(book_bin_handle, block->position.hash_key);
  int n = ReadBookCluster(book_bin_handle, offset, book_records, book_record_capacity);
  if (n == 0) return 0;
  Move replies[max_moves_per_ply];
  Move* end = ListCaptures(block, 2, side, replies);
  end = ListQuietMoves(block, 2, side, end);
  Move best = 0;
  // Below any count, so a reply with a count of 0 can be chosen; on a tie the first one listed
  // stays.
  int best_count = -1;
  for (Move* reply = replies; reply < end; reply++) {
    uint64_t parent = block->position.hash_key;
    PlayMove(block, 2, *reply, side);
    if (!KingLeftInCheck(block, side)) {
      int found = FindBookRecord(book_records, n, ComputeBookKey(parent, block->position.hash_key, side));
      if (found >= 0 && CountField(book_records[found].status_played) > best_count) {
        best_count = CountField(book_records[found].status_played);
        best = *reply;
      }
    }
    TakeBackMove(block, 2, *reply, side);
  }
  return best;
}

// Returns 1 when pv_lines[1] holds the line to use and 0 when the book gives none. The steps
// cannot be reordered, since each reads what the one before left in the shared arrays.
int ChooseBookMove(SearchBlock* block, int wtm, int root_list_ready) {
  EngineState& state = *engine_state;
  if (state.moves_since_book > 6) return 0;
  if (!root_list_ready) PrepareRootList(wtm);
  int hit_count;
  if (!CollectStartBookHits(block, wtm, &hit_count)) return 0;
  if (!book_bin_handle) return 0;
  int32_t offset = ReadClusterOffset(book_bin_handle, block->position.hash_key);
  int n = 0;
  if (offset > 0) {
    learn_cluster_offset = offset;
    n = ReadBookCluster(book_bin_handle, offset, book_records, book_record_capacity);
  }
  if (n == 0 && hit_count == 0) return 0;
  // Adds start-book moves that book.bin lacks. Their count is set to 0 because in the start book
  // it is a percentage, which CollectCandidates takes from start_hits instead.
  for (int i = 0; i < hit_count && n < book_record_capacity; i++) {
    if (FindBookRecord(book_records, n, start_hits[i].position_key) >= 0) continue;
    book_records[n++] = BookRecord{start_hits[i].position_key, start_hits[i].status_played & 0xFF000000u,
                                   start_hits[i].learn};
  }
  int total;
  int count = CollectCandidates(block, wtm, n, hit_count, &total);
  if (count <= 0) return 0;
  learn_choice_count = count;
  int most_played = ScreenCandidates(count, wtm);
  WeighCandidates(count, most_played);
  SortCandidates(count);
  if (show_book_stats) {
    LogPrint(128, "  after screening, the following moves can be played\n");
    LogPrint(128, "  move     played    %%  score    learn    sortv   P%%  P\n");
    ShowCandidateRows(block, candidates, count, wtm, total, true);
  }
  int kept = FilterCandidates(count);
  if (!state.finding_ponder_move) {
    state.pv_text[0] = 0;
    if (kept) {
      AppendText(state.pv_text, sizeof state.pv_text, "book moves (");
      for (int i = 0; i < kept; i++)
        AppendText(state.pv_text, sizeof state.pv_text, "%s%s %d%%", i ? ", " : "",
                   RootSan(block, candidates[i].move, wtm), Percent(candidates[i].played, total));
      AppendText(state.pv_text, sizeof state.pv_text, ")\n");
    }
  }
  static BookCandidate selected[max_candidates];
  bool annotated;
  int chosen_count = SelectTier(kept, selected, &annotated);
  if (kept == 0) return 0;
  ShowMoveSet(block, "               book moves {", selected, chosen_count, wtm);
  // book_width limits the set, but the limit is raised to the number of good marks: with 6 rows, a
  // width of 3 and 4 good ones, k is 4.
  int k = chosen_count < book_width ? chosen_count : book_width;
  int good = 0;
  for (int i = 0; i < chosen_count; i++) good += (selected[i].status & mark_good) != 0;
  if (good > k) k = good;
  if (k < 0) k = 0;
  if (show_book_stats) ShowMoveSet(block, "               moves considered {", selected, k, wtm);
  ShareStartBookWeight(selected, k);
  if (show_book_stats) {
    LogPrint(128, "  move     played    %%  score     sortv  P%%  P\n");
    ShowCandidateRows(block, selected, k, wtm, total, false);
  }
  if (k == 0) {
    if (tournament_play == 1 && state.finding_ponder_move)
      return SearchNonBookMoves(block, wtm, selected, k, selected[0].move);
    return 0;
  }
  if (state.finding_ponder_move) {
    if (tournament_play == 1) return SearchNonBookMoves(block, wtm, selected, k, selected[0].move);
    return DrawBookMove(block, wtm, selected, k, total);
  }
  // Searches instead of drawing when random mode is off, or in tournament play when the last
  // considered row was played fewer than book_trigger times.
  if (book_random_mode == 0 || (tournament_play == 1 && selected[k - 1].played < book_trigger))
    return SearchBookMoves(block, wtm, selected, k, annotated);
  return DrawBookMove(block, wtm, selected, k, total);
}
