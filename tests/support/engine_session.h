// The real engine binary driven line by line through pipes, as an interface
// drives it: send a line, then read until an expected line arrives.
#pragma once
#include <string>
#include <vector>

class EngineSession {
 public:
  // Starts build/tolven with the arguments in a fresh temporary directory.
  explicit EngineSession(const std::vector<std::string>& arguments = {});
  // At a pseudo-terminal instead of pipes, as a user at a console.
  struct OnTerminal {};
  EngineSession(OnTerminal, const std::vector<std::string>& arguments = {});
  ~EngineSession();

  void Send(const std::string& line);
  // Reads until a line containing text arrives; returns it, or "" after the timeout
  // (or when the engine closed its output).
  std::string WaitFor(const std::string& text, int timeout_ms = 20000);
  // How often text occurs in the output so far.
  int Count(const std::string& text) const;
  // Ends the engine's input (at a terminal, with the end-of-file character) and
  // waits for it to end; its exit code, -1 after the timeout.
  int Finish(int timeout_ms = 20000);

  // Everything the engine wrote so far.
  const std::string& Output() const { return output_; }
  const std::string& Directory() const { return directory_; }

 private:
  // Reads what is waiting, for at most timeout_ms; false when the output is closed.
  bool ReadSome(int timeout_ms);

  int pid_ = -1;
  int to_engine_ = -1;
  int from_engine_ = -1;  // at a terminal the same descriptor as to_engine_
  bool terminal_ = false;
  std::string directory_;
  std::string output_;
  size_t scanned_ = 0;  // the lines before this offset were already matched against
};

// An interface's game in which the engine, pondering on, answers 1. e4 as
// black and ponders on its prediction; false when it never got that far.
bool StartPonderingAfterE4(EngineSession& engine);
