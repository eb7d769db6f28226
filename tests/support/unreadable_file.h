// A file that opens but whose reads fail, as a damaged disc's would.
#pragma once

// The program's own memory file: its read at address 0 fails. False where
// this system reads it some other way (tests of it then skip).
bool OwnMemoryIsUnreadable();
constexpr char unreadable_file_path[] = "/proc/self/mem";
