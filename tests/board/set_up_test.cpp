/*
 * Feeds position texts to the set-up code and checks what is left in the root block, in wtm and in
 * the printed messages. Text arrives by two routes: SetUpFen takes it as an argument, while
 * SetInitialPosition takes it from the global start_fen. Either route must end in a consistent
 * record, on the standard array if the text is refused. The tests also write to globals such as
 * start_fen and piece_values, which outlive a test and so are put back by hand.
 */
#include <cstring>
#include <string>

#include "board/board.h"
#include "eval/eval.h"
#include "search/search.h"
#include "support/board_fixture.h"

namespace {

// Key of the standard array with white to move. A change in how position keys are formed needs a
// new value here.
constexpr uint64_t start_key = 0xa2d19e4cee45ca9eull;

class SetUpTest : public BoardTest {
 protected:
  // The capture opens before the set-up, so refusal messages land in the returned string; accepted
  // input is expected to give an empty one.
  std::string SetUpCapturing(const std::string& fen) {
    StandardOutputCapture capture;
    SetUpFen(fen);
    return capture.Finish();
  }
  // Castling status is a bit set per side, index 1 for white and 0 for black: 1 is king side, 2
  // queen side, so 3 means both.
  bool AtInitialPosition() {
    const SearchBlock* root = Root();
    const PlyStatus& status = root->ply_status[0];
    return wtm == 1 && root->position.hash_key == start_key && status.castle_status[0] == 3 &&
           status.castle_status[1] == 3 && status.enpassant_square == 0 && CountRecordFaults(Root(), &status) == 0;
  }
};

struct FailureCase {
  const char* fen;
  std::vector<const char*> messages;  // in order
};

TEST_F(SetUpTest, FailuresReportAndFallBackOnTheInitialPosition) {
  const FailureCase cases[] = {
      {"8/8/8/8/8/8/8/8 w - -",
       {"illegal position, no white king\n", "illegal position, no black king\n", "bad string = \"8/8/8/8/8/8/8/8\"\n",
        "Illegal position, using normal initial chess position\n"}},
      {"PPPPPPPPP/8/8/8/8/8/8/k6K w - -", {"more than 8 squares on one rank\n", "bad string = "}},
      {"4k3/8/8/8/8/8/8/4K2R7 w - -", {"more than 8 squares on one rank\n"}},
      {"4k3/8/8/8/8/8/8/4K2R11111111111111111111111111111111111111111111111111111111111 w - -",
       {"more than 8 squares on one rank\n"}},
      {"4k3/8/8/8/8/8/8/4K3 x - -", {"side to move is bad\n"}},
      {"4k3/8/8/8/8/8/8/4K3", {"side to move is bad\n"}},
      {"4k3/8/8/8/8/8/8/4K3 w X -", {"castling status is bad.\n"}},
      {"4k3/8/8/8/8/8/8/4K3 w - z9", {"enpassant status is bad.\n"}},
      {"4k3/8/8/8/8/8/8/4K3 w - e6", {"enpassant status is bad (must be on 3rd/6th rank only.\n"}},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3",
       {"enpassant status is bad (must be on 3rd/6th rank only.\n"}},
      // A man on the en-passant square: taking onto it would corrupt the record.
      {"4k3/8/4n3/3Pp3/8/8/8/4K3 w - e6", {"enpassant status is bad (must be on 3rd/6th rank only.\n"}},
      {"4k3/8/8/8/8/8/8/R2K3R w K -", {"ERROR-- castling status does not match board position\n"}},
      {"4k3/8/8/8/8/8/8/R3K3 w Kq -", {"ERROR-- castling status does not match board position\n"}},
      {"4k3/8/8/8/8/8/8/r3K3 b - -", {"ERROR side not on move is in check!\n"}},
      {"4k3/8/8/8/8/8/8/K3K3 w - -", {"illegal position, too many white kings\n"}},
      {"4k3/8/8/8/8/8/8/4K1P1 w - -", {"illegal position, white pawns on first/eighth rank(s)\n"}},
      {"4k3/pppppppp/p7/8/8/8/8/4K3 w - -", {"illegal position, too many black pawns\n"}},
      {"4k3/8/8/8/8/8/QQQQQQQQ/QQQK4 w - -", {"illegal position, too many white queens\n"}},
      {"4k3/8/8/8/NNNNBBBB/RRRRQQQQ/8/4K3 w - -", {"illegal position, too many white pieces\n"}},
      // Three checkers would overrun the evasion generator.
      {"4k3/8/8/8/1b6/3n4/8/r3K3 w - -", {"illegal position, more than two pieces giving check\n"}},
  };
  for (const auto& c : cases) {
    std::string output = SetUpCapturing(c.fen);
    size_t at = 0;
    // Each search starts behind the previous match, which enforces the order but lets other output
    // stand between. After a miss the start stays put, so the remaining messages are still
    // checked.
    for (const char* message : c.messages) {
      size_t found = output.find(message, at);
      EXPECT_NE(found, std::string::npos) << c.fen << ": missing " << message << " in\n" << output;
      if (found != std::string::npos) at = found + strlen(message);
    }
    // Searched from the beginning of the output, since most cases list only their specific
    // complaint.
    EXPECT_NE(output.find("Illegal position, using normal initial chess position\n"), std::string::npos) << c.fen;
    EXPECT_TRUE(AtInitialPosition()) << c.fen;
  }
}

