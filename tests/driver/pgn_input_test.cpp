// Games read by "read" and "reada" through the real program, checked against what savegame writes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/engine_run.h"

namespace {

// Puts every word on a line of its own, because the engine takes a typed move as one command line.
std::string Lines(const std::string& words) {
  std::string text;
  std::istringstream in(words);
  for (std::string word; in >> word;) text += word + "\n";
  return text;
}

// Runs one whole engine process in the directory. "force" comes first so that the engine does not
// answer the moves with its own. Two runs share nothing but the files in the directory, which is
// how a test proves that a game came from its PGN.
EngineRun RunIn(const std::string& directory, const std::string& input) {
  EngineLaunch launch;
  launch.working_directory = directory;
  launch.arguments = {"xboard"};
  launch.input = "force\n" + input;
  return RunEngine(launch);
}

// The date depends on the day of the run, so its line is cut out before two files are compared.
// Text without the tag comes back whole.
std::string WithoutDate(const std::string& text) {
  size_t at = text.find("[Date \"");
  if (at == std::string::npos) return text;
  return text.substr(0, at) + text.substr(text.find('\n', at) + 1);
}

// The "setboard" line savepos wrote last.
std::string LastPosition(const EngineRun& run) {
  // Searching from the end skips the positions printed earlier; the result is empty when there is
  // none, and excludes the newline.
  size_t at = run.output.rfind("setboard ");
  return at == std::string::npos ? "" : run.output.substr(at, run.output.find('\n', at) - at);
}

// Twenty full moves, long enough for the echo to break twice and for the saved movetext to need
// several lines.
const char long_game[] =
    "e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1 b5 Bb3 d6 c3 O-O h3 Nb8 d4 Nbd7 c4 c6 cxb5 axb5 "
    "Nc3 Bb7 Bg5 b4 Nb1 h6 Bh4 c5 dxe5 Nxe4 Bxe7 Qxe7 exd6 Qf6 Nbd2 Nxd6";

TEST(ReadCommand, SavedGameReadAgainIsTheSameGame) {
  std::string directory = MakeTemporaryDirectory();
  EngineRun played = RunIn(directory, Lines(long_game) + "savegame first.pgn\nsavepos\n");
  // A second process reads the game, so the position and the history can only come from first.pgn.
  EngineRun read = RunIn(directory, "read first.pgn\nsavegame second.pgn\nsavepos\nhistory\n");
  std::string first = ReadWholeFile(directory + "/first.pgn");
  ASSERT_NE(first.find("20. Nbd2 Nxd6 *"), std::string::npos) << first;
  EXPECT_EQ(WithoutDate(ReadWholeFile(directory + "/second.pgn")), WithoutDate(first));
  EXPECT_EQ(LastPosition(read), LastPosition(played));
  EXPECT_NE(LastPosition(read).find(" w "), std::string::npos);
  // The moves are echoed, a line ending after black's eighth and sixteenth moves.
  EXPECT_NE(read.output.find("e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1 b5 Bb3 d6 c3 O-O \nh3 Nb8 "), std::string::npos)
      << read.output;
  // The time control starts at 60 moves; 20 full moves played leave 40.
  EXPECT_NE(read.output.find("Nbd2 Nxd6 NOTICE: 40 moves to next time control\n\n"), std::string::npos);
  EXPECT_NE(read.output.find(" 20  Nbd2        Nxd6      \n"), std::string::npos);
}

TEST(ReadCommand, GameSetUpWithBlackToMoveSurvivesTheRoundTrip) {
  std::string directory = MakeTemporaryDirectory();
  RunIn(directory, Lines("black force e5 Nf3 Nc6 Nc3") + "savegame first.pgn\n");
  RunIn(directory, "read first.pgn\nsavegame second.pgn\n");
  // Two round trips: second.pgn comes from a game that was read, and third.pgn must repeat it, so
  // neither the FEN tag nor the "1..." numbering is lost or doubled on the way.
  RunIn(directory, "read second.pgn\nsavegame third.pgn\nhistory\n");
  std::string second = ReadWholeFile(directory + "/second.pgn");
  EXPECT_NE(second.find("\n1... e5 2. Nf3 Nc6 3. Nc3 *\n"), std::string::npos) << second;
  EXPECT_NE(second.find("[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1\"]\n[SetUp \"1\"]\n"),
            std::string::npos);
  EXPECT_EQ(WithoutDate(ReadWholeFile(directory + "/third.pgn")), WithoutDate(second));
}

// The "setboard" lines savepos wrote, in order.
std::vector<std::string> Positions(const EngineRun& run) {
  std::vector<std::string> found;
  // rfind with position 0 tests whether the line begins with the word. Comparing the whole list
  // also fails on a position printed too often, not just on a wrong one.
  for (const std::string& line : run.Lines())
    if (line.rfind("setboard ", 0) == 0) found.push_back(line);
  return found;
}

// In the positions expected here the line ends after the castling rights. Without rights that
// field is empty and a dash follows, which gives the two blanks of "w  -" further down.
const char after_e4_e5_nf3[] = "setboard rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq";
// The "..." stands for black's reply, which has not been played yet.
const char e4_e5_nf3_history[] = "    white       black\n  1  e4          e5        \n  2  Nf3         ...\n";

TEST(ReadCommand, FileReadingStopsAtTheFirstWordThatIsNoMove) {
  // A null move, a misspelt move and a move of the wrong side: skipping any of
  // them would hand every later move to the other side.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"1. e4 e5 2. Nf3 -- 3. Bc4 Nf6 *\n", "ERROR!  move 2: -- is illegal (line 1)\n"},
      {"[Event \"Typo\"]\n\n1. e4 e5\n2. Nf3 Nb9\n2... Nc6 *\n", "ERROR!  move 2: Nb9 is illegal (line 4)\n"},
      {"1. e4 e5 2. Nf3 {good} Bc4 Nc6 3. Bc4 *\n", "ERROR!  move 2: Bc4 is illegal (line 1)\n"},
  };
  for (const auto& c : cases) {
    std::string directory = MakeTemporaryDirectory();
    WriteWholeFile(directory + "/game.pgn", c.text);
    EngineRun run = RunIn(directory, "read game.pgn\nhistory\nsavepos\n");
    const std::string& out = run.output;
    // The moves before the bad word are kept. The echo line is ended before the message, and one
    // completed move leaves 59 of 60.
    EXPECT_NE(out.find(std::string("e4 e5 Nf3 \n") + c.message + "NOTICE: 59 moves to next time control\n\n" +
                       e4_e5_nf3_history),
              std::string::npos)
        << out;
    // That is the message for a typed move, where the user is asked again; a file cannot answer,
    // so reading ends instead.
    EXPECT_EQ(out.find("illegal move."), std::string::npos);
    EXPECT_EQ(Positions(run), std::vector<std::string>{after_e4_e5_nf3}) << c.text;
  }
}

