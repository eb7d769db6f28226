/*
 * Keeps search results in buckets of one depth-preferred entry and two always-replace entries. A
 * store goes to the first entry unless a deeper current one holds it, and what it displaces moves
 * to one of the other two. A lookup tries the first entry, then the one other entry its key
 * selects, and returns a cutoff, a hint against the null move or a miss. Key, bucket and packed
 * data come from the same small helpers in each path, so reads and writes must agree on them.
 */
#include <cstring>

#include "driver/driver.h"
#include "search/search.h"

TranspositionBucket* hash_table = nullptr;
uint64_t bucket_count = 65536;
int bucket_bits = 16;
uint64_t bucket_mask = 0;
uint64_t hash_table_bytes = 0;
int trojan_previous = 0;

// Threads share the table without locks: every word is read and written whole.
static inline uint64_t LoadWord(const uint64_t* word) { return __atomic_load_n(word, __ATOMIC_RELAXED); }
static inline void StoreWord(uint64_t* word, uint64_t value) { __atomic_store_n(word, value, __ATOMIC_RELAXED); }

// Layout of the data word: value in bits 0-16, depth 17-31, move 32-52, threat 58, bound 59-60,
// age 61-63. PackEntry, WithAge, ReplaceMove and the reset loops depend on these positions.
static inline int EntryValue(uint64_t data) { return static_cast<int>(data & 0x1ffff) - 65536; }
static inline int EntryDepth(uint64_t data) { return static_cast<int>((data >> 17) & 0x7fff); }
static inline Move EntryMove(uint64_t data) { return static_cast<Move>((data >> 32) & 0x1fffff); }
static inline int EntryThreat(uint64_t data) { return static_cast<int>((data >> 58) & 1); }
static inline int EntryBound(uint64_t data) { return static_cast<int>((data >> 59) & 3); }
static inline int EntryAge(uint64_t data) { return static_cast<int>(data >> 61); }

static inline uint64_t PackEntry(int depth, int value, int bound, int threat, Move move) {
  // The offset keeps the value field non-negative: -100 is stored as 65436, and EntryValue takes
  // the 65536 off again.
  uint64_t w0 = static_cast<uint64_t>(depth) << 17 | static_cast<uint64_t>(value + 65536);
  uint64_t w1 = static_cast<uint64_t>(engine_state->hash_age) << 29 | static_cast<uint64_t>(bound) << 27 |
                static_cast<uint64_t>(threat) << 26 | (move & 0x1fffff);
  return (w0 & 0xffffffffu) | w1 << 32;
}

static inline uint64_t WithAge(uint64_t data, int age) {
  return (data & ~(7ull << 61)) | static_cast<uint64_t>(age) << 61;
}

static inline uint64_t TableKey(SearchBlock* block, int wtm) {
  uint64_t key = block->position.hash_key;
  // The complement gives the same placement a separate key for each side to move.
  return wtm ? key : ~key;
}

static inline TranspositionBucket* BucketOf(uint64_t key) {
  // Needs a table that exists, so callers test hash_table first.
  return &hash_table[static_cast<uint32_t>(key) & bucket_mask];
}

// The always-replace entry of a key: the key bit just above the index picks it.
static inline TranspositionEntry* ReplaceEntryOf(TranspositionBucket* bucket, uint64_t key) {
  return &bucket->entries[1 + ((static_cast<uint32_t>(key) >> bucket_bits) & 1)];
}

// Mate values count from the root in the search but from the node in the table, because a position
// can recur at another ply. A winning mate value M at ply 5 is stored as M + 4 and read at ply 3
// as M + 2.
static inline int MateToTable(int value, int ply) {
  if (value > mate_threshold) return value + ply - 1;
  if (value < -mate_threshold) return value - ply + 1;
  return value;
}

static inline int MateFromTable(int value, int ply) {
  if (value > mate_threshold) return value - ply + 1;
  if (value < -mate_threshold) return value + ply - 1;
  return value;
}

