// Evaluation: the static score of a position, its start-up tables, the pawn
// hash table and the table of tunable terms.
#pragma once
#include <cstdint>

#include "board/board.h"

// Everything derived from the pawns alone, kept per pawn structure. Arrays are [black, white].
struct PawnTableEntry {
  uint64_t key;
  int32_t score;
  uint8_t shield[4][2];
  uint8_t pawn_files[2];
  uint8_t weak_count[2];
  uint8_t passed_files[2];
  uint8_t hidden_passer_files[2];
  uint8_t candidate_files[2];
  uint8_t passer_flags;
  uint8_t outside_flags;
  uint8_t open_files;
  uint8_t pawn_scale;
};
static_assert(sizeof(PawnTableEntry) == 40);

// The tunable piece values (evaluation terms "pawn value" .. "queen value").
extern int piece_values[7];

extern PawnTableEntry* pawn_table;
extern uint64_t pawn_table_entries;
extern int pawn_table_bits;
extern uint64_t pawn_table_mask;
extern uint64_t pawn_table_bytes;

// The static score of the block's position for the side to move; the window serves the lazy cuts.
int ScorePosition(SearchBlock* block, int ply, int wtm, int alpha, int beta);

// Start-up tables of the evaluation.
void BuildEvalSets();
void BuildPawnRaceSets();
// Rebuilds the black halves of the colour-dependent square tables from the white ones.
void MirrorBlackTables();
