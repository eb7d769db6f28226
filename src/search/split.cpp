// Split points: the rest of a node's moves shared out among idle threads.
// Locks nest in one order: thread_table_lock, a parent's block_lock before its
// children's, root_value_lock, output_lock.
#include <algorithm>
#include <cstring>

#include "driver/driver.h"
#include "search/search.h"

// Counts claims that found the thread's own pool empty, and limits the log to the first five of
// them.
int split_block_shortages = 0;
// Pool blocks taken now; changed under thread_table_lock.
static int pool_blocks_in_use = 0;

// Covers a stop of the whole search as well as a halt of this block; SearchSplitPoint throws away
// a value returned while this is true.
static inline bool Stopped(SearchBlock* block) { return engine_state->stop_search || BlockHalted(block); }

// A thread may be handed work only once its own blocks are set up.
static bool ThreadTakesWork(int thread) {
  // A null entry means the thread holds no work. Thread 0 has no helper state to wait for, so the
  // null entry is enough for it.
  return engine_state->work_block[thread].block.load(std::memory_order_relaxed) == nullptr &&
         (thread == 0 || helper_states[thread].load(std::memory_order_acquire) == helper_ready);
}

// Returns 1 after the split has been run, or 0 when no split was made and the caller must search
// the remaining moves itself. The thread table stays locked from the first test until the children
// are published, so two splitting threads cannot claim the same idle thread.
int SplitNode(SearchBlock* block) {
  EngineState& s = *engine_state;
  TakeSpinLock(&s.thread_table_lock);
  // The other threads that hold work: with more threads than processors, no
  // more threads hold work than there are processors.
  int owner = block->owner_thread;
  int with_work = 0;
  bool free_thread = false;
  for (int t = 0; t < s.thread_limit && t < 8; t++) {
    if (t == owner) continue;
    SearchBlock* work = s.work_block[t].block.load(std::memory_order_relaxed);
    if (ThreadTakesWork(t))
      free_thread = true;
    else if (work && work != thread_end_marker)
      with_work++;
  }
  // The 1 stands for the owner. With thread_limit 4, idle_reserve 0 and one other thread at work,
  // 4 - 0 - 1 - 1 leaves room for 2 helpers.
  int helper_room = s.thread_limit - s.idle_reserve - 1 - with_work;
  // A cutoff in SearchSplitPoint stops its siblings under this same lock, so the halt comes either
  // before this test or after the children are published, where it reaches them through
  // child_blocks.
  if (!free_thread || helper_room <= 0 || BlockHalted(block)) {
    ReleaseSpinLock(&s.thread_table_lock);
    return 0;
  }
  s.splitting.store(1, std::memory_order_relaxed);
  s.split_count++;
  // With its entry cleared the owner passes ThreadTakesWork below and joins its own split with a
  // child block, as the helpers do.
  s.work_block[owner].block.store(nullptr, std::memory_order_relaxed);
  __atomic_store_n(&block->working_threads, 0, __ATOMIC_RELAXED);
  int joined = 0;
  int helpers = 0;
  for (int t = 0; t < 8; t++) block->child_blocks[t] = nullptr;
  for (int t = 0; t < s.thread_limit && t < 8 && joined < s.split_group_size; t++) {
    if (!ThreadTakesWork(t)) continue;
    // Skips instead of ending the loop, because the owner may have a higher index. With owner 3
    // and helper_room 1, thread 0 joins, 1 and 2 are passed over, and 3 still gets its child if
    // the group size allows.
    if (t != owner && helpers == helper_room) continue;
    SearchBlock* child = ClaimSplitBlock(block, t);
    if (!child) continue;
    block->child_blocks[t] = child;
    child->owner_thread = t;
    child->split_parent = block;
    joined++;
    if (t != owner) helpers++;
  }
  // The floor for MergeIntoParent: only a child's value above it replaces the parent's line.
  block->split_value = block->split_value_start;
  // No block could be claimed: the owner gets its old work entry back, as if no split had been
  // tried.
  if (joined == 0) {
    s.work_block[owner].block.store(block, std::memory_order_relaxed);
    s.splitting.store(0, std::memory_order_relaxed);
    ReleaseSpinLock(&s.thread_table_lock);
    return 0;
  }
  // The full count is stored before any child is published, so a thread that starts at once
  // already finds the final number.
  __atomic_store_n(&block->working_threads, joined, __ATOMIC_RELEASE);
  // The helpers are woken once the lock is free: a woken helper's first step takes it.
  int woken[8];
  int wake_count = 0;
  for (int t = 0; t < 8; t++) {
    if (!block->child_blocks[t]) continue;
    // The release store publishes everything written into the child above; a thread that reads the
    // entry with acquire sees the block complete.
    s.work_block[t].block.store(block->child_blocks[t], std::memory_order_release);
    if (t != owner) woken[wake_count++] = t;
  }
  s.splitting.store(0, std::memory_order_relaxed);
  ReleaseSpinLock(&s.thread_table_lock);
  for (int i = 0; i < wake_count; i++) WakeThread(woken[i]);
  // The owner was not woken because it is already running; if it got a child, its own entry holds
  // it by now.
  HelperWaitLoop(owner, block);
  return 1;
}

