// The thread commands: how many threads search and where they split.
#include <algorithm>

#include "driver/commands.h"
#include "search/search.h"

int RunThreadsCommand(SearchBlock* block) {
  if (token_count < 2) {
    printf("usage:  smpmt=<threads>\n");
    return 1;
  }
  if (EngineIsBusy()) return 3;
  EngineState& s = *engine_state;
  s.thread_limit = std::max(ReadInteger(tokens[1]), 0);
  if (s.thread_limit > 8) {
    LogPrint(4095, "ERROR - Tolven was compiled with CPUS=%d.", 8);
    LogPrint(4095, "  mt can not exceed this value.\n");
    s.thread_limit = 8;
  }
  if (s.thread_limit == 0)
    LogPrint(128, "parallel threads disabled.\n");
  else
    LogPrint(128, "max threads set to %d\n", s.thread_limit);
  // Threads beyond the new count end now, before any search could restart them.
  EndHelperThreads(std::max(s.thread_limit, 1));
  return 1;
}

// A number setting with its usage text; returns 0 when the argument is missing.
static int ReadSettingArgument(const char* usage, int* value) {
  if (token_count < 2) {
    printf("%s", usage);
    return 0;
  }
  *value = ReadInteger(tokens[1]);
  return 1;
}

int RunSmpGroupCommand(SearchBlock* block) {
  int value;
  if (!ReadSettingArgument("usage:  smpgroup <threads>\n", &value)) return 1;
  engine_state->split_group_size = value;
  LogPrint(128, "maximum thread group size set to %d\n", value);
  return 1;
}

int RunSmpMinCommand(SearchBlock* block) {
  int value;
  if (!ReadSettingArgument("usage:  smpmin <plies>\n", &value)) return 1;
  // The split test multiplies the depth by it.
  if (value < 0 || value > 100) {
    printf("ERROR.  the minimum thread depth must be from 0 to 100\n");
    return 1;
  }
  engine_state->split_depth_percent = value;
  LogPrint(128, "minimum thread depth set to %d%%\n", value);
  return 1;
}

int RunSmpNiceCommand(SearchBlock* block) {
  int value;
  if (!ReadSettingArgument("usage:  smpnice 0|1\n", &value)) return 1;
  engine_state->end_idle_threads = value;
  LogPrint(128, value ? "SMP terminate extra processes when idle\n" : "SMP keep extra processes when idle\n");
  return 1;
}

int RunSmpRootCommand(SearchBlock* block) {
  int value;
  if (!ReadSettingArgument("usage:  smproot 0|1\n", &value)) return 1;
  engine_state->split_at_root = value;
  LogPrint(128, value ? "SMP search split at ply >= 1\n" : "SMP search split at ply > 1\n");
  return 1;
}
