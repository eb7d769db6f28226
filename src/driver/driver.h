// Command interface and game driver: the engine record, the loose mode flags,
// start-up, input, the game loop, game control and the log and game files.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "board/board.h"
#include "platform/files.h"
#include "search/search.h"

// The one engine-wide record. Zero-filled at allocation; SetSearchDefaults writes the defaults.
struct EngineState {
  // Search result and control.
  // Values the search threads share are atomic (std::atomic and a zero-filled record agree).
  std::atomic<int32_t> out_of_time;
  // Read at every node by every thread: kept off the line of the root values.
  alignas(64) std::atomic<int32_t> stop_search;
  alignas(64) int32_t current_iteration;
  int32_t root_window_low;
  int32_t root_window_high;
  std::atomic<int32_t> root_best_value;
  int32_t root_side;
  int32_t last_root_value;
  RootEntry root_list[256];
  int32_t root_list_count;
  std::atomic<int32_t> obvious_move;
  // Times of this move (centiseconds; clock readings are ClockCentiseconds values).
  int32_t target_time;
  int32_t hard_time;
  std::atomic<int32_t> fixed_move_time;  // "st" may come during a search
  std::atomic<int32_t> next_progress_time;
  std::atomic<int32_t> threads_exit;
  uint32_t opponent_move_start;
  uint32_t opponent_move_end;
  uint32_t engine_move_start;
  uint32_t engine_move_end;
  uint32_t search_start_time;
  std::atomic<uint32_t> last_check_time;
  uint32_t elapsed_base;
  uint32_t search_elapsed;
  // Threads.
  SearchBlock* search_blocks[513];
  // Each thread spins on its own entry: a store for one thread must not disturb the others.
  WorkBlockSlot work_block[8];
  // The lock and the counters it guards share a line; the hot words read
  // without it (idle_threads after every searched move) keep lines of their own.
  alignas(64) int32_t thread_table_lock;
  int64_t split_count;
  std::atomic<int64_t> split_abort_count;
  int32_t max_blocks_used;
  std::atomic<int32_t> splitting;
  std::atomic<int32_t> threads_running;
  std::atomic<int32_t> threads_ready;
  alignas(64) std::atomic<int32_t> idle_threads;
  // Threads beyond the processors the process may use: that many stay idle, so
  // that no thread with work waits for a processor another of its own holds.
  // Set at each search start; idle helpers read it meanwhile.
  std::atomic<int32_t> idle_reserve;
  alignas(64) int32_t root_value_lock;
  alignas(64) int32_t output_lock;
  // Engine and search settings.
  alignas(64) int32_t engine_side;
  int32_t nps_average;
  int32_t nodes_between_checks;
  std::atomic<int32_t> last_nps;
  // Written by the main thread at every node: a cache line of its own.
  alignas(64) int32_t time_check_countdown;
  alignas(64) int32_t hash_age;
  int32_t engine_thinking;
  std::atomic<int32_t> engine_pondering;  // cleared during the search by the predicted move
  int32_t finding_ponder_move;
  int32_t book_moves_only;
  int32_t trojan_term_on;
  int32_t opponent_is_computer;
  std::atomic<int32_t> display_mask;  // commands change it during a search
  int32_t thread_limit;
  std::atomic<int32_t> split_depth_percent;  // "smpmin" and "smpgroup" may come during a search
  std::atomic<int32_t> split_group_size;
  int32_t split_at_root;
  std::atomic<int32_t> noise_nodes;  // "noise" may come during a search
  // Time control.
  int32_t control_moves;
  int32_t control_time;
  std::atomic<int32_t> engine_clock;  // "time" may come during a search
  int32_t opponent_clock;
  int32_t moves_to_control;
  int32_t second_control_moves;
  int32_t second_control_time;
  int32_t time_increment;
  int32_t sudden_death;
  int32_t operator_time;
  int32_t surplus_threshold;
  // Per-search values and texts.
  int32_t draw_value[2];
  char pv_text[512];
  std::atomic<int32_t> best_change_iteration;
  int32_t game_move_number;
  // The number the search shows: the game's, or the next for a ponder search
  // on black's move. Set before the threads start; a command never changes it.
  int32_t search_move_number;
  std::atomic<int32_t> show_pv;
  int32_t moves_since_book;
  int32_t timebook_percent;
  int32_t timebook_moves;
  int32_t end_idle_threads;
};

extern EngineState* engine_state;
void SetSearchDefaults();