TEST_F(SetUpTest, AcceptedFieldsAndWhatTheyKeep) {
  SearchBlock* root = Root();
  // The repeated K sets the same bit again, leaving white with 1; the lone q gives black 2.
  EXPECT_EQ(SetUpCapturing("r3k2r/8/8/8/8/8/8/R3K2R w KKq -"), "");
  EXPECT_EQ(root->ply_status[0].castle_status[1], 1);
  EXPECT_EQ(root->ply_status[0].castle_status[0], 2);

  SetUpCapturing("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
  EXPECT_EQ(wtm, 0);
  EXPECT_EQ(root->ply_status[0].enpassant_square, 0);  // no black pawn can take
  SetUpCapturing("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
  // e3 is file 4 on rank index 2: 4 + 8 * 2 = 20. Here the d4 pawn can take, so the square is
  // kept.
  EXPECT_EQ(root->ply_status[0].enpassant_square, 20);
  uint64_t keys, pawn_keys;
  ComputePositionKeys(root, &root->ply_status[0], &keys, &pawn_keys);
  // The key must equal one computed from scratch, with the en-passant square set.
  EXPECT_EQ(root->position.hash_key, keys);

  // Short ranks leave their remaining squares empty; the half-move counter is kept.
  EXPECT_EQ(SetUpCapturing("4k/8/8/8/8/8/8/4K w - - 12 40"), "");
  // "4k" puts the king on e8, 4 + 8 * 7 = 60; black men are negative on the board.
  EXPECT_EQ(root->position.board[60], -king);
  EXPECT_EQ(root->position.board[4], king);
  EXPECT_EQ(root->position.TotalAllPieces, 2);
  EXPECT_EQ(root->ply_status[0].rule50_count, 12);
  EXPECT_EQ(CountRecordFaults(root, &root->ply_status[0]), 0);
}

TEST_F(SetUpTest, SetUpClearsTheSearchHistoryOfACommand) {
  SearchBlock* root = Root();
  // Leftovers of an earlier game, in the block and in globals; a moves_since_book of 9 would keep
  // the book from being asked.
  root->repetition_count[1] = 5;
  root->killer_moves[3][0] = 1234;
  previous_pv.pathl = 7;
  engine_state->moves_since_book = 9;
  SetUpCapturing("4k3/8/8/8/8/8/8/4K3 b - -");
  EXPECT_EQ(root->repetition_count[1], 0);
  EXPECT_EQ(root->killer_moves[3][0], 0u);
  EXPECT_EQ(previous_pv.pathl, 0);
  EXPECT_EQ(engine_state->moves_since_book, 0);
}

TEST_F(SetUpTest, StoredStartAndItsFallback) {
  SearchBlock* root = Root();
  CopyBoundedText(start_fen, "4k3/8/8/8/8/8/8/4K3 b - -", sizeof start_fen);
  SetInitialPosition(root, &root->ply_status[0]);
  EXPECT_EQ(wtm, 0);
  EXPECT_EQ(root->position.TotalAllPieces, 2);

  // A stored start that no longer loads gives the standard array, not a loop.
  CopyBoundedText(start_fen, "8/8/8/8/8/8/8/8 w - -", sizeof start_fen);
  StandardOutputCapture capture;
  SetInitialPosition(root, &root->ply_status[0]);
  std::string output = capture.Finish();
  // On this route the whole stored text is quoted, side and castling fields included.
  EXPECT_NE(output.find("bad string = \"8/8/8/8/8/8/8/8 w - -\"\n"), std::string::npos);
  start_fen[0] = 0;
  EXPECT_TRUE(AtInitialPosition());
}

TEST_F(SetUpTest, MaterialFollowsTheCurrentPieceValues) {
  SearchBlock* root = Root();
  SetUpFen("4k3/8/8/3p4/4P3/8/8/4K3 w - -");
  int saved = piece_values[pawn];
  piece_values[pawn] = 120;
  // Rebuilding after the change makes the material total use 120 for both pawns before the capture
  // is measured.
  RebuildBitboards(root, &root->ply_status[0]);
  root->ply_status[1] = root->ply_status[0];
  int before = root->position.material_evaluation;
  // e4 (28) takes d5 (35). The move is made at ply 1, hence the status copied there, and its
  // resulting status is at ply 2.
  PlayMove(root, 1, BuildMove(28, 35, pawn, pawn), 1);
  EXPECT_EQ(root->position.material_evaluation - before, 120);
  EXPECT_EQ(CountRecordFaults(root, &root->ply_status[2]), 0);
  TakeBackMove(root, 1, BuildMove(28, 35, pawn, pawn), 1);
  // Reached even when a check above fails, because EXPECT macros do not leave the test.
  piece_values[pawn] = saved;
}

}  // namespace
