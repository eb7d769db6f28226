#include "platform/memory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

void* CommitZeroedBlock(size_t size) {
  size_t rounded = (size + 127) & ~static_cast<size_t>(127);
  if (rounded == 0) rounded = 128;
  errno = 0;
  void* block = std::aligned_alloc(128, rounded);
  if (!block) {
    if (errno == 0) errno = ENOMEM;
    return nullptr;
  }
  // Touching every page here places it on the node of the allocating thread.
  std::memset(block, 0, rounded);
  return block;
}

void ReleaseBlock(void* block) { std::free(block); }

int LastSystemError() { return errno ? errno : ENOMEM; }
