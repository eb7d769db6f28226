// Search: the search block, principal variations, the root list, the
// transposition table, threads and large blocks.
#pragma once
#include <atomic>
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
  // Statistics: 64 bits, since long searches on several threads pass 2^32.
  uint64_t cutoff_count;
  uint64_t first_move_cutoff_count;
  uint64_t evaluation_count;
  uint64_t tb_probe_count;
  uint64_t tb_hit_count;
  uint64_t check_extension_count;
  uint64_t onerep_extension_count;
  uint64_t mate_extension_count;
  uint64_t pp_extension_count;
  uint64_t reduce_candidate_count;
  uint64_t reduce_done_count;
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
  int8_t progress_due;  // a progress line noted under the root locks, not yet printed
  SearchBlock* child_blocks[8];
  SearchBlock* split_parent;
  int32_t working_threads;
  int32_t split_alpha, split_beta, split_value_start, split_wtm, split_depth, split_ply, split_threat;
  int32_t in_use;
  int32_t pool_thread;  // whose pool the block belongs to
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
// Two whole 64-bit words: data holds w0 (value + 65536 in bits 0-16, depth in
// bits 17-31) in its low half and w1 (move, threat, bound, age) in its high half.
struct TranspositionEntry {
  uint64_t data;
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

// Result codes of LookUpTransposition.
enum TableResult { table_miss = 0, table_lower = 1, table_upper = 2, table_exact = 3, table_avoid_null = 4, table_tablebase = 5 };
// Bound kinds of an entry.
enum TableBound { bound_move_only = 0, bound_lower = 1, bound_upper = 2, bound_exact = 3 };

int LookUpTransposition(SearchBlock* block, int ply, int depth, int wtm, int* alpha, int beta, int* threat);
void StoreEntry(SearchBlock* block, int ply, int wtm, int depth, int value, int bound, int threat, Move move);
void StoreTransposition(SearchBlock* block, int ply, int depth, int wtm, int bound, int value, int threat);
// Gives the table the move of the previous line at the position where it is played.
void InstallPvMove(SearchBlock* block, int wtm, Move move);
// Start loading what the next node will read while the caller still works: the
// bucket of the position with wtm to move, and the pawn-table slot unless the
// block's own copy already holds this structure. A bucket or slot may straddle
// two cache lines.
inline void PrefetchTransposition(SearchBlock* block, int wtm) {
  if (!hash_table) return;
  uint64_t key = wtm ? block->position.hash_key : ~block->position.hash_key;
  const char* bucket = reinterpret_cast<const char*>(&hash_table[static_cast<uint32_t>(key) & bucket_mask]);
  __builtin_prefetch(bucket);
  __builtin_prefetch(bucket + sizeof(TranspositionBucket) - 1);
}
inline void PrefetchPawnEntry(SearchBlock* block) {
  uint64_t key = block->position.pawn_hash_key;
  if (!pawn_table || key == block->pawn_entry.key) return;
  const char* slot = reinterpret_cast<const char*>(&pawn_table[static_cast<uint32_t>(key) & pawn_table_mask]);
  __builtin_prefetch(slot);
  __builtin_prefetch(slot + sizeof(PawnTableEntry) - 1);
}
void WipeHashTables();
void ResetHashEntries(int also_pawns);
void RefreshHashBeforeSearch(SearchBlock* block);
extern int trojan_previous;

// ---- Search settings ---------------------------------------------------
extern int search_depth_limit;   // plies, 0 none ("sd")
extern std::atomic<uint64_t> search_nodes_limit;  // 0 none ("sn")
extern int trace_depth_limit;
// Commands may change these during a search whose threads read them at every node.
extern std::atomic<int> null_reduction_min;
extern std::atomic<int> null_reduction_max;
extern std::atomic<int> reduction_min_depth;
extern std::atomic<int> reduce_amount;
extern std::atomic<int> extension_check;
extern std::atomic<int> extension_onerep;
extern std::atomic<int> extension_mate;
extern int tb_piece_limit;
extern int swindle_enabled;
extern int swindle_mode;
extern int tb_root_unconfirmed;
extern Move forced_root_move;
extern int test_exit_count;
extern Move test_solutions[10];
extern int test_solution_count;
extern int test_avoid_mode;

// ---- Move ordering -----------------------------------------------------
extern const int exchange_value[8];
// Largest key first; equal keys keep their generation order.
void SortMovesByKey(Move* moves, int32_t* keys, int count);
int SelectMoveByPhase(SearchBlock* block, int ply, int wtm);
int SelectEvasionInOrder(SearchBlock* block, int ply, int wtm);
void RecordKiller(SearchBlock* block, int ply, Move move);

// ---- Node and quiescence search ----------------------------------------
int SearchNode(SearchBlock* block, int alpha, int beta, int wtm, int depth, int ply, int do_null);
int SearchCaptures(SearchBlock* block, int alpha, int beta, int wtm, int ply);
int ExtendOrReduce(SearchBlock* block, int wtm, int ply, int depth, int threat);
// 1 when the side that just moved at ply left its own king attacked.
int KingLeftInCheck(SearchBlock* block, int side);
// 1 when the side to move at ply is in check without a legal reply.
int SideIsMated(SearchBlock* block, int ply, int side);

// ---- Root list and root search -----------------------------------------
void PrepareRootList(int wtm);
// Clears forced_root_move when it is none of the root list's moves.
void IgnoreForcedMoveNotAtRoot();
int ScanRootMoves(SearchBlock* block, int alpha, int beta, int wtm, int depth);
int PickRootMove(SearchBlock* block, SearchBlock* text_block, int wtm);
// With root_value_lock held: the root list is only read and changed under it.
void AdoptRootBest(SearchBlock* block, int value, int beta);
// The entry of a root move (found by move: a new best move shifts the others), or nullptr.
RootEntry* FindRootEntry(Move move);
void RecordRootMoveNodes(Move move, uint64_t nodes);
int RootAlphaFromFailLows(int status, int low);
int RootBetaFromFailHighs(int status, int high);
int MoveIsLegalHere(SearchBlock* block, int ply, int wtm, Move move);

// Root entry status bits.
constexpr int root_failed_low = 0x07;
constexpr int root_failed_high = 0x38;
constexpr int root_expensive = 0x40;
constexpr int root_reducible = 0x80;
constexpr int root_searched = 0x100;

// ---- Time ---------------------------------------------------------------
void BudgetMoveTime(int search_type);
// The move number of a search's root with side to move there: a ponder search
// on black's predicted move searches the next move.
int RootMoveNumber(int side);
// How far short of a fixed time per move the search stops (centiseconds).
int FixedTimeMargin(int fixed_time);
int SearchTimeUp(SearchBlock* block, int busy);
// SearchTimeUp before a new root move; a progress line that is due is noted in text_block.
int RootMoveTimeUp(SearchBlock* block, SearchBlock* text_block);

// ---- Iterative deepening -------------------------------------------------
int DeepenIteratively(int wtm, int search_type, int root_list_ready);

// ---- Search output -------------------------------------------------------
// Prints only past the noise level unless must_show is set.
void ShowPvLine(SearchBlock* block, int type, int wtm, int elapsed, int value, PvRecord* pv, bool must_show = false);
void AnnounceResult(int type, int wtm, int iteration, int elapsed, int value, uint64_t nodes, uint64_t egtb_hits,
                    const char* text);
// The progress line when a root move is handed out, and every 15 seconds from the time check.
// Under the root locks a line is only noted in text_block; ShowDueProgress prints
// it (the timed line with block's texts) once the caller has released them.
void NoteRootMoveProgress(SearchBlock* text_block, int index, const char* san);
void NoteTimedProgress(SearchBlock* text_block);
void ShowDueProgress(SearchBlock* block, SearchBlock* text_block, int wtm);
void ShowTimedProgress(SearchBlock* block);
void ShowSearchProgress(SearchBlock* block, int first_ply, int indent, int last_ply);
// Appends to text (capacity bytes) and never overruns it.
void AppendText(char* text, size_t capacity, const char* format, ...) __attribute__((format(printf, 3, 4)));

// ---- Pondering -----------------------------------------------------------
// Searches the predicted position on the opponent's time: 0 no pondering,
// 1 the predicted move arrived and the search became the real one, 2 it ended
// by itself, 3 other input stopped it (the line waits in command_line).
int PonderOpponentReply(int wtm);
// The move the engine expects from its opponent, "none" when it has none.
extern char hint_text[32];

// ---- Parallel search -----------------------------------------------------
// Another thread may stop a block at any moment: halt is read atomically.
inline bool BlockHalted(SearchBlock* block) { return __atomic_load_n(&block->halt, __ATOMIC_RELAXED) != 0; }
// Node counts are read by other threads for the progress line.
inline void CountNode(SearchBlock* block) { __atomic_store_n(&block->node_count, block->node_count + 1, __ATOMIC_RELAXED); }
inline uint64_t ReadNodeCount(SearchBlock* block) { return __atomic_load_n(&block->node_count, __ATOMIC_RELAXED); }

// One thread's work_block entry, on a cache line of its own: NULL idle, a block
// to search, or thread_end_marker.
struct alignas(64) WorkBlockSlot {
  std::atomic<SearchBlock*> block;
};

extern int split_block_shortages;
int SplitNode(SearchBlock* block);
SearchBlock* ClaimSplitBlock(SearchBlock* parent, int thread);
int SearchSplitPoint(SearchBlock* child, int alpha, int beta, int wtm, int depth, int ply, int threat);
void MergeIntoParent(SearchBlock* parent, SearchBlock* child, int value);
void StopBlockAndHelpers(SearchBlock* block);
void HelperWaitLoop(int thread, SearchBlock* waiting_block);
// Wakes the thread if it sleeps in its wait; called after each change that ends the wait.
void WakeThread(int thread);
void HelperThreadMain(int thread);
// The null-window search of a move after the first at a node, with its prunings
// and re-searches; margin_verify also verifies moves cut by the queen margin.
int SearchLaterMove(SearchBlock* block, int alpha, int beta, int wtm, int depth, int ply, int ext, bool margin_verify);
// Starts the helpers thread_limit asks for that do not run yet, then waits until all are ready.
void StartHelperThreads();
// Tells helpers first..7 to end and waits until they have; the main thread never ends.
void EndHelperThreads(int first);
// After threads_exit: waits until every helper has ended and may be started again.
void AwaitHelpersEnded();
// Per helper: 0 no thread, 1 started and setting up, 2 ready for work.
enum HelperState { helper_absent = 0, helper_starting = 1, helper_ready = 2 };
extern std::atomic<int32_t> helper_states[8];
// Marks a thread's work_block entry: the thread must end.
inline SearchBlock* const thread_end_marker = reinterpret_cast<SearchBlock*>(-1);

// ---- Threads and large blocks ------------------------------------------
extern int numa_probed;
extern int numa_enabled;
extern int numa_highest_node;
extern uint64_t numa_node_masks[256];
extern int numa_next_node;

void ProbeNumaNodes();
void* AllocateOnNode(size_t size, int node);
// As AllocateOnNode, but nullptr when the memory cannot be had.
void* TryAllocateOnNode(size_t size, int node);
void* AllocateLargeBlock(size_t size);
void FreeLargeBlock(void* block);
// One search block on its 128-byte boundary, zero-filled.
SearchBlock* AllocateSearchBlock(int node);
void AllocateThreadBlocks(int thread);
// With thread_table_lock held: every block of the thread's pool is free again.
void FreeAllPoolBlocks(int thread);
void ResetThreadLocks();
// 1 when the thread was created.
int StartThreadOnNode(int thread);
void AwaitThreadsReady();
// Spin locks on 32-bit words.
void TakeSpinLock(int32_t* lock);
void ReleaseSpinLock(int32_t* lock);
