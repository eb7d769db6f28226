// Games read by "read" and "reada" through the real program, checked against what savegame writes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/engine_run.h"

namespace {

std::string Lines(const std::string& words) {
  std::string text;
  std::istringstream in(words);
  for (std::string word; in >> word;) text += word + "\n";
  return text;
}

EngineRun RunIn(const std::string& directory, const std::string& input) {
  EngineLaunch launch;
  launch.working_directory = directory;
  launch.arguments = {"xboard"};
  launch.input = "force\n" + input;
  return RunEngine(launch);
}

std::string WithoutDate(const std::string& text) {
  size_t at = text.find("[Date \"");
  if (at == std::string::npos) return text;
  return text.substr(0, at) + text.substr(text.find('\n', at) + 1);
}

// The "setboard" line savepos wrote last.
std::string LastPosition(const EngineRun& run) {
  size_t at = run.output.rfind("setboard ");
  return at == std::string::npos ? "" : run.output.substr(at, run.output.find('\n', at) - at);
}

const char long_game[] =
    "e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1 b5 Bb3 d6 c3 O-O h3 Nb8 d4 Nbd7 c4 c6 cxb5 axb5 "
    "Nc3 Bb7 Bg5 b4 Nb1 h6 Bh4 c5 dxe5 Nxe4 Bxe7 Qxe7 exd6 Qf6 Nbd2 Nxd6";

TEST(ReadCommand, SavedGameReadAgainIsTheSameGame) {
  std::string directory = MakeTemporaryDirectory();
  EngineRun played = RunIn(directory, Lines(long_game) + "savegame first.pgn\nsavepos\n");
  EngineRun read = RunIn(directory, "read first.pgn\nsavegame second.pgn\nsavepos\nhistory\n");
  std::string first = ReadWholeFile(directory + "/first.pgn");
  ASSERT_NE(first.find("20. Nbd2 Nxd6 *"), std::string::npos) << first;
  EXPECT_EQ(WithoutDate(ReadWholeFile(directory + "/second.pgn")), WithoutDate(first));
  EXPECT_EQ(LastPosition(read), LastPosition(played));
  EXPECT_NE(LastPosition(read).find(" w "), std::string::npos);
  // The moves are echoed, a line ending after black's eighth and sixteenth moves.
  EXPECT_NE(read.output.find("e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1 b5 Bb3 d6 c3 O-O \nh3 Nb8 "), std::string::npos)
      << read.output;
  EXPECT_NE(read.output.find("Nbd2 Nxd6 NOTICE: 40 moves to next time control\n\n"), std::string::npos);
  EXPECT_NE(read.output.find(" 20  Nbd2        Nxd6      \n"), std::string::npos);
}

TEST(ReadCommand, GameSetUpWithBlackToMoveSurvivesTheRoundTrip) {
  std::string directory = MakeTemporaryDirectory();
  RunIn(directory, Lines("black force e5 Nf3 Nc6 Nc3") + "savegame first.pgn\n");
  RunIn(directory, "read first.pgn\nsavegame second.pgn\n");
  RunIn(directory, "read second.pgn\nsavegame third.pgn\nhistory\n");
  std::string second = ReadWholeFile(directory + "/second.pgn");
  EXPECT_NE(second.find("\n1... e5 2. Nf3 Nc6 3. Nc3 *\n"), std::string::npos) << second;
  EXPECT_NE(second.find("[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq\"]\n[SetUp \"1\"]\n"),
            std::string::npos);
  EXPECT_EQ(WithoutDate(ReadWholeFile(directory + "/third.pgn")), WithoutDate(second));
}

TEST(ReadCommand, FileMovesThatAreNoMovesAreSkippedAndExitEnds) {
  std::string directory = MakeTemporaryDirectory();
  WriteWholeFile(directory + "/odd.pgn",
                 "[Event \"Odd\"]\n[White \"Someone\"]\n\n1. e4 Ke2 e5 2. Nf3 zz9 1-0\n3. exit Bc4\n");
  EngineRun run = RunIn(directory, "read odd.pgn\nhistory\ntags\n");
  EXPECT_NE(run.output.find("e4 e5 Nf3 NOTICE: 59 moves to next time control\n\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("illegal move."), std::string::npos);
  EXPECT_NE(run.output.find("  1  e4          e5        \n  2  Nf3         ...\n"), std::string::npos);
  EXPECT_NE(run.output.find("[Event \"Odd\"]\n"), std::string::npos);
  EXPECT_NE(run.output.find("[White \"Someone\"]\n"), std::string::npos);
}

TEST(ReadCommand, TypedMovesPromptAndAppend) {
  std::string directory = MakeTemporaryDirectory();
  WriteWholeFile(directory + "/more.pgn", "Nf3 Nc6\n");
  EngineRun run = RunIn(directory,
                        "e4\nread\ne4 c5\nNf3 xx\nexit\nreada more.pgn\nhistory\n"
                        "read nowhere.pgn\nhistory\nread\nexit\nhistory\n");
  const std::string& out = run.output;
  EXPECT_NE(out.find("type \"exit\" to terminate.\n"
                     "read.White(1): read.Black(1): read.White(2): read.Black(2): illegal move.\n"
                     "read.Black(2): NOTICE: 59 moves to next time control\n"),
            std::string::npos)
      << out;
  // Appended from the file: black's Nc6 fits, white's Nf3 does not.
  EXPECT_NE(out.find("Nc6 NOTICE: 58 moves to next time control\n\n"
                     "    white       black\n  1  e4          c5        \n  2  Nf3         Nc6       \n"),
            std::string::npos);
  // A missing file changes nothing.
  EXPECT_NE(out.find("file nowhere.pgn does not exist.\n    white       black\n  1  e4          c5        \n"),
            std::string::npos);
  // "exit" at once leaves only the start position.
  EXPECT_NE(out.find("read.White(1): NOTICE: 60 moves to next time control\n    white       black\n"), std::string::npos);
  EXPECT_EQ(run.exit_code, 0);
}

TEST(ReadCommand, InputEndingWhileReadingEndsTheProgramCleanly) {
  std::string directory = MakeTemporaryDirectory();
  EngineRun run = RunIn(directory, "read\ne4 e5\n");
  EXPECT_NE(run.output.find("NOTICE: 59 moves to next time control\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.exit_code, 0);
}

}  // namespace
