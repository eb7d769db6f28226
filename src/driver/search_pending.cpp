// Driver pieces the search calls whose full form is still to come.
#include "driver/driver.h"

char ics_channel_title[128] = "";

// No line is taken during a search yet: input waits for the game loop.
void HandleInputWhileSearching(SearchBlock* block) {
  if (engine_state->finding_ponder_move) engine_state->stop_search = 1;
}
