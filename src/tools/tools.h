// Analysis and test tools: analyze mode, annotation, test suites, the
// evaluation symmetry test, perft and the benchmark.
#pragma once

// Searches the six benchmark positions to their fixed depths and reports the node rate.
void RunBenchmark();
