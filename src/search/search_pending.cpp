// Search pieces still to be built: no splits, helpers that never take work.
#include "driver/driver.h"
#include "platform/threads.h"
#include "search/search.h"

int SplitNode(SearchBlock* block) { return 0; }

// Counts itself ready and waits, never idle for work, until it is told to end.
void HelperThreadMain(int thread) {
  EngineState& s = *engine_state;
  TakeSpinLock(&s.thread_table_lock);
  s.threads_ready++;
  ReleaseSpinLock(&s.thread_table_lock);
  while (!__atomic_load_n(&s.threads_exit, __ATOMIC_RELAXED) &&
         __atomic_load_n(&s.work_block[thread], __ATOMIC_RELAXED) != thread_end_marker)
    PauseSpin();
  TakeSpinLock(&s.thread_table_lock);
  s.threads_running--;
  s.threads_ready--;
  ReleaseSpinLock(&s.thread_table_lock);
}

void StartThreadOnNode(int thread) {
  ProbeNumaNodes();
  if (!StartDetachedThread(HelperThreadMain, thread)) {
    // Without the thread the search goes on alone.
    TakeSpinLock(&engine_state->thread_table_lock);
    engine_state->threads_ready++;
    engine_state->threads_running--;
    ReleaseSpinLock(&engine_state->thread_table_lock);
  }
}
