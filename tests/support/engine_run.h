// Runs the real engine binary through pipes, as an interface would.
#pragma once
#include <string>
#include <utility>
#include <vector>

struct EngineRun {
  int exit_code = -1;
  std::string output;
  std::vector<std::string> Lines() const;
};

struct EngineLaunch {
  std::vector<std::string> arguments;
  std::string input;
  std::string working_directory;  // empty: a fresh temporary directory
  std::vector<std::pair<std::string, std::string>> environment;
  int timeout_seconds = 60;
  // Bytes a file of the engine may reach (0: no limit); a write past it fails
  // as on a full disc instead of ending the program.
  long file_size_limit = 0;
  // Descriptors the engine may hold open at once (0: no limit of its own).
  long open_file_limit = 0;
};

EngineRun RunEngine(const EngineLaunch& launch);
// The engine run in directory with the input and arguments, the other settings left as they are.
EngineRun RunEngineInDirectory(const std::string& directory, const std::string& input,
                               const std::vector<std::string>& arguments = {});
// Starts the binary with the launch's arguments and environment in directory
// (the input text and timeout are not used); returns its process id, -1 on failure.
int StartEngineProcess(const EngineLaunch& launch, const std::string& directory, int* to_engine_end,
                       int* from_engine_end);

// The same with the binary's standard input, output and error on a new
// pseudo-terminal, as a user at a console has them: no echo and no output
// translation, lines still edited by the terminal (so an end-of-file
// character ends input). *terminal_end is the controlling side.
int StartEngineOnTerminal(const EngineLaunch& launch, const std::string& directory, int* terminal_end);

// A fresh empty directory under the system's temporary directory.
std::string MakeTemporaryDirectory();
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& text);
bool PathExists(const std::string& path);
