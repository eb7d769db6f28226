// A small retrograde solver for the tests: the exact values of a king and one
// piece against the bare king, as table files hold them.
#pragma once
#include <string>

// The one-byte files of table (kqk, krk, kbk, knk) for white to move and
// black to move; the longest mate in moves goes to *longest.
void SolveKingPieceKing(int table, std::string* white_file, std::string* black_file, int* longest);
