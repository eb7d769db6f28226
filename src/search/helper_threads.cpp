// Helper threads: their start and end, and the wait loop every thread runs
// while it has no work.
#include <algorithm>

#include "driver/driver.h"
#include "platform/clock.h"
#include "platform/threads.h"
#include "search/search.h"

std::atomic<int32_t> helper_states[8];

// The main thread's wait looks at the clock and the input once a millisecond;
// it reads the clock every few spins (a reading costs about one spin).
constexpr int clock_read_spins = 16;
// A waiting thread spins a while before it sleeps, since a sleeper wakes late.
// With a processor for every thread, some 0.2 ms cover the usual gap until
// work comes; while no other program takes turns on the processors, some 3 ms.
// With more threads than processors a waiter holds a processor that a thread
// with work may need: it yields at every step instead, and soon sleeps.
constexpr int spins_before_sleep = 8192;
constexpr int free_spins_before_sleep = 131072;
constexpr int yields_before_sleep = 128;
// Other programs take turns on the processors when the process is switched
// out against its will, three times or more in a 20 ms window; that is then
// assumed for ten windows more.
constexpr uint64_t contention_window_ms = 20;
constexpr int64_t switches_when_contended = 3;
constexpr int contended_windows = 10;
static std::atomic<uint64_t> contention_sampled_at{0};
static std::atomic<int64_t> switches_at_sample{0};
static std::atomic<int> contended_windows_left{contended_windows};
// The main thread waiting for its helpers sleeps in slices, for the clock and the input.
constexpr int main_sleep_ms = 1;

// What a sleeping thread is woken through: sequence changes with every wake-up.
struct alignas(64) ThreadWake {
  std::atomic<int32_t> sequence;
  std::atomic<int32_t> sleeping;
};
static ThreadWake thread_wakes[8];

void WakeThread(int thread) {
  ThreadWake& wake = thread_wakes[thread];
  // Both sequentially consistent: either the sleeper sees the new sequence (and
  // the change made before it), or this sees it sleeping and wakes it.
  wake.sequence.fetch_add(1);
  if (wake.sleeping.load()) WakeWordSleepers(&wake.sequence);
}

// Samples the process's involuntary switches once a window; one caller at a time does.
static bool ProcessorsUncontended() {
  // The sample time first: a clock read after it is never earlier.
  uint64_t sampled = contention_sampled_at.load(std::memory_order_acquire);
  uint64_t now = MonotonicMilliseconds();
  uint64_t elapsed = now - sampled;
  if (elapsed >= contention_window_ms &&
      contention_sampled_at.compare_exchange_strong(sampled, now, std::memory_order_acq_rel)) {
    int64_t switches = CountInvoluntarySwitches();
    int64_t added = switches - switches_at_sample.exchange(switches, std::memory_order_relaxed);
    // A rate, since the last sample may be long ago (between searches).
    int left = contended_windows_left.load(std::memory_order_relaxed);
    if (added * static_cast<int64_t>(contention_window_ms) >= switches_when_contended * static_cast<int64_t>(elapsed))
      left = contended_windows;
    else if (left > 0)
      left--;
    contended_windows_left.store(left, std::memory_order_relaxed);
  }
  return contended_windows_left.load(std::memory_order_relaxed) == 0;
}

// The main thread waiting for its helpers still owns the clock and the input.
static void PollWhileWaiting(SearchBlock* block) {
  EngineState& s = *engine_state;
  if (s.stop_search) return;
  if (InputWaiting()) HandleInputWhileSearching(block);
  if (SearchTimeUp(block, 0)) {
    s.out_of_time++;
    s.stop_search = 1;
  }
}

// With thread_table_lock held: the lock orders the change, so no locked add is needed.
static void CountIdle(int change) {
  std::atomic<int32_t>& idle = engine_state->idle_threads;
  idle.store(idle.load(std::memory_order_relaxed) + change, std::memory_order_relaxed);
}

static bool HasWork(SearchBlock* work, SearchBlock* waiting_block) {
  // Only an idle helper with nothing of its own to wait for may be told to end.
  return work && !(work == thread_end_marker && waiting_block);
}

static bool WaitIsOver(int thread, SearchBlock* waiting_block) {
  EngineState& s = *engine_state;
  if (HasWork(s.work_block[thread].block.load(std::memory_order_acquire), waiting_block)) return true;
  if (waiting_block) return __atomic_load_n(&waiting_block->working_threads, __ATOMIC_ACQUIRE) == 0;
  return s.threads_exit.load(std::memory_order_acquire) != 0;
}

// Every change that ends the wait is followed by WakeThread(thread).
static void SleepUntilWoken(int thread, SearchBlock* waiting_block, int timeout_ms) {
  ThreadWake& wake = thread_wakes[thread];
  wake.sleeping.store(1);
  int32_t sequence = wake.sequence.load();
  if (!WaitIsOver(thread, waiting_block)) SleepOnWord(&wake.sequence, sequence, timeout_ms);
  wake.sleeping.store(0, std::memory_order_relaxed);
}

