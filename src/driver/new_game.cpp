#include <cstring>

#include "book/book.h"
#include "driver/driver.h"
#include "search/search.h"

static void TakePlayerSnapshot() {
  player_snapshot = {book_width,   kibitz_level, ics_channel,  resign_threshold,
                     resign_count, draw_count,   accept_draws, learning_flags};
}

static void RestorePlayerSnapshot() {
  book_width = player_snapshot.book_width;
  kibitz_level = player_snapshot.kibitz_level;
  ics_channel = player_snapshot.ics_channel;
  resign_threshold = player_snapshot.resign_threshold;
  resign_count = player_snapshot.resign_count;
  draw_count = player_snapshot.draw_count;
  accept_draws = player_snapshot.accept_draws;
  learning_flags = player_snapshot.learning_flags;
}

void ResetForNewGame(int snapshot_only) {
  new_game_pending = 0;
  if (snapshot_only) {
    TakePlayerSnapshot();
    return;
  }
  EngineState& state = *engine_state;
  SearchBlock* root = state.search_blocks[0];
  if ((learning_flags & 1) && state.moves_since_book != 0) {
    int value = state.engine_side ? played_move_value : -played_move_value;
    LearnBook(root, state.engine_side, value, 0, 0, 1);
  }
  int cpus = state.thread_limit > 1 ? state.thread_limit : 1;
  if (ics_mode) printf("*whisper Hello from Tolven v%s !\n", version_text);
  if (xboard_mode) printf("tellicsnoalias set 1 Tolven v%s (%d cpus)\n", version_text, cpus);
  fflush(stdout);
  game_over = 0;
  // The result of the finished game is no part of the next one's record,
  // nor are the names and the event of a game read from a file.
  if (game_tags_read) ResetTagsForGame();
  CopyBoundedText(tag_result, "*", tag_size);
  // A new game starts with the engine on black, as the interface's "new" says.
  NameEngineSide(0);
  book_learn_count = 0;
  state.moves_since_book = 0;
  ponder_move = 0;
  played_move_value = 0;
  previous_pv.pathl = 0;
  previous_pv.path_depth = 0;
  start_fen[0] = 0;
  SetInitialPosition(root, &root->ply_status[0]);
  position_refused = 0;
  result_sent = 0;
  // An offer made in the game just ended is no offer in this one.
  draw_offer_pending = 0;
  WipeHashTables();
  UseStartBook(books_bin_handle);
  state.trojan_term_on = 0;
  state.opponent_is_computer = 0;
  force_mode = 0;
  state.draw_value[0] = state.draw_value[1] = 0;
  state.game_move_number = 1;
  wtm = 1;
  state.engine_clock = state.opponent_clock = state.control_time;
  state.moves_to_control = state.control_moves;
  if (game_moves_played && OpenNextGameFiles(false, false))
    LogPrint(4095, "ERROR, unable to open new game files in %s, the old ones are kept\n", log_dir);
  StartGameRecord();
  RestorePlayerSnapshot();
  state.best_change_iteration = 0;
  game_moves_played = 0;
  resign_counter = 0;
  draw_counter = 0;
  time_usage = 0;
  predicted_count = 0;
  root->node_count = 0;
  root->cutoff_count = 0;
  root->first_move_cutoff_count = 0;
  state.pv_text[0] = 0;
}
