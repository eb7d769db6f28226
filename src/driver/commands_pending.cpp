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

// Search, thread, hash-table and tablebase commands.
int RunCacheCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunEgtbCommand(SearchBlock* block) { return ReportCommandPending(1); }

// Evaluation terms and personality files.
int RunEvaluationCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunPersonalityCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunScoreCommand(SearchBlock* block) { return ReportCommandPending(1); }

// Display, information and help commands.
int RunAlarmCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunAnsiCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunDisplayCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunHelpCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunInfoCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunOutputCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunSpeechCommand(SearchBlock* block) { return ReportCommandPending(1); }

// PGN output and game input.
int RunHistoryCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunPgnTagCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunReadCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunSaveGameCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunTagsCommand(SearchBlock* block) { return ReportCommandPending(1); }

// Opponent, book, draw and resignation commands.
int RunBookWeightsCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunBookCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunBookCreateCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunLearnCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunListCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunShowCommand(SearchBlock* block) { return ReportCommandPending(1); }