// ---- Loose globals of the game driver ----------------------------------
extern int wtm;
extern int xboard_mode;
extern std::atomic<int> ics_mode;  // changed during a search that prints by it
extern int force_mode;
extern int game_over;
extern int analysis_active;
extern int annotation_active;
extern std::atomic<int> post_mode;  // changed during a search that prints by it
extern int batch_mode;
extern int ponder_enabled;
extern Move ponder_move;
extern int ponder_value;
extern int search_interrupt;
extern Move opponent_last_move;
extern int predicted_count;
extern int played_book_move;
extern int previous_search_value;
extern int last_mate_value;
extern int played_move_value;
extern int opponent_time_used;
extern int engine_time_used;
extern std::atomic<int> kibitz_level;  // changed during a search that prints by it
extern int ics_channel;
extern char ics_channel_title[128];
extern int tournament_play;
extern int8_t speech_enabled;
extern int8_t alarm_char;
extern int ansi_enabled;
extern int draw_score_setting;
extern int accept_draws;
extern int offer_draws;
extern int resign_threshold;
extern int resign_count;
extern int draw_count;
extern int resign_counter;
extern int draw_counter;
extern int draw_offer_pending;
extern int draw_offered;
extern int features_sent;
extern int new_game_pending;
// The pings received while the engine thought on its own move, answered in
// the order received once it has moved.
constexpr int pending_ping_capacity = 64;
extern int pending_pings[pending_ping_capacity];
extern int pending_ping_count;
void AnswerPendingPings();
extern int game_moves_played;
extern int learning_flags;
extern int book_width;

struct BookLearnRecord {
  int32_t cluster_offset;
  uint64_t key;
  int32_t candidates;
};
extern int book_learn_count;
extern BookLearnRecord book_learn_records[64];

// ---- Start-up ----------------------------------------------------------
constexpr int directory_size = 128;
extern char book_dir[directory_size];
extern char log_dir[directory_size];
extern char tb_dirs[directory_size];
extern char rc_dir[directory_size];
extern char personality_dir[directory_size];
extern const char version_text[];
extern Position saved_position;

constexpr int token_buffers = 256;
constexpr int token_size = 128;
constexpr int max_tokens = 255;
extern char (*tokens)[token_size];
// Words of the last split of command_line.
extern int token_count;

[[noreturn]] void Main(int argument_count, char** arguments);
void StartUpEngine();

// ---- Command interpreter -----------------------------------------------
// Runs the text of command_line against the block and returns its result
// code: 0 no command, 1 done, 2 needs an idle engine, 3 done and any search
// must stop, -1 search now.
int ExecuteCommand(SearchBlock* block);
// Splits line into words (at most 255 of at most 127 characters); returns their number.
int SplitLine(const char* line, char (*words)[token_size], const char* delimiters);
// 1 when typed is keyword or a prefix of it.
int MatchCommandKeyword(const char* keyword, const char* typed);
// The engine thinks or ponders: commands that change the game must wait.
int EngineIsBusy();
// Cleared while lines come from a personality or test file: they never reach the shell.
extern int shell_escape_allowed;
// Reads one line of at most size - 1 characters (the rest of a longer line is
// dropped), without its line end and with its first carriage return a blank.
bool ReadFileLine(FILE* file, char* line, size_t size);
// True, with "ERROR!  input I/O stream is unreadable." and the file closed,
// when a file that opened cannot be read: its reader then changes nothing.
bool RefuseUnreadableFile(FILE* file);
// True, with the same message, when a read of the file has failed.
bool ReportReadFailure(FILE* file);
// Puts a file written for the user in place once it is complete; false, with
// "unable to write %s.", when some of it could not be written (a file already
// there then stays as it was).
bool CommitUserFile(ReplacementFile* replacement);
// True, with its message, when path names a file the engine has open and
// would lose under it: the log or game file, a file being read as commands,
// a personality, a test suite or games to annotate, and, with books set, an
// open book file.
bool RefuseOpenEngineFile(const char* path, bool books);
// The test suite being run and the games being annotated, while they are
// read (null otherwise): no writer may replace them.
extern FILE* running_test_file;
extern FILE* annotated_games_file;
// Puts text into command_line and runs it (the outer command's words are lost).
int RunNestedCommand(SearchBlock* block, const char* format, ...) __attribute__((format(printf, 2, 3)));

