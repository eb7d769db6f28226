// An engine record with the interpreter's word buffers, for command tests.
#pragma once
#include <cstdlib>
#include <cstring>

#include "support/board_fixture.h"
#include "support/engine_state_fixture.h"

class CommandTest : public EngineStateTest {
 protected:
  void SetUp() override {
    EngineStateTest::SetUp();
    // Commands that play or end games ask the move generator.
    BuildBoardTables();
    if (!tokens) tokens = static_cast<char(*)[token_size]>(calloc(token_buffers, token_size));
    command_source = stdin;
    xboard_mode = ics_mode = analysis_active = 0;
    force_mode = 0;
  }
  void TearDown() override {
    xboard_mode = 0;
    EngineStateTest::TearDown();
  }
  int Run(const char* line) {
    CopyBoundedText(command_line, line, sizeof command_line);
    return ExecuteCommand(engine_state->search_blocks[0]);
  }
};
