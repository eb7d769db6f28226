// Analysis and test tools: the evaluation symmetry test, perft, the benchmark,
// analyze mode, annotation and test suites.
#pragma once
#include <cstdint>

#include "board/board.h"

// ---- Perft -------------------------------------------------------------
// Leaf paths counted by the perft runs since it was last cleared.
extern uint64_t perft_count;

// Adds to perft_count the legal move sequences of length depth from the block's
// position, side to move, moves made from ply on. The list of ply starts at
// move_list_end[ply - 1]. A walk that would run past the move store or the ply
// arrays counts nothing below that point.
void RunPerft(SearchBlock* block, int ply, int depth, int side);

// ---- Evaluation symmetry test ------------------------------------------
// Scores every position of the file as read and mirrored; reports those whose
// four scores differ.
void RunEvalTest(SearchBlock* block, const char* file_name);

// ---- Benchmark ---------------------------------------------------------
// Searches the six benchmark positions to their fixed depths and reports the node rate.
void RunBenchmark();

// ---- Analyze mode ------------------------------------------------------
// Searches the game position until a line arrives, plays the moves typed for
// either side and runs commands, until "exit" or the end of input.
void RunAnalysisLoop();
