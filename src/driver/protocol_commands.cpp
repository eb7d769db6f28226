#include "driver/commands.h"
#include "platform/console.h"

int RunXboardCommand(SearchBlock* block) {
  if (xboard_mode) return 1;
  IgnoreInterruptSignal();
  xboard_mode = 1;
  EngineState& state = *engine_state;
  state.display_mask &= 0xf40;
  ansi_enabled = 0;
  int cpus = state.thread_limit > 1 ? state.thread_limit : 1;
  printf("\n");
  printf("tellicsnoalias set 1 Tolven v%s (%d cpus)\n", version_text, cpus);
  printf("tellicsnoalias kibitz Hello from Tolven v%s! (%d cpus)\n", version_text, cpus);
  fflush(stdout);
  return 1;
}
