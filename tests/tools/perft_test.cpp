#include "tools/tools.h"

#include "search/search.h"
#include "support/board_fixture.h"

namespace {

class PerftTest : public BoardTest {
 protected:
  uint64_t Perft(int depth) {
    SearchBlock* root = Root();
    root->ply_status[1] = root->ply_status[0];
    root->move_list_end[0] = root->move_store;
    perft_count = 0;
    RunPerft(root, 1, depth, wtm);
    return perft_count;
  }
};

struct PerftCase {
  const char* fen;
  std::vector<uint64_t> counts;  // depth 1, 2, ...
};

// Published counts of the standard test positions.
const PerftCase published[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", {20, 400, 8902, 197281, 4865609}},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", {48, 2039, 97862, 4085603}},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", {14, 191, 2812, 43238, 674624}},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 264, 9467, 422333}},
    {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", {6, 264, 9467, 422333}},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379, 2103487}},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", {46, 2079, 89890, 3894594}},
};

TEST_F(PerftTest, PublishedCounts) {
  for (const auto& c : published) {
    SetUpFen(c.fen);
    for (size_t depth = 1; depth <= c.counts.size(); depth++)
      EXPECT_EQ(Perft(static_cast<int>(depth)), c.counts[depth - 1]) << c.fen << " depth " << depth;
  }
}

TEST_F(PerftTest, InCheckOnlyEvasionsCountAndThePositionIsKept) {
  // The pawn on d4 checks; exd3 en passant is one of the answers.
  SetUpFen("8/8/8/2k5/3Pp3/8/8/4K2Q b - d3");
  Position before = Root()->position;
  Move list[256];
  Move* end = ListEvasions(Root(), 0, 0, list);
  EXPECT_EQ(Perft(1), static_cast<uint64_t>(end - list));
  EXPECT_EQ(Perft(1), 9u);  // eight king moves and the capture en passant
  EXPECT_EQ(Root()->position.hash_key, before.hash_key);
  EXPECT_EQ(CountRecordFaults(Root(), &Root()->ply_status[0]), 0);
}

// A walk deeper than the move store can hold stops instead of writing past it.
TEST_F(PerftTest, DepthBeyondTheStoreCountsNothingBelowIt) {
  SearchBlock* root = Root();
  root->ply_status[1] = root->ply_status[0];
  root->move_list_end[0] = root->move_store + 5120 - 100;
  perft_count = 0;
  RunPerft(root, 1, 3, 1);
  EXPECT_EQ(perft_count, 0u);
  root->move_list_end[0] = root->move_store;
}

}  // namespace