// ---- Driver text helpers -----------------------------------------------
const char* FormatSize(uint64_t value, int binary);
int ParseClockText(const char* text);
const char* FormatClockHours(uint32_t centiseconds);
// Both return an empty text so that a call can stand as a "%s" argument.
const char* SetConsoleHighlight();
const char* SetConsoleNormal();
// The length of a line without the blanks at its end (a carriage return read is one).
int LengthWithoutTrailingBlanks(const char* text);
// A decimal number as the commands read it: blanks and a sign allowed, 0 when there is none.
int ReadInteger(const char* text);
// A size with optional K/k (times 1024) and M/m (times 1048576) anywhere in the
// word; sizes beyond 64 bits stay at the largest.
uint64_t ReadSize(const char* text);
// The longest time the clocks count, in centiseconds (about 62 days): the time
// allocation multiplies clocks, so they must stay far below the 32-bit limit.
constexpr int clock_limit = 0x7fffffff / 4;
// A time kept within 0..clock_limit.
int LimitCentiseconds(long long centiseconds);
// The number typed for a setting when it lies in low..high; otherwise false and
// "ERROR.  <what> must be from <low> to <high>" (nan is no number of any range).
bool ReadIntegerWithin(const char* text, int low, int high, const char* what, int* value);
bool ReadFractionWithin(const char* text, double low, double high, const char* what, double* value);
// A fraction brought into low..high; false with a message only when it is nan.
bool ReadFractionClamped(const char* text, double low, double high, const char* what, double* value);

// ---- Search, thread and hash-table settings ----------------------------
// Set while a personality file is loaded: "extensions" and "selective" stay quiet.
extern int loading_personality;
extern uint32_t adaptive_nps, adaptive_hash_min, adaptive_hash_max, adaptive_pawn_min, adaptive_pawn_max;
// Sizes both hash tables from the expected speed and the move's time ("level" ends with it).
void ApplyAdaptiveTableSizes(SearchBlock* block);
// The sizing of a control that arrived while the engine was busy.
void ApplyWaitingTableSizes(SearchBlock* block);

// ---- Input -------------------------------------------------------------
constexpr int command_line_size = 512;
constexpr int input_buffer_size = 4608;
extern FILE* command_source;
extern char command_line[command_line_size];
extern char input_buffer[input_buffer_size];

int FillInputBuffer();
// Takes one line into destination (command_line_size bytes); 1 taken, 0 none
// without waiting, -1 end of input while waiting.
int TakeInputLine(int wait, char* destination);
// Takes a buffered line if one is complete; 1 when it did.
int TakeBufferedLine(char* destination);
int InputWaiting();
// Counts an "input" command: the number in a row read from command files
// since the last line of standard input, 0 for one typed there.
int CountChainedInputCommand();
// 0 when a search never looks at the input: console input redirected from a
// file or pipe outside xboard and ICS mode, or batch mode.
int InputIsPolled();
// Set once a read of standard input met its end.
extern int standard_input_ended;
// While the engine searches for its own move, a current command file waits
// with its buffered lines and standard input is read; taken back afterwards.
void SetCommandFileAside();
void TakeCommandFileBack();
// Whether path names the current command file or the one set aside.
bool IsCommandFileAt(const char* path);
// Handles the lines that arrive while the engine searches (main thread only).
void HandleInputWhileSearching(SearchBlock* block);
// The line an interface sent while the engine thought that waits for its move
// (copied into line); false when none waits.
bool TakeLineRefusedWhileThinking(char* line);
// True when an interface said "force" or "new" while the engine thought: the
// move of that search is not sent, played or recorded.
bool MoveWithdrawnByInterface();
// Drops the buffered bytes of the current command file; bytes of standard
// input waiting behind that file are kept.
void ClearInputBuffer();
// Makes a file the current command source; standard input's buffered bytes wait until it ends.
void SwitchCommandSource(FILE* file);
// Closes the current command file (if any) and goes back to standard input.
void ReturnToStandardInput();

// ---- Game loop and game control ----------------------------------------
[[noreturn]] void RunGameLoop();
// The engine's half of a game-loop pass: search, announce, play and keep the move to ponder on.
// With answered_by_ponder set, the root line and value come from the ponder search and none runs.
// Returns the value the engine played its move with.
int PlayEngineTurn(SearchBlock* root, int answered_by_ponder, int value);
[[noreturn]] void ExitProgram(int exit_code);
// Flag 1 takes the snapshot of the player settings; 0 starts a new game.
void ResetForNewGame(int snapshot_only);

