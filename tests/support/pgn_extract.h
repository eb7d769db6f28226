// Debian's pgn-extract as the judge of PGN files other programs must read.
#pragma once
#include <string>
#include <vector>

struct PgnExtractCheck {
  // What the tool reported about the file: empty when it read every game without complaint.
  std::string complaints;
  // The final position of each game with moves, as its first four FEN fields
  // (placement, side, castling, en passant only when a capture is possible).
  std::vector<std::string> final_positions;
  // The same positions as the tool wrote them, with both counters.
  std::vector<std::string> final_fens;
};

// The tool's path, or empty when it is not installed (tests then skip).
std::string FindPgnExtract();
PgnExtractCheck CheckWithPgnExtract(const std::string& tool, const std::string& pgn_path);
// Expects pgn-extract to read the file without complaint and its games to end in
// the positions given (as FourFenFields); skips the test when the tool is missing.
void ExpectPgnExtractReplays(const std::string& pgn_path, const std::vector<std::string>& final_positions);
// The engine's "setboard" text (placement, side, castling, optional en passant)
// as the same four fields.
std::string FourFenFields(const std::string& position);
