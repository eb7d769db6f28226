/*
 * Plays moves on the shared search block and checks that the position record, the hash key and the
 * status of the next ply are right, then that taking back restores the record. PlayMove at a ply
 * leaves the new status at ply + 1, and TakeBackMove is given the same ply, move and side, in
 * reverse order of play. One test does this over whole trees; the others pin single cases by hand.
 */
#include <cstring>

#include "board/board.h"
#include "board/tree_walk.h"
#include "search/search.h"
#include "support/board_fixture.h"

namespace {

class MakeMoveTest : public BoardTest {
 protected:
  // Plays one move from the position at ply 1 (status copied from ply 0).
  void Play(Move move, int side) {
    // Without this copy, ply 1 would keep the castling and en passant state of whatever was played
    // there before.
    Root()->ply_status[1] = Root()->ply_status[0];
    PlayMove(Root(), 1, move, side);
  }
  const PlyStatus& After() { return Root()->ply_status[2]; }
};

// The third position has only kings, rooks and pawns and no castling rights; the fourth and fifth
// have pawns one step from promotion.
const char* const walk_positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
};

// After every move the incremental record must agree with the consistency check
// and with a rebuild from the board alone; after every take back it must be the
// record from before, byte for byte.
TEST_F(MakeMoveTest, RecordStaysConsistentOverWholeTrees) {
  SearchBlock* root = Root();
  for (const char* fen : walk_positions) {
    SetUpFen(fen);
    int faults = 0, rebuild_mismatches = 0;
    TreeWalk walk;
    walk.after_make = [&](int ply, Move move, int side) {
      const PlyStatus& status = root->ply_status[ply + 1];
      // Each faulty position is counted, but only the first is reported, so one broken update does
      // not flood the output.
      if (CountRecordFaults(root, &status) && faults++ == 0) ADD_FAILURE() << fen << ": faults after move " << move;
      // The rebuild writes into root->position, so the incremental record is saved first. It gets
      // a copy of the status, which keeps the walk's own status out of its reach.
      Position incremental;
      memcpy(&incremental, &root->position, sizeof incremental);
      PlyStatus copy = status;
      RebuildBitboards(root, &copy);
      if (memcmp(&incremental, &root->position, sizeof incremental) != 0) {
        if (rebuild_mismatches++ == 0) ADD_FAILURE() << fen << ": rebuild differs after move " << move;
        // The walk has to go on with the record that PlayMove made, or the later take back would
        // start from a different one.
        memcpy(&root->position, &incremental, sizeof incremental);
      }
    };
    root->ply_status[1] = root->ply_status[0];
    walk.Walk(root, 1, 3, wtm);
    EXPECT_EQ(faults, 0) << fen;
    EXPECT_EQ(rebuild_mismatches, 0) << fen;
    EXPECT_EQ(walk.restore_failures, 0) << fen;
    // A walk that visited almost nothing would report no faults either, so the node count is
    // checked too.
    EXPECT_GT(walk.nodes, 1000u) << fen;
  }
}

TEST_F(MakeMoveTest, CastlingMovesTheRookAndMarksTheByte) {
  SearchBlock* root = Root();
  SetUpFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  uint64_t before = root->position.hash_key;
  Play(BuildMove(4, 6, king), 1);
  EXPECT_EQ(root->position.board[6], king);
  EXPECT_EQ(root->position.board[5], rook);
  EXPECT_EQ(root->position.board[7], 0);
  // Castling leaves -1, unlike the 0 left by a plain king move. As -1 has each bit set, a bit test
  // alone would read it as both rights.
  EXPECT_EQ(After().castle_status[1], -1);
  EXPECT_EQ(After().castle_status[0], 3);
  uint64_t moved = piece_keys[1][king][4] ^ piece_keys[1][king][6] ^ piece_keys[1][rook][7] ^ piece_keys[1][rook][5];
  EXPECT_EQ(root->position.hash_key, before ^ moved ^ castle_keys[1][0] ^ castle_keys[1][1]);
  // The key stored in the list is the one from before the move; taking back drops it by lowering
  // the count.
  EXPECT_EQ(root->repetition_count[1], 1);
  EXPECT_EQ(root->repetition_list[1][0], before);
  TakeBackMove(root, 1, BuildMove(4, 6, king), 1);
  EXPECT_EQ(root->position.hash_key, before);
  EXPECT_EQ(root->repetition_count[1], 0);
}

