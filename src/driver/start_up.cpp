/*
 * Brings the engine from an empty process to the game loop. Main reads the directories from the
 * environment, installs the root search block, runs the path and log arguments and the path lines
 * of tolven.rc, and then calls StartUpEngine, which builds the tables and opens the files. The
 * remaining arguments and rc lines follow, so they act on a complete engine and can, for instance,
 * resize tables that already exist. Start-up commands pass through command_line and run on the
 * root block.
 */
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "book/book.h"
#include "driver/driver.h"
#include "eval/eval.h"
#include "search/search.h"

// The directories default to the working directory, and tb_dirs to TB below it. Main replaces them
// from the environment, except personality_dir, for which it reads no variable.
char book_dir[directory_size] = ".";
char log_dir[directory_size] = ".";
char tb_dirs[directory_size] = "./TB";
char rc_dir[directory_size] = ".";
char personality_dir[directory_size] = ".";
const char version_text[] = "22.0";
Position saved_position;
// Null until Main allocates the rows, so no command may run before that point.
char (*tokens)[token_size] = nullptr;

static void ReadDirectoryVariable(const char* name, char* directory) {
  const char* value = getenv(name);
  if (value) CopyBoundedText(directory, value, directory_size);
}

static void SaveRootPosition() { saved_position = engine_state->search_blocks[0]->position; }

// Runs the text in command_line; reports it with the given kind of source when unknown.
static void RunStartUpCommand(const char* source_kind) {
  char text[command_line_size];
  // The copy keeps the text for the error message, whatever happens to command_line while the
  // command runs.
  CopyBoundedText(text, command_line, sizeof text);
  if (ExecuteCommand(engine_state->search_blocks[0]) == 0)
    printf("ERROR \"%s\" is unknown %s option\n", text, source_kind);
}

// One pass over the start-up file: pass 1 runs only the lines naming a path,
// pass 2 every other line. A command that returns input to standard input
// ("exit") ends the pass.
static void ReadStartUpFile(int pass) {
  char name[256];
  // The name is built anew in each pass, so pass 2 follows rc_dir as it stands by then.
  snprintf(name, sizeof name, "%s/tolven.rc", rc_dir);
  FILE* file = OpenFileToRead(name);
  if (!file) return;
  SwitchCommandSource(file);
  while (command_source != stdin) {
    if (TakeInputLine(1, command_line) < 0) break;
    bool names_path = strstr(command_line, "path") != nullptr;
    // In pass 1 a line without "path" is skipped, in pass 2 a line with it, so no line runs twice.
    // The match is case-sensitive.
    if (names_path != (pass == 1)) continue;
    RunStartUpCommand("rc-file");
  }
  // Needed when the file simply ran out; a command that ended the pass has already switched the
  // source back.
  if (command_source != stdin) ReturnToStandardInput();
}

void Main(int argument_count, char** arguments) {
  // Must come before the first output. Line buffering lets an interface on a pipe see each line as
  // soon as it is complete.
  setvbuf(stdout, nullptr, _IOLBF, 0);
  const char* book_path = getenv("TOLVEN_BOOK_PATH");
  engine_state = static_cast<EngineState*>(AllocateLargeBlock(sizeof(EngineState)));
  if (book_path) CopyBoundedText(book_dir, book_path, directory_size);
  ReadDirectoryVariable("TOLVEN_LOG_PATH", log_dir);
  ReadDirectoryVariable("TOLVEN_TB_PATH", tb_dirs);
  ReadDirectoryVariable("TOLVEN_RC_PATH", rc_dir);
  if (getenv("TOLVEN_XBOARD") || (argument_count > 1 && strcmp(arguments[1], "xboard") == 0)) {
    // Before the display mask exists: straight to the interface, unlogged.
    printf("feature done=0\n");
    fflush(stdout);
    features_sent = 0;
  }
  SearchBlock* root = AllocateSearchBlock(0);
  engine_state->search_blocks[0] = root;
  root->in_use = 1;
  root->halt = 0;
  root->split_ply = 1;
  root->working_threads = 0;
  root->owner_thread = 0;
  command_source = stdin;
  tokens = static_cast<char(*)[token_size]>(calloc(token_buffers, token_size));
  if (!tokens) exit(1);

  for (int i = 1; i < argument_count; i++) {
    if (!strstr(arguments[i], "path") && !strstr(arguments[i], "log")) continue;
    CopyBoundedText(command_line, arguments[i], sizeof command_line);
    RunStartUpCommand("command-line");
    SaveRootPosition();
  }
  ReadStartUpFile(1);
  StartUpEngine();
  for (int i = 1; i < argument_count; i++) {
    // Path arguments have had their turn before StartUpEngine, which opens files and so needs the
    // directories settled.
    if (strcmp(arguments[i], "c") == 0 || strstr(arguments[i], "path")) continue;
    CopyBoundedText(command_line, arguments[i], sizeof command_line);
    RunStartUpCommand("command-line");
  }
  SaveRootPosition();
  game_moves_played = 0;
  ReadStartUpFile(2);
  command_source = stdin;

  // A thread limit of 0 means no parallel threads, yet one thread still searches, so the banner
  // shows 1.
  int cpus = engine_state->thread_limit > 1 ? engine_state->thread_limit : 1;
  LogPrint(128, "\nTolven v%s (%d cpus)\n\n", version_text, cpus);
  if (ics_mode) printf("*whisper Hello from Tolven v%s! (%d cpus)\n", version_text, cpus);
  ResetForNewGame(1);
  if (FileIsReadable("tolven.tpf")) {
    LogPrint(4095, "using default personality file \"tolven.tpf\"\n");
    CopyBoundedText(command_line, "personality load tolven.tpf", sizeof command_line);
    ExecuteCommand(root);
  }
  RunGameLoop();
}

void StartUpEngine() {
  SetSearchDefaults();
  BuildBitTables();
  BuildMagicAttacks();
  ResetThreadLocks();
  BuildSquareSets();
  DrawHashKeys();
  BuildAttackTables();
  BuildEvalSets();
  BuildPawnRaceSets();
  SearchBlock* root = engine_state->search_blocks[0];
  // Uses the root block, so Main must have stored it in search_blocks[0] before calling
  // StartUpEngine.
  SetInitialPosition(root, &root->ply_status[0]);
  ResetKillersAndRepeats();
  // Every file is opened in binary mode from here on (the game-history records rely on it).
  root->move_list_end[0] = root->move_store;
  root->move_list_end[1] = root->move_store;
  OpenBookFiles();
  if (OpenNextGameFiles(false, false)) {
    printf("ERROR, unable to open game history file, exiting\n");
    ExitProgram(1);
  }
  hash_table_bytes = bucket_count * sizeof(TranspositionBucket) + 15;
  hash_table = static_cast<TranspositionBucket*>(AllocateLargeBlock(hash_table_bytes));
  pawn_table_bytes = pawn_table_entries * sizeof(PawnTableEntry) + 15;
  pawn_table = static_cast<PawnTableEntry*>(AllocateLargeBlock(pawn_table_bytes));
  AllocateThreadBlocks(0);
  engine_state->threads_ready += 1;
  WipeHashTables();
  // The masks keep the low bits of an index: 3 bits give 7, which selects entries 0 to 7.
  // ResizeTable must renew them with the counts.
  bucket_mask = (1ull << bucket_bits) - 1;
  pawn_table_mask = (1ull << pawn_table_bits) - 1;
  MirrorBlackTables();
}
