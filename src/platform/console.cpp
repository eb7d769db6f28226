/*
 * Polls and reads descriptors without blocking the search, and starts outside programs. The
 * waiting and key tests share one zero-timeout poll, so a caller can check for input before it
 * calls ReadDescriptor, which may block.
 */
#include "platform/console.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/ioctl.h>
#include <unistd.h>

int DescriptorIsTerminal(int descriptor) { return isatty(descriptor) ? 1 : 0; }

long ReadDescriptor(int descriptor, char* destination, size_t size, int* error_number) {
  ssize_t count = read(descriptor, destination, size);
  if (count < 0 && error_number) *error_number = errno;
  return static_cast<long>(count);
}

static int DescriptorIsReadable(int descriptor) {
  struct pollfd request = {descriptor, POLLIN, 0};
  int ready = poll(&request, 1, 0);
  if (ready <= 0) return 0;
  // A closed or broken descriptor counts as readable, so the reader goes on to meet the end or the
  // error.
  return (request.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) ? 1 : 0;
}

long BytesWaiting(int descriptor) {
  if (!DescriptorIsReadable(descriptor)) return 0;
  int count = 0;
  // Where the byte count is not supported, poll has still reported input, so at least 1 is
  // returned.
  if (ioctl(descriptor, FIONREAD, &count) < 0) return 1;
  // Readable with nothing to read: the writer closed its end.
  return count > 0 ? count : 1;
}

int KeyWasHit(int descriptor) { return DescriptorIsReadable(descriptor); }

void IgnoreInterruptSignal() { signal(SIGINT, SIG_IGN); }

int RunShellCommand(const char* command_line) { return system(command_line); }

void RunSpeechProgram(const char* word) {
  const char* program = "./Speak";
  if (access(program, X_OK) != 0) return;
  while (*word == ' ') word++;
  char* arguments[] = {const_cast<char*>(program), const_cast<char*>(word), nullptr};
  pid_t child;
  // Waits for the program to end, which also keeps it from staying behind as a zombie.
  if (posix_spawn(&child, program, nullptr, nullptr, arguments, environ) == 0) waitpid(child, nullptr, 0);
}
