/*
 * Solves kqk and krk exactly, writes the results as table files and checks that probing and the
 * line display agree with them. The solved bytes are static and computed once for the suite. A
 * case first calls WriteTables, which writes and registers the files in its own directory, and
 * then sets up a position to probe or to display. Comparing plain and compressed files this way
 * also runs the compressor and the decoder against each other.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "egtb/egtb_fixture.h"
#include "egtb/table_solver.h"
#include "egtb/table_writer.h"

namespace {

class SolvedTablesTest : public TablebaseFilesTest {
 protected:
  // gtest calls this once before the first case, so the solving is done a single time.
  // PrepareIndexTables comes first because the solver converts between indexes and placements.
  static void SetUpTestSuite() {
    PrepareIndexTables();
    SolveKingPieceKing(FindTable("kqk"), &kqk_white, &kqk_black, &kqk_longest);
    SolveKingPieceKing(FindTable("krk"), &krk_white, &krk_black, &krk_longest);
  }
  // Writes the same four tables either plain or with ".emd" added to each name. A second call in
  // one test adds the other kind beside the first.
  void WriteTables(bool compressed) {
    const char* suffix = compressed ? ".emd" : "";
    auto write = [&](const char* name, const std::string& bytes) {
      WriteBytes(Path(std::string(name) + suffix), compressed ? CompressTable(bytes) : bytes);
    };
    write("kqk.nbw", kqk_white);
    write("kqk.nbb", kqk_black);
    write("krk.nbw", krk_white);
    write("krk.nbb", krk_black);
    Register();
    tb_ready = 1;
  }
  int ProbeFen(const char* fen) {
    SetUpFen(fen);
    // The probe below is made at ply 1, so that ply needs the status which belongs to the position
    // just set up.
    Root()->ply_status[1] = Root()->ply_status[0];
    int score = 0;
    EXPECT_TRUE(ProbeTablebase(Root(), 1, wtm, &score)) << fen;
    return score;
  }
  static std::string kqk_white, kqk_black, krk_white, krk_black;
  static int kqk_longest, krk_longest;
};
std::string SolvedTablesTest::kqk_white, SolvedTablesTest::kqk_black, SolvedTablesTest::krk_white,
    SolvedTablesTest::krk_black;
int SolvedTablesTest::kqk_longest, SolvedTablesTest::krk_longest;

// The longest wins are the known ten and sixteen moves.
TEST_F(SolvedTablesTest, LongestMates) {
  EXPECT_EQ(kqk_longest, 10);
  EXPECT_EQ(krk_longest, 16);
}

// Shows how stored bytes turn into scores. Mate in one is stored as 126 and scores 32766. Mated is
// -126 and scores -32768, and mated after one move is -125 and scores -32766, so one move is worth
// 2 points.
TEST_F(SolvedTablesTest, ProbesGiveMateDistances) {
  for (bool compressed : {false, true}) {
    WriteTables(compressed);
    EXPECT_EQ(ProbeFen("k7/7Q/1K6/8/8/8/8/8 w - - 0 1"), 32766) << compressed;    // mate next move
    EXPECT_EQ(ProbeFen("k7/2Q5/1K6/8/8/8/8/8 b - - 0 1"), 0) << compressed;       // stalemate
    EXPECT_EQ(ProbeFen("k6Q/8/1K6/8/8/8/8/8 b - - 0 1"), -32768) << compressed;  // checkmated
    EXPECT_EQ(ProbeFen("K7/7q/1k6/8/8/8/8/8 b - - 0 1"), 32766) << compressed;    // colours swapped
    EXPECT_EQ(ProbeFen("8/8/8/8/8/2k5/2Q5/6K1 b - - 0 1"), 0) << compressed;      // the king takes
    EXPECT_EQ(ProbeFen("k7/8/1K6/8/8/8/8/7R b - - 0 1"), -32766) << compressed;   // mated after Kb8
  }
}

TEST_F(SolvedTablesTest, LineDisplayEndsInMate) {
  WriteTables(false);
  SetUpFen("8/8/8/3k4/8/8/8/4K2R w - - 0 1");
  Root()->ply_status[0].castle_status[0] = Root()->ply_status[0].castle_status[1] = 0;
  uint64_t key = Root()->position.hash_key;
  // Bit 0x40 switches move numbers on; without it the line starts with a space, as
  // LineDisplayCases shows.
  engine_state->display_mask |= 0x40;
  engine_state->game_move_number = 41;
  StandardOutputCapture capture;
  ShowTablebaseLine(Root(), wtm);
  std::string text = capture.Finish();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(text.rfind("41. ", 0), 0u) << text;
  EXPECT_NE(text.find("#\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("#!"), std::string::npos);
  // Each line, taken without its newline, may have at most 79 characters.
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 79u) << text;
  EXPECT_GT(text.find('\n'), 60u);  // a long line wraps near its end only
  // Showing the line must leave the position and the side to move as they were.
  EXPECT_EQ(Root()->position.hash_key, key);
  EXPECT_EQ(wtm, 1);
}

TEST_F(SolvedTablesTest, LineDisplayCases) {
  WriteTables(false);
  engine_state->game_move_number = 41;
  struct {
    const char* fen;
    int numbers;
    const char* start;  // the text up to the mating piece; empty when nothing is printed
  } cases[] = {
      {"k7/7Q/1K6/8/8/8/8/8 w - - 0 1", 1, "41. Q"},
      {"k7/7Q/1K6/8/8/8/8/8 w - - 0 1", 0, " Q"},
      {"8/8/8/8/8/8/8/K1k4q b - - 0 1", 1, "41. ... Q"},
      {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", 1, ""},  // castling rights
      {"4k3/8/8/8/8/8/8/3BK3 w - - 0 1", 1, ""},  // no table
  };
  for (auto& c : cases) {
    SetUpFen(c.fen);
    engine_state->display_mask = c.numbers ? 0x40 : 0;
    StandardOutputCapture capture;
    ShowTablebaseLine(Root(), wtm);
    std::string text = capture.Finish();
    if (!*c.start) {
      EXPECT_EQ(text, "") << c.fen;
      continue;
    }
    EXPECT_EQ(text.rfind(c.start, 0), 0u) << c.fen << ": " << text;
    // Several queen moves mate in the first position, so the length is checked and not the square.
    // For " Q" the text is " Qh8#\n": two characters plus four.
    EXPECT_EQ(text.size(), strlen(c.start) + 4) << c.fen << ": " << text;  // one move: "Qh8#\n"
    EXPECT_EQ(text.substr(text.size() - 2), "#\n") << text;
  }
}

}  // namespace
