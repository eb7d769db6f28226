// Evaluation: the static score of a position, its start-up tables, the pawn
// hash table and the table of tunable terms.
#pragma once
#include <array>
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

// Chebyshev distance: king moves from one square to the other.
inline int SquareDistance(int a, int b) {
  int files = FileOf(a) - FileOf(b), ranks = RankOf(a) - RankOf(b);
  if (files < 0) files = -files;
  if (ranks < 0) ranks = -ranks;
  return files > ranks ? files : ranks;
}

// ---- Evaluation terms --------------------------------------------------
// One row of the term table: count 0 is one value (or a header when values is
// null), n > 0 an array of n values, -64 a square table (a1 first).
struct EvalTerm {
  const char* label;
  int32_t count;
  int32_t* values;
};
constexpr int eval_term_rows = 256;
extern const std::array<EvalTerm, eval_term_rows> eval_term_table;

// The tunable piece values (evaluation terms "pawn value" .. "queen value").
extern int piece_values[7];

extern int bad_trade_bonus;
extern int wtm_bonus;
extern int center_pawn_blocked;
extern int pawn_duo;
extern int pawn_weak[9];
extern int pawn_islands[5];
extern int pawn_can_promote;
extern int won_kp_ending[8];
extern int split_passed_pawn_bonus;
extern int outside_passed_pawn;
// Colour-dependent tables are [black, white]; the black half is rebuilt from the white one.
extern int pawn_square_table[2][64];
extern int connected_passed_pawn[2][8];
extern int hidden_passed_pawn;
extern int passed_pawn_value[2][8];
extern int blockading_passed_pawn[2][8];
extern int doubled_pawn[9];
extern int supported_passed_pawn[2][8];
extern int knight_king_tropism[8];
extern int knight_square_table[64];
extern int outpost_table[2][64];
extern int bishop_over_knight_endgame;
extern int bishop_trapped;
extern int bishop_king_tropism[8];
extern int bishop_mobility_weights[4];
extern int rook_on_7th;
extern int rook_connected_7th;
extern int rook_trapped;
extern int rook_behind_passed_pawn;
extern int rook_half_open_file;
extern int rook_open_file[9][8];
extern int rook_reaches_open_file;
extern int rook_king_tropism[8];
extern int rook_mobility_weights[4];
extern int queen_rook_on_7th;
extern int queen_offside;
extern int queen_king_tropism[8];
extern int queen_square_table[64];
extern int king_king_tropism;
extern int trojan_horse_threat;
extern int king_square_normal[2][64];
extern int king_square_kside[2][64];
extern int king_square_qside[2][64];
extern int king_safe_open_file[8];
extern int king_safe_half_open_file[8];
extern int king_shield_vector[16];
extern int king_tropism_vector[16];
extern int development_thematic;
extern int development_blocked_centre;
extern int development_losing_castle;
extern int development_not_castled;

extern int king_danger[16][16];

// Rebuilds everything derived from the terms: the black halves, the
// king-danger table, and an empty pawn hash (table and every block's cached
// entry), so that no score depends on what was evaluated before. Call it after
// every change of any term.
void MirrorBlackTables();
void BuildKingDangerTable();
// Prints the values of one row to standard output.
void ShowTermValues(const int* values, int count);

// ---- Start-up sets -----------------------------------------------------
extern uint64_t adjacent_files_mask[64];
extern uint64_t passed_mask[2][64];
extern uint64_t pawn_attack_span[2][64];
extern uint64_t stopper_zone_left[2][8];
extern uint64_t stopper_zone_right[2][8];
extern uint64_t ep_neighbours[64];
extern uint8_t island_count[256];
extern uint64_t dark_squares;
extern uint64_t files_b_to_g;
extern uint64_t not_file_a;
extern uint64_t not_file_h;
extern uint64_t rank_3_squares;
extern uint64_t rank_6_squares;
extern uint64_t inner_squares;
// [pawn side][side to move][pawn square]: where the enemy king catches the pawn.
extern uint64_t race_reach[2][2][64];

void BuildEvalSets();
void BuildPawnRaceSets();

// ---- Pawn hash ---------------------------------------------------------
extern PawnTableEntry* pawn_table;
extern uint64_t pawn_table_entries;
extern int pawn_table_bits;
extern uint64_t pawn_table_mask;
extern uint64_t pawn_table_bytes;

// Empties the shared pawn table and the cached entry of every search block.
void ClearPawnHash();
// Replaces the pawn table by an empty one of 2^bits entries.
void ResizePawnTable(int bits);
// Whole-entry copies out of and into the shared table. A reader gets false
// (and nothing) unless the slot holds an intact entry of exactly this key.
bool LoadPawnEntry(uint64_t key, PawnTableEntry* entry);
void StorePawnEntry(const PawnTableEntry& entry);
// Leaves in block->pawn_entry the entry of the position's pawn structure
// (needs block->pawns_both_sides).
void ProbePawnHash(SearchBlock* block);
int ScorePawnStructure(SearchBlock* block, int side);

// ---- Scoring -----------------------------------------------------------
// The static score for the side to move; alpha and beta only steer the lazy cuts.
int ScorePosition(SearchBlock* block, int ply, int wtm, int alpha, int beta);
int ScoreMaterialBalance(const Position& position);
// White's surplus of major pieces (a queen counts two) and of minor pieces.
void CountTradedPieces(const Position& position, int* majors, int* minors);
int SideCanWin(SearchBlock* block, int side);
int ScoreLoneKingMopUp(SearchBlock* block, int side);
int ScorePassers(SearchBlock* block, int side);
int ScorePawnRaces(SearchBlock* block, int wtm);
int ScoreKingSafety(SearchBlock* block, int ply, int side);
int ScoreKnights(SearchBlock* block, int side);
int ScoreBishops(SearchBlock* block, int side);
int ScoreRooks(SearchBlock* block, int side);
int ScoreQueens(SearchBlock* block, int side);
int ScoreSliderMobility(SearchBlock* block, int side);
int ScoreMinorDevelopment(SearchBlock* block, int side);
int ScoreCastlingDevelopment(SearchBlock* block, int ply, int side);
