// Analysis and test tools: the evaluation symmetry test, perft, the benchmark,
// analyze mode, annotation and test suites.
#pragma once
#include "board/board.h"

// Scores every position of the file as read and mirrored; reports those whose
// four scores differ.
void RunEvalTest(SearchBlock* block, const char* file_name);

// Both work on the root block. Mirror the game position: ranks with colours swapped (and the side to move
// and castling rights with them), or files.
void FlipRootBoard(SearchBlock* block);
void FlopRootBoard(SearchBlock* block);
