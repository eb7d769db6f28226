// The game record holds, through the real program: no pass in check, passes
// taken back with their rights, and only records of the current game are
// replayed, listed and saved, so that every saved game replays to the board.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_run.h"
#include "support/engine_session.h"
#include "support/pgn_extract.h"

namespace {

EngineRun RunIn(const std::string& directory, const std::string& input, bool xboard = true) {
  EngineLaunch launch;
  launch.working_directory = directory;
  if (xboard) launch.arguments = {"xboard"};
  launch.input = (xboard ? "force\n" : "") + input;
  EngineRun run = RunEngine(launch);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  return run;
}

// The "setboard" lines savepos wrote (after any prompt), without the command word.
std::vector<std::string> Positions(const EngineRun& run) {
  std::vector<std::string> found;
  for (const std::string& line : run.Lines()) {
    size_t at = line.find("setboard ");
    if (at != std::string::npos && line.find("setboard ", at + 1) == std::string::npos)
      found.push_back(line.substr(at + 9));
  }
  return found;
}

std::string LastPosition(const EngineRun& run) {
  std::vector<std::string> positions = Positions(run);
  return positions.empty() ? "" : positions.back();
}

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
  return count;
}

// The saved game replays to the engine's board, in pgn-extract and in the engine itself.
void ExpectSavedGameReplays(const std::string& directory, const std::string& position) {
  ExpectPgnExtractReplays(directory + "/game.pgn", {FourFenFields(position)});
  EngineRun read = RunIn(directory, "read game.pgn\nsavepos\n");
  EXPECT_EQ(LastPosition(read), position) << read.output;
}

TEST(PassInCheck, IsRefusedAndTheGameGoesOn) {
  const struct {
    bool xboard;
    const char* input;
    const char* message;
    size_t records;  // the opening pass, the moves typed and the engine's reply
  } cases[] = {
      // After a pass the queen would take the king; at the console the engine answers Kg8.
      {false, "setboard 7k/2K5/7Q/8/8/8/8/8 b - -\nwhite\nh6h8\nKg8\n", "Illegal pass: black is in check.\n", 3},
      {true, "setboard 4k3/8/8/8/8/8/8/r3K3 w - -\nblack\nKd2\nKd7\n", "Error (side to move is in check): black\n", 2},
  };
  for (const auto& c : cases) {
    std::string directory = MakeTemporaryDirectory();
    EngineRun run = RunIn(directory, std::string("sd 2\n") + c.input + "savepos\nsavegame game.pgn\n", c.xboard);
    EXPECT_EQ(Count(run.output, c.message), 1) << run.output;
    EXPECT_EQ(Count(run.output, "ERROR"), 0) << run.output;
    std::string record = ReadWholeFile(directory + "/game.001");
    EXPECT_EQ(record.size(), 10 * c.records) << record;
    EXPECT_EQ(Count(record, "pass"), c.xboard ? 0 : 1) << record;
    ExpectSavedGameReplays(directory, LastPosition(run));
  }
}

// Taken back, a game set up with black in check never gives white the move in its start.
TEST(PassInCheck, NoTakingBackReachesThePositionBeforeTheOpeningPass) {
  for (const char* back : {"remove", "reset 1"}) {
    EngineRun run = RunIn(MakeTemporaryDirectory(),
                          std::string("setboard 7k/2K5/7Q/8/8/8/8/8 b - -\nKg8\n") + back + "\nsavepos\nKg8\nsavepos\n");
    EXPECT_EQ(Positions(run), (std::vector<std::string>{"7k/2K5/7Q/8/8/8/8/8 b  -", "6k1/2K5/7Q/8/8/8/8/8 w  -"}))
        << back << run.output;
  }
}

TEST(PassTakenBack, GivesTheEnPassantSquareBack) {
  const struct {
    const char* set_up;
    const char* there;
    const char* back;
    const char* position;
    const char* capture;
  } cases[] = {
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "black", "white", "4k3/8/8/3pP3/8/8/8/4K3 w  - d6", "exd6"},
      // Here the set-up's own opening pass is taken back, then made again.
      {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3", "white", "black", "4k3/8/8/8/3Pp3/8/8/4K3 b  - d3", "exd3"},
  };
  for (const auto& c : cases) {
    std::string directory = MakeTemporaryDirectory();
    EngineRun run = RunIn(directory, std::string("setboard ") + c.set_up + "\n" + c.there + "\n" + c.back +
                                         "\nforce\nsavepos\nsavegame start.pgn\n" + c.capture +
                                         "\nsavepos\nsavegame game.pgn\n");
    std::vector<std::string> positions = Positions(run);
    ASSERT_EQ(positions.size(), 2u) << run.output;
    EXPECT_EQ(positions[0], c.position);
    EXPECT_EQ(Count(run.output, "Illegal move"), 0) << run.output;
    // Read back, the saved start has the square too.
    EngineRun start = RunIn(directory, "read start.pgn\nsavepos\n");
    EXPECT_EQ(LastPosition(start), c.position) << start.output;
    ExpectSavedGameReplays(directory, positions[1]);
  }
}