static void AwaitWork(int thread, SearchBlock* waiting_block) {
  bool polls = thread == 0 && waiting_block;
  uint64_t last_poll = polls ? MonotonicMilliseconds() : 0;
  int spins = 0;
  int spin_limit = spins_before_sleep;
  for (int waited = 0; !WaitIsOver(thread, waiting_block); waited++) {
    if (polls && ++spins >= clock_read_spins) {
      spins = 0;
      uint64_t now = MonotonicMilliseconds();
      if (now != last_poll) {
        last_poll = now;
        PollWhileWaiting(waiting_block);
      }
    }
    if (engine_state->idle_reserve.load(std::memory_order_relaxed) > 0) {
      if (waited < yields_before_sleep) {
        YieldProcessor();
        continue;
      }
    } else {
      if (waited == spins_before_sleep && ProcessorsUncontended()) spin_limit = free_spins_before_sleep;
      if (waited < spin_limit) {
        PauseSpin();
        continue;
      }
    }
    SleepUntilWoken(thread, waiting_block, polls ? main_sleep_ms : -1);
    spins = clock_read_spins;  // read the clock after every sleep
  }
}

void HelperWaitLoop(int thread, SearchBlock* waiting_block) {
  EngineState& s = *engine_state;
  for (;;) {
    TakeSpinLock(&s.thread_table_lock);
    CountIdle(1);
    ReleaseSpinLock(&s.thread_table_lock);
    AwaitWork(thread, waiting_block);
    TakeSpinLock(&s.thread_table_lock);
    CountIdle(-1);
    SearchBlock* work = s.work_block[thread].block.load(std::memory_order_relaxed);
    if (!work && waiting_block) {
      work = waiting_block;
      s.work_block[thread].block.store(work, std::memory_order_relaxed);
    }
    ReleaseSpinLock(&s.thread_table_lock);
    // The split this thread owns is finished: its owner goes on with split_value.
    if (waiting_block && work == waiting_block) return;
    // An idle helper told to end (the caller lowers the counters).
    if (!waiting_block && (!work || work == thread_end_marker)) return;
    int value = SearchSplitPoint(work, work->split_alpha, work->split_beta, work->split_wtm, work->split_depth,
                                 work->split_ply, work->split_threat);
    SearchBlock* parent = work->split_parent;
    TakeSpinLock(&s.thread_table_lock);
    TakeSpinLock(&parent->block_lock);
    MergeIntoParent(parent, work, value);
    parent->child_blocks[thread] = nullptr;
    int working = parent->working_threads - 1;
    int owner = parent->owner_thread;
    __atomic_store_n(&parent->working_threads, working, __ATOMIC_RELEASE);
    ReleaseSpinLock(&parent->block_lock);
    s.work_block[thread].block.store(nullptr, std::memory_order_relaxed);
    ReleaseSpinLock(&s.thread_table_lock);
    if (working == 0) WakeThread(owner);
  }
}

void HelperThreadMain(int thread) {
  EngineState& s = *engine_state;
  // A restarted helper takes up the pool it had before.
  if (!s.search_blocks[1 + 64 * thread]) AllocateThreadBlocks(thread);
  TakeSpinLock(&s.thread_table_lock);
  FreeAllPoolBlocks(thread);
  s.threads_ready++;
  helper_states[thread].store(helper_ready, std::memory_order_release);
  ReleaseSpinLock(&s.thread_table_lock);
  AwaitThreadsReady();
  HelperWaitLoop(thread, nullptr);
  TakeSpinLock(&s.thread_table_lock);
  // The state last: a helper seen absent has lowered both counts.
  s.threads_ready--;
  s.threads_running--;
  helper_states[thread].store(helper_absent, std::memory_order_release);
  ReleaseSpinLock(&s.thread_table_lock);
}

void StartHelperThreads() {
  EngineState& s = *engine_state;
  s.idle_reserve.store(std::max(std::min(s.thread_limit, 8) - CountProcessors(), 0), std::memory_order_relaxed);
  for (int t = 1; t < s.thread_limit && t < 8; t++) {
    if (helper_states[t].load(std::memory_order_acquire) != helper_absent) continue;
    LogPrint(128, "starting thread %d\n", t);
    // Counted before it exists, so its own end can never take the count below zero.
    TakeSpinLock(&s.thread_table_lock);
    s.work_block[t].block.store(nullptr, std::memory_order_relaxed);
    helper_states[t].store(helper_starting, std::memory_order_relaxed);
    s.threads_running++;
    ReleaseSpinLock(&s.thread_table_lock);
    if (!StartThreadOnNode(t)) {
      TakeSpinLock(&s.thread_table_lock);
      s.threads_running--;
      helper_states[t].store(helper_absent, std::memory_order_relaxed);
      s.work_block[t].block.store(thread_end_marker, std::memory_order_relaxed);
      ReleaseSpinLock(&s.thread_table_lock);
      LogPrint(4095, "ERROR.  thread %d cannot be started, searching without it\n", t);
    }
  }
  AwaitThreadsReady();
}

// Waits until helpers first .. 7 are all in state.
static void AwaitHelperStates(int first, int32_t state) {
  int spins = 0;
  for (int t = first; t < 8; t++)
    while (helper_states[t].load(std::memory_order_acquire) != state) SpinThenBackOff(&spins);
}

void EndHelperThreads(int first) {
  EngineState& s = *engine_state;
  if (first < 1) first = 1;
  TakeSpinLock(&s.thread_table_lock);
  for (int t = first; t < 8; t++) s.work_block[t].block.store(thread_end_marker, std::memory_order_release);
  ReleaseSpinLock(&s.thread_table_lock);
  for (int t = first; t < 8; t++) WakeThread(t);
  AwaitHelperStates(first, helper_absent);
}

void AwaitHelpersEnded() {
  // Idle helpers may be asleep: threads_exit is set, so they end once woken.
  for (int t = 1; t < 8; t++) WakeThread(t);
  for (int spins = 0; engine_state->threads_running.load() > 0;) SpinThenBackOff(&spins);
  AwaitHelperStates(1, helper_absent);
}
