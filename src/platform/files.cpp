/*
 * Wraps C stdio streams in POSIX calls for seeking, measuring, opening and replacing files. A
 * replacement starts with OpenReplacementFile, is written through the file member, and ends in
 * CommitReplacementFile or AbandonReplacementFile. The ReplacementFile carries the state between
 * them: normally a temporary file beside the target takes the new content, so the old file stays
 * whole until the rename. Links that can't be followed and targets such as devices or pipes are
 * written in place instead, marked by direct.
 */
#include "platform/files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

int SeekFilePosition(FILE* file, uint64_t position) {
  // A larger value would turn negative when cast to the signed off_t.
  if (position > static_cast<uint64_t>(INT64_MAX)) return -1;
  return fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0 ? 0 : -1;
}

// Leaves the stream positioned at its end, so a caller that goes on to read must seek first.
int ReadFileLength(FILE* file, uint64_t* length) {
  if (fseeko(file, 0, SEEK_END) != 0) return -1;
  off_t end = ftello(file);
  if (end < 0) return -1;
  *length = static_cast<uint64_t>(end);
  return 0;
}

int CutFileToLength(FILE* file, uint64_t length) {
  // Bytes still buffered would otherwise be written after the cut and could lengthen the file
  // again.
  if (fflush(file) != 0) return -1;
  return ftruncate(fileno(file), static_cast<off_t>(length));
}

bool IsRegularFile(FILE* file) {
  struct stat status;
  return fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
}

FILE* OpenFileWithoutWaiting(const char* path) {
  // Without O_NONBLOCK, opening a FIFO that has no writer would hang here. The flag is cleared
  // again below so that later reads block as usual.
  int descriptor = open(path, O_RDONLY | O_NONBLOCK);
  if (descriptor < 0) return nullptr;
  int flags = fcntl(descriptor, F_GETFL);
  if (flags >= 0) fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
  FILE* file = fdopen(descriptor, "rb");
  if (!file) close(descriptor);
  return file;
}

FILE* OpenFileToRead(const char* path) {
  FILE* file = fopen(path, "rb");
  struct stat status;
  // On Linux fopen opens a directory for reading and only the reads fail, so it is turned away
  // here. errno is set after fclose, which may change it.
  if (file && fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
    fclose(file);
    errno = EISDIR;
    return nullptr;
  }
  return file;
}

// Tests by reading one byte and pushing it back; an empty file or the end of the stream is not a
// failure.
bool FileReadFails(FILE* file) {
  int c = fgetc(file);
  if (c != EOF) {
    ungetc(c, file);
    return false;
  }
  return ferror(file) != 0;
}

bool FileIsReadable(const char* path) {
  FILE* file = OpenFileToRead(path);
  if (file) fclose(file);
  return file != nullptr;
}

// Directories here carry no drive letters: a name such as "c:" is an ordinary
// relative directory, so no letter is known to be missing.
uint32_t ReadLogicalDrives() { return 0; }

DriveProbe ProbeDriveRoot(char letter) {
  char root[3] = {letter, ':', 0};
  DIR* directory = opendir(root);
  if (!directory) return errno == ENOMEDIUM ? drive_not_ready : drive_other_error;
  // readdir returns null both at the end and on an error, and only errno tells them apart. It is
  // saved before closedir can overwrite it.
  errno = 0;
  struct dirent* entry = readdir(directory);
  int read_error = errno;
  closedir(directory);
  if (entry) return drive_found;
  return read_error == ENOMEDIUM ? drive_not_ready : drive_other_error;
}

namespace {

bool TargetIsNotRegular(const char* path) {
  struct stat status;
  if (lstat(path, &status) != 0) return false;  // missing: made anew
  return !S_ISREG(status.st_mode);
}

bool IsSymbolicLink(const char* path) {
  struct stat status;
  return lstat(path, &status) == 0 && S_ISLNK(status.st_mode);
}

// Follows a chain of symbolic links to the name it ends at, which may not
// exist yet (a dangling link); false for a loop or a name too long.
bool FollowLinks(const char* path, char* result, size_t size) {
  constexpr int deepest_chain = 40;
  size_t length = strlen(path);
  if (length >= size) return false;
  memcpy(result, path, length + 1);
  for (int hop = 0; hop < deepest_chain; hop++) {
    if (!IsSymbolicLink(result)) return true;
    char text[512];
    ssize_t count = readlink(result, text, sizeof text);
    // readlink cuts a long target silently and adds no terminator, so a completely filled buffer
    // counts as too long.
    if (count <= 0 || static_cast<size_t>(count) >= sizeof text) return false;
    text[count] = 0;
    // A relative link is read from the directory that holds it.
    const char* slash = strrchr(result, '/');
    // With result "a/b/link" and text "c.txt", the last slash is at 3, kept is 4 and the result
    // becomes "a/b/c.txt". An absolute target replaces the whole name.
    size_t kept = text[0] == '/' || !slash ? 0 : static_cast<size_t>(slash - result) + 1;
    if (kept + static_cast<size_t>(count) >= size) return false;
    memcpy(result + kept, text, static_cast<size_t>(count) + 1);
  }
  return false;
}

int OpenInPlace(ReplacementFile* replacement, const char* path) {
  replacement->direct = true;
  replacement->file = fopen(path, "wb+");
  // "wb+" also needs read permission, which a write-only target refuses.
  if (!replacement->file) replacement->file = fopen(path, "wb");
  return replacement->file ? 0 : -1;
}

}  // namespace

