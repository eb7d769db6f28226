// The hash-table commands: the sizes of the transposition and pawn tables,
// directly or from the expected speed.
#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "driver/commands.h"
#include "eval/eval.h"
#include "search/search.h"

uint32_t adaptive_nps = 0;
uint32_t adaptive_hash_min = 0;
uint32_t adaptive_hash_max = 0;
uint32_t adaptive_pawn_min = 0;
uint32_t adaptive_pawn_max = 0;

static void ReportTableSizes(bool pawn) {
  if (pawn)
    LogPrint(128, "pawn hash table memory = %s bytes.\n", FormatSize(pawn_table_entries * sizeof(PawnTableEntry), 1));
  else
    LogPrint(128, "hash table memory = %s bytes.\n", FormatSize(bucket_count * sizeof(TranspositionBucket), 1));
}

// Largest power of two entries that fit in size bytes, as its logarithm (at most 31).
static int FittingBits(uint64_t size, uint64_t entry_bytes) {
  uint64_t count = size / entry_bytes;
  int bits = 0;
  while (bits < 31 && (2ull << bits) <= count) bits++;
  return bits;
}

// A new table replaces the old one only once it exists: a refused allocation keeps the old.
static int ResizeTable(bool pawn) {
  if (token_count < 2) {
    ReportTableSizes(pawn);
    return 1;
  }
  uint64_t size = ReadSize(tokens[1]);
  uint64_t entry_bytes = pawn ? sizeof(PawnTableEntry) : sizeof(TranspositionBucket);
  if (size < (pawn ? 16384u : 49152u)) {
    printf(pawn ? "ERROR.  Minimum pawn hash table size is 16K bytes.\n"
                : "ERROR.  Minimum hash table size is 48K bytes.\n");
    return 1;
  }
  int bits = FittingBits(size, entry_bytes);
  uint64_t count = 1ull << bits;
  uint64_t bytes = count * entry_bytes + 15;
  void* table = TryAllocateOnNode(bytes, 0);
  if (!table) {
    printf("malloc() failed, not enough memory.\n");
    ReportTableSizes(pawn);
    return 1;
  }
  if (pawn) {
    if (pawn_table) FreeLargeBlock(pawn_table);
    pawn_table = static_cast<PawnTableEntry*>(table);
    pawn_table_bits = bits;
    pawn_table_entries = count;
    pawn_table_bytes = bytes;
    pawn_table_mask = count - 1;
    ClearPawnHash();
  } else {
    if (hash_table) FreeLargeBlock(hash_table);
    hash_table = static_cast<TranspositionBucket*>(table);
    bucket_bits = bits;
    bucket_count = count;
    hash_table_bytes = bytes;
    bucket_mask = count - 1;
    ResetHashEntries(1);
  }
  ReportTableSizes(pawn);
  return 1;
}

int RunHashCommand(SearchBlock* block) { return ResizeTable(false); }
int RunPawnHashCommand(SearchBlock* block) { return ResizeTable(true); }

// The speed with decimal factors: 1.5K is 1500 nodes per second.
static uint32_t ReadSpeed(const char* text) {
  double value = atof(text);
  if (strchr(text, 'K') || strchr(text, 'k')) value *= 1000;
  if (strchr(text, 'M') || strchr(text, 'm')) value *= 1000000;
  if (!(value > 0)) return 0;
  if (value > 4294967295.0) return 4294967295u;
  return static_cast<uint32_t>(value);
}

static uint32_t ClampedSize(const char* text) {
  uint64_t size = ReadSize(text);
  return size > 0xffffffffull ? 0xffffffffu : static_cast<uint32_t>(size);
}

int RunAdaptiveCommand(SearchBlock* block) {
  if (token_count != 6) {
    printf("usage:  adaptive NPS hmin hmax pmin pmax\n");
    return 1;
  }
  adaptive_nps = ReadSpeed(tokens[1]);
  adaptive_hash_min = ClampedSize(tokens[2]);
  adaptive_hash_max = ClampedSize(tokens[3]);
  adaptive_pawn_min = ClampedSize(tokens[4]);
  adaptive_pawn_max = ClampedSize(tokens[5]);
  LogPrint(128, "adaptive estimated NPS =  %s\n", FormatSize(adaptive_nps, 0));
  LogPrint(128, "adaptive minimum hsize =  %s\n", FormatSize(adaptive_hash_min, 1));
  LogPrint(128, "adaptive maximum hsize =  %s\n", FormatSize(adaptive_hash_max, 1));
  LogPrint(128, "adaptive minimum psize =  %s\n", FormatSize(adaptive_pawn_min, 1));
  LogPrint(128, "adaptive maximum psize =  %s\n", FormatSize(adaptive_pawn_max, 1));
  return 1;
}

// A control that arrived during a search is sized for once the search is over.
static bool sizing_waits = false;

void ApplyAdaptiveTableSizes(SearchBlock* block) {
  if (adaptive_nps == 0) return;
  // The sizing reruns the time budget, which a running search lives by, and
  // the tables cannot change under a search anyway.
  sizing_waits = EngineIsBusy();
  if (sizing_waits) return;
  EngineState& s = *engine_state;
  BudgetMoveTime(1);
  uint64_t seconds = static_cast<uint64_t>(std::max(s.target_time / 100, 0));
  s.target_time = static_cast<int32_t>(seconds);
  uint64_t h = (seconds * adaptive_nps / 16) * 32;
  if (h < adaptive_hash_min) h = adaptive_hash_min;
  if (h > adaptive_hash_max) h = adaptive_hash_max;
  if (h > 0x7fffffffu) h = 0x7fffffffu;
  RunNestedCommand(block, "hash=%d", static_cast<int>(h));
  uint64_t table = bucket_count * sizeof(TranspositionBucket);
  double p = adaptive_pawn_min;
  // Equal hash bounds leave nothing to interpolate: the pawn table takes its minimum.
  if (adaptive_hash_max != adaptive_hash_min) {
    double fraction = (static_cast<double>(static_cast<uint32_t>(table)) - static_cast<double>(adaptive_hash_min)) /
                      (static_cast<double>(adaptive_hash_max) - static_cast<double>(adaptive_hash_min));
    p = adaptive_pawn_min + fraction * (static_cast<double>(adaptive_pawn_max) - adaptive_pawn_min);
  }
  if (!(p >= adaptive_pawn_min)) p = adaptive_pawn_min;
  if (p > 2147483647.0) p = 2147483647.0;
  RunNestedCommand(block, "hashp=%d", static_cast<int>(p));
}

void ApplyWaitingTableSizes(SearchBlock* block) {
  if (sizing_waits) ApplyAdaptiveTableSizes(block);
}
