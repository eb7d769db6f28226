// Games played through the real program: moves, claims, take-backs, set-up and the board editor.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/engine_run.h"
#include "support/engine_session.h"
#include "support/pgn_extract.h"

namespace {

// Plays one whole engine run in the constructor, so input, arguments and files must all be known
// beforehand, and the members below only look at the finished output and the files left in the
// run's own directory. Tests that must react while the engine runs use EngineSession instead.
struct Session {
  std::string directory = MakeTemporaryDirectory();
  EngineRun run;
  // files: names and contents written to the directory before the engine starts.
  Session(const std::string& input, std::vector<std::string> arguments = {"xboard"},
          const std::vector<std::pair<std::string, std::string>>& files = {}) {
    for (const auto& [name, text] : files) WriteWholeFile(directory + "/" + name, text);
    EngineLaunch launch;
    launch.working_directory = directory;
    launch.arguments = arguments;
    launch.input = input;
    run = RunEngine(launch);
  }
  size_t Find(const std::string& text, size_t from = 0) const { return run.output.find(text, from); }
  int Count(const std::string& text) const {
    int count = 0;
    for (size_t at = Find(text); at != std::string::npos; at = Find(text, at + 1)) count++;
    return count;
  }
  // The "setboard" lines written by savepos, in order.
  std::vector<std::string> Positions() const {
    std::vector<std::string> found;
    for (const auto& line : run.Lines()) {
      // The text is searched for anywhere in the line because a prompt may stand before it; 9 is
      // the length of "setboard " with its blank.
      size_t at = line.find("setboard ");
      if (at != std::string::npos) found.push_back(line.substr(at + 9));
    }
    return found;
  }
  // A record is a move right-aligned in nine columns plus a newline, ten bytes in all, so tests
  // can cut the file at multiples of ten.
  std::string History() const { return ReadWholeFile(directory + "/game.001"); }
};

std::string Repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; i++) all += text;
  return all;
}

TEST(ConsoleGame, ForcedGameWithBothNotationsAndItsHistoryRecords) {
  Session session("force\ne4\ne7e5\nNf3\nb8c6\nBb5\na6\nBxc6\nd7xc6\nO-O\nsavepos\n");
  EXPECT_EQ(session.Positions(),
            std::vector<std::string>{"r1bqkbnr/1pp2ppp/p1p5/4p3/4P3/5N2/PPPP1PPP/RNBQ1RK1 b kq"});
  EXPECT_EQ(session.History(),
            "       e4\n       e5\n      Nf3\n      Nc6\n      Bb5\n       a6\n     Bxc6\n     dxc6\n      O-O\n");
  EXPECT_EQ(session.Count("Illegal move"), 0);
  EXPECT_EQ(session.run.exit_code, 0);
}

TEST(ConsoleGame, IllegalAndMalformedMovesLeaveThePositionAlone) {
  Session session("force\ne5\nNf3+\nzz9\nKe2\ne4e5\ne4\nO-O\nsavepos\n");
  for (const char* text : {"Illegal move: e5\n", "Illegal move: Nf3+\n", "Error (unknown command): zz9\n",
                           "Illegal move: Ke2\n", "Illegal move: e4e5\n", "Illegal move: O-O\n"})
    EXPECT_EQ(session.Count(text), 1) << text;
  EXPECT_EQ(session.Positions(),
            std::vector<std::string>{"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq"});
}

