// Book learning and result learning: what the engine's first searches out of
// book (or the game's result) say about its book moves goes into their records.
#include <cmath>
#include <cstring>

#include "book/book.h"
#include "driver/driver.h"
#include "platform/files.h"

int engine_elo = 2500;
int opponent_elo = 2500;
int learn_search_values[10];
int learn_search_depths[10];

namespace {

constexpr int learned_searches = 10;

// The value the searches settled on: the maximum when they rose after their minimum, else the minimum.
void ChooseLearnValue(int n, int depth, int* value, int* chosen_depth) {
  int imax = 0, imin = 0;
  for (int i = 1; i < n; i++) {
    if (learn_search_values[i] > learn_search_values[imax]) imax = i;
    if (learn_search_values[i] < learn_search_values[imin]) imin = i;
  }
  bool rose = false;
  for (int i = imin; i < n; i++) rose |= learn_search_values[i] == learn_search_values[imax];
  *value = rose ? learn_search_values[imax] : learn_search_values[imin];
  *chosen_depth = depth;
  for (int i = 0; i < n; i++)
    if (learn_search_values[i] == *value && learn_search_depths[i] > *chosen_depth)
      *chosen_depth = learn_search_depths[i];
}

void WriteLearnShares(float v) {
  int count = book_learn_count < 64 ? book_learn_count : 64;
  int with_choice = 0;
  for (int i = 0; i < count; i++) with_choice += book_learn_records[i].candidates > 1;
  if (with_choice == 0) return;
  int k = 0;
  for (int i = 0; i < count; i++) {
    const BookLearnRecord& entry = book_learn_records[i];
    k += entry.candidates > 1;
    if (entry.cluster_offset == 0) return;
    if (entry.cluster_offset < 0) continue;
    int n = ReadBookCluster(book_bin_handle, entry.cluster_offset, book_records, book_record_capacity);
    int found = FindBookRecord(book_records, n, entry.key);
    if (found < 0) return;
    float share = static_cast<float>(k * (v / 100.0) / with_choice);
    float& learn = book_records[found].learn;
    // A value that is no number (a damaged record) is learned afresh.
    learn = !std::isfinite(learn) || std::fabs(learn) < 0.0001f ? share : (learn + share) * 0.5f;
    // The cluster was read whole and checked just now: the write stays inside it.
    if (fseek(book_bin_handle, entry.cluster_offset + 4, SEEK_SET) != 0 ||
        WriteBookRecords(book_bin_handle, n, book_records) != n || fflush(book_bin_handle) != 0)
      return;
  }
}

// Reads part of a cluster (at most the record buffer) from its record first on; 1 when it was read whole.
int ReadClusterPart(FILE* book, int32_t offset, uint32_t first, int part) {
  uint64_t at = static_cast<uint64_t>(offset) + 4 + uint64_t{book_record_bytes} * first;
  if (SeekFilePosition(book, at) != 0 || ReadBookRecords(book, part, book_records) != part) {
    LogPrint(4095, "ERROR!  book file damaged: cluster at offset %d is cut short.\n", offset);
    return 0;
  }
  return 1;
}

int PartSize(uint32_t count, uint32_t done) {
  return count - done < static_cast<uint32_t>(book_record_capacity) ? static_cast<int>(count - done)
                                                                     : book_record_capacity;
}

// 1 when every record of the cluster is a move out of the slot's positions.
int ClusterBelongsToSlot(FILE* book, int32_t offset, uint32_t count, int slot) {
  for (uint32_t done = 0; done < count; done += static_cast<uint32_t>(PartSize(count, done))) {
    int part = PartSize(count, done);
    if (!ReadClusterPart(book, offset, done, part) || !RecordsBelongToSlot(book_records, part, slot, offset))
      return 0;
  }
  return 1;
}

}  // namespace

int ComputeLearnValue(int score, int depth, int rating_difference, int losing) {
  static const float winning_factors[11] = {0.25f, 0.2f,  0.15f, 0.1f,   0.05f, 0.025f,
                                            0.012f, 0.006f, 0.003f, 0.001f, 0.0f};
  static const float losing_factors[11] = {0.00625f, 0.0125f, 0.025f, 0.05f, 0.075f, 0.1f,
                                           0.15f,    0.2f,    0.25f,  0.3f,  0.35f};
  score = score < -600 ? -600 : score > 600 ? 600 : score;
  depth = depth < 0 ? 0 : depth > 19 ? 19 : depth;
  int d = rating_difference / 200;
  d = d < -5 ? -5 : d > 5 ? 5 : d;
  double factor = (losing ? losing_factors : winning_factors)[d + 5];
  return static_cast<int>(depth * factor * score);
}

void LearnBook(SearchBlock* block, int wtm, int value, int depth, int given, int mode) {
  // A book opened read-only cannot take what is learned.
  if (!book_bin_handle || !book_bin_writable) return;
  if (mode != 2 && !(learning_flags & 1)) return;
  if (mode == 2 && !(learning_flags & 2)) return;
  int m = engine_state->moves_since_book;
  if (m <= learned_searches) {
    if (mode == 0) {
      if (m >= 1) {
        learn_search_values[m - 1] = value;
        learn_search_depths[m - 1] = depth;
      }
      return;
    }
    if (m <= 0) return;
  } else if (m > learned_searches + 1 && mode == 0) {
    return;
  }
  LogPrint(128, "LearnBook() executed\n");
  learning_flags &= mode == 2 ? ~2 : ~1;
  int n = m < learned_searches ? m : learned_searches;
  if (n < 2) return;
  int chosen_value, chosen_depth;
  ChooseLearnValue(n, depth, &chosen_value, &chosen_depth);
  int v = value;
  if (!given) {
    v = ComputeLearnValue(chosen_value, chosen_depth, engine_elo - opponent_elo, chosen_value < 0);
    if (engine_state->engine_side == 0) v = -v;
  }
  WriteLearnShares(static_cast<float>(v));
}

int ClearLearnedValues(FILE* book) {
  static unsigned char index[book_index_slots * 4];
  if (fseek(book, 0, SEEK_SET) != 0 || fread(index, 1, sizeof index, book) != sizeof index) {
    LogPrint(4095, "ERROR!  book file damaged: its index cannot be read.\n");
    return 0;
  }
  // A damaged cluster is left alone: its bytes may be anything, even the index.
  int whole = 1;
  for (int slot = 0; slot < book_index_slots; slot++) {
    int32_t offset = static_cast<int32_t>(UnpackLe32(index + 4 * slot));
    if (offset <= 0) continue;
    int64_t count = ReadClusterCount(book, offset, UINT32_MAX);
    if (count < 0 || !ClusterBelongsToSlot(book, offset, static_cast<uint32_t>(count), slot)) {
      whole = 0;
      continue;
    }
    // A cluster larger than the record buffer is cleared in parts.
    for (uint32_t done = 0; done < count; done += static_cast<uint32_t>(PartSize(count, done))) {
      int part = PartSize(count, done);
      if (!ReadClusterPart(book, offset, done, part)) return 0;
      for (int i = 0; i < part; i++) book_records[i].learn = 0.0f;
      uint64_t at = static_cast<uint64_t>(offset) + 4 + uint64_t{book_record_bytes} * done;
      if (SeekFilePosition(book, at) != 0 || WriteBookRecords(book, part, book_records) != part) return 0;
    }
  }
  return fflush(book) == 0 && whole;
}
