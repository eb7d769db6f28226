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

// Protocol commands.
int RunProgressCommand(SearchBlock* block) { return ReportCommandPending(XboardOnlyResult()); }
int RunAcceptedCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunRejectedCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunBeepCommand(SearchBlock* block) { return ReportCommandPending(XboardOnlyResult()); }
int RunBogusCommand(SearchBlock* block) { return ReportCommandPending(XboardOnlyResult()); }
int RunRandomCommand(SearchBlock* block) { return ReportCommandPending(XboardOnlyResult()); }
int RunBookLineCommand(SearchBlock* block) { return ReportCommandPending(XboardOnlyResult()); }
int RunPingCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunProtoverCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunHintCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunIcsCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunChannelCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunKibitzCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunWhisperCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunResultCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunVariantCommand(SearchBlock* block) { return ReportCommandPending(-1); }
int RunMoveNowCommand(SearchBlock* block) { return ReportCommandPending(1); }

// Tools.
int RunAnalyzeCommand(SearchBlock* block) { return ReportCommandPending(1); }

// Time-control commands.
int RunClockCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunFlagCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunLevelCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunOperatorCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunOpponentTimeCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunSetClocksCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunSurplusCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunTimeCommand(SearchBlock* block) { return !xboard_mode && !ics_mode && EngineIsBusy() ? 2 : ReportCommandPending(1); }
int RunTimeBookCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunTimeLeftCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunTimeTrialCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunUsageCommand(SearchBlock* block) { return ReportCommandPending(1); }

// Search, thread, hash-table and tablebase commands.
int RunEasyCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunHardCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunPonderCommand(SearchBlock* block) { return ReportCommandPending(1); }

// Opponent, book, draw and resignation commands.
int RunComputerCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunDrawCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunModeCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunNameCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunRatingCommand(SearchBlock* block) { return ReportCommandPending(1); }
int RunResignCommand(SearchBlock* block) { return ReportCommandPending(1); }
