/*
 * Finds the pgn-extract tool, runs it on a PGN file and turns its output into complaints and final
 * positions that tests can compare. CheckWithPgnExtract sends the tool's log, games and messages
 * to separate files in a fresh directory, then reads them back once the tool has ended.
 * ExpectPgnExtractReplays joins the search, the run and the comparison.
 */
#include "support/pgn_extract.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "support/engine_run.h"

std::string FindPgnExtract() {
  // Debian installs the tool here, a directory that PATH may lack.
  std::vector<std::string> places = {"/usr/games"};
  const char* path = getenv("PATH");
  std::istringstream directories(path ? path : "");
  for (std::string directory; std::getline(directories, directory, ':');) places.push_back(directory);
  for (const std::string& directory : places) {
    std::string tool = directory + "/pgn-extract";
    // An empty PATH entry is passed over; it would otherwise look in the root directory.
    if (!directory.empty() && access(tool.c_str(), X_OK) == 0) return tool;
  }
  return "";
}

PgnExtractCheck CheckWithPgnExtract(const std::string& tool, const std::string& pgn_path) {
  std::string directory = MakeTemporaryDirectory();
  std::string log = directory + "/complaints", out = directory + "/games", err = directory + "/stderr";
  PgnExtractCheck check;
  pid_t child = fork();
  if (child == 0) {
    int error_file = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (error_file >= 0) {
      dup2(error_file, 1);
      dup2(error_file, 2);
    }
    // -F adds the final position as a comment; --nofauxep keeps only an en-passant square that can be used.
    execl(tool.c_str(), tool.c_str(), "-s", "-F", "--nofauxep", "-l", log.c_str(), "-o", out.c_str(), pgn_path.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  // A failed run is itself a complaint, so missing output cannot pass for a file read without
  // trouble.
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    check.complaints = "pgn-extract did not run to its end\n";
  check.complaints += ReadWholeFile(log) + ReadWholeFile(err);
  std::string games = ReadWholeFile(out);
  // The opening mark is three characters long: with it at 10 and the closing mark at 40, the FEN
  // is the 27 characters from 13.
  for (size_t at = games.find("{ \""); at != std::string::npos; at = games.find("{ \"", at + 1)) {
    size_t end = games.find("\" }", at);
    if (end == std::string::npos) break;
    check.final_fens.push_back(games.substr(at + 3, end - at - 3));
    check.final_positions.push_back(FourFenFields(check.final_fens.back()));
  }
  return check;
}

// Repeated blanks count as one, and missing third and fourth fields become "-": "R6R w  -" gives
// "R6R w - -". Anything after the fourth field, such as the counters, is dropped.
std::string FourFenFields(const std::string& position) {
  std::istringstream words(position);
  std::string fields[4] = {"", "", "-", "-"};
  std::string word;
  for (int i = 0; i < 4 && words >> word; i++) fields[i] = word;
  return fields[0] + " " + fields[1] + " " + fields[2] + " " + fields[3];
}

void ExpectPgnExtractReplays(const std::string& pgn_path, const std::vector<std::string>& final_positions) {
  std::string tool = FindPgnExtract();
  // GTEST_SKIP returns from this function only; the caller's remaining statements still run.
  if (tool.empty()) GTEST_SKIP() << "pgn-extract is not installed";
  PgnExtractCheck check = CheckWithPgnExtract(tool, pgn_path);
  EXPECT_EQ(check.complaints, "") << ReadWholeFile(pgn_path);
  EXPECT_EQ(check.final_positions, final_positions) << ReadWholeFile(pgn_path);
}
