#include "eval/eval.h"

// Indexed by piece type; kings carry no material value.
int piece_values[7] = {0, 100, 325, 325, 500, 970, 0};