// The free blocks of each thread's pool, a stack changed under thread_table_lock
// together with in_use: a claim takes the block freed last, still in the cache.
static SearchBlock* free_pool_blocks[8][64];
// The height of each stack and the index of its next empty slot.
static int free_pool_count[8];

static SearchBlock* PopFreeBlock(int thread) {
  if (free_pool_count[thread] == 0) return nullptr;
  return free_pool_blocks[thread][--free_pool_count[thread]];
}

// The block goes back to the pool it came from, not to the thread that used it. Borrowed blocks
// thus return home and no stack outgrows its 64 slots.
static void PushFreeBlock(SearchBlock* block) {
  int thread = block->pool_thread;
  free_pool_blocks[thread][free_pool_count[thread]++] = block;
}

// Rebuilds one thread's stack from scratch. The caller holds thread_table_lock, and none of these
// blocks may be in use, since each is marked free whatever its state.
void FreeAllPoolBlocks(int thread) {
  free_pool_count[thread] = 0;
  // Runs downwards so that the thread's first block ends on top and is claimed first.
  for (int i = 63; i >= 0; i--) {
    // Slot 0 is outside the pools, hence the 1: the blocks of thread 2 start at 1 + 64 * 2 = 129.
    SearchBlock* block = engine_state->search_blocks[1 + 64 * thread + i];
    if (!block) continue;
    block->in_use = 0;
    block->split_parent = free_block_marker;
    block->block_lock = 0;
    block->pool_thread = thread;
    PushFreeBlock(block);
  }
}

