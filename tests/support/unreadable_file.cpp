/*
 * Probes whether a one-byte read at the start of the file fails with EIO specifically.
 */
#include "support/unreadable_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

bool OwnMemoryIsUnreadable() {
  int descriptor = open(unreadable_file_path, O_RDONLY);
  if (descriptor < 0) return false;
  char byte;
  bool failed = read(descriptor, &byte, 1) < 0 && errno == EIO;
  close(descriptor);
  return failed;
}
