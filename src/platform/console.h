// Standard input and output as the console or a pipe from an interface.
#pragma once
#include <cstddef>

// 1 when the descriptor is a terminal.
int DescriptorIsTerminal(int descriptor);

// Reads up to size bytes; returns the count, 0 at end of stream, -1 on error
// (with the error number in *error_number; 4 means interrupted).
long ReadDescriptor(int descriptor, char* destination, size_t size, int* error_number);

// Bytes waiting to be read without blocking; 1 when the other end is gone (so the
// reader meets the end of input), 0 when nothing waits.
long BytesWaiting(int descriptor);

// Key-hit test of a console: 1 when input is ready on the descriptor.
int KeyWasHit(int descriptor);

// An interface sends SIGINT to interrupt engines that expect it; we poll instead.
void IgnoreInterruptSignal();

// Runs the speech program "./Speak" of the working directory with one word as
// its argument (no shell, so the word cannot be read as a command); does
// nothing when there is no such program.
void RunSpeechProgram(const char* word);

// Runs a command line through the system shell; returns its status.
int RunShellCommand(const char* command_line);
