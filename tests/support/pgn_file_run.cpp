/*
 * Runs the engine in force mode and picks out or trims the text that tests compare.
 */
#include "support/pgn_file_run.h"

EngineRun RunForcedIn(const std::string& directory, const std::string& input) {
  return RunEngineInDirectory(directory, "force\n" + input, {"xboard"});
}

std::vector<std::string> SavedPositions(const EngineRun& run) {
  std::vector<std::string> found;
  // The text must open the line; a "setboard" further along does not count.
  for (const std::string& line : run.Lines())
    if (line.rfind("setboard ", 0) == 0) found.push_back(line);
  return found;
}

// Only the first Date tag goes, together with its newline.
std::string WithoutDateLine(const std::string& text) {
  size_t at = text.find("[Date \"");
  if (at == std::string::npos) return text;
  size_t end = text.find('\n', at);
  return text.substr(0, at) + (end == std::string::npos ? "" : text.substr(end + 1));
}