void PlayGameMove(SearchBlock* block, Move move, int side);
// 2 fifty-move rule, 1 threefold repetition, 0 neither.
int CheckRepetitionDraw(SearchBlock* block, int ply, int side);
// value is seen from the side to move (wtm): 2 neither side can win, 1 level piece material, 0 otherwise.
int CheckMaterialDraw(SearchBlock* block, int value);
// The material rule without the value test: 2 neither side can win, 1 level
// piece material without pawns, 0 otherwise.
int ClassifyPieceMaterial(SearchBlock* block);
void WeighResignAndDrawOffer(SearchBlock* block, int value);
// Answers the opponent's draw offer after the engine's search with its value.
void AnswerDrawOffer(int value);
// Announces a draw by agreement and stores the result.
void AgreeToDraw();
// opponent non-zero charges the opponent's clock, 0 the engine's.
void UpdateClocksAfterMove(int time_used, int opponent);
// The draw claims after the opponent's move; 1 when a fifty-move or repetition claim was made.
int ClaimDrawAfterOpponentMove(SearchBlock* block);
// Prints a claim highlighted at the console; in xboard mode the result line
// of the first claim waits for SendClaimedResult.
void PrintDrawClaim(const char* claim, const char* result_line);
void SendClaimedResult();
// False in xboard mode for material the interface does not rule a draw.
bool InterfaceAcceptsMaterialClaim(SearchBlock* block);
// Runs the speech program with one word when speech is on.
void SpeakWord(const char* word);
// Writes the alarm character at the console when it is set.
void SoundAlarm();
// True when the side has a legal move in the game position.
bool SideHasLegalMove(SearchBlock* block, int side);
// 1 while the game stands at the mate or stalemate that ended it (game_over);
// clears game_over once the board shows a position with a legal move.
int GameHasEnded(SearchBlock* block);
// Prints the result of the mate or stalemate on the board again and stores it.
void AnnounceGameResult(SearchBlock* root);
// Clears ponder_move and the previous line.
void ForgetPrediction();
// The number of the game's first move less one: 0 unless "mn" or "tt" gave
// the moves other numbers. The records still count from the game's start.
extern int move_number_offset;
// Record of the half-move about to be played: 2 move - 1 - side, counted
// from the game's start.
int CurrentHalfMove();
// Gives the current move another number; the records keep their places.
void NumberCurrentMove(int number);
// A pass leaves the side's king where it stands: false while it is in check.
// Every command or reader that records a pass asks this first.
bool PassIsLegal(SearchBlock* block, int side);

struct PlayerSnapshot {
  int book_width, kibitz_level, ics_channel, resign_threshold, resign_count, draw_count, accept_draws,
      learning_flags;
};
extern PlayerSnapshot player_snapshot;
extern int time_usage;
// "flag on": a flag fall of the opponent under an interface is claimed.
extern int forfeit_on_flag;

// ---- Texts the game keeps ----------------------------------------------
constexpr int tag_size = 128;
extern char tag_event[tag_size], tag_site[tag_size], tag_round[tag_size], tag_date[tag_size];
extern char tag_white[tag_size], tag_white_elo[tag_size], tag_black[tag_size], tag_black_elo[tag_size];
extern char tag_result[tag_size];
// The tags a game carries when it has none of its own: those of the start.
void ResetTagsForGame();
// Set while the tags are those of a game read from a file, which the next new game drops.
extern bool game_tags_read;
// The tags of the game being played, kept while other games' tags are read.
struct GameTags {
  char values[9][tag_size];
  bool read;
};
void KeepGameTags(GameTags* kept);
void PutBackGameTags(const GameTags& kept);
// The game's board, side, start and repetition history, kept while other
// positions take the root block: the game goes on afterwards as it was.
struct GameBoard {
  std::unique_ptr<SearchBlock> block;
  int wtm;
  int root_side;
  int last_mate_value;
  int moves_since_book;
  PvRecord prediction;
  char start_position[sizeof start_fen];
};
void KeepGameBoard(SearchBlock* block, GameBoard* game);
void RestoreGameBoard(SearchBlock* block, const GameBoard& game);
// The engine's name goes into the player tag of side (1 white), the other
// name to the other side; names of a game that neither names the engine stand.
void NameEngineSide(int side);
extern char book_reply_text[512];
// A position in the form of "savepos" (placement, side, castling and an
// optional en-passant square) as the six-field FEN other programs read, with
// side to move: every field given, "-" when empty, the en-passant square only
// when the side stays, and the counters 0 and 1.
void FormatFullFen(const char* position_text, int side, char* fen, size_t size);
// A tag value as PGN writes it between its quotes, a quote and a backslash
// each escaped with a backslash; the text lives until the next call.
const char* EscapeTagValue(const char* value);
// The FEN and SetUp tag lines of a game that starts from that position with
// side to move, each line ending with line_end.
void WriteSetUpTags(FILE* file, const char* position_text, int side, const char* line_end);

