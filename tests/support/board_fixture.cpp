/*
 * Builds the board tables once per process and starts each test from the initial position, which
 * SetUpFen can replace with one given as FEN text.
 */
#include "support/board_fixture.h"

#include <sstream>
#include <vector>

void BuildBoardTables() {
  static bool built = false;
  if (built) return;
  built = true;
  BuildBitTables();
  BuildMagicAttacks();
  BuildSquareSets();
  DrawHashKeys();
  BuildAttackTables();
}

void BoardTest::SetUp() {
  EngineStateTest::SetUp();
  BuildBoardTables();
  start_fen[0] = 0;
  SearchBlock* root = Root();
  SetInitialPosition(root, &root->ply_status[0]);
  root->move_list_end[0] = root->move_store;
  root->move_list_end[1] = root->move_store;
}

void BoardTest::SetUpFen(const std::string& fen) {
  std::istringstream words(fen);
  std::vector<std::string> parts;
  for (std::string word; words >> word;) parts.push_back(word);
  // These pointers borrow from parts, which must be complete first: growing it later could move
  // the strings.
  std::vector<const char*> fields;
  for (const auto& part : parts) fields.push_back(part.c_str());
  LoadFenPosition(Root(), &Root()->ply_status[0], static_cast<int>(fields.size()), fields.data(), 0);
}