TEST(ReadCommand, AGameResultOrTheNextGameEndsTheReadingWithoutAMessage) {
  // The next game opens with its FEN tag: it must not set up its position over this game.
  const std::string next_game = "\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n[Event \"Next\"]\n\n1. Kd2 Kd7 *\n";
  // Four results, each with nothing after it and with a second game after it, give eight runs that
  // must all end in the same position.
  for (const char* result : {"1-0", "0-1", "1/2-1/2", "*"}) {
    for (const std::string& rest : {std::string(), next_game}) {
      std::string directory = MakeTemporaryDirectory();
      WriteWholeFile(directory + "/game.pgn", std::string("1. e4 e5 2. Nf3 ") + result + "\n" + rest);
      // Black is to move after Nf3, so "reset 1" goes back to black's turn at move 1: the expected
      // board still has the pawn on e4.
      EngineRun run = RunIn(directory, "read game.pgn\nhistory\nsavepos\nreset 1\nsavepos\n");
      // The notice follows the echo directly, without the line break that a refused word would
      // cause.
      EXPECT_NE(run.output.find(std::string("e4 e5 Nf3 NOTICE: 59 moves to next time control\n\n") +
                                e4_e5_nf3_history),
                std::string::npos)
          << result << "\n" << run.output;
      EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << run.output;
      // The game starts from the normal position: "reset" goes back to it.
      EXPECT_EQ(Positions(run), (std::vector<std::string>{
                                    after_e4_e5_nf3, "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq"}))
          << result << rest;
    }
  }
  // "exit" still ends the reading.
  std::string directory = MakeTemporaryDirectory();
  // Nc6 is legal here, so the expected position shows that nothing after "exit" was played.
  WriteWholeFile(directory + "/game.pgn", "1. e4 e5 2. Nf3 exit Nc6\n");
  EXPECT_EQ(Positions(RunIn(directory, "read game.pgn\nsavepos\n")), std::vector<std::string>{after_e4_e5_nf3});
}