// After the game's moves were replayed or read: the moves left in this time
// control (printed as a notice) and no moves since the book.
void ReportMovesToControl();

// ---- PGN reader --------------------------------------------------------
extern char pgn_line[command_line_size];
extern int pgn_line_count;
extern int pgn_line_pending;
extern int play_count;
// Games of the file whose tags have begun, and whether the tags of the current
// one set up a position: a game without a FEN tag starts from the normal start.
extern int pgn_game_number;
extern int pgn_game_fen;
// Set by a reader that sets up each game itself: a FEN tag's value is kept in
// pgn_fen_tag instead of being run at once, since the tag of the next game may
// be read while the moves of this one are still being played.
extern int pgn_keep_fen_tag;
extern char pgn_fen_tag[command_line_size];
// Set by a reader that takes one game: the tags of the game after it are
// passed over unread, so they cannot change this game's.
extern int pgn_single_game;
// The next item of a PGN file into command_line: -1 end of file, 0 a move
// token, 1 a tag line, 2 (mode 1) the first word of a comment or variation.
// No file resets the reader; mode -1 drops the rest of the line first; mode -2
// returns the number of lines read.
int ReadPgnItem(FILE* file, int mode);
// The move of a PGN token for side at ply: 0 no move, -1 the word "exit".
int ReadMoveToken(SearchBlock* block, const char* text, int ply, int side);
// The word "pass" of a game file, which the engine writes for a side that
// gives up its half-move: false when text is none or side is in check (no
// pass is legal then); otherwise side passes at ply and true.
bool PlayPassToken(SearchBlock* block, const char* text, int ply, int side);
// Clears the en-passant square of ply when side, now to move, cannot use it.
void DropEnPassantOfNoUse(SearchBlock* block, int ply, int side);

// ---- Player lists ------------------------------------------------------
// Lists "AK", "B", "C", "GM", "IM" and "SP" in that order; empty slots are null.
constexpr int player_list_count = 6;
constexpr int player_list_size = 128;
extern const char* const player_list_keys[player_list_count];
extern char* player_lists[player_list_count][player_list_size];
// The files of the special players ("SP" list), slot by slot; null when not given.
extern char* special_book_paths[player_list_size];
extern char* special_personality_paths[player_list_size];
// The first slot of list holding name, whatever the case of either; -1 when none does.
int FindListedPlayer(int list, const char* name);

// Set in xboard mode when "setboard" or "edit" refused a position: the
// interface's moves are refused until the next new game or set-up.
extern int position_refused;
// Set in xboard mode once the engine has sent a result: the interface
// takes it as the end of the game, so the engine neither moves nor searches
// until the next new game, set-up, take-back or "go".
extern int result_sent;
// Sends a result line (always category); in xboard mode it ends the engine's play.
void SendResultLine(const char* line);
// The interface's moves have no position to be played in once a set-up was refused:
// true (and the move answered as illegal) then.
bool RefuseMoveInRefusedPosition();
// Nor is there a position to search or to play moves onto: true (and the
// command answered with the protocol's error) then.
bool RefuseSearchInRefusedPosition();
// "Illegal move" tells an interface to take its move back: a word no move is
// spelled like gets the protocol's unknown-command error instead (true then).
bool AnswerUnknownWord(const char* word);

// ---- Board editor ------------------------------------------------------
// 1 when the position set up was refused (the initial position replaces it).
int RunBoardEditor();

// ---- Log and game-history files ----------------------------------------
extern int log_number;
extern FILE* history_stream;
extern char log_file_name[256];
extern char history_file_name[256];

int PickLogNumber();
// Opens new log and game-history files under the next free number, never over
// an existing file, and puts them in place of the open ones; keep_record copies
// the game record so far into the new game-history file. When the game-history
// file (or, with need_log, the log) cannot be made, the open files stay in use
// and the result is 1; 0 on success.
int OpenNextGameFiles(bool need_log, bool keep_record);
void RecordPassInHistory();
// Begins the record of a game at its start position (a new game, a set-up):
// the records of the game before are dropped and the moves numbered plainly.
void StartGameRecord();
// The records of the current game: no reader goes past them.
int RecordedHalfMoves();
// Writes the text of half-move k (its record at byte 10 k).
void WriteHistoryRecord(int half_move, const char* text);
// Reads the word of record k into word (capacity bytes); 0 when nothing could be read.
int ReadHistoryRecord(int half_move, char* word, int capacity);
