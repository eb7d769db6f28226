// Files beyond 4 GB and the drive letters of directory names.
#pragma once
#include <cstdint>
#include <cstdio>

// Separator put between a directory and a file name.
constexpr char path_separator = '/';

// Moves to a 64-bit byte position; 0 on success.
int SeekFilePosition(FILE* file, uint64_t position);
// Length in bytes of an open file (the position is left at its end); 0 on success.
int ReadFileLength(FILE* file, uint64_t* length);

// Set of drive letters the system has (bit n for letter a + n); 0 when it has none.
uint32_t ReadLogicalDrives();
// Looks for any file in the root of the drive named by the letter as typed.
enum DriveProbe { drive_found = 0, drive_not_ready = 1, drive_other_error = 2 };
DriveProbe ProbeDriveRoot(char letter);
