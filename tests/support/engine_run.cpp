/*
 * Launches the engine binary as a child process and collects what it prints, with small file
 * helpers for the tests. Both starters fork, connect descriptors 0 to 2 to pipes or a
 * pseudo-terminal, and let ExecuteEngine prepare the child and replace it with the engine.
 * RunEngine builds on the pipe starter: one poll loop feeds the input and gathers the output, then
 * the child is reaped. Callers of a starter do their own reading, closing and waiting.
 */
#include "support/engine_run.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

// A final newline adds no empty line, but blank lines in between are kept: "a\n\nb\n" gives "a",
// "" and "b".
std::vector<std::string> EngineRun::Lines() const {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    lines.push_back(output.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string MakeTemporaryDirectory() {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tolven-test-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  // mkdtemp overwrites the X characters in place, so it needs a writable, null-terminated copy.
  buffer.push_back(0);
  if (!mkdtemp(buffer.data())) return "/tmp";
  return buffer.data();
}

std::string ReadWholeFile(const std::string& path) {
  std::string text;
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return text;
  char chunk[4096];
  size_t count;
  while ((count = fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, count);
  fclose(file);
  return text;
}

void WriteWholeFile(const std::string& path, const std::string& text) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return;
  fwrite(text.data(), 1, text.size(), file);
  fclose(file);
}

bool PathExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// In the child: never returns.
[[noreturn]] static void ExecuteEngine(const EngineLaunch& launch, const std::string& directory) {
  // _exit skips the exit handlers and buffered output inherited from the test process. Status 126
  // means the set-up failed, 127 that execv did.
  if (chdir(directory.c_str()) != 0) _exit(126);
  // Cleared first, so that settings of the user's shell do not reach the engine while the launch
  // can still set the same names.
  for (const char* name : {"TOLVEN_BOOK_PATH", "TOLVEN_LOG_PATH", "TOLVEN_TB_PATH", "TOLVEN_RC_PATH", "TOLVEN_XBOARD"})
    unsetenv(name);
  for (const auto& [name, value] : launch.environment) setenv(name.c_str(), value.c_str(), 1);
  if (launch.file_size_limit > 0) {
    // An ignored signal stays ignored across execv, which turns a write past the limit into an
    // error return.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {static_cast<rlim_t>(launch.file_size_limit), static_cast<rlim_t>(launch.file_size_limit)};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (launch.open_file_limit > 0) {
    struct rlimit limit = {static_cast<rlim_t>(launch.open_file_limit), static_cast<rlim_t>(launch.open_file_limit)};
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(TOLVEN_BINARY));
  for (const auto& argument : launch.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(TOLVEN_BINARY, argv.data());
  _exit(127);
}

int StartEngineProcess(const EngineLaunch& launch, const std::string& directory, int* to_engine_end,
                         int* from_engine_end) {
  int to_engine[2], from_engine[2];
  if (pipe(to_engine) != 0) return -1;
  if (pipe(from_engine) != 0) {
    close(to_engine[0]);
    close(to_engine[1]);
    return -1;
  }
  pid_t child = fork();
  if (child == 0) {
    dup2(to_engine[0], 0);
    dup2(from_engine[1], 1);
    dup2(from_engine[1], 2);
    // A copy of to_engine[1] left open in the child would keep its own input from ever reaching
    // end of file.
    close(to_engine[0]);
    close(to_engine[1]);
    close(from_engine[0]);
    close(from_engine[1]);
    ExecuteEngine(launch, directory);
  }
  close(to_engine[0]);
  // While the parent held this write end, reading the output would never report its end.
  close(from_engine[1]);
  *to_engine_end = to_engine[1];
  *from_engine_end = from_engine[0];
  // Writing to an engine that has exited then returns an error instead of killing the test
  // process.
  signal(SIGPIPE, SIG_IGN);
  return child;
}

EngineRun RunEngineInDirectory(const std::string& directory, const std::string& input,
                               const std::vector<std::string>& arguments) {
  EngineLaunch launch;
  launch.working_directory = directory;
  launch.input = input;
  launch.arguments = arguments;
  return RunEngine(launch);
}

EngineRun RunEngine(const EngineLaunch& launch) {
  EngineRun run;
  std::string directory = launch.working_directory.empty() ? MakeTemporaryDirectory() : launch.working_directory;
  int to_engine[2], from_engine[2];
  pid_t child = StartEngineProcess(launch, directory, &to_engine[1], &from_engine[0]);
  if (child < 0) return run;
  size_t written = 0;
  bool input_open = true;
  if (launch.input.empty()) {
    close(to_engine[1]);
    input_open = false;
  }
  time_t deadline = time(nullptr) + launch.timeout_seconds;
  for (;;) {
    // poll skips a negative descriptor, so a closed input is no longer watched. The 200 ms limit
    // lets the deadline be checked while the engine is silent.
    struct pollfd watch[2] = {{from_engine[0], POLLIN, 0}, {input_open ? to_engine[1] : -1, POLLOUT, 0}};
    int ready = poll(watch, 2, 200);
    if (ready < 0 && errno != EINTR) break;
    if (watch[0].revents & (POLLIN | POLLHUP)) {
      char chunk[4096];
      ssize_t count = read(from_engine[0], chunk, sizeof chunk);
      if (count <= 0) break;
      run.output.append(chunk, static_cast<size_t>(count));
    }
    if (input_open && (watch[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t count = write(to_engine[1], launch.input.data() + written, launch.input.size() - written);
      if (count > 0) written += static_cast<size_t>(count);
      // A failed write drops the rest of the input, but the loop goes on reading the output.
      if (count < 0 || written == launch.input.size()) {
        close(to_engine[1]);
        input_open = false;
      }
    }
    if (time(nullptr) > deadline) {
      kill(child, SIGKILL);
      break;
    }
  }
  if (input_open) close(to_engine[1]);
  close(from_engine[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal, as by the kill at the deadline, reports -1.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

int StartEngineOnTerminal(const EngineLaunch& launch, const std::string& directory, int* terminal_end) {
  int controller = posix_openpt(O_RDWR | O_NOCTTY);
  if (controller < 0) return -1;
  const char* name = grantpt(controller) == 0 && unlockpt(controller) == 0 ? ptsname(controller) : nullptr;
  if (!name) {
    close(controller);
    return -1;
  }
  std::string terminal_name = name;
  pid_t child = fork();
  if (child == 0) {
    // A new session has no controlling terminal, so the one opened next can take that place.
    setsid();
    int terminal = open(terminal_name.c_str(), O_RDWR);
    if (terminal < 0) _exit(126);
    struct termios modes;
    if (tcgetattr(terminal, &modes) == 0) {
      // ICANON is left set, which keeps line editing. With OPOST on, each "\n" would arrive as
      // "\r\n".
      modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
      modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
      tcsetattr(terminal, TCSANOW, &modes);
    }
    dup2(terminal, 0);
    dup2(terminal, 1);
    dup2(terminal, 2);
    if (terminal > 2) close(terminal);
    close(controller);
    ExecuteEngine(launch, directory);
  }
  if (child < 0) {
    close(controller);
    return -1;
  }
  *terminal_end = controller;
  return child;
}