int OpenReplacementFile(ReplacementFile* replacement, const char* path) {
  replacement->file = nullptr;
  replacement->direct = false;
  replacement->temp_path[0] = 0;
  replacement->replaced_path[0] = 0;
  size_t length = strlen(path);
  if (length == 0 || length >= sizeof(replacement->target_path)) return -1;
  memcpy(replacement->target_path, path, length + 1);
  // Through a link the file it leads to is replaced; the link stays.
  bool link = IsSymbolicLink(path);
  if (link && !FollowLinks(path, replacement->replaced_path, sizeof replacement->replaced_path))
    return OpenInPlace(replacement, path);
  if (!link) memcpy(replacement->replaced_path, path, length + 1);
  const char* replaced = replacement->replaced_path;
  if (TargetIsNotRegular(replaced)) return OpenInPlace(replacement, path);
  // The temporary name lies in the target's own directory, because rename cannot cross file
  // systems.
  snprintf(replacement->temp_path, sizeof(replacement->temp_path), "%s.XXXXXX", replaced);
  int descriptor = mkstemp(replacement->temp_path);
  if (descriptor < 0) {
    replacement->temp_path[0] = 0;
    // A link into a directory where nothing new can be made is still written.
    return link ? OpenInPlace(replacement, path) : -1;
  }
  // Keep the permissions a newly created file would get.
  mode_t mask = umask(0);
  // umask can be read only by setting it, so the old mask goes straight back. mkstemp creates with
  // mode 0600; a mask of 022 makes that 0644, unless an existing target's mode replaces it below.
  umask(mask);
  fchmod(descriptor, 0666 & ~mask);
  struct stat old_status;
  if (stat(replaced, &old_status) == 0) fchmod(descriptor, old_status.st_mode & 07777);
  replacement->file = fdopen(descriptor, "wb+");
  if (!replacement->file) {
    close(descriptor);
    unlink(replacement->temp_path);
    replacement->temp_path[0] = 0;
    return -1;
  }
  return 0;
}

int CloseWrittenFile(FILE* file) {
  bool failed = fflush(file) != 0 || ferror(file) != 0;
  // fclose runs even after a failed flush, so the stream is released either way.
  if (fclose(file) != 0) failed = true;
  return failed ? -1 : 0;
}

int CommitReplacementFile(ReplacementFile* replacement) {
  if (!replacement->file) return -1;
  FILE* file = replacement->file;
  replacement->file = nullptr;
  bool failed = fflush(file) != 0 || ferror(file) != 0;
  // The data must reach the disk before the rename, or a crash could leave the target's name on an
  // incomplete file. Direct targets skip this, since pipes and many devices don't support fsync.
  if (!replacement->direct && !failed && fsync(fileno(file)) != 0) failed = true;
  if (fclose(file) != 0) failed = true;
  if (replacement->direct) return failed ? -1 : 0;
  if (!failed && rename(replacement->temp_path, replacement->replaced_path) != 0) failed = true;
  if (failed) unlink(replacement->temp_path);
  replacement->temp_path[0] = 0;
  return failed ? -1 : 0;
}

// Harmless after a commit, which has already cleared file and temp_path. A direct target keeps
// whatever was written to it.
void AbandonReplacementFile(ReplacementFile* replacement) {
  if (replacement->file) fclose(replacement->file);
  replacement->file = nullptr;
  if (!replacement->direct && replacement->temp_path[0]) unlink(replacement->temp_path);
  replacement->temp_path[0] = 0;
}

FILE* CreateNewFileExclusively(const char* path) {
  int descriptor = open(path, O_RDWR | O_CREAT | O_EXCL, 0666);
  if (descriptor < 0) return nullptr;
  FILE* file = fdopen(descriptor, "wb+");
  if (!file) {
    close(descriptor);
    // O_EXCL guarantees that this call created the file, so removing it destroys nobody else's
    // data.
    unlink(path);
  }
  return file;
}

int FileIsOpenAt(FILE* file, const char* path) {
  struct stat open_status, path_status;
  if (!file || fstat(fileno(file), &open_status) != 0 || stat(path, &path_status) != 0) return 0;
  // Device and inode together identify a file, so a different spelling, a hard link or a symbolic
  // link to it also matches.
  return open_status.st_dev == path_status.st_dev && open_status.st_ino == path_status.st_ino;
}
