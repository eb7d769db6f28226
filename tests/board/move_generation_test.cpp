/*
 * Checks the move generators in two ways: exact lists, order included, for chosen positions, and
 * agreement between independent routines over whole trees. In the trees, evasions are compared
 * with the pseudo-legal moves that pass MoveIsLegal, and MoveIsPlayable is compared with
 * membership in the generated lists. The fixture's list helpers work at ply 0, while the tree
 * walks start at ply 1 from a copy of the ply 0 status.
 */
#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "board/board.h"
#include "board/tree_walk.h"
#include "search/search.h"
#include "support/board_fixture.h"

namespace {

constexpr int a1 = 0, b1 = 1, c1 = 2, d1 = 3, e1 = 4, f1 = 5, g1 = 6, h1 = 7;

// Expects a lower-case file letter and a rank digit and does no range check: "e4" gives 4 + 8 * 3
// = 28.
int Sq(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

class MoveGenerationTest : public BoardTest {
 protected:
  // The generators write into the caller's array and return the end of what they wrote, so the
  // braces build the vector from that pointer range. The moves are copied before the local array
  // goes away.
  std::vector<Move> Captures(int side) {
    Move list[256];
    return {list, ListCaptures(Root(), 0, side, list)};
  }
  std::vector<Move> Quiet(int side) {
    Move list[256];
    return {list, ListQuietMoves(Root(), 0, side, list)};
  }
  std::vector<Move> Evasions(int side) {
    Move list[256];
    return {list, ListEvasions(Root(), 0, side, list)};
  }
  std::vector<Move> LegalMoves(int side) {
    std::vector<Move> legal;
    for (Move move : PseudoLegalMoves(Root(), 0, side))
      if (MoveIsLegal(Root(), 0, move, side)) legal.push_back(move);
    return legal;
  }
  bool InCheck(int side) {
    const Position& position = Root()->position;
    // A side is in check when the other side, side ^ 1, attacks its king's square.
    return SideAttacksSquare(Root(), side ? position.white_king : position.black_king, side ^ 1);
  }
};

TEST_F(MoveGenerationTest, InitialPositionOrder) {
  EXPECT_TRUE(Captures(1).empty());
  std::vector<Move> expected = {BuildMove(g1, Sq("h3"), knight), BuildMove(g1, Sq("f3"), knight),
                                BuildMove(b1, Sq("c3"), knight), BuildMove(b1, Sq("a3"), knight)};
  // White is listed from the highest square down, and the double steps come before the single
  // ones.
  for (int file = 7; file >= 0; file--) expected.push_back(BuildMove(8 + file, 24 + file, pawn));
  for (int file = 7; file >= 0; file--) expected.push_back(BuildMove(8 + file, 16 + file, pawn));
  EXPECT_EQ(Quiet(1), expected);

  SetUpFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
  std::vector<Move> black = Quiet(0);
  // Black runs from the lowest square up, so b8 comes before g8 and a6 before c6. The assertion
  // stops the test before begin() + 4 could pass the end of a short list.
  ASSERT_GE(black.size(), 4u);
  std::vector<Move> first(black.begin(), black.begin() + 4);
  EXPECT_EQ(first, (std::vector<Move>{BuildMove(Sq("b8"), Sq("a6"), knight), BuildMove(Sq("b8"), Sq("c6"), knight),
                                      BuildMove(Sq("g8"), Sq("f6"), knight), BuildMove(Sq("g8"), Sq("h6"), knight)}));
}

TEST_F(MoveGenerationTest, CaptureListOrderAndPromotionSplit) {
  // Knight, bishop, rook, queen, king captures, then the queen push, then pawn captures toward a, toward h.
  SetUpFen("1r2k3/P7/8/3p4/2P1P3/3N4/1B6/R3K2R w - -");
  std::vector<Move> captures = Captures(1);
  EXPECT_EQ(captures, (std::vector<Move>{BuildMove(Sq("a7"), Sq("a8"), pawn, 0, queen),
                                         BuildMove(Sq("e4"), Sq("d5"), pawn, pawn),
                                         BuildMove(Sq("a7"), Sq("b8"), pawn, rook, queen),
                                         BuildMove(Sq("c4"), Sq("d5"), pawn, pawn)}));
  // Promotions to a queen belong to the capture list, even the plain push to a8. The lesser
  // promotions are in the quiet list, even those that capture on b8, so a caller needs both lists
  // to see each promotion.
  std::vector<Move> quiet = Quiet(1);
  std::vector<Move> promotions;
  for (Move move : quiet)
    if (MovePromote(move)) promotions.push_back(move);
  EXPECT_EQ(promotions, (std::vector<Move>{BuildMove(Sq("a7"), Sq("a8"), pawn, 0, rook),
                                           BuildMove(Sq("a7"), Sq("a8"), pawn, 0, bishop),
                                           BuildMove(Sq("a7"), Sq("a8"), pawn, 0, knight),
                                           BuildMove(Sq("a7"), Sq("b8"), pawn, rook, rook),
                                           BuildMove(Sq("a7"), Sq("b8"), pawn, rook, bishop),
                                           BuildMove(Sq("a7"), Sq("b8"), pawn, rook, knight)}));
  // Pieces before pawns, and the king's own capture among them.
  SetUpFen("4k3/8/8/8/3q4/2P2n2/3B1K2/8 w - -");
  EXPECT_EQ(Captures(1), (std::vector<Move>{BuildMove(Sq("f2"), Sq("f3"), king, knight),
                                             BuildMove(Sq("c3"), Sq("d4"), pawn, queen)}));
}

TEST_F(MoveGenerationTest, CastlingNeedsEmptyAndUnattackedSquares) {
  SetUpFen("4k3/8/8/8/8/8/4b3/R3K2R w KQ -");  // Be2 attacks f1 and d1
  // An ordinary king step changes the square number by 1, 7, 8 or 9, so a difference of 2 can only
  // be castling. The lambda generates anew on each call and therefore follows the latest SetUpFen.
  auto castles = [&]() {
    std::vector<Move> found;
    for (Move move : Quiet(1))
      if (MovePiece(move) == king && (MoveTo(move) - MoveFrom(move) == 2 || MoveFrom(move) - MoveTo(move) == 2))
        found.push_back(move);
    return found;
  };
  EXPECT_TRUE(castles().empty());
  SetUpFen("4k3/8/8/8/8/7b/8/R3K2R w KQ -");  // Bh3 attacks g2.. f1 is attacked
  EXPECT_EQ(castles(), (std::vector<Move>{BuildMove(e1, c1, king)}));
  SetUpFen("4k3/8/8/8/8/8/5b2/R3K2R w KQ -");  // Bf2 attacks g1 (and e1: in check)
  EXPECT_TRUE(castles().empty());
  SetUpFen("4k3/8/8/8/8/8/8/R3K2R w KQ -");
  EXPECT_EQ(castles(), (std::vector<Move>{BuildMove(e1, g1, king), BuildMove(e1, c1, king)}));
  SetUpFen("4k3/8/8/8/8/8/8/RN2K1NR w KQ -");
  // Here the knights on b1 and g1 stand in the way; no square on the first rank is attacked.
  EXPECT_TRUE(castles().empty());
  SetUpFen("1r2k3/8/8/8/8/8/8/R3K2R w KQ -");  // only b1 attacked: queen side still allowed
  // The rook crosses b1 but the king does not, so an attack on b1 is no obstacle.
  EXPECT_EQ(castles(), (std::vector<Move>{BuildMove(e1, g1, king), BuildMove(e1, c1, king)}));
  (void)a1, (void)d1, (void)f1, (void)h1;
}

TEST_F(MoveGenerationTest, EvasionCases) {
  // Double check: king moves only.
  SetUpFen("4k3/8/8/8/1b6/8/4r3/R3K3 w - -");
  for (Move move : Evasions(1)) EXPECT_EQ(MovePiece(move), king);
  // The king may not retreat along a checking slider's line.
  SetUpFen("4r1k1/8/8/8/4K3/8/8/8 w - -");
  // The king on e4 shields e3 from the rook on e8, so an attack test that leaves the king on the
  // board would take e3 for free. The next position has the same trap on a diagonal, with e1
  // behind the king on d2.
  for (Move move : Evasions(1)) EXPECT_NE(MoveTo(move), Sq("e3"));
  SetUpFen("6k1/8/8/8/1b6/8/3K4/8 w - -");
  for (Move move : Evasions(1)) EXPECT_NE(MoveTo(move), Sq("e1"));
  // King moves first, then the pieces, then pawn captures toward the a-file and the h-file.
  SetUpFen("4k3/8/8/8/8/4r3/3P1P2/2N1K3 w - -");
  // The king's step to e2 is missing because the rook attacks that square, while the knight may
  // block there.
  EXPECT_EQ(Evasions(1), (std::vector<Move>{BuildMove(e1, f1, king), BuildMove(e1, d1, king),
                                             BuildMove(c1, Sq("e2"), knight),
                                             BuildMove(Sq("f2"), Sq("e3"), pawn, rook),
                                             BuildMove(Sq("d2"), Sq("e3"), pawn, rook)}));
  // The pawn that has just checked by its double step can be taken en passant.
  SetUpFen("6k1/8/8/3Pp3/5K2/8/8/8 w - e6");
  // The capture lands on e6, which is neither the checker's square e5 nor a square between it and
  // the king, so it needs its own case.
  std::vector<Move> evasions = Evasions(1);
  EXPECT_NE(std::find(evasions.begin(), evasions.end(), BuildMove(Sq("d5"), Sq("e6"), pawn, pawn)), evasions.end());
  // A pawn may not block by pushing onto the checker.
  SetUpFen("6k1/8/8/8/8/2q5/2P5/4K3 w - -");
  for (Move move : Evasions(1)) EXPECT_FALSE(MovePiece(move) == pawn && MoveTo(move) == Sq("c3"));
  SetUpFen("6k1/8/8/8/2q5/8/2P5/5K2 w - -");
  // The double step from c2 would land on the queen itself, and this confirms that the position
  // really is a check.
  EXPECT_TRUE(InCheck(1));
  for (Move move : Evasions(1)) EXPECT_FALSE(MovePiece(move) == pawn && MoveTo(move) == Sq("c4"));
  SetUpFen("6k1/8/8/q7/8/8/2P5/4K3 w - -");
  evasions = Evasions(1);
  // A pawn push to a square between the checker and the king has to be listed; here c3 lies on the
  // line from a5 to e1.
  EXPECT_NE(std::find(evasions.begin(), evasions.end(), BuildMove(Sq("c2"), Sq("c3"), pawn)), evasions.end());
}

// Over whole trees: in check, the evasions are exactly the legal moves; and a move
// word is playable exactly when the generators give it (king captures aside).
TEST_F(MoveGenerationTest, EvasionsAndPlayabilityAgreeWithTheFullLists) {
  const char* const positions[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
      "8/8/8/2k5/3Pp3/8/8/4K2Q b - d3",
  };
  // The fixed seed makes a failing run repeatable, and plain remainders are used because the
  // standard fixes the engine's output but not that of its distributions.
  std::mt19937 random(12345);
  SearchBlock* root = Root();
  int checked_positions = 0, evasion_mismatches = 0, playable_mismatches = 0, words = 0;
  for (const char* fen : positions) {
    SetUpFen(fen);
    TreeWalk walk;
    walk.at_node = [&](int ply, int side) {
      std::vector<Move> pseudo = PseudoLegalMoves(root, ply, side);
      const Position& position = root->position;
      if (SideAttacksSquare(root, side ? position.white_king : position.black_king, side ^ 1)) {
        checked_positions++;
        std::vector<Move> legal;
        for (Move move : pseudo)
          if (MoveIsLegal(root, ply, move, side)) legal.push_back(move);
        Move list[256];
        std::vector<Move> evasions(list, ListEvasions(root, ply, side, list));
        // The two lists come in different orders, so both are sorted before the comparison.
        // Duplicates survive sorting, so a move listed twice also counts as a mismatch.
        std::sort(legal.begin(), legal.end());
        std::sort(evasions.begin(), evasions.end());
        if (legal != evasions && evasion_mismatches++ == 0) ADD_FAILURE() << fen << ": evasions differ at ply " << ply;
      }
      // Captures of the king may be generated but must never be playable, so they are left out of
      // the expected set and stay among the trials.
      std::set<Move> listed;
      for (Move move : pseudo)
        if (MoveCaptured(move) != king) listed.insert(move);
      // The generated moves test that good words are accepted; the 24 made-up words added below
      // mostly test that bad ones are refused.
      std::vector<Move> trials(pseudo.begin(), pseudo.end());
      for (int k = 0; k < 24; k++) {
        Move word;
        if (k % 3 == 0 && !pseudo.empty()) {
          // A listed move with one field changed.
          word = pseudo[random() % pseudo.size()];
          int shift = std::vector<int>{0, 6, 12, 15, 18}[random() % 5];
          // The two square fields, at shifts 0 and 6, are six bits wide; piece, captured man and
          // promotion take three bits each. For shift 12 the cleared bits are 7 << 12. The new
          // value may equal the old one, and then the word is still in the list.
          int width = shift < 12 ? 6 : 3;
          word = (word & ~(((1u << width) - 1) << shift)) | (random() % (1u << width)) << shift;
        } else {
          int from = random() % 64;
          int to = random() % 64;
          // Black men are stored as negative numbers, hence abs. Using the real piece, and usually
          // the real captured man, lets many words get past the simple board checks and reach the
          // finer rules.
          int piece = position.board[from] ? std::abs(position.board[from]) : random() % 8;
          int captured = random() % 4 ? std::abs(position.board[to]) : random() % 8;
          int promote = random() % 5 ? 0 : random() % 8;
          word = BuildMove(from, to, piece, captured, promote);
        }
        // The fields end at bit 20, so about one word in fifty gets a stray bit from 21 to 31.
        // Such a word is in no list and must be refused.
        if (random() % 50 == 0) word |= 1u << (21 + random() % 11);
        trials.push_back(word);
      }
      for (Move word : trials) {
        words++;
        bool playable = MoveIsPlayable(root, ply, side, word);
        // The list decides what is expected, so a random word that happens to be a real move is
        // handled correctly.
        if (playable != (listed.count(word) > 0) && playable_mismatches++ < 5)
          ADD_FAILURE() << fen << ": move word " << word << " playable " << playable << " at ply " << ply;
      }
    };
    root->ply_status[1] = root->ply_status[0];
    walk.Walk(root, 1, 2, wtm);
  }
  EXPECT_EQ(evasion_mismatches, 0);
  EXPECT_EQ(playable_mismatches, 0);
  // These minimums keep the test from passing merely because few checks or words were tried.
  EXPECT_GT(checked_positions, 50);
  EXPECT_GT(words, 10000);
}

TEST_F(MoveGenerationTest, PlayabilityOfStoredMoves) {
  // The piece has moved away, the path is blocked, a king capture.
  SetUpFen("4k3/8/8/8/8/8/4P3/R3K2R w KQ -");
  EXPECT_TRUE(MoveIsPlayable(Root(), 0, 1, BuildMove(a1, Sq("a8"), rook)));
  // No man stands on b1, and on h1 the man is a rook, not a bishop. Next come a king step of two
  // ranks and a promotion far from the last rank.
  EXPECT_FALSE(MoveIsPlayable(Root(), 0, 1, BuildMove(b1, Sq("b8"), rook)));
  EXPECT_FALSE(MoveIsPlayable(Root(), 0, 1, BuildMove(h1, Sq("h8"), bishop)));
  EXPECT_FALSE(MoveIsPlayable(Root(), 0, 1, BuildMove(e1, Sq("e3"), king)));
  EXPECT_FALSE(MoveIsPlayable(Root(), 0, 1, BuildMove(Sq("e2"), Sq("e4"), pawn, 0, queen)));
  EXPECT_TRUE(MoveIsPlayable(Root(), 0, 1, BuildMove(e1, g1, king)));
  EXPECT_TRUE(MoveIsPlayable(Root(), 0, 1, BuildMove(e1, c1, king)));
  SetUpFen("4k3/8/8/8/8/8/8/RN2K2R w KQ -");
  // The king's own path over d1 is free, but the knight on b1 blocks the rook.
  EXPECT_FALSE(MoveIsPlayable(Root(), 0, 1, BuildMove(e1, c1, king)));
  // After an illegal reply the king can be taken: listed, but never playable.
  SetUpFen("k7/8/8/8/8/8/8/1R2K3 b - -");
  // PlayMove carries out the move although the king steps onto the file of the rook on b1;
  // legality is left to a separate test.
  PlayMove(Root(), 0, BuildMove(Sq("a8"), Sq("b8"), king), 0);
  Move list[256];
  std::vector<Move> captures(list, ListCaptures(Root(), 1, 1, list));
  Move king_capture = BuildMove(b1, Sq("b8"), rook, king);
  EXPECT_NE(std::find(captures.begin(), captures.end(), king_capture), captures.end());
  EXPECT_FALSE(MoveIsPlayable(Root(), 1, 1, king_capture));
  TakeBackMove(Root(), 0, BuildMove(Sq("a8"), Sq("b8"), king), 0);
  // Two files from anywhere but the home square is no castling.
  SetUpFen("4k3/8/8/8/8/8/8/3K3R w - -");
  EXPECT_FALSE(MoveIsPlayable(Root(), 0, 1, BuildMove(d1, f1, king)));
}

}  // namespace
