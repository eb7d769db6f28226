// PGN files read whole by "read", "book create" and "annotate": each game ends
// at its result, lines of any length, the standard's line comments and escape
// lines, and the word "pass" that the engine writes itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_run.h"
#include "support/pgn_extract.h"
#include "support/pgn_file_run.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const char after_nc6[] = "setboard r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq";

// The other two readers of a file: the book builder's run, and the annotated
// text with the run that wrote it, which saves the position it ends in.
struct BookAndAnnotation {
  EngineRun built;
  std::string annotated;
  EngineRun annotation;
};
BookAndAnnotation BuildAndAnnotate(const std::string& directory, const std::string& name) {
  BookAndAnnotation result;
  result.built = RunForcedIn(directory, "book create " + name + " 20\n");
  result.annotation = RunForcedIn(directory, "sd 2\nannotate " + name + " wb 1 9 1\nsavepos\n");
  result.annotated = ReadWholeFile(directory + "/" + name + ".can");
  return result;
}

TEST(PgnFilesReadWhole, EachGameEndsAtItsResultEvenWithoutMoves) {
  std::string directory = MakeTemporaryDirectory();
  // A puzzle collection: positions set up, no moves.
  const std::string puzzle =
      "[Event \"Puzzle 1\"]\n[Site \"Book\"]\n[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n\n*\n\n";
  WriteWholeFile(directory + "/puzzles.pgn",
                 puzzle + "[Event \"Puzzle 2\"]\n[Site \"Book\"]\n[SetUp \"1\"]\n"
                          "[FEN \"3k4/8/8/8/8/8/3P4/3K4 b - - 0 1\"]\n\n*\n");
  EngineRun read = RunForcedIn(directory, "read puzzles.pgn\nsavepos\ntags\nd2d4\n");
  EXPECT_EQ(SavedPositions(read), std::vector<std::string>{"setboard 4k3/8/8/8/8/8/4P3/4K3 w  -"}) << read.output;
  EXPECT_TRUE(Has(read.output, "[Event \"Puzzle 1\"]\n")) << read.output;
  EXPECT_TRUE(Has(read.output, "Illegal move: d2d4")) << read.output;

  // A puzzle before a game from the normal start: the game's moves are its own.
  WriteWholeFile(directory + "/mixed.pgn",
                 puzzle + "[Event \"Game\"]\n[Site \"Club\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 1-0\n");
  auto [built, annotated, annotation] = BuildAndAnnotate(directory, "mixed.pgn");
  EXPECT_TRUE(Has(built.output, "parsed 3 moves (2 games).\n")) << built.output;
  EXPECT_TRUE(Has(built.output, "found 0 errors during parsing.\n")) << built.output;
  EXPECT_TRUE(Has(annotated, "[Event \"Puzzle 1\"]\n")) << annotated;
  EXPECT_TRUE(Has(annotated, "[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n")) << annotated;
  EXPECT_TRUE(Has(annotated, "[Event \"Game\"]\n")) << annotated;
  EXPECT_TRUE(Has(annotated, "  1.      e4      e5\n  2.     Nf3\n       1-0 \n")) << annotated;
  ExpectPgnExtractReplays(directory + "/mixed.pgn.can",
                          {"rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -"});
}

TEST(PgnFilesReadWhole, LongLinesLineCommentsAndEscapeLinesLoseNoMove) {
  std::string evaluations;
  for (int i = 0; i < 700; i++) evaluations += std::to_string(i % 50 - 20) + ",";
  const std::string long_word(2000, 'x');
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"a long comment word", "1. e4 {" + long_word + "} e5 2. Nf3 Nc6 *\n"},
      {"an evaluation annotation", "1. e4 {[%evp " + evaluations + "]} e5 2. Nf3 Nc6 *\n"},
      {"an annotation opening a line", "1. e4 {\n[%evp " + evaluations + "]}\ne5 2. Nf3 Nc6 *\n"},
      {"a run of blanks", "1. e4" + std::string(2000, ' ') + "e5 2. Nf3 Nc6 *\n"},
      {"a run of tabs in a comment", "1. e4 {" + std::string(2000, '\t') + "} e5 2. Nf3 Nc6 *\n"},
      {"a long tag value", "[Event \"" + std::string(2000, 'e') + "\"]\n\n1. e4 e5 2. Nf3 Nc6 *\n"},
      {"a rest-of-line comment", "1. e4 e5 ; a comment of words: 2. d4 { (\n2. Nf3 Nc6 *\n"},
      {"one joined to a move", "1. e4 e5;of no move\n2. Nf3 (2. d4; d5\n) Nc6 *\n"},
      {"escape lines", "% an escape line of words\n1. e4 e5\n%2. d4 d5\n2. Nf3 Nc6 *\n"},
      {"text in a brace comment", "1. e4 {a ; comment\n% of two lines} e5 2. Nf3 Nc6 *\n"},
  };
  std::string directory = MakeTemporaryDirectory();
  for (const auto& c : cases) {
    WriteWholeFile(directory + "/game.pgn", c.text);
    EngineRun run = RunForcedIn(directory, "read game.pgn\nsavepos\n");
    EXPECT_EQ(SavedPositions(run), std::vector<std::string>{after_nc6}) << c.what << "\n" << run.output;
    EXPECT_FALSE(Has(run.output, "ERROR")) << c.what << "\n" << run.output;
  }
}

