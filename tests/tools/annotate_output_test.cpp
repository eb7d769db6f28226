// The fixed parts of annotated games on known positions and scores.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/board_fixture.h"
#include "support/engine_run.h"
#include "tools/tools.h"

namespace {
// Returns only lines ended by a newline: "a\nb" gives just "a", and empty text gives no lines.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

class AnnotateWriters : public BoardTest {};

TEST_F(AnnotateWriters, DiagramsOfTheInitialPosition) {
  SetUpFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  std::string directory = MakeTemporaryDirectory();
  std::string path = directory + "/diagram";
  FILE* file = fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  WriteHtmlBoardDiagram(Root(), 1, file);
  fclose(file);
  std::vector<std::string> html = SplitLines(ReadWholeFile(path));
  // Three opening lines, eight ranks of 11 lines and three closing lines make 94. The indexes
  // below rely on this, so a different count stops the test.
  ASSERT_EQ(html.size(), 3u + 8 * 11 + 3);
  EXPECT_EQ(html[0], "<br>");
  EXPECT_EQ(html[1], "<TABLE Border=1 CellSpacing=0 CellPadding=0>");
  // Ranks run from 8 down to 1, and a rank's squares start one line into its block, so a8 is 3 + 0
  // * 11 + 1 = 4. The picture name gives square colour, piece colour and piece; a star in the ALT
  // text marks a black piece.
  EXPECT_EQ(html[4], "<TD><IMG ALT=\"*R\" SRC=\"bitmaps/wbr.gif\"></TD>");
  EXPECT_EQ(html[5], "<TD><IMG ALT=\"*N\" SRC=\"bitmaps/bbn.gif\"></TD>");
  EXPECT_EQ(html[3 + 3 * 11 + 1], "<TD><IMG ALT=\" \" SRC=\"bitmaps/bsq.gif\"></TD>");  // a5
  EXPECT_EQ(html[3 + 7 * 11 + 1], "<TD><IMG ALT=\"R\" SRC=\"bitmaps/bwr.gif\"></TD>");  // a1
  // Rank 1 is the eighth block and e the fifth file: 3 + 7 * 11 + 5 = 85.
  EXPECT_EQ(html[3 + 7 * 11 + 5], "<TD><IMG ALT=\"K\" SRC=\"bitmaps/bwk.gif\"></TD>");  // e1
  EXPECT_EQ(html[html.size() - 3], "</TABLE>");
  EXPECT_EQ(html[html.size() - 2], "<H2>White to move.</H2>");
  EXPECT_EQ(html[html.size() - 1], "<BR>");

  // Opening with "wb" empties the file, so the HTML text is gone before the LaTeX is compared.
  file = fopen(path.c_str(), "wb");
  // The side passed in decides the caption: 0 gives "Black to move." although the position set up
  // has White to move.
  WriteLatexBoardDiagram(Root(), 0, file);
  fclose(file);
  EXPECT_EQ(ReadWholeFile(path),
            "\\begin{diagram}\n\\board\n"
            "   { r*n b*q k*b n*r}\n   {*p p*p p*p p*p p}\n   { * * * *}\n   {* * * * }\n"
            "   { * * * *}\n   {* * * * }\n   { P*P P*P P*P P*P}\n   {*R N*B Q*K B*N R}\n"
            "\\end{diagram}\n\\begin{center} \\begin{nochess}\n  {\\small Black to move.\n}\n"
            " \\end{nochess}\\end{center} \n\n\n");
}

TEST_F(AnnotateWriters, ScoreSymbolsAtTheirBounds) {
  struct Case {
    int score, side;
    const char *text, *nag, *macro;
  };
  // Each bound is tested from both sides: up to 30 is equal, 31 to 70 better, 71 to 150 the upper
  // hand, and from 151 decisive, with the same limits below zero. For Black, -31 becomes 31 for
  // White, hence "+=".
  const Case cases[] = {
      {151, 1, "+-", "$18", "\\wdecisive"},   {150, 1, "+/-", "$16", "\\wupperhand"}, {71, 1, "+/-", "$16", "\\wupperhand"},
      {70, 1, "+=", "$14", "\\wbetter"},      {31, 1, "+=", "$14", "\\wbetter"},      {30, 1, "=", "$10", "\\equal"},
      {-30, 1, "=", "$10", "\\equal"},        {-31, 1, "=+", "$15", "\\bbetter"},     {-70, 1, "=+", "$15", "\\bbetter"},
      {-71, 1, "-/+", "$17", "\\bupperhand"}, {-150, 1, "-/+", "$17", "\\bupperhand"}, {-151, 1, "-+", "$19", "\\bdecisive"},
      // Black's scores are turned to white's view first.
      {151, 0, "-+", "$19", "\\bdecisive"},   {-31, 0, "+=", "$14", "\\wbetter"},     {-32767, 0, "+-", "$18", "\\wdecisive"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(AnnotateScoreSymbol(c.score, c.side, 1, 0), c.text) << c.score << " " << c.side;
    // The third argument chooses between a symbol and a numeric PGN code; the fourth, set together
    // with it, selects the LaTeX macro.
    EXPECT_STREQ(AnnotateScoreSymbol(c.score, c.side, 0, 0), c.nag) << c.score << " " << c.side;
    EXPECT_STREQ(AnnotateScoreSymbol(c.score, c.side, 1, 1), c.macro) << c.score << " " << c.side;
  }
}

TEST_F(AnnotateWriters, VariationsWithAndWithoutMoveNumbers) {
  SetUpFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
  engine_state->game_move_number = 7;
  uint64_t key = Root()->position.hash_key;
  // The line is played from ply 1, so that ply first gets the status of the root.
  Root()->ply_status[1] = Root()->ply_status[0];
  PvRecord line{};
  const char* moves[] = {"e5", "Nf3", "Nc6", "Bb5"};
  // Black moves first in this position, and the side flips after each move.
  int side = 0;
  for (const char* text : moves) {
    char word[8];
    snprintf(word, sizeof word, "%s", text);
    Move move = SanToMove(Root(), word, line.pathl + 1, side, 1, 0);
    ASSERT_NE(move, 0u) << text;
    // Moves are stored from index 1, so a move's index is also the ply it is played at.
    line.path_moves[++line.pathl] = move;
    PlayMove(Root(), line.pathl, move, side);
    side ^= 1;
  }
  for (int ply = line.pathl; ply >= 1; ply--) {
    // After four moves side is 0 again, while the last move was White's. Flipping before each
    // take-back therefore names the side that made the move.
    side ^= 1;
    TakeBackMove(Root(), ply, line.path_moves[ply], side);
  }
  // The formatters start from the root, so the position must be back to where it was before they
  // are called.
  ASSERT_EQ(Root()->position.hash_key, key);
  // This bit turns move numbers on in FormatVariation. The count starts at game_move_number, so
  // Black's first move shows as "7. ... e5" and White's reply opens move 8.
  engine_state->display_mask |= 64;
  EXPECT_STREQ(FormatVariation(Root(), 0, &line), " 7. ... e5 8. Nf3 Nc6 9. Bb5");
  engine_state->display_mask &= ~64;
  EXPECT_STREQ(FormatVariation(Root(), 0, &line), " e5 Nf3 Nc6 Bb5");
  // The bit is still clear here: the last argument alone asks for the numbers.
  EXPECT_STREQ(FormatLineMoves(Root(), 0, &line, 1), " 7. ... e5 8. Nf3 Nc6 9. Bb5");
  // The moves are taken back.
  EXPECT_EQ(Root()->position.hash_key, key);
}
}  // namespace