TEST(ReadCommand, FileGameStartsFromTheNormalPositionUnlessItsFenTagSetsOne) {
  std::string directory = MakeTemporaryDirectory();
  WriteWholeFile(directory + "/game.pgn", "[Event \"Plain\"]\n\n1. e4 e5 2. Nf3 Nc6 *\n");
  WriteWholeFile(directory + "/reply.pgn", "Kd7\n");
  const std::string set_up = "setboard 4k3/8/8/8/8/8/4P3/4K3 w - -\n";
  // The same moves typed from the normal position serve as the reference. Going back with "reset
  // 2" compares an earlier position too, so a start position or history left over from the set-up
  // would show.
  EngineRun plain = RunIn(directory, Lines("e4 e5 Nf3 Nc6") + "savepos\nreset 2\nsavepos\n");
  EngineRun read = RunIn(directory, set_up + "read game.pgn\nsavepos\nreset 2\nsavepos\n");
  EXPECT_EQ(Positions(read), Positions(plain)) << read.output;
  EXPECT_EQ(read.output.find("ERROR"), std::string::npos);
  // Typed moves and "reada" go on from the set-up start.
  EngineRun kept = RunIn(directory, set_up + "read\ne4\nexit\nreada reply.pgn\nsavepos\nreset 1\nsavepos\n");
  EXPECT_EQ(Positions(kept), (std::vector<std::string>{"setboard 8/3k4/8/8/4P3/8/8/4K3 w  -",
                                                       "setboard 4k3/8/8/8/8/8/4P3/4K3 w  -"}))
      << kept.output;
  // A FEN tag sets up its game, in the full form and in the engine's older short one.
  for (const char* fen : {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "4k3/8/8/8/8/8/4P3/4K3 w  -"}) {
    WriteWholeFile(directory + "/set_up.pgn", std::string("[FEN \"") + fen + "\"]\n\n1. e4 Kd7 *\n");
    EngineRun set_up = RunIn(directory, "read set_up.pgn\nsavepos\nreset 1\nsavepos\n");
    EXPECT_EQ(Positions(set_up), (std::vector<std::string>{"setboard 8/3k4/8/8/4P3/8/8/4K3 w  -",
                                                           "setboard 4k3/8/8/8/8/8/4P3/4K3 w  -"}))
        << set_up.output;
  }
  // A game whose start has black to move opens with white's pass, as after "setboard".
  EngineRun black = RunIn(directory, "setboard 4k3/8/8/8/8/8/4P3/4K3 b - -\nread\nKd7\nexit\nhistory\nsavepos\n");
  EXPECT_NE(black.output.find("    white       black\n  1  pass        Kd7       \n"), std::string::npos)
      << black.output;
  EXPECT_EQ(Positions(black), std::vector<std::string>{"setboard 8/3k4/8/8/8/8/4P3/4K3 w  -"});
}

