// Large zero-filled memory blocks.
#pragma once
#include <cstddef>

// Commits size bytes, zero-filled and aligned to 128 bytes; nullptr when the
// system refuses (the caller decides how to fail).
void* CommitZeroedBlock(size_t size);
void ReleaseBlock(void* block);

// The system's last error number, used as the exit code of a failed allocation.
int LastSystemError();
