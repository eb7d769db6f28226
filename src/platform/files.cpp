#include "platform/files.h"

#include <cerrno>
#include <dirent.h>
#include <sys/types.h>

int SeekFilePosition(FILE* file, uint64_t position) {
  if (position > static_cast<uint64_t>(INT64_MAX)) return -1;
  return fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0 ? 0 : -1;
}

int ReadFileLength(FILE* file, uint64_t* length) {
  if (fseeko(file, 0, SEEK_END) != 0) return -1;
  off_t end = ftello(file);
  if (end < 0) return -1;
  *length = static_cast<uint64_t>(end);
  return 0;
}

// Directories here carry no drive letters: a name such as "c:" is an ordinary
// relative directory, so no letter is known to be missing.
uint32_t ReadLogicalDrives() { return 0; }

DriveProbe ProbeDriveRoot(char letter) {
  char root[3] = {letter, ':', 0};
  DIR* directory = opendir(root);
  if (!directory) return errno == ENOMEDIUM ? drive_not_ready : drive_other_error;
  errno = 0;
  struct dirent* entry = readdir(directory);
  int read_error = errno;
  closedir(directory);
  if (entry) return drive_found;
  return read_error == ENOMEDIUM ? drive_not_ready : drive_other_error;
}
