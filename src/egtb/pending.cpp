// Tablebase entry points still to be built: no table is ever found.
#include "egtb/egtb.h"

int tb_max_pieces = 0;

int ProbeTablebase(SearchBlock* block, int ply, int wtm, int* score) { return 0; }
