// Index to position, the inverse of the index functions, for the tests: it
// finds the last legal index of a table side and checks that distinct
// placements get distinct indexes.
#pragma once
#include <cstdint>

#include "egtb/egtb_fixture.h"

struct Placement {
  SquareLists lists;
  int ep_square;  // no_ep_square for none
};

// Number of index values of the table side (the en-passant region included).
uint64_t IndexRange(int table, int side);
// The placement (in the index functions' normalised frame) whose index is
// index; false when the digits name no placement.
bool DecodeTableIndex(int table, int side, uint64_t index, Placement* placement);
// Distinct squares, kings apart, the side not to move not in check, and a
// sound en-passant square. side is the table side to move.
bool PlacementIsLegal(int table, int side, const Placement& placement);
// 1 + the largest index of a legal placement.
uint64_t CountTableEntries(int table, int side);
// Per-kind square sets of both colours, for comparing placements.
bool SamePlacement(int table, const Placement& first, const Placement& second);
// Whether a man of the kind (1 pawn .. 5 queen) on from attacks target, lines
// blocked by occupied.
bool PieceAttacks(int kind, int from, int target, uint64_t occupied, int white_pawn);
