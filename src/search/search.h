// Search: the search block, principal variations, the root list, the
// transposition table, threads and large blocks.
#pragma once
#include <cstddef>
#include <cstdint>

#include "board/board.h"
#include "eval/eval.h"

// Score scale: mate found at ply p scores 32768 - p; a size above 32468 is a mate.
constexpr int mate_score = 32768;
constexpr int mate_threshold = 32468;
constexpr int infinity_score = 32769;
// Depths count quarter plies.
constexpr int ply_depth = 4;
constexpr int max_ply = 64;

inline bool ScoreIsMate(int score) { return score > mate_threshold || score < -mate_threshold; }

struct PvRecord {
  Move path_moves[65];
  uint8_t path_end;  // 0 normal, 1 hash table, 2 tablebase
  uint8_t pathl;
  uint8_t path_depth;
};

struct RootEntry {
  uint64_t nodes;
  Move move;
  int32_t status;
};

struct NextStatus {
  int32_t phase;
  int32_t remaining;
  Move* cursor;
};

// The state of one line of search. A plain record: a zero-filled block is its
// initial state, and it is copied member by member at splits.
struct SearchBlock {
  Position position;
  uint64_t key_before_move[67];
  uint64_t repetition_list[2][128];
  uint64_t pawns_both_sides;
  uint64_t node_count;
  uint64_t pawn_key_before_move[67];
  PawnTableEntry pawn_entry;
  PlyStatus ply_status[67];
  NextStatus next_status[65];
  PvRecord pv_lines[65];
  int32_t repetition_count[2];
  Move current_move[65];
  Move table_move[65];
  Move* move_list_end[65];
  uint32_t cutoff_count;
  uint32_t first_move_cutoff_count;
  uint32_t evaluation_count;
  uint32_t tb_probe_count;
  uint32_t tb_hit_count;
  uint32_t check_extension_count;
  uint32_t onerep_extension_count;
  uint32_t mate_extension_count;
  uint32_t pp_extension_count;
  uint32_t reduce_candidate_count;
  uint32_t reduce_done_count;
  Move killer_moves[65][2];
  Move move_store[5120];
  int32_t sort_keys[256];
  int8_t side_in_check[65];
  int8_t move_phase[65];
  int32_t split_value;
  int32_t king_pressure[2];
  int32_t endgame_kings;
  int32_t shield_matters[2];
  int32_t root_move_index;
  int32_t block_lock;
  int32_t owner_thread;
  int8_t halt;
  char progress_move_text[16];
  char progress_count_text[16];
  SearchBlock* child_blocks[8];
  SearchBlock* split_parent;
  int32_t working_threads;
  int32_t split_alpha, split_beta, split_value_start, split_wtm, split_depth, split_ply, split_threat;
  int32_t in_use;
};

// Marks a free pool block in split_parent.
inline SearchBlock* const free_block_marker = reinterpret_cast<SearchBlock*>(-1);

extern PvRecord previous_pv;

// The legal moves of the game position, kept while the board shows the
// predicted one; an illegal entry is 0.
constexpr int ponder_reply_capacity = 512;
extern Move ponder_replies[ponder_reply_capacity];
extern int ponder_reply_count;

// The line of pv_lines[ply - 1] ends at this node.
void SetLeafPv(SearchBlock* block, int ply, int kind);
// pv_lines[ply - 1] takes over the line of pv_lines[ply] behind current_move[ply - 1].
void BackUpPv(SearchBlock* block, int ply);
// Clears the root block's killers and repetition lists (the counts stay).
void ResetKillersAndRepeats();

// ---- Transposition table -----------------------------------------------
struct TranspositionEntry {
  uint32_t w0;  // value + 65536 (bits 0-16), depth (bits 17-31)
  uint32_t w1;  // move, threat, bound, age
  uint64_t key;
};
struct TranspositionBucket {
  TranspositionEntry entries[3];
};
static_assert(sizeof(TranspositionBucket) == 48);

extern TranspositionBucket* hash_table;
extern uint64_t bucket_count;
extern int bucket_bits;
extern uint64_t bucket_mask;
extern uint64_t hash_table_bytes;

void WipeHashTables();
void RefreshHashBeforeSearch(SearchBlock* block);

// ---- Threads and large blocks ------------------------------------------
extern int numa_probed;
extern int numa_enabled;
extern int numa_highest_node;
extern uint64_t numa_node_masks[256];
extern int numa_next_node;

void ProbeNumaNodes();
void* AllocateOnNode(size_t size, int node);
void* AllocateLargeBlock(size_t size);
void FreeLargeBlock(void* block);
// One search block on its 128-byte boundary, zero-filled.
SearchBlock* AllocateSearchBlock(int node);
void AllocateThreadBlocks(int thread);
void ResetThreadLocks();
