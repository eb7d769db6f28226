/*
 * Checks move writing and move reading against each other and against a second, independent
 * implementation of the notation rules. The fixture finds legal moves by playing each generated
 * move on the root block and testing the mover's king; ExpectedSan builds its text from that list,
 * while San and Read wrap MoveToSan and SanToMove. Both wrappers take the side from wtm, so wtm
 * has to match the position on the root. A move of 0 means that a text was not read.
 * long_algebraic and the ponder list are globals that outlive a test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "eval/eval.h"
#include "search/search.h"
#include "support/board_fixture.h"

namespace {

class Notation : public BoardTest {
 protected:
  SearchBlock* root() { return Root(); }
  void SetUp() override {
    BoardTest::SetUp();
    long_algebraic = 0;
  }
  int KingOf(int side) { return side ? root()->position.white_king : root()->position.black_king; }
  // The legal moves of the side to move at ply 0, made and taken back at ply 0.
  std::vector<Move> LegalMoves(int side, int ply = 0) {
    Move list[512];
    Move* end = ListCaptures(root(), ply, side, list);
    end = ListQuietMoves(root(), ply, side, end);
    std::vector<Move> legal;
    for (Move* move = list; move < end; move++) {
      PlayMove(root(), ply, *move, side);
      // The king square is looked up after the move is played, so a king move is tested on the
      // square it reaches, not the one it left.
      if (!SideAttacksSquare(root(), KingOf(side), side ^ 1)) legal.push_back(*move);
      TakeBackMove(root(), ply, *move, side);
    }
    return legal;
  }
  // An independent reading of the standard notation rules.
  std::string ExpectedSan(Move move, int side, const std::vector<Move>& legal) {
    static const char letters[] = " PNBRQK";
    int from = MoveFrom(move), to = MoveTo(move), piece = MovePiece(move);
    std::string text;
    auto square = [](int s) { return std::string{static_cast<char>('a' + s % 8), static_cast<char>('1' + s / 8)}; };
    // A king that moves two squares along its rank can only be castling, and the target file gives
    // the side: c1 is 2 and c8 is 58, both 2 modulo 8.
    if (piece == king && (to - from == 2 || from - to == 2)) {
      text = to % 8 == 2 ? "O-O-O" : "O-O";
    } else if (piece == pawn) {
      if (MoveCaptured(move)) text = std::string(1, static_cast<char>('a' + from % 8)) + "x";
      text += square(to);
      if (MovePromote(move)) text += std::string("=") + letters[MovePromote(move)];
    } else {
      // Only legal moves count as rivals, so a pinned piece of the same kind forces no extra
      // letter. The file is tried first, then the rank, then the full square. With queens on e4,
      // h4 and h1 all reaching e1, the h4 queen shares its rank with one rival and its file with
      // the other, which gives "Qh4e1".
      bool rival = false, same_file = false, same_rank = false;
      for (Move other : legal) {
        if (other == move || MovePiece(other) != piece || MoveTo(other) != to) continue;
        rival = true;
        same_file |= MoveFrom(other) % 8 == from % 8;
        same_rank |= MoveFrom(other) / 8 == from / 8;
      }
      text = letters[piece];
      if (rival && !same_file)
        text += static_cast<char>('a' + from % 8);
      else if (rival && !same_rank)
        text += static_cast<char>('1' + from / 8);
      else if (rival)
        text += square(from);
      if (MoveCaptured(move)) text += "x";
      text += square(to);
    }
    PlayMove(root(), 0, move, side);
    // The reply is generated at ply 1 because playing at ply 0 leaves the new status there. The
    // attack test comes first, so a stalemate gets no sign at all.
    if (SideAttacksSquare(root(), KingOf(side ^ 1), side)) text += LegalMoves(side ^ 1, 1).empty() ? "#" : "+";
    TakeBackMove(root(), 0, move, side);
    return text;
  }
  std::string San(Move move) { return MoveToSan(root(), move, 0, wtm); }
  // SanToMove may shorten the text it is given, so a literal is first copied into a writable
  // buffer.
  Move Read(const char* text, int silent = 1) {
    char work[64];
    CopyBoundedText(work, text, sizeof work);
    return SanToMove(root(), work, 0, wtm, silent, 0);
  }
};

TEST_F(Notation, EveryLegalMoveRoundTripsAndFollowsTheRules) {
  // The set covers castling on both wings, en passant on f6, promotions by push and by capture for
  // both colours, a back-rank mate, and groups of like pieces that need a file letter or a full
  // square.
  const char* positions[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq -",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
      "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -",
      "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N w - -",
      "1k6/8/8/8/4Q2Q/8/8/K6Q w - -",
      "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6",
      "6k1/5ppp/8/8/8/8/8/R5K1 w - -",
      "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -",
      "1N1N4/8/8/1N1N3k/8/8/8/K7 w - -",
  };
  int checked = 0;
  for (const char* fen : positions) {
    StandardOutputCapture capture;
    SetUpFen(fen);
    // A rejected text falls back on the normal initial position, which would pass the loop below
    // without testing the intended one.
    ASSERT_EQ(capture.Finish().find("Illegal position"), std::string::npos) << fen;
    std::vector<Move> legal = LegalMoves(wtm);
    ASSERT_FALSE(legal.empty()) << fen;
    for (Move move : legal) {
      std::string text = San(move);
      EXPECT_EQ(text, ExpectedSan(move, wtm, legal)) << fen;
      EXPECT_EQ(Read(text.c_str()), move) << fen << " " << text;
      checked++;
    }
  }
  // Guards against a generator that returns too few moves, since the loop would then pass after
  // checking little.
  EXPECT_GT(checked, 300);
}

TEST_F(Notation, DisambiguationByFileRankAndSquare) {
  SetUpFen("4k3/8/8/8/8/1N3N2/8/1N2K3 w - -");
  // Knights on b1, b3 and f3 all reach d2. For the b1 knight the b-file is shared with b3, but
  // rank 1 is its own, hence "N1d2"; the f3 knight is alone on its file.
  EXPECT_EQ(San(Read("Nb1d2")), "N1d2");
  EXPECT_EQ(San(Read("Nfd2")), "Nfd2");
  SetUpFen("4k3/8/8/8/8/5N2/8/1N2K3 w - -");
  // Without the b3 knight the file letter is enough, so the writer shortens the fuller text that
  // was read.
  EXPECT_EQ(San(Read("Nb1d2")), "Nbd2");
  SetUpFen("1k6/8/8/8/4Q2Q/8/8/K6Q w - -");
  EXPECT_EQ(San(Read("Qh4e1")), "Qh4e1");
}

TEST_F(Notation, PromotionsChecksAndMates) {
  SetUpFen("3r4/4P3/8/k7/8/8/8/4K3 w - -");
  EXPECT_EQ(San(Read("exd8=N")), "exd8=N");
  // From d8 the new queen looks along c7 and b6 to the king on a5; a knight on d8 does not reach
  // a5, so the line above expects no sign.
  EXPECT_EQ(San(Read("e7d8q")), "exd8=Q+");
  EXPECT_EQ(Read("e7e8Q"), Read("e7e8=Q"));
  EXPECT_EQ(Read("e7e8q"), Read("e8=Q"));
  // The comparisons around this line would also hold if both sides failed to read and gave 0.
  EXPECT_NE(Read("e8=Q"), 0u);
  EXPECT_EQ(Read("e8q"), Read("e8=Q"));
  EXPECT_EQ(MovePromote(Read("e8N")), knight);
  // With no promotion letter the push fits four moves, so none is chosen.
  EXPECT_EQ(Read("e7e8"), 0u);
  SetUpFen("3r4/4Pk2/8/8/8/8/8/4K3 w - -");
  EXPECT_EQ(San(Read("exd8=N")), "exd8=N+");
  SetUpFen("6k1/5ppp/8/8/8/8/8/R5K1 w - -");
  EXPECT_EQ(San(Read("Ra8")), "Ra8#");
  EXPECT_EQ(Read("Ra8#"), Read("Ra8"));
}

TEST_F(Notation, CheckSignsLeaveTheRestOfTheBlockAlone) {
  struct Case {
    const char* fen;
    const char* move;
    const char* text;
  };
  // The pairs differ by one detail that turns mate into check: a missing f7 pawn frees the king,
  // an unpinned knight can block on e1, and a bishop on d6 can block on b8. After Rxe2 the king
  // can take the rook.
  const Case cases[] = {
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", "Ra8", "Ra8#"},
      {"6k1/6pp/8/8/8/8/8/R5K1 w - -", "Ra8", "Ra8+"},
      // The only blocker is pinned: mate.
      {"k2r4/8/8/8/4b3/8/6NP/7K b - -", "Rd1", "Rd1#"},
      {"k2r4/8/8/8/8/8/6NP/7K b - -", "Rd1", "Rd1+"},
      {"4r1k1/5ppp/8/8/8/8/4B3/R3K3 b - -", "Re8e2", "Rxe2+"},
      {"k7/8/1K6/8/8/8/8/4R3 w - -", "Re8", "Re8#"},
      {"k7/8/1K1b4/8/8/8/8/4R3 w - -", "Re8", "Re8+"},
  };
  for (const Case& c : cases) {
    SetUpFen(c.fen);
    Move move = Read(c.move);
    ASSERT_NE(move, 0u) << c.fen << " " << c.move;
    // Plies 0 to 64 and every byte behind the scratch plies, up to the next record, stay.
    const char* first = reinterpret_cast<const char*>(root()->ply_status);
    // Entries 65 and 66 may change while the check sign is worked out. The range behind them runs
    // to the end of the first next_status record, which relies on next_status lying after
    // ply_status in SearchBlock.
    const char* scratch = reinterpret_cast<const char*>(&root()->ply_status[65]);
    const char* behind = reinterpret_cast<const char*>(root()->ply_status + 67);
    const char* next = reinterpret_cast<const char*>(root()->next_status + 1);
    // Strings serve as byte copies here: built from a pointer range, they keep zero bytes and
    // compare by content.
    std::string kept(first, scratch), after(behind, next);
    EXPECT_EQ(San(move), c.text) << c.fen;
    EXPECT_EQ(std::string(first, scratch), kept) << c.fen;
    EXPECT_EQ(std::string(behind, next), after) << c.fen;
  }
}

TEST_F(Notation, ReaderMessagesShowTheTextAsTyped) {
  SetUpFen("4k3/8/8/8/8/8/4P3/4K3 w - -");
  // Sets all twelve low bits so that the reader's messages reach the console. The capture also
  // spans the second SetUpFen, so any output from that call would break the exact comparison.
  engine_state->display_mask = 4095;
  StandardOutputCapture capture;
  char plus[] = "Ke1f2+";
  EXPECT_EQ(SanToMove(root(), plus, 0, 1, 0, 0), 0u);
  SetUpFen("k7/4P3/8/8/8/8/8/4K3 w - -");
  char ambiguous[] = "e8";
  EXPECT_EQ(SanToMove(root(), ambiguous, 0, 1, 0, 0), 0u);
  char nonsense[] = "zz9";
  EXPECT_EQ(SanToMove(root(), nonsense, 0, 1, 0, 0), 0u);
  EXPECT_EQ(capture.Finish(),
            "Illegal move: Ke1f2+\nIllegal move (ambiguous): e8\nIllegal move: zz9\n");
  // The "!" and "?" cuts are made in the caller's text.
  SetUpFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  char exclaimed[] = "e4!?";
  EXPECT_NE(SanToMove(root(), exclaimed, 0, 1, 1, 0), 0u);
  EXPECT_STREQ(exclaimed, "e4");
}

TEST_F(Notation, SpellingsOfPawnsBishopsAndCastling) {
  SetUpFen("4k3/8/8/B7/8/2p5/1P6/R3K2R w KQ -");
  // The pawn on b2 and the bishop on a5 can both take on c3, so only the case of the first letter
  // separates the two moves.
  Move pawn_capture = Read("bxc3");
  Move bishop_capture = Read("Bxc3");
  EXPECT_NE(pawn_capture, 0u);
  EXPECT_NE(bishop_capture, 0u);
  EXPECT_NE(pawn_capture, bishop_capture);
  EXPECT_EQ(MovePiece(pawn_capture), pawn);
  // No pawn move fits "bb4", so here the small b is accepted as the bishop.
  EXPECT_EQ(Read("bb4"), Read("Bb4"));
  EXPECT_EQ(MovePiece(Read("bb4")), bishop);
  for (const char* spelling : {"O-O", "o-o", "0-0", "O-O+", "e1g1"}) EXPECT_EQ(Read(spelling), Read("Kg1")) << spelling;
  for (const char* spelling : {"O-O-O", "o-o-o", "0-0-0", "0-0-0+"}) EXPECT_EQ(MoveTo(Read(spelling)), 2) << spelling;
  EXPECT_EQ(Read("O-O#"), Read("O-O"));
  // A cut-off queen-side spelling must not be taken for king-side castling.
  EXPECT_EQ(Read("O-O-"), 0u);
}

TEST_F(Notation, NullMoveAndLongForm) {
  EXPECT_STREQ(MoveToSan(root(), 0, 0, 1), "null");
  long_algebraic = 1;
  EXPECT_EQ(San(Read("e4")), "e2e4");
  EXPECT_EQ(San(Read("Nf3")), "Ng1f3");
  long_algebraic = 0;
  char knight_move[] = "Nc3";
  EXPECT_EQ(SanMovePiece(root(), knight_move, 0, 1), knight);
}

TEST_F(Notation, PonderRepliesAreReadWithoutGeneration) {
  Move e4 = Read("e4");
  // The list holds a zero before e4, and e4 must still be found. The last argument of 1 makes the
  // reader use this list, so d4 gives 0 although it is legal on the board.
  ponder_replies[0] = 0;
  ponder_replies[1] = e4;
  ponder_reply_count = 2;
  char text[] = "e4";
  EXPECT_EQ(SanToMove(root(), text, 0, 1, 1, 1), e4);
  char other[] = "d4";
  EXPECT_EQ(SanToMove(root(), other, 0, 1, 1, 1), 0u);
  ponder_reply_count = 0;
}

}  // namespace
