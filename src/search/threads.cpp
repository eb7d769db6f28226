/*
 * Supplies spin locks, memory for search blocks and the start of helper threads, spreading memory
 * and threads over the processor nodes when there are several. The allocation and thread-start
 * functions call the node probe themselves, so callers need no separate step. Pool blocks are
 * allocated first and then stacked as free under thread_table_lock. ResetThreadLocks overwrites
 * the locks without taking them, so it may run only while no thread holds or awaits one.
 */
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "driver/driver.h"
#include "platform/memory.h"
#include "platform/threads.h"
#include "search/search.h"

int numa_probed = 0;
static std::atomic<int32_t> numa_probe_lock{0};
int numa_enabled = 0;
int numa_highest_node = 0;
// One mask for each node, with bit n set for processor n; processors from 64 up have no bit.
uint64_t numa_node_masks[256];
int numa_next_node = 0;

void ProbeNumaNodes() {
  if (numa_probed) return;
  for (int spins = 0; numa_probe_lock.exchange(1, std::memory_order_acquire);) SpinThenBackOff(&spins);
  if (!numa_probed) {
    printf("\nInitializing multiple threads.\n");
    numa_probed = 1;
    int highest = ReadHighestNumaNode();
    if (highest <= 0) {
      printf("System is SMP, not NUMA.\n");
    } else {
      numa_enabled = 1;
      // Capped at 255, the last index of the mask table.
      numa_highest_node = highest > 255 ? 255 : highest;
      printf("System is NUMA. %d nodes reported by Linux\n", numa_highest_node + 1);
      for (int node = 0; node <= numa_highest_node; node++) {
        numa_node_masks[node] = ReadNodeProcessorMask(node);
        printf("Node %d CPUs: ", node);
        // A single node without processors turns placement off for all nodes, since a thread
        // cannot be bound to an empty set.
        if (numa_node_masks[node] == 0) numa_enabled = 0;
        for (int cpu = 0; cpu < 64; cpu++)
          if (numa_node_masks[node] & (1ull << cpu)) printf("%d ", cpu);
        printf("\n");
      }
      int ideal = CurrentProcessor();
      printf("Current ideal CPU is %u\n", static_cast<unsigned>(ideal));
      // Node 0 must be the main thread's own node.
      if (ideal >= 0 && ideal < 64 && !(numa_node_masks[0] & (1ull << ideal))) {
        for (int node = 1; node <= numa_highest_node; node++) {
          if (numa_node_masks[node] & (1ull << ideal)) {
            printf("Exchanging nodes 0 and %d\n", node);
            uint64_t mask = numa_node_masks[0];
            numa_node_masks[0] = numa_node_masks[node];
            numa_node_masks[node] = mask;
            break;
          }
        }
      }
    }
    fflush(stdout);
  }
  numa_probe_lock.store(0, std::memory_order_release);
}

void* TryAllocateOnNode(size_t size, int node) {
  ProbeNumaNodes();
  uint64_t previous = 0;
  // Linux by default places a page on the node that first touches it, so the thread moves there
  // for the allocation and back afterwards. The remainder wraps high numbers: with two nodes, 5
  // goes to node 1.
  if (numa_enabled) previous = BindCurrentThread(numa_node_masks[node % (numa_highest_node + 1)]);
  void* block = CommitZeroedBlock(size);
  if (numa_enabled) BindCurrentThread(previous);
  return block;
}

// Ends the process when memory runs out, so callers get no null; TryAllocateOnNode is for those
// that can cope with one.
void* AllocateOnNode(size_t size, int node) {
  void* block = TryAllocateOnNode(size, node);
  if (!block) exit(LastSystemError());
  return block;
}

void* AllocateLargeBlock(size_t size) { return AllocateOnNode(size, 0); }

void FreeLargeBlock(void* block) { ReleaseBlock(block); }

SearchBlock* AllocateSearchBlock(int node) {
  // The platform block is already on a 128-byte boundary.
  return static_cast<SearchBlock*>(AllocateOnNode(sizeof(SearchBlock) + 127, node));
}

void AllocateThreadBlocks(int thread) {
  // The thread number serves as the node number. Thread 1 fills slots 65 to 128.
  for (int i = 0; i < 64; i++) engine_state->search_blocks[1 + 64 * thread + i] = AllocateSearchBlock(thread);
  TakeSpinLock(&engine_state->thread_table_lock);
  FreeAllPoolBlocks(thread);
  ReleaseSpinLock(&engine_state->thread_table_lock);
}

void ResetThreadLocks() {
  engine_state->thread_table_lock = 0;
  engine_state->output_lock = 0;
  engine_state->root_value_lock = 0;
  engine_state->search_blocks[0]->block_lock = 0;
}

void TakeSpinLock(int32_t* lock) {
  // A waiter reads until the lock looks free: only the exchange claims the line.
  // Past a short spin it yields, since the holder may need this processor.
  int spins = 0;
  while (__atomic_exchange_n(lock, 1, __ATOMIC_ACQUIRE))
    while (__atomic_load_n(lock, __ATOMIC_RELAXED)) SpinThenBackOff(&spins);
}

// The release store makes the writes done under the lock visible to the next thread that takes it.
void ReleaseSpinLock(int32_t* lock) { __atomic_store_n(lock, 0, __ATOMIC_RELEASE); }

int StartThreadOnNode(int thread) {
  ProbeNumaNodes();
  if (!numa_enabled) return StartDetachedThread(HelperThreadMain, thread);
  // Goes round the nodes starting after 0, where the main thread runs: with two nodes, helpers
  // land on 1, 0, 1 and so on.
  int node = numa_next_node + 1;
  if (node > numa_highest_node) node = 0;
  numa_next_node = node;
  printf("Starting thread on node %d CPU mask %lld\n", node, static_cast<long long>(numa_node_masks[node]));
  fflush(stdout);
  // A new thread inherits the processors of the thread that creates it.
  BindCurrentThread(numa_node_masks[node]);
  bool started = StartDetachedThread(HelperThreadMain, thread);
  // The creating thread returns to node 0; otherwise it would stay on the helper's processors.
  BindCurrentThread(numa_node_masks[0]);
  return started;
}

// Waits until no helper that was started is still setting itself up; a helper
// that could not be created is never waited for.
void AwaitThreadsReady() {
  int spins = 0;
  for (int t = 1; t < 8; t++)
    while (helper_states[t].load(std::memory_order_acquire) == helper_starting) SpinThenBackOff(&spins);
}
