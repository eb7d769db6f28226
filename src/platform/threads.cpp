/*
 * Wraps the Linux calls for starting, placing and idling threads. Node numbers and processor lists
 * come from sysfs, and the masks built from them have the 64-bit form that BindCurrentThread
 * takes. SpinThenBackOff keeps its progress in the caller's counter, while SleepOnWord and
 * WakeWordSleepers meet in the kernel on the address of one word, which the waker must change
 * before it wakes.
 */
#include "platform/threads.h"

#include <cstdio>
#include <thread>

#include <linux/futex.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

bool StartDetachedThread(void (*entry)(int), int argument) {
  try {
    // std::thread throws when the system refuses a thread, which becomes false here. It is
    // detached before worker goes out of scope, since destroying a joinable thread ends the
    // program.
    std::thread worker(entry, argument);
    worker.detach();
    return true;
  } catch (...) {
    return false;
  }
}

int CountProcessors() {
  // The processors this process is bound to (taskset), not all the machine has.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) return CPU_COUNT(&allowed);
  unsigned count = std::thread::hardware_concurrency();
  return count ? static_cast<int>(count) : 1;
}

int ReadHighestNumaNode() {
  int highest = -1;
  for (int node = 0; node < 1024; node++) {
    char path[96];
    snprintf(path, sizeof path, "/sys/devices/system/node/node%d", node);
    FILE* probe = fopen(path, "r");
    if (!probe) {
      // With highest at 3, nodes 4 to 67 may be absent before 68 ends the scan; with none found it
      // ends at 64 and -1 is returned.
      if (node > highest + 64) break;  // node numbers may have small gaps
      continue;
    }
    fclose(probe);
    highest = node;
  }
  return highest;
}

uint64_t ReadNodeProcessorMask(int node) {
  char path[96];
  snprintf(path, sizeof path, "/sys/devices/system/node/node%d/cpulist", node);
  FILE* list = fopen(path, "r");
  if (!list) return 0;
  uint64_t mask = 0;
  int first = 0;
  char separator = 0;
  // Each turn reads one number or range: "0-3,8-11" sets bits 0 to 3, then 8 to 11, giving 0xf0f.
  // Anything but a comma after it, such as the line end, stops the loop.
  while (fscanf(list, "%d", &first) == 1) {
    int last = first;
    separator = 0;
    if (fscanf(list, "%c", &separator) == 1 && separator == '-') {
      if (fscanf(list, "%d", &last) != 1) last = first;
      if (fscanf(list, "%c", &separator) != 1) separator = 0;
    }
    for (int cpu = first; cpu <= last && cpu < 64; cpu++)
      if (cpu >= 0) mask |= 1ull << cpu;
    if (separator != ',') break;
  }
  fclose(list);
  return mask;
}

int CurrentProcessor() { return sched_getcpu(); }

uint64_t BindCurrentThread(uint64_t mask) {
  cpu_set_t previous, wanted;
  CPU_ZERO(&previous);
  CPU_ZERO(&wanted);
  uint64_t previous_mask = 0;
  if (sched_getaffinity(0, sizeof previous, &previous) == 0)
    for (int cpu = 0; cpu < 64; cpu++)
      if (CPU_ISSET(cpu, &previous)) previous_mask |= 1ull << cpu;
  for (int cpu = 0; cpu < 64; cpu++)
    if (mask & (1ull << cpu)) CPU_SET(cpu, &wanted);
  // A zero mask leaves the binding alone, so a previous mask returned as 0 (unknown) can be passed
  // back.
  if (mask) sched_setaffinity(0, sizeof wanted, &wanted);
  return previous_mask;
}

void PauseSpin() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

void YieldProcessor() { sched_yield(); }

int64_t CountInvoluntarySwitches() {
  rusage usage {};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return usage.ru_nivcsw;
}

void SpinThenBackOff(int* spins) {
  // The pause spins are long enough for a lock holder on another processor;
  // past them the holder may be waiting for this processor, so it is given up,
  // and at last left idle, so that the scheduler moves a waiting thread here.
  constexpr int pause_spins = 128;
  constexpr int yield_spins = 16;
  constexpr long nap_nanoseconds = 50000;
  if (*spins < pause_spins) {
    ++*spins;
    PauseSpin();
  } else if (*spins < pause_spins + yield_spins) {
    ++*spins;
    YieldProcessor();
  } else {
    // The counter rests at 144 from here on, so a long wait cannot overflow it.
    timespec nap = {0, nap_nanoseconds};
    nanosleep(&nap, nullptr);
  }
}

static_assert(sizeof(std::atomic<int32_t>) == sizeof(int32_t) && std::atomic<int32_t>::is_always_lock_free);

void SleepOnWord(std::atomic<int32_t>* word, int32_t expected, int timeout_ms) {
  timespec timeout = {timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
  // The kernel compares the word with expected before it sleeps, so a change made after the
  // caller's load makes this return at once instead of missing the wake-up.
  syscall(SYS_futex, reinterpret_cast<int32_t*>(word), FUTEX_WAIT_PRIVATE, expected,
          timeout_ms < 0 ? nullptr : &timeout, nullptr, 0);
}

void WakeWordSleepers(std::atomic<int32_t>* word) {
  syscall(SYS_futex, reinterpret_cast<int32_t*>(word), FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr, nullptr, 0);
}
