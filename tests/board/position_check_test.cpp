/*
 * Compares the board printers with exact text and feeds the consistency checker both sound and
 * deliberately damaged records. CountRecordFaults reports and counts the differences between
 * stored values and recomputed ones, while VerifyPositionRecord returns on a sound record and ends
 * the program with code 1 on a bad one.
 */
#include <unistd.h>

#include <string>

#include "board/board.h"
#include "eval/eval.h"
#include "search/search.h"
#include "support/board_fixture.h"

namespace {

using PositionCheckTest = BoardTest;
using PositionCheckDeathTest = BoardTest;

TEST_F(PositionCheckTest, ShowBoardOfTheInitialPosition) {
  StandardOutputCapture capture;
  ShowBoard(stdout, Root()->position);
  std::string text = capture.Finish();
  const std::string line = "       +---+---+---+---+---+---+---+---+\n";
  std::string expected = "\n" + line;
  expected += "    8  |<R>|<N>|<B>|<Q>|<K>|<B>|<N>|<R>|\n" + line;
  expected += "    7  |<P>|<P>|<P>|<P>|<P>|<P>|<P>|<P>|\n" + line;
  for (int rank = 6; rank >= 3; rank--) {
    expected += "    " + std::to_string(rank) + "  ";
    // Dark squares get the dot. File a counts as 0, so on rank 3, where rank - 1 is 2, the dots
    // fall on a, c, e and g; the literal row checked at the end confirms this formula.
    for (int file = 0; file < 8; file++) expected += (file & 1) == ((rank - 1) & 1) ? "| . " : "|   ";
    expected += "|\n" + line;
  }
  expected += "    2  |-P-|-P-|-P-|-P-|-P-|-P-|-P-|-P-|\n" + line;
  expected += "    1  |-R-|-N-|-B-|-Q-|-K-|-B-|-N-|-R-|\n" + line;
  expected += "         a   b   c   d   e   f   g   h\n\n";
  EXPECT_EQ(text, expected);
  EXPECT_NE(text.find("    3  | . |   | . |   | . |   | . |   |\n"), std::string::npos);
}

TEST_F(PositionCheckTest, BitboardPairAndMoveFields) {
  StandardOutputCapture capture;
  ShowBitboardPair(uint64_t{1} << 63 | 1, uint64_t{1} << 56);
  ShowMoveFields("move=", BuildMove(12, 28, pawn));
  std::string text = capture.Finish();
  // Each row runs from the h-file to the a-file, so bit 63 prints at the far left and bit 56 at
  // the far right of the top row.
  EXPECT_EQ(text.substr(0, 37), "X - - - - - - -     - - - - - - - X \n");
  EXPECT_NE(text.find("- - - - - - - X     - - - - - - - - \n"), std::string::npos);
  EXPECT_NE(text.find("move=  piece=1, from=12, to=28, captured=0, promote=0\n"), std::string::npos);
}

TEST_F(PositionCheckTest, ConsistentRecordsPassAndStaleMaterialFails) {
  EXPECT_EQ(CountRecordFaults(Root(), &Root()->ply_status[0]), 0);
  VerifyPositionRecord(Root(), 0, "Main(1)");  // returns
  // Black without its queen-side knight: the balance is one knight.
  SetUpFen("r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  int saved = piece_values[knight];
  // Changed after the set-up, so the stored balance keeps 325 while the recount gives 300. With
  // equal material on both sides the balance would be zero at either value and show no fault.
  piece_values[knight] = 300;
  StandardOutputCapture capture;
  int faults = CountRecordFaults(Root(), &Root()->ply_status[0]);
  std::string text = capture.Finish();
  piece_values[knight] = saved;
  EXPECT_EQ(faults, 1);
  EXPECT_EQ(text, "ERROR  material_evaluation is wrong, good=300, bad=325\n");
}

TEST_F(PositionCheckDeathTest, MissingPawnBitIsReportedAndEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  SearchBlock* root = Root();
  // Only the bitboard loses e2: the stored pawn count stays 8 and board[12] still holds a pawn, so
  // several cross-checks fail at once.
  root->position.w_pawn &= ~(uint64_t{1} << 12);
  // The matcher reads only standard error, so the child process first sends its standard output
  // there.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        VerifyPositionRecord(root, BuildMove(12, 28, pawn), "Main(2)");
      },
      ::testing::ExitedWithCode(1),
      "ERROR white occupied squares is bad!.*"
      "ERROR  white_pawns is wrong, good=7, bad=8.*"
      "ERROR!  w_pawn/board\\[12\\] don't agree!.*"
      "ERROR!  board\\[12\\]=1, should be 0.*"
      "processor id: cpu-0.*current move:.*move=  piece=1, from=12, to=28.*"
      "called from Main\\(2\\), ply=0.*node=0.*active path:");
}

}  // namespace