// The game savegame writes when white passes after black's double step.
std::string SavePassGame(const std::string& directory) {
  RunForcedIn(directory, "e4\nd5\ne5\nf5\nblack\nforce\nNc6\nd4\nsavegame pass.pgn\n");
  std::string saved = ReadWholeFile(directory + "/pass.pgn");
  EXPECT_TRUE(Has(saved, "\n1. e4 d5 2. e5 f5 3. pass Nc6 4. d4 *\n")) << saved;
  return saved;
}

TEST(PgnFilesReadWhole, BookAndAnnotationReadTheEnginesPasses) {
  std::string directory = MakeTemporaryDirectory();
  SavePassGame(directory);
  auto [built, annotated, annotation] = BuildAndAnnotate(directory, "pass.pgn");
  EXPECT_TRUE(Has(built.output, "parsed 6 moves (1 games).\n")) << built.output;
  EXPECT_TRUE(Has(built.output, "found 0 errors during parsing.\n")) << built.output;
  // The book's moves after the pass are black's: the engine as black plays its reply from the book.
  EngineRun book = RunForcedIn(directory, "setboard rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR b KQkq\ngo\n");
  EXPECT_TRUE(Has(book.output, "move Nc6\n")) << book.output;
  EXPECT_TRUE(Has(annotated, "  3.    pass     Nc6\n  4.      d4\n")) << annotated;

  // The annotation ends the game where "read" ends it, the en-passant square gone with the pass.
  EngineRun read = RunForcedIn(directory, "read pass.pgn\nsavepos\n");
  EXPECT_EQ(SavedPositions(read),
            std::vector<std::string>{"setboard r1bqkbnr/ppp1p1pp/2n5/3pPp2/3P4/8/PPP2PPP/RNBQKBNR b KQkq"});
  EXPECT_EQ(SavedPositions(annotation), SavedPositions(read)) << annotation.output;
}

TEST(PgnFilesReadWhole, PassInCheckEndsTheReadingAsAWordThatIsNoMove) {
  std::string directory = MakeTemporaryDirectory();
  WriteWholeFile(directory + "/check.pgn", "[Site \"Here\"]\n\n1. e4 f6 2. Qh5+ pass 3. Qe8# *\n");
  EngineRun read = RunForcedIn(directory, "read check.pgn\nsavepos\nhistory\ng6\nsd 2\ngo\n");
  EXPECT_TRUE(Has(read.output, "e4 f6 Qh5+ \nERROR!  move 2: pass is illegal (line 3)\n")) << read.output;
  EXPECT_EQ(SavedPositions(read),
            std::vector<std::string>{"setboard rnbqkbnr/ppppp1pp/5p2/7Q/4P3/8/PPPP1PPP/RNB1KBNR b KQkq"});
  EXPECT_TRUE(Has(read.output, "  2  Qh5+        ...\n")) << read.output;
  // The game goes on: black's answer to the check, then the engine's move.
  EXPECT_TRUE(Has(read.output, "\nmove ")) << read.output;
  EXPECT_EQ(read.exit_code, 0);

  auto [built, annotated, annotation] = BuildAndAnnotate(directory, "check.pgn");
  EXPECT_TRUE(Has(built.output, "ERROR!  move 2: pass is illegal (line 3)\n")) << built.output;
  EXPECT_TRUE(Has(built.output, "parsed 3 moves (1 games).\n")) << built.output;
  EXPECT_TRUE(Has(annotated, "  2.    Qh5+\n       * \n")) << annotated;
}

}  // namespace
