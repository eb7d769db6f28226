// The search limits, posting and the benchmark.
#include <cstdlib>

#include "driver/commands.h"
#include "search/search.h"
#include "tools/tools.h"

static int SetDepthLimit(const char* usage) {
  if (token_count < 2) {
    printf("%s", usage);
    return 1;
  }
  int depth = ReadInteger(tokens[1]);
  // Zero and negative depths both become 0, so the limit is never negative.
  search_depth_limit = depth > 0 ? depth : 0;
  LogPrint(128, "search depth set to %d.\n", search_depth_limit);
  return 1;
}

int RunSearchDepthCommand(SearchBlock* block) { return SetDepthLimit("usage:  sd <depth>\n"); }
int RunDepthCommand(SearchBlock* block) { return SetDepthLimit("usage:  depth <n>\n"); }

int RunSearchNodesCommand(SearchBlock* block) {
  if (token_count < 2) {
    printf("usage:  sn <nodes>\n");
    return 1;
  }
  int nodes = ReadInteger(tokens[1]);
  // Negative counts become 0 before the cast, which would otherwise turn them into huge unsigned
  // limits.
  search_nodes_limit = nodes > 0 ? static_cast<uint64_t>(nodes) : 0;
  LogPrint(128, "search nodes set to %d.\n", static_cast<int>(search_nodes_limit));
  // Setting a node limit also turns pondering off; a command such as hard enables it again.
  ponder_enabled = 0;
  return 1;
}

int RunSearchTimeCommand(SearchBlock* block) {
  if (token_count < 2) {
    printf("usage:  st <time>\n");
    return 1;
  }
  // A negative or absurd time would turn the budget upside down.
  double seconds;
  // clock_limit is in hundredths of a second, hence the division; a refused value leaves the old
  // time in place.
  if (!ReadFractionClamped(tokens[1], 0, clock_limit / 100.0, "the search time", &seconds)) return 1;
  // Kept in hundredths: st 2.5 stores 250.
  engine_state->fixed_move_time = static_cast<int>(seconds * 100);
  LogPrint(128, "search time set to %.2f.\n", engine_state->fixed_move_time / 100.0);
  return 1;
}

int RunPostCommand(SearchBlock* block) {
  post_mode = 1;
  return 1;
}

int RunNoPostCommand(SearchBlock* block) {
  post_mode = 0;
  return 1;
}

int RunBenchCommand(SearchBlock* block) {
  RunBenchmark();
  return 1;
}
