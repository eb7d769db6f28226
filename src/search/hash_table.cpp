#include <cstring>

#include "driver/driver.h"
#include "search/search.h"

TranspositionBucket* hash_table = nullptr;
uint64_t bucket_count = 65536;
int bucket_bits = 16;
uint64_t bucket_mask = 0;
uint64_t hash_table_bytes = 0;

void WipeHashTables() {
  if (hash_table) memset(hash_table, 0, bucket_count * sizeof(TranspositionBucket));
  if (pawn_table) memset(pawn_table, 0, pawn_table_entries * sizeof(PawnTableEntry));
  engine_state->hash_age = 0;
}
