// The handlers of the keyword table, one per command (several keywords may
// share one). Each gets the root block and returns the command's result code.
#pragma once
#include "driver/driver.h"

using CommandHandler = int (*)(SearchBlock* block);

// The keyword of the table row being run (for messages of the handler).
extern const char* matched_keyword;
// Where a command writes: a file, or standard output.
struct CommandOutput {
  FILE* file;
  bool to_file;
  ReplacementFile replacement;
};
// The named file, or standard output for no name or an empty one; false (with
// the message) when the file cannot be opened or is one the engine has open.
bool OpenCommandOutput(CommandOutput* output, const char* name);
// Puts a file in place; false (with the message) when it could not be written in full.
bool FinishCommandOutput(CommandOutput* output);
// Whether path names a personality file being loaded.
bool IsPersonalityFileAt(const char* path);
// The result of a word that is a command only in xboard mode.
inline int XboardOnlyResult() { return xboard_mode ? 1 : 0; }

// Interpreter.
int RunNoOpCommand(SearchBlock* block);
// The keyword of a row of the command table, in its order; nullptr past the
// last row ("" for the row that takes a bare FEN placement).
const char* CommandTableKeyword(int index);

// Game and position commands.
int RunNewCommand(SearchBlock* block);
int RunForceCommand(SearchBlock* block);
int RunGoCommand(SearchBlock* block);
int RunPlayOtherCommand(SearchBlock* block);
int RunWhiteCommand(SearchBlock* block);
int RunBlackCommand(SearchBlock* block);
int RunResetCommand(SearchBlock* block);
int RunUndoCommand(SearchBlock* block);
int RunRemoveCommand(SearchBlock* block);
int RunSetBoardCommand(SearchBlock* block);
int RunWildCommand(SearchBlock* block);
int RunEditCommand(SearchBlock* block);
int RunFlipCommand(SearchBlock* block);
int RunFlopCommand(SearchBlock* block);
int RunMoveNumberCommand(SearchBlock* block);
// The board mirrored top to bottom with the colours and the side to move
// swapped ("flip"), or left to right ("flop"); the game record is left alone.
void MirrorBoardRanks(SearchBlock* block);
void MirrorBoardFiles(SearchBlock* block);
// Clears the game position's en-passant square when the side to move cannot
// take on it, as after a pass: a capture there would be no move of chess.
void DropUnusableEnPassant(SearchBlock* block);

// Files, directories, command files and tools.
int RunLogCommand(SearchBlock* block);
int RunPathCommand(SearchBlock* block);
int RunInputCommand(SearchBlock* block);
int RunLoadCommand(SearchBlock* block);
int RunExitCommand(SearchBlock* block);
int RunEndCommand(SearchBlock* block);
int RunBatchCommand(SearchBlock* block);
int RunPerfCommand(SearchBlock* block);
int RunPerftCommand(SearchBlock* block);
int RunAnalyzeCommand(SearchBlock* block);
int RunAnnotateCommand(SearchBlock* block);
int RunTestCommand(SearchBlock* block);
int RunEvtestCommand(SearchBlock* block);
int RunBenchCommand(SearchBlock* block);

// Protocol commands.
int RunXboardCommand(SearchBlock* block);
int RunProgressCommand(SearchBlock* block);
int RunAcceptedCommand(SearchBlock* block);
int RunRejectedCommand(SearchBlock* block);
int RunBeepCommand(SearchBlock* block);
int RunBogusCommand(SearchBlock* block);
int RunRandomCommand(SearchBlock* block);
int RunBookLineCommand(SearchBlock* block);
int RunPingCommand(SearchBlock* block);
int RunPostCommand(SearchBlock* block);
int RunNoPostCommand(SearchBlock* block);
int RunProtoverCommand(SearchBlock* block);
int RunHintCommand(SearchBlock* block);
int RunIcsCommand(SearchBlock* block);
int RunChannelCommand(SearchBlock* block);
int RunKibitzCommand(SearchBlock* block);
int RunWhisperCommand(SearchBlock* block);
int RunResultCommand(SearchBlock* block);
int RunVariantCommand(SearchBlock* block);
int RunMoveNowCommand(SearchBlock* block);