TEST_F(MakeMoveTest, RookCaptureOnTheCornerDropsTheRight) {
  SearchBlock* root = Root();
  SetUpFen("r3k2r/8/8/8/8/8/8/4K2R w Kkq -");
  uint64_t before = root->position.hash_key;
  Play(BuildMove(7, 63, rook, rook), 1);
  // Bit 1 is the king side and bit 2 the queen side: black falls from 3 to 2 with the h8 rook, and
  // white from 1 to 0 because its rook left h1.
  EXPECT_EQ(After().castle_status[0], 2);
  EXPECT_EQ(After().castle_status[1], 0);
  uint64_t expected = before ^ piece_keys[1][rook][7] ^ piece_keys[1][rook][63] ^ piece_keys[0][rook][63] ^
                      castle_keys[0][0] ^ castle_keys[1][0];
  EXPECT_EQ(root->position.hash_key, expected);
  // Bit 63 stays set although a rook was captured there, since the capturing rook now stands on
  // it.
  EXPECT_EQ(root->position.rooks_queens, (uint64_t{1} << 56) | (uint64_t{1} << 63));
  EXPECT_EQ(CountRecordFaults(root, &After()), 0);
}

TEST_F(MakeMoveTest, DoubleStepBesideAnEnemyPawnSetsEnPassant) {
  SearchBlock* root = Root();
  SetUpFen("4k3/8/8/8/3p4/8/4P3/4K3 w - -");
  uint64_t before = root->position.hash_key;
  Play(BuildMove(12, 28, pawn), 1);
  // The black pawn on d4 stands beside e4, so the square passed over, e3 (20), is recorded.
  EXPECT_EQ(After().enpassant_square, 20);
  EXPECT_EQ(root->position.hash_key,
            before ^ piece_keys[1][pawn][12] ^ piece_keys[1][pawn][28] ^ ep_keys[20]);
  // The next move clears the square and its key.
  PlayMove(root, 2, BuildMove(60, 59, king), 0);
  EXPECT_EQ(root->ply_status[3].enpassant_square, 0);
  EXPECT_EQ(CountRecordFaults(root, &root->ply_status[3]), 0);
  // Both replies start from the same position at ply 2, so the king step is undone before the
  // capture is tried.
  TakeBackMove(root, 2, BuildMove(60, 59, king), 0);
  // Taking en passant removes the pawn behind the target square.
  PlayMove(root, 2, BuildMove(27, 20, pawn, pawn), 0);
  EXPECT_EQ(root->position.board[28], 0);
  EXPECT_EQ(root->position.white_pawns, 0);
  EXPECT_EQ(CountRecordFaults(root, &root->ply_status[3]), 0);
  TakeBackMove(root, 2, BuildMove(27, 20, pawn, pawn), 0);
  EXPECT_EQ(root->position.board[28], pawn);

  // No wrap from the h-file to the a-file of the next rank.
  SetUpFen("4k3/8/8/8/p7/8/7P/4K3 w - -");
  Play(BuildMove(15, 31, pawn), 1);
  EXPECT_EQ(After().enpassant_square, 0);
}

