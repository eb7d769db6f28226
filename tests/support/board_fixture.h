// Unit tests on positions: the board tables built once, the engine record
// fresh for every test, and FEN set-up from one line of text.
#pragma once
#include <string>

#include "support/engine_state_fixture.h"

// Builds every start-up table of the board once per test process.
void BuildBoardTables();

class BoardTest : public EngineStateTest {
 protected:
  void SetUp() override;
  SearchBlock* Root() const { return engine_state->search_blocks[0]; }
  // Splits the text at blanks and sets it up with LoadFenPosition (from a command).
  void SetUpFen(const std::string& fen);
};
