// Commands whose work is still to come. Each answers with the result its
// table row gives while the engine is idle, so abbreviations and the move
// fallback behave as they will; later work replaces single definitions.
#include "driver/commands.h"

int ReportCommandPending(int result) {
  if (result != 0) {
    printf("%s: not available yet.\n", matched_keyword);
    fflush(stdout);
  }
  return result;
}

// Tools.
int RunAnnotateCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunTestCommand(SearchBlock* block) { return ReportCommandPending(1); }

