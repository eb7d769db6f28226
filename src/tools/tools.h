// Analysis and test tools: analyze mode, annotation, test suites, the
// evaluation symmetry test, perft and the benchmark.
#pragma once
#include <cstdint>

struct SearchBlock;

// Leaf paths counted by the last RunPerft.
extern uint64_t perft_count;
// Adds to perft_count the legal move sequences of length depth, moves made from ply on.
void RunPerft(SearchBlock* block, int ply, int depth, int side);
