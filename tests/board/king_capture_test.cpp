// A king is never taken: the move readers refuse a capture of it even in a
// position that offers one.
#include <gtest/gtest.h>

#include "driver/driver.h"
#include "support/board_fixture.h"

namespace {

class KingCapture : public BoardTest {};

TEST_F(KingCapture, NoReaderAcceptsIt) {
  // Black to move in check; asked for white's moves, the queen could take the king.
  SetUpFen("7k/2K5/7Q/8/8/8/8/8 b - -");
  for (const char* text : {"Qxh8", "Qh8", "h6h8", "Qxh8#"}) {
    char work[16];
    CopyBoundedText(work, text, sizeof work);
    EXPECT_EQ(SanToMove(Root(), work, 0, 1, 1, 0), 0u) << text;
  }
  // Other moves of the same side still read.
  char quiet[] = "Qg6";
  EXPECT_NE(SanToMove(Root(), quiet, 0, 1, 1, 0), 0u);
}

}  // namespace
