// Developer programs: an engine record, a root block and the board's
// start-up tables, without the rest of the engine's start-up.
#pragma once
#include <cstdlib>

#include "driver/driver.h"

inline SearchBlock* SetUpStandaloneEngine() {
  engine_state = static_cast<EngineState*>(calloc(1, sizeof(EngineState)));
  SearchBlock* root = static_cast<SearchBlock*>(calloc(1, sizeof(SearchBlock)));
  engine_state->search_blocks[0] = root;
  SetSearchDefaults();
  BuildBitTables();
  BuildMagicAttacks();
  BuildSquareSets();
  DrawHashKeys();
  BuildAttackTables();
  return root;
}