TEST(ReadCommand, PassRecordsAreReadBackAsPasses) {
  // White passes after black's double step: the en-passant square is white's no more.
  std::string directory = MakeTemporaryDirectory();
  // After f5 it is white's turn, so "black" acts as white's pass. The e5 pawn could have taken on
  // f6 just before; a right that survived the pass would appear at the end of the saved position.
  EngineRun played = RunIn(directory, Lines("e4 d5 e5 f5") + "black\nforce\nsavegame short.pgn\nsavepos\n" +
                                          Lines("Nc6 d4") + "savegame first.pgn\nsavepos\n");
  std::string first = ReadWholeFile(directory + "/first.pgn");
  ASSERT_NE(first.find("\n1. e4 d5 2. e5 f5 3. pass Nc6 4. d4 *\n"), std::string::npos) << first;
  std::vector<std::string> expected = {"setboard rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR b KQkq",
                                       "setboard r1bqkbnr/ppp1p1pp/2n5/3pPp2/3P4/8/PPP2PPP/RNBQKBNR b KQkq"};
  EXPECT_EQ(Positions(played), expected);
  // short.pgn ends with the pass itself and first.pgn has moves after it, so the pass is read back
  // both as the last word and in the middle of a game.
  EngineRun read = RunIn(directory, "read short.pgn\nsavepos\nread first.pgn\nsavegame second.pgn\nsavepos\nhistory\n");
  EXPECT_EQ(Positions(read), expected) << read.output;
  EXPECT_NE(read.output.find("  3  pass        Nc6       \n  4  d4          ...\n"), std::string::npos);
  EXPECT_EQ(WithoutDate(ReadWholeFile(directory + "/second.pgn")), WithoutDate(first));
}

TEST(ReadCommand, TypedMovesPromptAndAppend) {
  std::string directory = MakeTemporaryDirectory();
  // Black's move stands first because the typed game stops after white's second move; "reada" goes
  // on from the side to move.
  WriteWholeFile(directory + "/more.pgn", "Nc6 Bb5\n");
  EngineRun run = RunIn(directory,
                        "e4\nread\ne4 c5\nNf3 xx\nexit\nreada more.pgn\nhistory\n"
                        "read nowhere.pgn\nhistory\nread\nexit\nhistory\n");
  const std::string& out = run.output;
  // "e4 c5" on one line answers two prompts. The illegal xx leaves the turn with black, so the
  // prompt for Black(2) comes twice before "exit".
  EXPECT_NE(out.find("type \"exit\" to terminate.\n"
                     "read.White(1): read.Black(1): read.White(2): read.Black(2): illegal move.\n"
                     "read.Black(2): NOTICE: 59 moves to next time control\n"),
            std::string::npos)
      << out;
  // Appended from the file, black first.
  const std::string game = "    white       black\n  1  e4          c5        \n  2  Nf3         Nc6       \n  3  Bb5 ";
  EXPECT_NE(out.find("Nc6 Bb5 NOTICE: 58 moves to next time control\n\n" + game), std::string::npos);
  // A missing file changes nothing.
  EXPECT_NE(out.find("file nowhere.pgn does not exist.\n" + game), std::string::npos);
  // "exit" at once leaves only the start position.
  EXPECT_NE(out.find("read.White(1): NOTICE: 60 moves to next time control\n    white       black\n"), std::string::npos);
  EXPECT_EQ(run.exit_code, 0);
}

TEST(ReadCommand, InputEndingWhileReadingEndsTheProgramCleanly) {
  std::string directory = MakeTemporaryDirectory();
  // Neither "exit" nor "quit" is sent: the input simply ends at a read prompt, and the two moves
  // already taken still count.
  EngineRun run = RunIn(directory, "read\ne4 e5\n");
  EXPECT_NE(run.output.find("NOTICE: 59 moves to next time control\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.exit_code, 0);
}

}  // namespace
