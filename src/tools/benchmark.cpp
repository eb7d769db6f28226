/*
 * Searches six fixed positions in turn with the engine's own iterative search and logs the summed
 * nodes, the node rate and the elapsed time. Settings that would change the searches are saved,
 * replaced for the run and put back at the end. The game in progress is not kept: each position is
 * loaded over the root block, and the run ends with a reset for a new game.
 */
#include <cstdio>

#include "book/book.h"
#include "driver/driver.h"
#include "search/search.h"
#include "tools/tools.h"

struct BenchPosition {
  const char* placement;
  const char* side;
  const char* castling;
  int depth;
};

static const BenchPosition bench_positions[6] = {
    {"3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5", "w", "-", 13},
    {"rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R", "w", "KQkq", 13},
    {"4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8", "w", "-", 16},
    {"r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1", "b", "-", 13},
    {"2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1", "b", "-", 14},
    {"r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1", "b", "kq", 13},
};

void RunBenchmark() {
  EngineState& s = *engine_state;
  SearchBlock* root = s.search_blocks[0];
  int saved_fixed_time = s.fixed_move_time;
  int saved_depth_limit = search_depth_limit;
  int saved_display = s.display_mask;
  FILE* saved_book = book_bin_handle;
  FILE* saved_start_book = start_book;
  s.fixed_move_time = 90000;
  s.display_mask = 1;
  // The book files are only set aside, not closed, so the same open handles return after the run.
  book_bin_handle = nullptr;
  start_book = nullptr;
  LogPrint(4095, "Running benchmark. . .\n");
  printf(".");
  fflush(stdout);
  uint64_t total_nodes = 0;
  uint64_t total_time = 0;
  for (int i = 0; i < 6; i++) {
    const BenchPosition& position = bench_positions[i];
    const char* fields[3] = {position.placement, position.side, position.castling};
    LoadFenPosition(root, &root->ply_status[0], 3, fields, 0);
    search_depth_limit = position.depth;
    // Entries from the position before would make the node count depend on the order of the table.
    WipeHashTables();
    // A line left from an earlier game would seed the search and change its count.
    previous_pv.path_depth = 0;
    previous_pv.pathl = 0;
    s.engine_thinking = 1;
    // The position was loaded into ply 0, but the search starts at ply 1.
    root->ply_status[1] = root->ply_status[0];
    DeepenIteratively(wtm, 1, 0);
    s.engine_thinking = 0;
    total_nodes += root->node_count;
    total_time += s.engine_move_end - s.engine_move_start;
    printf(i < 5 ? "." : "\n");
    fflush(stdout);
  }
  LogPrint(4095, "Total nodes: %llu\n", static_cast<unsigned long long>(total_nodes));
  // Times are in hundredths of a second: 500000 nodes in 250 units give 500000 / 2.5 = 200000.
  LogPrint(4095, "Raw nodes per second: %f\n", total_nodes / (total_time / 100.0));
  LogPrint(4095, "Total elapsed time: %f\n", total_time / 100.0);
  test_exit_count = 99;
  s.display_mask = saved_display;
  search_depth_limit = saved_depth_limit;
  book_bin_handle = saved_book;
  start_book = saved_start_book;
  s.fixed_move_time = saved_fixed_time;
  ReturnToStandardInput();
  ResetForNewGame(0);
}