// Time-control commands.
int RunClockCommand(SearchBlock* block);
int RunFlagCommand(SearchBlock* block);
int RunLevelCommand(SearchBlock* block);
int RunOperatorCommand(SearchBlock* block);
int RunOpponentTimeCommand(SearchBlock* block);
int RunSetClocksCommand(SearchBlock* block);
int RunSearchTimeCommand(SearchBlock* block);
int RunSurplusCommand(SearchBlock* block);
int RunTimeCommand(SearchBlock* block);
int RunTimeBookCommand(SearchBlock* block);
int RunTimeLeftCommand(SearchBlock* block);
int RunTimeTrialCommand(SearchBlock* block);
int RunUsageCommand(SearchBlock* block);

// Search, thread, hash-table and tablebase commands.
int RunAdaptiveCommand(SearchBlock* block);
int RunCacheCommand(SearchBlock* block);
int RunDepthCommand(SearchBlock* block);
int RunDrawScoreCommand(SearchBlock* block);
int RunEasyCommand(SearchBlock* block);
int RunHardCommand(SearchBlock* block);
int RunEgtbCommand(SearchBlock* block);
int RunExtensionsCommand(SearchBlock* block);
int RunHashCommand(SearchBlock* block);
int RunPawnHashCommand(SearchBlock* block);
int RunSmpGroupCommand(SearchBlock* block);
int RunSmpMinCommand(SearchBlock* block);
int RunThreadsCommand(SearchBlock* block);
int RunSmpNiceCommand(SearchBlock* block);
int RunSmpRootCommand(SearchBlock* block);
int RunNoiseCommand(SearchBlock* block);
int RunPonderCommand(SearchBlock* block);
int RunReduceCommand(SearchBlock* block);
int RunSearchMoveCommand(SearchBlock* block);
int RunSelectiveCommand(SearchBlock* block);
int RunSearchDepthCommand(SearchBlock* block);
int RunSearchNodesCommand(SearchBlock* block);
int RunSwindleCommand(SearchBlock* block);
int RunTraceCommand(SearchBlock* block);

// Evaluation terms and personality files.
int RunEvaluationCommand(SearchBlock* block);
int RunPersonalityCommand(SearchBlock* block);
int RunScoreCommand(SearchBlock* block);

// Display, information and help commands.
int RunAlarmCommand(SearchBlock* block);
int RunAnsiCommand(SearchBlock* block);
int RunDisplayCommand(SearchBlock* block);
int RunHelpCommand(SearchBlock* block);
int RunInfoCommand(SearchBlock* block);
int RunOutputCommand(SearchBlock* block);
int RunSpeechCommand(SearchBlock* block);

// PGN output, position output and game input.
int RunHistoryCommand(SearchBlock* block);
int RunPgnTagCommand(SearchBlock* block);
int RunReadCommand(SearchBlock* block);
int RunSaveGameCommand(SearchBlock* block);
int RunSavePositionCommand(SearchBlock* block);
int RunTagsCommand(SearchBlock* block);

// Opponent, book, draw and resignation commands.
int RunBookWeightsCommand(SearchBlock* block);
int RunBookCommand(SearchBlock* block);
int RunBookCreateCommand(SearchBlock* block);
int RunComputerCommand(SearchBlock* block);
int RunDrawCommand(SearchBlock* block);
int RunLearnCommand(SearchBlock* block);
int RunListCommand(SearchBlock* block);
int RunModeCommand(SearchBlock* block);
int RunNameCommand(SearchBlock* block);
int RunRatingCommand(SearchBlock* block);
int RunResignCommand(SearchBlock* block);
int RunShowCommand(SearchBlock* block);
