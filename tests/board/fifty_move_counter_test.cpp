// The half-move counter of a FEN: read where it stands, whatever fields come
// before it; anything that is no count leaves the count at 0.
#include <string>

#include "board/board.h"
#include "support/board_fixture.h"

namespace {

class SetUpHalfMoveCounter : public BoardTest {
 protected:
  int CounterAfterSetUp(const std::string& fen) {
    StandardOutputCapture capture;
    SetUpFen(fen);
    EXPECT_EQ(capture.Finish(), "") << fen;
    return Root()->ply_status[0].rule50_count;
  }
};

TEST_F(SetUpHalfMoveCounter, ReadFromTheFieldsOfAnyShape) {
  const struct {
    const char* rest;  // after the rook ending's placement
    int counter;
  } cases[] = {
      {"w - - 96 80", 96},
      {"w - -", 0},
      {"w - - 0 1", 0},
      {"w - 96 80", 96},  // no en-passant field
      {"w 96 80", 96},    // no castling field either
      {"w - - 150 90", 150},
      {"w - - 255 1", 255},
      // A count past what a status holds is the largest it holds, as a long game's is.
      {"w - - 99999999999999999999 1", 255},
      {"w - - -5 80", 0},
      {"w - - x 80", 0},
      {"w - - 12abc 1", 0},
      {"w - - bm Ra8", 0},  // a test suite's operation
  };
  for (const auto& c : cases)
    EXPECT_EQ(CounterAfterSetUp(std::string("8/8/8/4k3/8/8/8/R3K3 ") + c.rest), c.counter) << c.rest;
  EXPECT_EQ(CounterAfterSetUp("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2"), 0);
  EXPECT_EQ(Root()->ply_status[0].enpassant_square, 43);
}

TEST_F(SetUpHalfMoveCounter, StoredStartKeepsItsCount) {
  const struct {
    const char* stored;
    int counter;
    int enpassant;
  } cases[] = {
      {"8/8/8/4k3/8/8/8/R3K3 w  - 96", 96, 0},
      {"4k3/8/8/3pP3/8/8/8/4K3 w  - d6 3", 3, 43},
      {"8/8/8/4k3/8/8/8/R3K3 b  -", 0, 0},
  };
  for (const auto& c : cases) {
    CopyBoundedText(start_fen, c.stored, sizeof start_fen);
    SetInitialPosition(Root(), &Root()->ply_status[0]);
    EXPECT_EQ(Root()->ply_status[0].rule50_count, c.counter) << c.stored;
    EXPECT_EQ(Root()->ply_status[0].enpassant_square, c.enpassant) << c.stored;
  }
  start_fen[0] = 0;
}

}  // namespace
