#include <cstdlib>

#include "driver/driver.h"

void ExitProgram(int exit_code) {
  if (engine_state) {
    engine_state->stop_search = 1;
    engine_state->threads_exit = 1;
  }
  fflush(stdout);
  exit(exit_code);
}
