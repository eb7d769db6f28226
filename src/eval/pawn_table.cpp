#include <cstring>

#include "driver/driver.h"
#include "eval/eval.h"
#include "search/search.h"

PawnTableEntry* pawn_table = nullptr;
uint64_t pawn_table_entries = 32768;
int pawn_table_bits = 15;
uint64_t pawn_table_mask = 0;
uint64_t pawn_table_bytes = 0;

// Threads share the table without locks. Each slot is five words; the first
// holds the key XOR the other four, so a slot that mixes two writes, or an
// empty one (all zero), fails the check instead of being believed.
namespace {
constexpr int entry_words = sizeof(PawnTableEntry) / sizeof(uint64_t);
static_assert(sizeof(PawnTableEntry) % sizeof(uint64_t) == 0);
using AliasWord = uint64_t __attribute__((may_alias));

AliasWord* SlotOf(uint64_t key) {
  return reinterpret_cast<AliasWord*>(&pawn_table[static_cast<uint32_t>(key) & pawn_table_mask]);
}
}  // namespace

bool LoadPawnEntry(uint64_t key, PawnTableEntry* entry) {
  if (!pawn_table || key == 0) return false;
  AliasWord* slot = SlotOf(key);
  uint64_t words[entry_words];
  uint64_t check = 0;
#pragma GCC unroll 8
  for (int i = 0; i < entry_words; i++) {
    words[i] = __atomic_load_n(&slot[i], __ATOMIC_RELAXED);
    check ^= words[i];
  }
  if (check != key) return false;
  // Word by word: a whole-array copy right after the word stores would wait on them.
  AliasWord* copy = reinterpret_cast<AliasWord*>(entry);
  copy[0] = key;
#pragma GCC unroll 8
  for (int i = 1; i < entry_words; i++) copy[i] = words[i];
  return true;
}

void StorePawnEntry(const PawnTableEntry& entry) {
  if (!pawn_table || entry.key == 0) return;
  uint64_t words[entry_words];
  memcpy(words, &entry, sizeof words);
  for (int i = 1; i < entry_words; i++) words[0] ^= words[i];
  AliasWord* slot = SlotOf(entry.key);
  for (int i = 0; i < entry_words; i++) __atomic_store_n(&slot[i], words[i], __ATOMIC_RELAXED);
}

void ClearPawnHash() {
  if (pawn_table) memset(static_cast<void*>(pawn_table), 0, pawn_table_entries * sizeof(PawnTableEntry));
  if (!engine_state) return;
  for (SearchBlock* block : engine_state->search_blocks)
    if (block) memset(&block->pawn_entry, 0, sizeof block->pawn_entry);
}

void ResizePawnTable(int bits) {
  if (bits < 0) bits = 0;
  if (bits > 31) bits = 31;
  if (pawn_table) FreeLargeBlock(pawn_table);
  pawn_table_bits = bits;
  pawn_table_entries = 1ull << bits;
  pawn_table_bytes = pawn_table_entries * sizeof(PawnTableEntry) + 15;
  pawn_table = static_cast<PawnTableEntry*>(AllocateLargeBlock(pawn_table_bytes));
  pawn_table_mask = pawn_table_entries - 1;
  ClearPawnHash();
}