// Called with thread_table_lock held.
SearchBlock* ClaimSplitBlock(SearchBlock* parent, int thread) {
  // Copies just the parts of the parent around the split ply, not the whole block. A field that
  // the search below the split reads and that is not set here keeps its value from the block's
  // last use.
  EngineState& s = *engine_state;
  SearchBlock* child = PopFreeBlock(thread);
  if (!child) {
    if (split_block_shortages++ < 5)
      LogPrint(128, "WARNING.  optimal SMP block cannot be allocated, thread %d\n", thread);
    // Any other pool will do when the thread's own is empty, though the block may then lie in
    // another node's memory.
    for (int t = 0; t < s.thread_limit && t < 8 && !child; t++) child = PopFreeBlock(t);
    if (!child) {
      // The counter has already been raised, so comparing with 6 covers the same five shortages as
      // the warning above.
      if (split_block_shortages < 6) LogPrint(128, "ERROR.  no SMP block can be allocated\n");
      return nullptr;
    }
  }
  s.max_blocks_used = std::max(s.max_blocks_used, pool_blocks_in_use);
  pool_blocks_in_use++;

  int p = parent->split_ply;
  child->in_use = 1;
  // The block's last use may have ended in a halt, which would stop the new search at once.
  __atomic_store_n(&child->halt, 0, __ATOMIC_RELAXED);
  __atomic_store_n(&child->working_threads, 0, __ATOMIC_RELAXED);
  child->block_lock = 0;
  for (SearchBlock*& grandchild : child->child_blocks) grandchild = nullptr;
  child->position = parent->position;
  child->pv_lines[p - 1] = parent->pv_lines[p - 1];
  child->pv_lines[p] = parent->pv_lines[p];
  child->next_status[p] = parent->next_status[p];
  child->key_before_move[p] = parent->key_before_move[p];
  child->pawn_key_before_move[p] = parent->pawn_key_before_move[p];
  for (int side = 0; side < 2; side++) {
    child->repetition_count[side] = parent->repetition_count[side];
    // Keeps the copy between 0 and 128 keys, at most 1024 bytes, whatever the counter holds.
    int used = std::clamp(parent->repetition_count[side], 0, 128);
    memcpy(child->repetition_list[side], parent->repetition_list[side], used * sizeof(uint64_t));
  }
  child->table_move[p] = parent->table_move[p];
  for (int ply = 1; ply <= p + 1; ply++) {
    child->ply_status[ply] = parent->ply_status[ply];
    child->current_move[ply] = parent->current_move[ply];
    child->side_in_check[ply] = parent->side_in_check[ply];
    child->move_phase[ply] = parent->move_phase[ply];
  }
  memcpy(child->killer_moves[1], parent->killer_moves[1], 64 * sizeof child->killer_moves[1]);
  child->split_alpha = parent->split_alpha;
  child->split_beta = parent->split_beta;
  child->split_value_start = parent->split_value_start;
  child->split_wtm = parent->split_wtm;
  child->split_depth = parent->split_depth;
  child->split_ply = parent->split_ply;
  child->split_threat = parent->split_threat;
  memcpy(child->progress_move_text, parent->progress_move_text, sizeof child->progress_move_text);
  memcpy(child->progress_count_text, parent->progress_count_text, sizeof child->progress_count_text);
  child->progress_due = 0;
  // The split node's moves stay in the parent: the child's own list at that ply
  // is empty, so no one-reply extension is read from a list it does not hold.
  child->move_list_end[p - 1] = child->move_store;
  child->move_list_end[p] = child->move_store;
  child->pawn_entry.key = 0;
  // The counters start at zero because MergeIntoParent adds them to the parent's; copied or
  // leftover counts would be added twice.
  __atomic_store_n(&child->node_count, 0, __ATOMIC_RELAXED);
  child->cutoff_count = child->first_move_cutoff_count = child->evaluation_count = 0;
  child->tb_probe_count = child->tb_hit_count = 0;
  child->check_extension_count = child->onerep_extension_count = 0;
  child->mate_extension_count = child->pp_extension_count = 0;
  child->reduce_candidate_count = child->reduce_done_count = 0;
  child->split_value = 0;
  child->root_move_index = parent->root_move_index;
  return child;
}

// A value found by a helper at a root split updates the root list and the line.
static void AdoptHelperRootValue(SearchBlock* child, int value, int beta) {
  EngineState& s = *engine_state;
  TakeSpinLock(&s.root_value_lock);
  // Compared under the lock, since another helper may have raised the value meanwhile. If 50 was
  // adopted first, a later 35 is dropped.
  if (value > s.root_best_value) {
    AdoptRootBest(child, value, beta);
    s.root_best_value = value;
  }
  ReleaseSpinLock(&s.root_value_lock);
}

