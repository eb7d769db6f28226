// Developer program: times RunPerft on one position.
// Usage: perft_speed <depth> [FEN fields...]
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "standalone_engine.h"
#include "driver/driver.h"
#include "tools/tools.h"

int main(int argument_count, char** arguments) {
  int depth = argument_count > 1 ? atoi(arguments[1]) : 6;
  SearchBlock* root = SetUpStandaloneEngine();
  SetInitialPosition(root, &root->ply_status[0]);
  // The fields after the depth are handed on as the FEN. Without them the initial position set
  // above stays.
  if (argument_count > 2)
    LoadFenPosition(root, &root->ply_status[0], argument_count - 2, arguments + 2, 0);
  // The count starts at ply 1, so the status filled in for ply 0 has to be copied there.
  root->ply_status[1] = root->ply_status[0];
  root->move_list_end[0] = root->move_store;
  perft_count = 0;
  // The clock starts after the set-up, so table building is not part of the measured time.
  auto start = std::chrono::steady_clock::now();
  RunPerft(root, 1, depth, wtm);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  printf("depth %d: %llu paths in %.2f s (%.1f M/s)\n", depth, static_cast<unsigned long long>(perft_count), seconds,
         perft_count / seconds / 1e6);
  return 0;
}
