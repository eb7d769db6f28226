// Command interface and game driver: the engine record, the loose mode flags,
// start-up, input, the game loop, game control and the log and game files.
#pragma once
#include <cstdint>
#include <cstdio>

#include "board/board.h"
#include "search/search.h"

// The one engine-wide record. Zero-filled at allocation; SetSearchDefaults writes the defaults.
struct EngineState {
  // Search result and control.
  int32_t out_of_time;
  int32_t stop_search;
  int32_t current_iteration;
  int32_t root_window_low;
  int32_t root_window_high;
  int32_t root_best_value;
  int32_t root_side;
  int32_t last_root_value;
  RootEntry root_list[256];
  int32_t root_list_count;
  int32_t obvious_move;
  // Times of this move (centiseconds; clock readings are ClockCentiseconds values).
  int32_t target_time;
  int32_t hard_time;
  int32_t fixed_move_time;
  int32_t next_progress_time;
  int32_t threads_exit;
  uint32_t opponent_move_start;
  uint32_t opponent_move_end;
  uint32_t engine_move_start;
  uint32_t engine_move_end;
  uint32_t search_start_time;
  uint32_t last_check_time;
  uint32_t elapsed_base;
  uint32_t search_elapsed;
  // Threads.
  SearchBlock* search_blocks[513];
  SearchBlock* work_block[8];
  int32_t thread_table_lock;
  int32_t output_lock;
  int32_t root_value_lock;
  int32_t split_count;
  int32_t split_abort_count;
  int32_t max_blocks_used;
  int32_t splitting;
  int32_t idle_threads;
  int32_t threads_running;
  int32_t threads_ready;
  // Engine and search settings.
  int32_t engine_side;
  int32_t nps_average;
  int32_t nodes_between_checks;
  int32_t last_nps;
  int32_t time_check_countdown;
  int32_t hash_age;
  int32_t engine_thinking;
  int32_t engine_pondering;
  int32_t finding_ponder_move;
  int32_t book_moves_only;
  int32_t trojan_term_on;
  int32_t opponent_is_computer;
  int32_t display_mask;
  int32_t thread_limit;
  int32_t split_depth_percent;
  int32_t split_group_size;
  int32_t split_at_root;
  int32_t noise_nodes;
  // Time control.
  int32_t control_moves;
  int32_t control_time;
  int32_t engine_clock;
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
  int32_t best_change_iteration;
  int32_t game_move_number;
  int32_t show_pv;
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
extern int ics_mode;
extern int force_mode;
extern int game_over;
extern int analysis_active;
extern int annotation_active;
extern int post_mode;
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
extern int kibitz_level;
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
extern int pending_ping;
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

constexpr int token_count = 256;
constexpr int token_size = 128;
extern char (*tokens)[token_size];

[[noreturn]] void Main(int argument_count, char** arguments);
void StartUpEngine();

// Runs the text of command_line against the block; 0 when it is no command.
int ExecuteCommand(SearchBlock* block);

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
// Handles the lines that arrive while the engine searches (main thread only).
void HandleInputWhileSearching(SearchBlock* block);
void ClearInputBuffer();

// ---- Game loop and game control ----------------------------------------
[[noreturn]] void RunGameLoop();
[[noreturn]] void ExitProgram(int exit_code);
void ResetForNewGame(int snapshot_only);

// ---- Log and game-history files ----------------------------------------
extern int log_number;
extern FILE* history_stream;
extern char log_file_name[256];
extern char history_file_name[256];

int PickLogNumber();
// Opens the log and game-history files of number n; ends the program when the
// game-history file cannot be created.
void OpenGameFiles(int number);
void RecordPassInHistory();
// Writes the text of half-move k (its record at byte 10 k).
void WriteHistoryRecord(int half_move, const char* text);
// Reads the word of record k into word (capacity bytes); 0 when nothing could be read.
int ReadHistoryRecord(int half_move, char* word, int capacity);
