/*
 * Keeps one engine process running and talks to it a line at a time. ReadSome appends whatever
 * arrives to output_, and WaitFor searches that text line by line from scanned_, so a line it has
 * passed is not matched again, though Count still sees it. Finish ends the input and collects the
 * exit code; the destructor kills and reaps an engine that is still running.
 */
#include "support/engine_session.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/engine_run.h"

// The waits must follow the order of the engine's replies, since WaitFor discards the lines it
// passes: looking for the hint first would skip the move.
bool StartPonderingAfterE4(EngineSession& engine) {
  engine.Send("xboard");
  engine.Send("protover 2");
  if (engine.WaitFor("feature done=1") == "") return false;
  for (const char* line : {"new", "hard", "post", "st 0.2", "e4"}) engine.Send(line);
  // The hint line opens the ponder search.
  return engine.WaitFor("move ") != "" && engine.WaitFor("Hint: ") != "";
}

EngineSession::EngineSession(const std::vector<std::string>& arguments) {
  directory_ = MakeTemporaryDirectory();
  EngineLaunch launch;
  launch.arguments = arguments;
  pid_ = StartEngineProcess(launch, directory_, &to_engine_, &from_engine_);
}

EngineSession::EngineSession(OnTerminal, const std::vector<std::string>& arguments) : terminal_(true) {
  directory_ = MakeTemporaryDirectory();
  EngineLaunch launch;
  launch.arguments = arguments;
  pid_ = StartEngineOnTerminal(launch, directory_, &from_engine_);
  to_engine_ = from_engine_;
}

EngineSession::~EngineSession() {
  // At a terminal both members hold one descriptor, which is closed once, below.
  if (to_engine_ >= 0 && !terminal_) close(to_engine_);
  // A result of 0 means the engine is still running; the second waitpid reaps it after the kill.
  if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (from_engine_ >= 0) close(from_engine_);
}

void EngineSession::Send(const std::string& line) {
  if (to_engine_ < 0) return;
  std::string text = line + "\n";
  size_t written = 0;
  while (written < text.size()) {
    ssize_t count = write(to_engine_, text.data() + written, text.size() - written);
    if (count <= 0) return;
    written += static_cast<size_t>(count);
  }
}

bool EngineSession::ReadSome(int timeout_ms) {
  struct pollfd watch = {from_engine_, POLLIN, 0};
  int ready = poll(&watch, 1, timeout_ms);
  // A timeout is not the end of the output, so it returns true; only a read that yields nothing or
  // fails returns false.
  if (ready <= 0) return true;
  char chunk[4096];
  ssize_t count = read(from_engine_, chunk, sizeof chunk);
  if (count <= 0) return false;
  output_.append(chunk, static_cast<size_t>(count));
  return true;
}

// Only complete lines are matched: text without its newline yet stays unscanned until more
// arrives. Waiting goes in slices of at most 100 ms, within the one deadline.
std::string EngineSession::WaitFor(const std::string& text, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    size_t end;
    while ((end = output_.find('\n', scanned_)) != std::string::npos) {
      std::string line = output_.substr(scanned_, end - scanned_);
      scanned_ = end + 1;
      if (line.find(text) != std::string::npos) return line;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return "";
    if (!ReadSome(static_cast<int>(left.count() < 100 ? left.count() : 100)) &&
        output_.find('\n', scanned_) == std::string::npos)
      return "";
  }
}

int EngineSession::Count(const std::string& text) const {
  int count = 0;
  for (size_t at = output_.find(text); at != std::string::npos; at = output_.find(text, at + 1)) count++;
  return count;
}

int EngineSession::Finish(int timeout_ms) {
  // The terminal takes this character as end of file only at the start of a line, which the
  // newline ending each sent line provides.
  if (terminal_) {
    // The terminal stays open for the output; an end-of-file character ends the input.
    if (to_engine_ >= 0 && write(to_engine_, "\x04", 1) != 1) return -1;
  } else if (to_engine_ >= 0) {
    close(to_engine_);
  }
  // Later sends now do nothing, and the destructor does not close the descriptor twice.
  to_engine_ = -1;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    // Reading on keeps the engine from blocking on a full pipe. Its output can close shortly
    // before the process ends, hence the polling for its exit below.
    if (!ReadSome(50)) {
      int status = 0;
      while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
          // The process id may be reused once reaped, so the destructor must not signal it.
          pid_ = -1;
          return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        usleep(10000);
      }
      break;
    }
  }
  return -1;
}
