// Helpers of the tablebase tests: square lists from text, table numbers by name.
#pragma once
#include <string>

#include "egtb/egtb.h"

struct SquareLists {
  int white[square_list_size];
  int black[square_list_size];
};

// Men as "Ke1 Ra1 Pe2" (piece letter and square) for each colour.
SquareLists MakeSquareLists(const std::string& white, const std::string& black);
int SquareFromText(const char* text);
int FindTable(const char* name);
// Builds the index tables once.
void PrepareIndexTables();
