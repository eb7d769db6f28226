// Taking moves back and choosing the side to move, through the real program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_run.h"

namespace {

EngineRun RunForced(const std::string& input, const std::string& directory = MakeTemporaryDirectory()) {
  EngineLaunch launch;
  launch.working_directory = directory;
  launch.arguments = {"xboard"};
  launch.input = "force\n" + input;
  return RunEngine(launch);
}

// The "setboard" lines savepos wrote, without the command word.
std::vector<std::string> Positions(const EngineRun& run) {
  std::vector<std::string> found;
  for (const std::string& line : run.Lines())
    if (line.rfind("setboard ", 0) == 0) found.push_back(line.substr(9));
  return found;
}

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
  return count;
}

TEST(ResetCommand, MoveZeroIsRefusedAndTheRecordStaysWithTheBoard) {
  EngineRun run = RunForced("e4\ne5\nreset 0\nreset -1\nsavepos\nd4\nsavepos\nhistory\n");
  EXPECT_EQ(Count(run.output, "usage:  reset <movenumber>\n"), 2) << run.output;
  EXPECT_EQ(Positions(run), (std::vector<std::string>{"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq",
                                                      "rnbqkbnr/pppp1ppp/8/4p3/3PP3/8/PPP2PPP/RNBQKBNR b KQkq"}));
  EXPECT_NE(run.output.find("    white       black\n  1  e4          e5        \n  2  d4          ...\n"),
            std::string::npos)
      << run.output;
}

TEST(ResetCommand, KeepsTheEnPassantSquareOfAStartWithBlackToMove) {
  EngineRun run = RunForced("setboard 4k3/8/8/8/3Pp3/8/8/4K3 b - d3\nKd7\nKd2\nreset 1\nsavepos\nexd3\nsavepos\n");
  EXPECT_EQ(Positions(run),
            (std::vector<std::string>{"4k3/8/8/8/3Pp3/8/8/4K3 b  - d3", "4k3/8/8/8/8/3p4/8/4K3 w  -"}))
      << run.output;
}

TEST(RemoveCommand, AtMoveOneChangesNothingAndSaysNothing) {
  const struct {
    const char* moves;
    const char* position;
  } cases[] = {
      {"", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq"},
      {"e4\n", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq"},
      // Set up with black to move: the first record is white's pass.
      {"setboard 4k3/8/8/8/8/8/4P3/4K3 b - -\n", "4k3/8/8/8/8/8/4P3/4K3 b  -"},
  };
  for (const auto& c : cases) {
    EngineRun run = RunForced(std::string(c.moves) + "savepos\nping 1\nremove\nping 2\nsavepos\n");
    EXPECT_NE(run.output.find("pong 1\npong 2\n"), std::string::npos) << c.moves << run.output;
    EXPECT_EQ(Positions(run), (std::vector<std::string>{c.position, c.position})) << c.moves;
  }
  // The game goes on from there with its record whole.
  EngineRun run = RunForced("e4\nremove\ne5\nhistory\n");
  EXPECT_NE(run.output.find("    white       black\n  1  e4          e5        \n"), std::string::npos) << run.output;
}

TEST(SideToMoveCommands, APassGivesUpTheEnPassantSquare) {
  // White may take on d6 (or black on d3) in the set-up; after a pass the
  // other side is to move and a "capture" there would be no move of chess.
  const struct {
    const char* set_up;
    const char* side;
    const char* false_capture;
    const char* position;
  } cases[] = {
      {"4k3/2p5/8/3pP3/8/8/8/4K3 w - d6", "black", "cxd6", "4k3/2p5/8/3pP3/8/8/8/4K3 b  -"},
      {"4k3/8/8/8/3Pp3/8/2P5/4K3 b - d3", "white", "cxd3", "4k3/8/8/8/3Pp3/8/2P5/4K3 w  -"},
  };
  for (const auto& c : cases) {
    std::string directory = MakeTemporaryDirectory();
    EngineRun run = RunForced(std::string("setboard ") + c.set_up + "\n" + c.side + "\nforce\nsavepos\n" +
                                  c.false_capture + "\nsavepos saved.pos\nreset 1\nsavepos\n",
                              directory);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(Count(run.output, std::string("Illegal move: ") + c.false_capture + "\n"), 1) << run.output;
    EXPECT_EQ(Positions(run), (std::vector<std::string>{c.position, c.position})) << run.output;
    // The saved position reads back.
    EngineRun again = RunForced("input saved.pos\nsavepos\n", directory);
    EXPECT_EQ(Positions(again), std::vector<std::string>{c.position}) << again.output;
  }
}

}  // namespace