TEST_F(MakeMoveTest, SlidersTakingSlidersKeepTheirSetBits) {
  SearchBlock* root = Root();
  SetUpFen("4k3/8/8/3b4/8/1B6/8/4K2R w - -");
  Play(BuildMove(17, 35, bishop, bishop), 1);  // Bb3xd5
  // Removing the captured bishop must not clear the bit that the arriving bishop needs on the same
  // square.
  EXPECT_EQ(root->position.bishops_queens, uint64_t{1} << 35);
  EXPECT_EQ(CountRecordFaults(root, &After()), 0);
  TakeBackMove(root, 1, BuildMove(17, 35, bishop, bishop), 1);
  SetUpFen("4k3/8/8/8/8/8/4K3/q6Q w - -");
  Play(BuildMove(7, 0, queen, queen), 1);  // Qh1xa1
  EXPECT_EQ(root->position.rooks_queens, uint64_t{1} << 0);
  EXPECT_EQ(root->position.bishops_queens, uint64_t{1} << 0);
}

TEST_F(MakeMoveTest, PromotionWithCapture) {
  SearchBlock* root = Root();
  SetUpFen("r2rk3/4P3/8/8/8/8/8/4K3 w - -");
  Move move = BuildMove(52, 59, pawn, rook, queen);
  // The fields add up as 52 + (59 << 6) + (1 << 12) + (4 << 15) + (5 << 18), for from, to, pawn,
  // captured rook and promotion to queen.
  EXPECT_EQ(move, 1449716u);
  uint64_t d8 = uint64_t{1} << 59;
  Play(move, 1);
  EXPECT_EQ(root->position.w_pawn, 0u);
  EXPECT_EQ(root->position.w_queen, d8);
  EXPECT_TRUE(root->position.rooks_queens & d8);
  EXPECT_TRUE(root->position.bishops_queens & d8);
  EXPECT_FALSE(root->position.b_rook & d8);
  EXPECT_FALSE(root->position.b_occupied & d8);
  EXPECT_EQ(After().castle_status[0], 0);
  // The new queen counts 9, and the rook left on a8 counts 5.
  EXPECT_EQ(root->position.white_pieces, 9);
  EXPECT_EQ(root->position.black_pieces, 5);
  EXPECT_EQ(CountRecordFaults(root, &After()), 0);
}

TEST_F(MakeMoveTest, FullRepetitionListDropsItsOlderHalf) {
  SearchBlock* root = Root();
  root->repetition_count[1] = 128;
  for (int k = 0; k < 128; k++) root->repetition_list[1][k] = k;
  uint64_t key = root->position.hash_key;
  Play(BuildMove(6, 21, knight), 1);
  // Entries 64 to 127 move down to slots 0 to 63 and the new key goes into slot 64, which makes
  // 65.
  EXPECT_EQ(root->repetition_count[1], 65);
  EXPECT_EQ(root->repetition_list[1][0], 64u);
  EXPECT_EQ(root->repetition_list[1][64], key);
  TakeBackMove(root, 1, BuildMove(6, 21, knight), 1);
  // The dropped half does not come back: the count falls to 64, not to the earlier 128.
  EXPECT_EQ(root->repetition_count[1], 64);
}

}  // namespace

namespace {

class FiftyMoveCounter : public BoardTest {};

TEST_F(FiftyMoveCounter, SaturatesInsteadOfWrapping) {
  SetUpFen("4k3/8/8/8/8/8/8/4K1N1 w - -");
  SearchBlock* root = Root();
  root->ply_status[0].rule50_count = 254;
  Move knight_out = BuildMove(6, 21, knight);  // Ng1-f3
  PlayMove(root, 0, knight_out, 1);
  // Neither move is a capture or a pawn move, so the counter rises to 255 and then has to stay
  // there.
  EXPECT_EQ(root->ply_status[1].rule50_count, 255);
  Move king_step = BuildMove(60, 59, king);  // Ke8-d8
  PlayMove(root, 1, king_step, 0);
  EXPECT_EQ(root->ply_status[2].rule50_count, 255);
  TakeBackMove(root, 1, king_step, 0);
  TakeBackMove(root, 0, knight_out, 1);
}

}  // namespace
