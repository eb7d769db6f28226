#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "eval/eval_fixture.h"
#include "driver/commands.h"

namespace {
// The tests' data folder, found from this file's own path.
std::string TestDataPath(const char* name) {
  std::string here = __FILE__;
  return here.substr(0, here.rfind("/eval/")) + "/data/" + name;
}

std::vector<std::string> SymmetryPositions() {
  std::ifstream file(TestDataPath("eval_symmetry.fen"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

class SymmetryTest : public EvalTest {
 protected:
  int ScoreAfter(void (*mirror)(SearchBlock*)) {
    mirror(Root());
    Root()->ply_status[1] = Root()->ply_status[0];
    return Score();
  }
  // Colours swapped, then files too, then colours back: each scores as read.
  void ExpectMirrorsScoreTheSame(const std::string& fen, int as_read, bool with_files) {
    EXPECT_EQ(ScoreAfter(MirrorBoardRanks), as_read) << "colours flipped: " << fen;
    if (!with_files) return;
    EXPECT_EQ(ScoreAfter(MirrorBoardFiles), as_read) << "flipped and flopped: " << fen;
    EXPECT_EQ(ScoreAfter(MirrorBoardRanks), as_read) << "files flopped: " << fen;
  }
};

// A position and its mirrors score the same for the side to move: colours
// swapped always, files mirrored too where no castling right tells the wings apart.
TEST_F(SymmetryTest, MirroredPositionsScoreTheSame) {
  std::vector<std::string> positions = SymmetryPositions();
  ASSERT_GE(positions.size(), 300u);
  int with_rights = 0;
  for (const std::string& fen : positions) {
    SetUpPosition(fen);
    bool rights = Root()->ply_status[0].castle_status[0] || Root()->ply_status[0].castle_status[1];
    with_rights += rights;
    ExpectMirrorsScoreTheSame(fen, Score(), !rights);
  }
  EXPECT_GT(with_rights, 20);
}

// Rules that once read the board in one orientation only.
TEST_F(SymmetryTest, OrientationFreeRules) {
  const struct {
    const char* fen;
    const char* why;
  } cases[] = {
      {"6k1/2b5/8/7P/3K4/4B3/8/8 w - -", "rook pawn with two dark bishops: the own bishop covers h8"},
      {"8/2B5/8/7p/3k4/4b3/6K1/8 b - -", "the same for Black: its own bishop covers a1"},
      {"8/8/KP6/3p2P1/4k3/8/8/8 w - -", "race: the fastest pawn's tempo, not the highest file's"},
      {"8/8/8/3K2k1/1P2P2p/8/8/8 b - -", "race without an unstoppable pawn: any pawn's tempo"},
      {"4k3/8/8/8/8/8/1P1P4/B1B1K1B1 w - -", "three bishops: the pair term takes the two best"},
      {"4k3/p7/8/8/1B1B3B/8/8/B3K3 b - -", "four bishops"},
  };
  for (const auto& c : cases) {
    SetUpPosition(c.fen);
    ExpectMirrorsScoreTheSame(std::string(c.fen) + " (" + c.why + ")", Score(), true);
  }
}
}  // namespace
