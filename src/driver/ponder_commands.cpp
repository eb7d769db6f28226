// Pondering on and off, and the move to ponder on.
#include <cstring>

#include "driver/commands.h"
#include "search/search.h"

// Returning 1 tells the input handler that the line is done, so a running search goes on.
static int SetPondering(int enabled) {
  ponder_enabled = enabled;
  LogPrint(128, enabled ? "pondering enabled.\n" : "pondering disabled.\n");
  return 1;
}

int RunHardCommand(SearchBlock* block) { return SetPondering(1); }
int RunEasyCommand(SearchBlock* block) { return SetPondering(0); }

int RunPonderCommand(SearchBlock* block) {
  if (token_count < 2) {
    printf("usage:  ponder off|on|<move>\n");
    return 1;
  }
  if (strcmp(tokens[1], "on") == 0) return SetPondering(1);
  if (strcmp(tokens[1], "off") == 0) return SetPondering(0);
  // Any other word is read as a move for the side to move; one that yields no move leaves
  // ponder_move at zero.
  ForgetPrediction();
  ponder_move = SanToMove(block, tokens[1], 0, wtm, 0, 0);
  return 1;
}