// Run by each thread of the split on its own child. Moves are drawn one at a time from the
// parent's shared list, so no two threads get the same pick, while positions and a raised alpha
// stay private to the thread. Returns the best value above alpha, or alpha itself.
int SearchSplitPoint(SearchBlock* child, int alpha, int beta, int wtm, int depth, int ply, int threat) {
  EngineState& s = *engine_state;
  SearchBlock* parent = child->split_parent;
  int in_check = child->side_in_check[ply];
  for (;;) {
    TakeSpinLock(&parent->block_lock);
    int phase;
    if (ply == 1)
      phase = PickRootMove(parent, child, wtm);
    else if (in_check)
      phase = SelectEvasionInOrder(parent, ply, wtm);
    else
      phase = SelectMoveByPhase(parent, ply, wtm);
    // Read before the lock is released: the next thread's pick overwrites the parent's current
    // move.
    Move move = parent->current_move[ply];
    if (ply == 1) child->root_move_index = parent->root_move_index;
    ReleaseSpinLock(&parent->block_lock);
    if (ply == 1) ShowDueProgress(parent, child, wtm);
    child->move_phase[ply] = static_cast<int8_t>(phase);
    // Phase 0 means that the parent has no more moves to give.
    if (!phase) break;
    child->current_move[ply] = move;

    PlayMove(child, ply, move, wtm);
    if (!in_check && KingLeftInCheck(child, wtm)) {
      TakeBackMove(child, ply, move, wtm);
      continue;
    }
    int ext = ExtendOrReduce(child, wtm, ply, depth, threat);
    uint64_t nodes_before = child->node_count;
    int value = SearchLaterMove(child, alpha, beta, wtm, depth, ply, ext, true);
    // Tested before the value is used, as a search cut short returns no meaningful one. The move
    // is still taken back, so the child's position stays in step.
    if (Stopped(child)) {
      TakeBackMove(child, ply, move, wtm);
      break;
    }
    if (ply == 1) RecordRootMoveNodes(move, child->node_count - nodes_before);
    if (value <= alpha) {
      TakeBackMove(child, ply, move, wtm);
      continue;
    }
    if (ply == 1) AdoptHelperRootValue(child, value, beta);
    TakeBackMove(child, ply, move, wtm);
    if (value >= beta) {
      s.split_abort_count++;
      // A cutoff makes the siblings' work pointless. The thread table is locked before the parent,
      // as the lock order demands, and while it is held no new split can add blocks below a
      // sibling.
      TakeSpinLock(&s.thread_table_lock);
      TakeSpinLock(&parent->block_lock);
      // If this child was halted itself, another thread has already dealt with the siblings.
      if (!BlockHalted(child)) {
        for (int t = 0; t < s.thread_limit && t < 8; t++) {
          SearchBlock* sibling = parent->child_blocks[t];
          if (sibling && sibling != child) StopBlockAndHelpers(sibling);
        }
      }
      ReleaseSpinLock(&parent->block_lock);
      ReleaseSpinLock(&s.thread_table_lock);
      return value;
    }
    alpha = value;
    if (Stopped(child)) break;
  }
  if (ply == 1 && BlockHalted(child)) {
    // The move was cut short: the next pass searches it again.
    TakeSpinLock(&s.root_value_lock);
    // The move last picked is still in current_move, because both the break on a stop and the end
    // of the list leave it unchanged.
    RootEntry* entry = FindRootEntry(child->current_move[1]);
    if (entry) entry->status &= ~root_searched;
    ReleaseSpinLock(&s.root_value_lock);
  }
  return alpha;
}

// Called with thread_table_lock and the parent's block_lock held.
void MergeIntoParent(SearchBlock* parent, SearchBlock* child, int value) {
  int p = parent->split_ply;
  // A halted child, or one that searched no nodes, has no result to offer. With split_value at 10,
  // children returning 25 and then 18 leave 25 and the first one's line.
  if (child->node_count > 0 && !BlockHalted(child) && value > parent->split_value) {
    parent->pv_lines[p] = child->pv_lines[p];
    parent->split_value = value;
    memcpy(parent->killer_moves[1], child->killer_moves[1], 64 * sizeof parent->killer_moves[1]);
  }
  // Counts are added for halted children too, since those nodes were searched. The atomic store is
  // for threads that read the count without the lock.
  __atomic_store_n(&parent->node_count, parent->node_count + child->node_count, __ATOMIC_RELAXED);
  parent->cutoff_count += child->cutoff_count;
  parent->first_move_cutoff_count += child->first_move_cutoff_count;
  parent->evaluation_count += child->evaluation_count;
  parent->tb_probe_count += child->tb_probe_count;
  parent->tb_hit_count += child->tb_hit_count;
  parent->check_extension_count += child->check_extension_count;
  parent->onerep_extension_count += child->onerep_extension_count;
  parent->mate_extension_count += child->mate_extension_count;
  parent->pp_extension_count += child->pp_extension_count;
  parent->reduce_candidate_count += child->reduce_candidate_count;
  parent->reduce_done_count += child->reduce_done_count;
  // Comes last: once the block is on the free stack, the next claim may overwrite it.
  child->in_use = 0;
  child->split_parent = free_block_marker;
  PushFreeBlock(child);
  pool_blocks_in_use--;
}

// Halts the block and then, recursively, the blocks split off below it. Each lock is held while
// its children are visited, which follows the parent-first order. The caller must not hold this
// block's own lock, as a spin lock cannot be taken twice.
void StopBlockAndHelpers(SearchBlock* block) {
  TakeSpinLock(&block->block_lock);
  __atomic_store_n(&block->halt, 1, __ATOMIC_RELAXED);
  for (int t = 0; t < engine_state->thread_limit && t < 8; t++)
    if (block->child_blocks[t]) StopBlockAndHelpers(block->child_blocks[t]);
  ReleaseSpinLock(&block->block_lock);
}
