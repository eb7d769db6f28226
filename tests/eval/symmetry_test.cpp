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
  int ScoreAfter(int (*mirror)(SearchBlock*)) {
    mirror(Root());
    Root()->ply_status[1] = Root()->ply_status[0];
    return Score();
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
    int as_read = Score();
    EXPECT_EQ(ScoreAfter(RunFlipCommand), as_read) << "colours flipped: " << fen;
    if (rights) {
      with_rights++;
      continue;
    }
    EXPECT_EQ(ScoreAfter(RunFlopCommand), as_read) << "flipped and flopped: " << fen;
    EXPECT_EQ(ScoreAfter(RunFlipCommand), as_read) << "files flopped: " << fen;
  }
  EXPECT_GT(with_rights, 20);
}
}  // namespace
