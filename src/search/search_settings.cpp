/*
 * Starting values of settings shared across the search, such as limits, reductions and extensions;
 * a node limit of 0 means no limit, and the atomic ones may change while other threads read them.
 */
#include "search/search.h"

int search_depth_limit = 0;
std::atomic<uint64_t> search_nodes_limit{0};
int trace_depth_limit = 0;
std::atomic<int> null_reduction_min{12};
std::atomic<int> null_reduction_max{16};
std::atomic<int> reduction_min_depth{4};
std::atomic<int> reduce_amount{4};
std::atomic<int> extension_check{4};
std::atomic<int> extension_onerep{3};
std::atomic<int> extension_mate{3};
int tb_piece_limit = 0;
int swindle_enabled = 1;
int swindle_mode = 0;
int tb_root_unconfirmed = 0;
Move forced_root_move = 0;
int test_exit_count = 99;
Move test_solutions[10];
int test_solution_count = 0;
int test_avoid_mode = 0;