// Claims come only in a game the engine plays: moves an interface replays in
// force mode (a game being loaded) bring none. "playother" hands the engine the
// side that would answer the last move, but the claim ends the game first.
TEST(ConsoleGame, ThreefoldRepetitionIsClaimedOnce) {
  std::string knights = Repeat("Nf3\nNf6\nNg1\nNg8\n", 2);
  Session replayed("force\n" + knights + "savepos\n");
  EXPECT_EQ(replayed.Count("1/2-1/2"), 0) << replayed.run.output;
  EXPECT_EQ(replayed.Positions().back(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
  // Black's last move puts the start position on the board for the third time.
  Session played("easy\nsd 1\nforce\n" + knights.substr(0, knights.size() - 4) + "playother\nNg8\n");
  size_t claim = played.Find("1/2-1/2 {Drawn by 3-fold repetition}\n");
  ASSERT_NE(claim, std::string::npos) << played.run.output;
  // The claim ends the game for the interface: no move follows it.
  EXPECT_EQ(played.Find("\nmove "), std::string::npos) << played.run.output;
  EXPECT_EQ(played.Count("1/2-1/2"), 1);
}

TEST(ConsoleGame, FiftyMoveRuleCountsOnFromTheSetUpsCounter) {
  // The FEN's counter of 90: the claim comes at the tenth half-move played.
  // No position comes a third time before it (a repetition claim ends the game too).
  std::string shuffle = "Rb1\nRb8\nRc1\nRc8\nRd1\nRd8\nRc1\nRc8\nRb1\nRb8\nRa1\nRa8\n";
  std::string fen = "setboard r3k3/8/8/8/8/8/8/R3K3 w - - 90 60\n";
  Session replayed("force\n" + fen + Repeat(shuffle, 25) + "savepos\n");
  EXPECT_EQ(replayed.Count("1/2-1/2"), 0) << replayed.run.output;
  const struct {
    int half_moves_before;  // replayed in force mode before the engine takes a side
    bool claimed;
  } cases[] = {{8, false}, {9, true}};
  for (const auto& c : cases) {
    std::string moves = Repeat(shuffle, 25);
    size_t cut = 0;
    for (int i = 0; i < c.half_moves_before; i++) cut = moves.find('\n', cut) + 1;
    size_t next = moves.find('\n', cut) + 1;
    Session played("easy\nsd 1\nforce\n" + fen + moves.substr(0, cut) + "playother\n" + moves.substr(cut, next - cut));
    // The opponent's move claimed is not answered; one short of it is, and
    // the engine's move reaching the limit is claimed after it.
    size_t reply = played.Find("\nmove ");
    size_t claim = played.Find("1/2-1/2 {Drawn by 50-move rule}");
    ASSERT_NE(claim, std::string::npos) << c.half_moves_before << played.run.output;
    EXPECT_EQ(claim < reply, c.claimed) << c.half_moves_before << played.run.output;
    EXPECT_EQ(reply == std::string::npos, c.claimed) << c.half_moves_before << played.run.output;
  }
}

TEST(ConsoleGame, VeryLongGamesKeepTheirRepetitionListsInBounds) {
  std::string shuffle = "Rb1\nRb8\nRa1\nRa8\n";
  Session session("force\nsetboard r3k3/8/8/8/8/8/8/R3K3 w - -\n" + Repeat(shuffle, 100) + "savepos\n");
  // After 400 half-moves both rooks are home again. Without castling rights savepos leaves that
  // field empty, hence the two blanks before the dash.
  EXPECT_EQ(session.Positions().back(), "r3k3/8/8/8/8/8/8/R3K3 w  -");
  EXPECT_EQ(session.Count("Illegal move"), 0);
  EXPECT_EQ(session.run.exit_code, 0);
}

TEST(ConsoleGame, ConsoleForceReplacesTheLastHalfMove) {
  // The engine answers e4 (at once with "sd 1"); "force" replaces that answer.
  Session session("sd 1\ne4\nforce d5\nsavepos\nforce Nf9\nsavepos\n", {});
  std::vector<std::string> expected = {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq",
                                       "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq"};
  EXPECT_EQ(session.Positions(), expected);
  EXPECT_EQ(session.History().substr(0, 20), "       e4\n       d5\n");
  EXPECT_EQ(session.Count("illegal move.\n"), 1);
}

TEST(ConsoleGame, SetUpWithBlackToMoveThenUndoAndRemove) {
  Session session(
      "force\nsetboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3\nc5\nNf3\nd6\nundo\nsavepos\n"
      "remove\nsavepos\nundo\nsavepos\n");
  std::string start = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq";
  // The first undo takes back d6 alone, remove takes back the pair Nf3 and c5, and the last undo
  // finds nothing left to take back.
  std::vector<std::string> expected = {"rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq", start, start};
  EXPECT_EQ(session.Positions(), expected);
  // Black moves first here, so "pass" fills White's slot and keeps the records in White-Black
  // pairs. The taken-back c5 and Nf3 are still in the file, so its length does not tell how many
  // moves stand.
  EXPECT_EQ(session.History().substr(0, 30), "     pass\n       c5\n      Nf3\n");
}

TEST(ConsoleGame, UndoAndRemoveInAnOrdinaryGame) {
  Session session("force\ne4\ne5\nNf3\nundo\nsavepos\nremove\nsavepos\nundo\nundo\nsavepos\n");
  std::vector<std::string> expected = {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq",
                                       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",
                                       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq"};
  EXPECT_EQ(session.Positions(), expected);
}

TEST(ConsoleGame, UnreadableHistoryRecordsAreNamed) {
  EngineSession engine;
  for (const char* line : {"xboard", "force", "e4", "e5", "Nf3", "ping 1"}) engine.Send(line);
  // The pong shows that the moves have been processed before the file is overwritten; without the
  // wait the engine could still be adding its records.
  ASSERT_NE(engine.WaitFor("pong 1"), "");
  // Black's record is blanked out, then the file ends inside white's second one.
  WriteWholeFile(engine.Directory() + "/game.001", "       e4\n         \n    ");
  for (const char* line : {"undo", "reset 2", "savepos", "ping 2"}) engine.Send(line);
  ASSERT_NE(engine.WaitFor("pong 2"), "");
  // "undo" and "reset 2" each replay the file and stop at the blank record; the move's name is
  // empty, which leaves two blanks in the message.
  EXPECT_EQ(engine.Count("ERROR!  move  is illegal\n"), 2) << engine.Output();
  // Each replay stops after the last record it could read.
  EXPECT_EQ(engine.Count("setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq"), 1) << engine.Output();
  EXPECT_EQ(engine.Finish(), 0);
}

TEST(ConsoleGame, BoardEditorSetsUpPositions) {
  // In the three editor visits "#" clears the board, "c" switches to black pieces and "."
  // finishes. The second leaves no kings, so the normal start position is used; the third has only
  // unusable entries and keeps that position.
  Session session(
      "edit\n#\nKe1\nPe2\nc\nKe8\n.\nsavepos\n"
      "edit\n#\n.\nsavepos\n"
      "edit\nRa9\nzz9\nzzzz\n.\nsavepos\n");
  std::vector<std::string> expected = {"4k3/8/8/8/8/8/4P3/4K3 w  -",
                                       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",
                                       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq"};
  EXPECT_EQ(session.Positions(), expected);
  EXPECT_EQ(session.Count("Illegal position, using normal initial chess position\n"), 1);
  EXPECT_EQ(session.Count("unrecognized square Ra9\n"), 1);
  EXPECT_EQ(session.Count("unrecognized piece zzzz\n"), 1);
  EXPECT_EQ(session.Count("zz9"), 0);
}

TEST(ConsoleGame, CommandFileEndingInTheBoardEditorFinishesTheBoard) {
  // With and without the last line's newline; then a move the position record must agree with.
  for (const char* ending : {"Ke8\n", "Ke8"}) {
    // The file ends without the "." that normally closes the editor, so its end must do that job;
    // otherwise the following "force" and "e4" would be taken as editor entries. The king on e1
    // with a rook on h1 gives White the K right, which stays through both moves.
    Session session("input setup\nforce\ne4\nsavepos\nKe7\nsavepos\n", {"xboard"},
                    {{"setup", std::string("edit\n#\nKe1\nPe2\nRh1\nc\n") + ending}});
    std::vector<std::string> expected = {"4k3/8/8/8/4P3/8/8/4K2R b K", "8/4k3/8/8/4P3/8/8/4K2R w K"};
    EXPECT_EQ(session.Positions(), expected) << session.run.output;
    EXPECT_EQ(session.run.exit_code, 0) << session.run.output;
  }
}

TEST(ConsoleGame, CommandFileEndingInReadEndsTheMoves) {
  for (const char* ending : {"e4 e5\n", "e4 e5"}) {
    Session session("input moves\nsavepos\n", {"xboard"}, {{"moves", std::string("read\n") + ending}});
    std::vector<std::string> expected = {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq"};
    EXPECT_EQ(session.Positions(), expected) << session.run.output;
    EXPECT_EQ(session.Count("illegal move."), 0) << session.run.output;
  }
}

TEST(ConsoleGame, CommandFileLinesAfterGoWaitForTheEngineMove) {
  // The engine answers go as White, e5 must wait until that move is made, and the engine then
  // replies to e5. That makes two engine moves and leaves Black to move in savepos.
  Session session("input game\n", {"xboard"}, {{"game", "new\nst 1\ngo\ne5\nsavepos\n"}});
  EXPECT_EQ(session.Count("unrecognized/illegal command"), 0) << session.run.output;
  EXPECT_EQ(session.Count("Illegal move"), 0) << session.run.output;
  EXPECT_EQ(session.Count("\nmove "), 2) << session.run.output;
  // The history's second half-move is the file's reply.
  EXPECT_EQ(session.History().substr(10, 10), "       e5\n") << session.History();
  std::vector<std::string> positions = session.Positions();
  ASSERT_EQ(positions.size(), 1u) << session.run.output;
  EXPECT_EQ(positions[0].substr(positions[0].find(' ') + 1, 1), "b");
}

TEST(ConsoleGame, AtATerminalTheSearchReadsTheKeyboardNotTheCommandFile) {
  EngineSession engine(EngineSession::OnTerminal{});
  WriteWholeFile(engine.Directory() + "/game", "st 2\ngo\ne5\nsavepos\n");
  engine.Send("input game");
  // The reply to "st 2" shows that the file is being read and that its "go" comes next, so the "."
  // typed now is there for the search to read, which answers with its status.
  ASSERT_NE(engine.WaitFor("search time set to 2.00"), "") << engine.Output();
  engine.Send(".");
  ASSERT_NE(engine.WaitFor("time:"), "") << engine.Output();
  ASSERT_NE(engine.WaitFor("setboard "), "") << engine.Output();
  EXPECT_EQ(engine.Count("unrecognized/illegal command"), 0) << engine.Output();
  EXPECT_EQ(engine.Count("Illegal move"), 0) << engine.Output();
  EXPECT_EQ(engine.Finish(), 0) << engine.Output();
}

TEST(ConsoleGame, AnalyzeModeRunsFromACommandFile) {
  Session session("input study\nsavepos\n", {"xboard"}, {{"study", "analyze\ne4\ne5\nexit\n"}});
  EXPECT_NE(session.Find("analyze complete.\n"), std::string::npos) << session.run.output;
  std::vector<std::string> expected = {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq"};
  EXPECT_EQ(session.Positions(), expected) << session.run.output;
  EXPECT_EQ(session.run.exit_code, 0);
}

TEST(ConsoleGame, BoardEditorCastlingFromTheBackRanks) {
  std::string typed = "#\n";
  const char* back = "RNBQKBNR";
  for (int file = 0; file < 8; file++) {
    std::string f(1, static_cast<char>('a' + file));
    typed += std::string(1, back[file]) + f + "1\nP" + f + "2\n";
  }
  std::string black = "c\n";
  for (int file = 0; file < 8; file++) {
    std::string f(1, static_cast<char>('a' + file));
    black += std::string(1, back[file]) + f + "8\nP" + f + "7\n";
  }
  // Later entries replace what stands on a square, so the added knight and bishop swap b8 and c8.
  // With that one change neither side gets castling rights, although all kings and rooks are on
  // their home squares.
  std::string swapped = typed + black + "Nc8\nBb8\n";
  Session session("edit\n" + typed + black + ".\nsavepos\nedit\n" + swapped + ".\nsavepos\n", {});
  std::vector<std::string> positions = session.Positions();
  ASSERT_EQ(positions.size(), 2u) << session.run.output;
  EXPECT_EQ(positions[0], "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
  EXPECT_EQ(positions[1], "rbnqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w  -");
  EXPECT_NE(session.Find("edit(white): "), std::string::npos);
  EXPECT_NE(session.Find("edit(black): "), std::string::npos);
}

TEST(ConsoleGame, PerftAfterSetboardAndABadFen) {
  Session session(
      "setboard r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -\nperft 3\n"
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -\nperft 4\n"
      "setboard 8/8/8/8/8/8/8/8 w - -\nperft 3\nperft 0\nperft\nsavepos\n",
      {});
  EXPECT_NE(session.Find("total moves=97862  time="), std::string::npos);
  EXPECT_NE(session.Find("total moves=43238  time="), std::string::npos);
  EXPECT_NE(session.Find("total moves=8902  time="), std::string::npos);
  EXPECT_NE(session.Find("illegal position, no white king"), std::string::npos);
  EXPECT_NE(session.Find("usage:  perft <maxply>\n"), std::string::npos);
  EXPECT_NE(session.Find("usage:  perft <depth>\n"), std::string::npos);
  EXPECT_EQ(session.Positions().back(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
}

TEST(ConsoleGame, FlipAndFlopKeepAPositionTheGeneratorTrusts) {
  Session session(
      "setboard r3k2r/8/8/8/8/8/8/R3K2R w KQkq -\nflop\nsavepos\nflop\nsavepos\n"
      "setboard r3k2r/8/8/8/8/8/8/R3K2R w Kq -\nflip\nsavepos\nflip\nsavepos\n"
      "setboard 4k3/8/8/8/3pP3/8/8/4K3 b - e3\nflip\nsavepos\nflop\nsavepos\nperft 2\n",
      {});
  // flop mirrors the files, which puts the kings on d1 and d8 and drops the castling rights for
  // good; a second flop restores only the pieces. flip swaps the colours, so Kq becomes Qk, and
  // the en passant square follows: e3, then e6 after flip, then d6 after flop.
  std::vector<std::string> expected = {"r2k3r/8/8/8/8/8/8/R2K3R w  -", "r3k2r/8/8/8/8/8/8/R3K2R w  -",
                                       "r3k2r/8/8/8/8/8/8/R3K2R b Qk", "r3k2r/8/8/8/8/8/8/R3K2R w Kq",
                                       "4k3/8/8/3Pp3/8/8/8/4K3 w  - e6", "3k4/8/8/3pP3/8/8/8/3K4 w  - d6"};
  EXPECT_EQ(session.Positions(), expected);
  EXPECT_NE(session.Find("total moves="), std::string::npos);
}

TEST(ConsoleGame, WildSevenAndTheHistoryAfterNew) {
  Session session("force\ne4\nnew\nwild 7\nsavepos\nwild 3\nwild\n");
  EXPECT_EQ(session.Positions(), std::vector<std::string>{"4k3/5ppp/8/8/8/8/PPP5/3K4 w  -"});
  EXPECT_EQ(session.Count("sorry, only wild7 implemented at present\n"), 1);
  EXPECT_EQ(session.Count("usage:  wild <value>\n"), 1);
  // The game with a move keeps its file; the new game goes on to the next number.
  EXPECT_EQ(session.History(), "       e4\n");
  EXPECT_TRUE(PathExists(session.directory + "/game.002"));
}

TEST(ConsoleGame, NothingIsPlayedAfterAMateOrAStalemate) {
  // Black can mate at once with Qh4 here, and White can stalemate with Qe6 in the other line; 3
  // and 18 half-moves are read in, so the last move makes 4 and 19.
  const char* fool = "1. f3 e5 2. g4 *\n";
  const char* stalemate = "1. e3 a5 2. Qh5 Ra6 3. Qxa5 h5 4. h4 Rah6 5. Qxc7 f6 6. Qxd7+ Kf7 7. Qxb7 Qd3 "
                          "8. Qxb8 Qh7 9. Qxc8 Kg6 *\n";
  struct Case {
    const char* opening;
    const char* ending;  // the last move typed, or "go" for the engine's
    const char* result;
    std::vector<const char*> refused;  // a move of the side that ended the game first
    int half_moves;
    const char* movetext_end;
    const char* final_position;
    const char* before_ending;  // after "undo"
  } cases[] = {
      {fool, "Qh4", "0-1 {Black mates}\n", {"Nc6", "e4"}, 4, " Qh4# 0-1\n",
       "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq",
       "rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq"},
      {fool, "go", "0-1 {Black mates}\n", {"Nc6", "e4"}, 4, " Qh4# 0-1\n",
       "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq",
       "rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq"},
      {stalemate, "Qe6", "stalemate\n", {"Qe7", "Kf5"}, 19, " Qe6 1/2-1/2\n",
       "5bnr/4p1pq/4Qpkr/7p/7P/4P3/PPPP1PP1/RNB1KBNR b KQ",
       "2Q2bnr/4p1pq/5pkr/7p/7P/4P3/PPPP1PP1/RNB1KBNR w KQ"},
  };
  bool reader = !FindPgnExtract().empty();
  for (const Case& c : cases) {
    std::string lines = std::string("read opening.pgn\n") + c.ending + "\n";
    for (const char* move : c.refused) lines += std::string(move) + "\n";
    // The order matters: the extra go must come while the game is over, the first save must
    // precede undo because taking back the last move clears the result, and new.pgn is written
    // only after "new".
    lines += "go\nsavegame end.pgn\nsavepos\nundo\nsavepos\nsavegame undone.pgn\nnew\nsavegame new.pgn\n";
    Session session("input game\n", {}, {{"opening.pgn", c.opening}, {"game", lines}});
    const std::string& out = session.run.output;
    // At the end and once more for "go"; the side to move stays, so every move is refused.
    EXPECT_EQ(session.Count(c.result), 2) << out;
    for (const char* move : c.refused) EXPECT_EQ(session.Count(std::string("Illegal move: ") + move + "\n"), 1) << out;
    EXPECT_EQ(session.Count("I claim"), 0) << out;
    std::vector<std::string> positions = {c.final_position, c.before_ending};
    EXPECT_EQ(session.Positions(), positions) << out;
    // Only the moves played are in the game file, and the saved game ends with the last one and its result.
    EXPECT_EQ(session.History().size(), 10u * c.half_moves) << session.History();
    std::string pgn = ReadWholeFile(session.directory + "/end.pgn");
    ASSERT_GT(pgn.size(), strlen(c.movetext_end)) << out;
    EXPECT_EQ(pgn.substr(pgn.size() - strlen(c.movetext_end)), c.movetext_end) << pgn;
    // A game taken back goes on, and the next game starts without a result.
    for (const char* file : {"/undone.pgn", "/new.pgn"})
      EXPECT_NE(ReadWholeFile(session.directory + file).find("[Result \"*\"]\n"), std::string::npos) << file;
    if (reader) ExpectPgnExtractReplays(session.directory + "/end.pgn", {FourFenFields(c.final_position)});
  }
  // Reached after all the other checks have run, so a missing tool leaves out only the read-back,
  // and failures above still count.
  if (!reader) GTEST_SKIP() << "pgn-extract is not installed: the saved games were not read back";
}

TEST(ConsoleGame, ConsolePromptsAndTheEndOfInput) {
  Session session("sd 2\ne4\n", {});  // the engine answers at once
  EXPECT_NE(session.Find("White(1): "), std::string::npos);
  EXPECT_NE(session.Find("Black(1): "), std::string::npos);
  EXPECT_EQ(session.run.exit_code, 0);
  EXPECT_NE(ReadWholeFile(session.directory + "/log.001").find("White(1): e4\n"), std::string::npos);
}

// The engine against itself at the console, move by move until the game ends (a mate,
// a stalemate or a claim; at depth 6 today a mate after 242 half-moves), then saved and
// read back by the engine and by pgn-extract to the same final position.
TEST(ConsoleGame, SelfPlayGameToItsEndReadsBackToTheSamePosition) {
  EngineSession engine;
  engine.Send("ponder off");
  engine.Send("sd 6");
  int half_moves = 0;
  bool ended = false;
  // At most 900 half-moves are tried. Each go moves for whichever side is to play, and the pong
  // shows that the move is complete before the output is searched for an ending.
  for (int ping = 1000; ping < 1900 && !ended; ping++) {
    engine.Send("go");
    engine.Send("ping " + std::to_string(ping));
    ASSERT_NE(engine.WaitFor("pong " + std::to_string(ping), 120000), "") << engine.Output();
    half_moves++;
    // Checked after every move because one more go after the end would print the result again
    // without a move, and half_moves would then exceed the number of records.
    for (const char* ending : {"I claim", " mates}", "stalemate"}) ended = ended || engine.Count(ending) > 0;
  }
  ASSERT_TRUE(ended) << engine.Output();
  EXPECT_GT(half_moves, 100);
  engine.Send("savegame self.pgn");
  engine.Send("savepos");
  std::string line = engine.WaitFor("setboard ");
  ASSERT_NE(line, "") << engine.Output();
  std::string final_position = line.substr(line.find("setboard ") + 9);
  EXPECT_EQ(engine.Finish(), 0);
  // Every half-move has its record, and nothing was played after the end.
  EXPECT_EQ(ReadWholeFile(engine.Directory() + "/game.001").size(), 10u * half_moves);
  // The second engine starts only after the first has finished and reads the saved game in the
  // same directory, so equal positions show that the file alone carries the whole game.
  EngineLaunch launch;
  launch.working_directory = engine.Directory();
  launch.input = "read self.pgn\nsavepos\n";
  EngineRun replay = RunEngine(launch);
  EXPECT_EQ(replay.output.find("ERROR"), std::string::npos) << replay.output;
  EXPECT_NE(replay.output.find("setboard " + final_position + "\n"), std::string::npos) << replay.output;
  ExpectPgnExtractReplays(engine.Directory() + "/self.pgn", {FourFenFields(final_position)});
}

}  // namespace
