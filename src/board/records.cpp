/*
 * Tables indexed by piece type; signed_piece_code takes the side first.
 */
#include "board/board.h"

const int signed_piece_code[2][7] = {{0, -1, -2, -3, -4, -5, -6}, {0, 1, 2, 3, 4, 5, 6}};
const int piece_units[7] = {0, 1, 3, 3, 5, 9, 99};
const char piece_letters[8] = " PNBRQK";
