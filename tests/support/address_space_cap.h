// Caps the process's address space just above what it uses now, so that large
// allocations and new thread stacks fail; the old limit returns at scope end.
#pragma once
#include <cstdint>
#include <cstdio>

#include <sys/resource.h>

// Sanitizers reserve address space of their own: tests that cap it skip under them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TOLVEN_ADDRESS_SPACE_CAP_WORKS 0
#else
#define TOLVEN_ADDRESS_SPACE_CAP_WORKS 1
#endif

class AddressSpaceCap {
 public:
  explicit AddressSpaceCap(uint64_t headroom) {
    getrlimit(RLIMIT_AS, &saved_);
    FILE* status = fopen("/proc/self/status", "r");
    char line[256];
    unsigned long used_kb = 0;
    while (status && fgets(line, sizeof line, status))
      if (sscanf(line, "VmSize: %lu kB", &used_kb) == 1) break;
    if (status) fclose(status);
    rlimit capped = saved_;
    capped.rlim_cur = used_kb * 1024 + headroom;
    setrlimit(RLIMIT_AS, &capped);
  }
  ~AddressSpaceCap() { setrlimit(RLIMIT_AS, &saved_); }

 private:
  rlimit saved_{};
};
