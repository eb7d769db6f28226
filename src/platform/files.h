// Files beyond 4 GB, the drive letters of directory names and safe replacement of files.
#pragma once
#include <cstdint>
#include <cstdio>

// Separator put between a directory and a file name.
constexpr char path_separator = '/';

// Moves to a 64-bit byte position; 0 on success.
int SeekFilePosition(FILE* file, uint64_t position);
// Length in bytes of an open file (the position is left at its end); 0 on success.
int ReadFileLength(FILE* file, uint64_t* length);
// Cuts an open file to its first length bytes (written data is flushed first); 0 on success.
int CutFileToLength(FILE* file, uint64_t length);
// Whether an open file is a regular file: not a directory, FIFO or device.
bool IsRegularFile(FILE* file);
// Opens a file to read without waiting: a FIFO with no writer would block a
// plain open; "rb" semantics, null when it cannot be opened.
FILE* OpenFileWithoutWaiting(const char* path);
// Opens a file to read ("rb" semantics); null for a directory too, which
// opens but cannot be read.
FILE* OpenFileToRead(const char* path);
// Whether OpenFileToRead would open the file.
bool FileIsReadable(const char* path);
// True when a file that opened fails its first read (a device or a process
// file that refuses reads); nothing of it is taken. The file keeps its error.
bool FileReadFails(FILE* file);

// Set of drive letters the system has (bit n for letter a + n); 0 when it has none.
uint32_t ReadLogicalDrives();
// Looks for any file in the root of the drive named by the letter as typed.
enum DriveProbe { drive_found = 0, drive_not_ready = 1, drive_other_error = 2 };
DriveProbe ProbeDriveRoot(char letter);

// A file written in full under a temporary name beside its target and put in
// its place only once complete, so a failed write never costs the user the
// old file. Through a symbolic link (or a chain of them) the file it leads to
// is replaced and the link stays; where nothing new can be made beside that
// file, it is written in place through the link. Other targets that are not
// regular files (a FIFO, a device) are written directly: renaming over them
// would break what they stand for.
struct ReplacementFile {
  FILE* file;               // where to write; null when the open failed
  bool direct;              // written in place, no rename
  char target_path[512];    // the name given
  char replaced_path[512];  // the file the new one is renamed over
  char temp_path[520];
};
// Opens the stand-in file ("wb+" semantics); 0 on success.
int OpenReplacementFile(ReplacementFile* replacement, const char* path);
// Flushes, closes and renames over the target; 0 when the new file is complete
// and in place. On failure the temporary file is removed, the target untouched.
int CommitReplacementFile(ReplacementFile* replacement);
// Closes and removes the temporary file; the target stays as it was.
void AbandonReplacementFile(ReplacementFile* replacement);
// Creates a new file that must not exist yet ("wb+"); null when it exists or
// cannot be made, so a user's file is never truncated.
FILE* CreateNewFileExclusively(const char* path);
// 1 when path names the very file that is open as file (not merely a copy).
int FileIsOpenAt(FILE* file, const char* path);
// Closes a written file and tells whether every write reached it; 0 on success.
int CloseWrittenFile(FILE* file);