TEST(ResetCommand, ReplaysOnlyTheCurrentGameAndStopsSilentlyAtItsEnd) {
  const char set_up[] = "4k3/8/8/8/8/8/P6P/4K3 w  -";
  const struct {
    const char* new_start;
    const char* position;  // after "reset 3"
    const char* move;
    const char* record;  // the game file at the end
  } cases[] = {
      {"", "rnbqkbnr/ppppppp1/7p/8/8/P7/1PPPPPPP/RNBQKBNR w KQkq", "e4", "       a3\n       h6\n       e4\n"},
      // Moves taken back are still the game's.
      {"undo\nundo\n", "rnbqkbnr/ppppppp1/7p/8/8/P7/1PPPPPPP/RNBQKBNR w KQkq", "e4", "       a3\n       h6\n       e4\n"},
      {"setboard 4k3/8/8/8/8/8/P6P/4K3 w - -\n", set_up, "Kd2", "      Kd2\n"},
      {"edit\n#\nKe1\na2\nh2\nc\nKe8\n.\n", set_up, "Kd2", "      Kd2\n"},
      {"read new.pgn\n", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq", "e5", "       e4\n       e5\n"},
      {"flip\n", "rnbqkbnr/1ppppppp/p7/8/8/7P/PPPPPPP1/RNBQKBNR b KQkq", "e5", "     pass\n       e5\n"},
  };
  for (const auto& c : cases) {
    std::string directory = MakeTemporaryDirectory();
    WriteWholeFile(directory + "/new.pgn", "[Event \"x\"]\n\n1. e4 *\n");
    EngineRun run = RunIn(directory, std::string("a3\nh6\n") + c.new_start + "reset 3\nsavepos\n" + c.move +
                                         "\nsavepos\nsavegame game.pgn\n");
    EXPECT_EQ(Count(run.output, "ERROR"), 0) << c.new_start << run.output;
    EXPECT_EQ(Count(run.output, "Illegal move"), 0) << c.new_start << run.output;
    std::vector<std::string> positions = Positions(run);
    ASSERT_EQ(positions.size(), 2u) << run.output;
    EXPECT_EQ(positions[0], c.position) << c.new_start;
    EXPECT_EQ(ReadWholeFile(directory + "/game.001"), c.record) << c.new_start;
    ExpectSavedGameReplays(directory, positions[1]);
  }
}

TEST(SaveGameCommand, ReplaysToTheBoardAfterFlipFlopAndNewMoveNumbers) {
  const struct {
    const char* input;
    const char* history;  // the first lines of "history"
  } cases[] = {
      {"e4\ne5\nNf3\nflip\nNc3\nNc6\n", "  1  Nc3         Nc6       \n"},
      {"e4\nflop\nd5\nc3\n", "  1  pass        d5        \n  2  c3          ...\n"},
      {"e4\ne5\nmn 1\n", "  1  e4          e5        \n"},
      {"e4\nmn 10\ne5\nNf3\n", "  1  e4          e5        \n  2  Nf3         ...\n"},
      {"mn 40\ne4\ne5\nmn 1\nundo\n", "  1  e4          ...\n"},
      {"e4\ne5\nNf3\nmn 5\nremove\n", "  1  e4          ...\n"},
      // A time trial counts a move for the clocks alone.
      {"e4\ne5\ntt\n5\n-1\nNf3\n", "  1  e4          e5        \n  2  Nf3         ...\n"},
  };
  for (const auto& c : cases) {
    std::string directory = MakeTemporaryDirectory();
    EngineRun run = RunIn(directory, std::string(c.input) + "savepos\nhistory\nsavegame game.pgn\n");
    EXPECT_EQ(Count(run.output, "ERROR"), 0) << c.input << run.output;
    EXPECT_EQ(Count(run.output, "Illegal move"), 0) << c.input << run.output;
    EXPECT_NE(run.output.find(std::string("    white       black\n") + c.history), std::string::npos)
        << c.input << run.output;
    ExpectSavedGameReplays(directory, LastPosition(run));
  }
}

// "mn" typed while the engine ponders on the opponent's move holds once the
// ponder search is over, and the moves after it keep their records.
TEST(MoveNumberCommand, HoldsWhenGivenWhilePondering) {
  EngineSession engine;
  ASSERT_TRUE(StartPonderingAfterE4(engine)) << engine.Output();
  engine.Send("mn 10");
  // No black reply to 1. e4 takes a3 away.
  engine.Send("a3");
  ASSERT_NE(engine.WaitFor("move "), "") << engine.Output();
  engine.Send("force");
  engine.Send("savepos");
  std::string position = engine.WaitFor("setboard ");
  engine.Send("savegame game.pgn");
  ASSERT_NE(engine.WaitFor("PGN save complete."), "") << engine.Output();
  EXPECT_EQ(engine.Finish(), 0);
  ASSERT_NE(position, "");
  std::string record = ReadWholeFile(engine.Directory() + "/game.001");
  EXPECT_EQ(record.size(), 40u) << record;
  EXPECT_EQ(record.substr(20, 10), "       a3\n") << record;
  EXPECT_NE(ReadWholeFile(engine.Directory() + "/log.001").find("White(10): a3"), std::string::npos);
  ExpectSavedGameReplays(engine.Directory(), position.substr(position.find("setboard ") + 9));
}

}  // namespace