void StoreEntry(SearchBlock* block, int ply, int wtm, int depth, int value, int bound, int threat, Move move) {
  if (!hash_table) return;
  uint64_t key = TableKey(block, wtm);
  uint64_t data = PackEntry(depth, MateToTable(value, ply), bound, threat, move);
  TranspositionBucket* bucket = BucketOf(key);
  TranspositionEntry* deep = &bucket->entries[0];
  uint64_t deep_data = LoadWord(&deep->data);
  int deep_age = EntryAge(deep_data);
  // Age 0 protects an entry like the current age does. With depth 12 in place, a store of depth 10
  // goes to the always-replace entry, while depth 12 takes the place.
  if ((deep_age == 0 || deep_age == engine_state->hash_age) && depth < EntryDepth(deep_data)) {
    TranspositionEntry* always = ReplaceEntryOf(bucket, key);
    StoreWord(&always->data, data);
    StoreWord(&always->key, key);
    return;
  }
  uint64_t deep_key = LoadWord(&deep->key);
  if (deep_key != key) {
    // The slot is chosen by the displaced key, not the new one, or a lookup of the old position
    // would miss it. An older result for the same position is simply overwritten.
    TranspositionEntry* always = ReplaceEntryOf(bucket, deep_key);
    StoreWord(&always->data, deep_data);
    StoreWord(&always->key, deep_key);
  }
  StoreWord(&deep->data, data);
  StoreWord(&deep->key, key);
}

// Bound tests of a matching entry deep enough for this node; 0 when it gives no cutoff.
static int TestBound(uint64_t data, int ply, int* alpha, int beta) {
  int value = MateFromTable(EntryValue(data), ply);
  switch (EntryBound(data)) {
    case bound_exact:
      *alpha = value;
      // Depth 256 marks an exact value as coming from the tablebases.
      return EntryDepth(data) == 256 ? table_tablebase : table_exact;
    case bound_upper:
      // The true value is at most this one, so it cannot raise alpha.
      if (*alpha >= value) return table_upper;
      break;
    case bound_lower:
      if (value >= beta) return table_lower;
      break;
  }
  return table_miss;
}

// If a search about as deep as the null-move search already stayed below beta, trying the null
// move would hardly reach it. With depth 10 and reduction 3, an entry of depth 7 is enough.
static bool NullWouldFailLow(uint64_t data, int beta, int depth, int reduction) {
  int bound = EntryBound(data);
  return (bound == bound_upper || bound == bound_exact) && EntryValue(data) < beta &&
         EntryDepth(data) >= depth - reduction;
}

int LookUpTransposition(SearchBlock* block, int ply, int depth, int wtm, int* alpha, int beta, int* threat) {
  // Cleared first, so a miss does not leave the move of another position at this ply.
  block->table_move[ply] = 0;
  if (!hash_table) return table_miss;
  int units = wtm ? block->position.white_pieces : block->position.black_pieces;
  int reduction = (depth > 24 && units > 9) ? null_reduction_max : null_reduction_min;
  uint64_t key = TableKey(block, wtm);
  TranspositionBucket* bucket = BucketOf(key);
  int result = table_miss;
  int age = engine_state->hash_age;

  TranspositionEntry* deep = &bucket->entries[0];
  uint64_t data = LoadWord(&deep->data);
  if (LoadWord(&deep->key) == key) {
    // A hit brings the entry up to the current age, which protects it from shallower stores in
    // this search.
    if (EntryAge(data) != age) StoreWord(&deep->data, WithAge(data, age));
    // The move is taken even when the entry is too shallow for a cutoff, as it still helps move
    // ordering.
    block->table_move[ply] = EntryMove(data);
    *threat = EntryThreat(data);
    if (EntryDepth(data) >= depth) {
      int cut = TestBound(data, ply, alpha, beta);
      if (cut) return cut;
    }
    if (NullWouldFailLow(data, beta, depth, reduction)) result = table_avoid_null;
  }

  TranspositionEntry* always = ReplaceEntryOf(bucket, key);
  data = LoadWord(&always->data);
  if (LoadWord(&always->key) == key) {
    if (EntryAge(data) != age) StoreWord(&always->data, WithAge(data, age));
    // The move of the depth-preferred entry wins when both entries match.
    if (!block->table_move[ply]) block->table_move[ply] = EntryMove(data);
    *threat = EntryThreat(data);
    if (NullWouldFailLow(data, beta, depth, reduction)) result = table_avoid_null;
    // Too shallow for a cutoff, but a null-move hint from either entry still goes back.
    if (EntryDepth(data) < depth) return result;
    int cut = TestBound(data, ply, alpha, beta);
    if (cut) return cut;
  }
  return result;
}

void StoreTransposition(SearchBlock* block, int ply, int depth, int wtm, int bound, int value, int threat) {
  Move move = 0;
  if (bound == bound_exact) {
    // The line may end before this ply, and then it holds no move to store.
    if (block->pv_lines[ply].pathl >= ply) move = block->pv_lines[ply].path_moves[ply];
  } else if (bound == bound_lower) {
    // An upper bound stores no move, since no move there proved better than the rest.
    move = block->current_move[ply];
  }
  StoreEntry(block, ply, wtm, depth, value, bound, threat, move);
}

