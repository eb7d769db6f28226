// Endgame tablebases: registration, the block cache and the probe.
#pragma once
#include "board/board.h"

// Most men of any table found; 0 while no tables are open.
extern int tb_max_pieces;

// 1 and the score (search scale, not yet shifted by ply) when a table covers the position; else 0.
int ProbeTablebase(SearchBlock* block, int ply, int wtm, int* score);
