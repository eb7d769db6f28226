#include "eval/eval.h"

PawnTableEntry* pawn_table = nullptr;
uint64_t pawn_table_entries = 32768;
int pawn_table_bits = 15;
uint64_t pawn_table_mask = 0;
uint64_t pawn_table_bytes = 0;