static inline uint64_t ReplaceMove(uint64_t data, Move move) {
  return (data & ~(0x1fffffull << 32)) | static_cast<uint64_t>(move & 0x1fffff) << 32;
}

// Puts a move of the principal variation back where the next lookup finds it. A matching entry
// keeps its value, depth and bound, and only its move changes.
void InstallPvMove(SearchBlock* block, int wtm, Move move) {
  if (!hash_table) return;
  uint64_t key = TableKey(block, wtm);
  TranspositionBucket* bucket = BucketOf(key);
  TranspositionEntry* deep = &bucket->entries[0];
  uint64_t data = LoadWord(&deep->data);
  if (LoadWord(&deep->key) == key && EntryAge(data) != 0) {
    StoreWord(&deep->data, ReplaceMove(data, move));
    return;
  }
  TranspositionEntry* always = ReplaceEntryOf(bucket, key);
  data = LoadWord(&always->data);
  if (LoadWord(&always->key) == key) {
    StoreWord(&always->data, ReplaceMove(data, move));
    return;
  }
  // With no match, a depth 0 entry carries the move alone; TestBound has no case for its bound, so
  // it gives no cutoff.
  StoreWord(&always->data, PackEntry(0, 0, bound_move_only, 0, move));
  StoreWord(&always->key, key);
}

void WipeHashTables() {
  engine_state->hash_age = 0;
  if (hash_table) {
    for (uint64_t b = 0; b < bucket_count; b++)
      for (TranspositionEntry& entry : hash_table[b].entries) {
        // Age 7 is neither 0 nor the age just set, so an emptied entry does not count as
        // protected.
        entry.data = 7ull << 61;
        entry.key = 0;
      }
  }
  ClearPawnHash();
}

// Makes stored scores unusable while keeping the key, depth, move, threat and age, so the moves
// still serve for ordering.
void ResetHashEntries(int also_pawns) {
  if (hash_table) {
    for (uint64_t b = 0; b < bucket_count; b++)
      for (TranspositionEntry& entry : hash_table[b].entries) {
        uint64_t data = entry.data;
        // A field of 65536 is read by EntryValue as the value 0.
        data = (data & ~0x1ffffull) | 65536;
        data &= ~(3ull << 59);
        entry.data = data;
      }
  }
  if (also_pawns) ClearPawnHash();
  // The first block's own pawn entry loses its key even when the pawn table is kept.
  engine_state->search_blocks[0]->pawn_entry.key = 0;
}

static bool MinorOn(const Position& position, int square, int side) {
  int code = position.board[square];
  return side ? (code == knight || code == bishop) : (code == -knight || code == -bishop);
}

// A piece planted beside a pawn-weakened castled king while the attacker still has queen and rook.
static int TrojanPatternPresent(const Position& p) {
  const int8_t* board = p.board;
  if (p.b_queen && p.b_rook) {
    // With a1 as square 0: White king on g1 or h1, Black minor piece on g4, White pawn on h3 and
    // Black pawn on h5. The other three tests mirror this to the queenside and to Black's king.
    if ((p.white_king == 6 || p.white_king == 7) && MinorOn(p, 30, 0) && board[23] == pawn && board[39] == -pawn)
      return 1;
    if ((p.white_king == 0 || p.white_king == 1) && MinorOn(p, 25, 0) && board[16] == pawn && board[32] == -pawn)
      return 1;
  }
  if (p.w_queen && p.w_rook) {
    if ((p.black_king == 62 || p.black_king == 63) && MinorOn(p, 38, 1) && board[47] == -pawn && board[31] == pawn)
      return 1;
    if ((p.black_king == 56 || p.black_king == 57) && MinorOn(p, 33, 1) && board[40] == -pawn && board[24] == pawn)
      return 1;
  }
  return 0;
}

void RefreshHashBeforeSearch(SearchBlock* block) {
  int trojan = TrojanPatternPresent(block->position);
  engine_state->trojan_term_on = trojan;
  // Scores stored with the term on do not fit a search with it off, or the reverse, so a change in
  // either direction resets both tables.
  if (trojan != trojan_previous) {
    if (trojan) LogPrint(128, "              trojan check enabled\n");
    LogPrint(128, "              clearing hash tables\n");
    ResetHashEntries(1);
  }
  // Past 80 ScorePosition fades scores by the count, so values stored under a lower count no
  // longer fit. The pawn table is kept here.
  if (block->ply_status[0].rule50_count > 80) {
    ResetHashEntries(0);
    LogPrint(128, "              clearing hash tables (50 moves fix)\n");
  }
  trojan_previous = engine_state->trojan_term_on;
}
