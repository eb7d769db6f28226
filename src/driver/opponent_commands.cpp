// The opponent: its name and ratings, draw offers and resignations, and the play mode.
#include <cstring>

#include "book/book.h"
#include "driver/commands.h"
#include "search/search.h"

// The lists in the order of their keys.
enum { list_ak, list_b, list_c, list_gm, list_im, list_sp };

// Shared by the "computer" command and by a name found in list_c, so both leave the same flag and
// book width.
static void PlayingComputer() {
  LogPrint(128, "playing a computer!\n");
  time_usage = 0;
  engine_state->opponent_is_computer = 1;
  book_width = 1;
}

// The lists are tested in turn and a name may stand in several, so later matches overwrite earlier
// ones. A name in both list_gm and list_im ends with book_width 4 and resign_count 5, but a
// resign_threshold of 9 drops to 6 and stays there, since the thresholds are only ever lowered.
static void AdaptToPlayer(SearchBlock* block, const char* name) {
  if (FindListedPlayer(list_ak, name) >= 0) kibitz_level = 4;
  if (FindListedPlayer(list_c, name) >= 0) PlayingComputer();
  if (FindListedPlayer(list_gm, name) >= 0) {
    LogPrint(128, "playing a GM!\n");
    book_width = 3;
    if (resign_threshold > 6) resign_threshold = 6;
    accept_draws = 1;
    resign_count = 4;
    kibitz_level = 0;
    draw_count = 4;
  }
  if (FindListedPlayer(list_im, name) >= 0) {
    LogPrint(128, "playing an IM!\n");
    resign_count = 5;
    accept_draws = 1;
    book_width = 4;
    kibitz_level = 0;
    draw_count = 4;
    if (resign_threshold > 9) resign_threshold = 9;
  }
  // The index found in list_sp also selects the book and personality paths, so the three must keep
  // the same order. Either path may be null, which skips that step.
  int special = FindListedPlayer(list_sp, name);
  if (special < 0) return;
  LogPrint(128, "playing a special player!\n");
  if (special_book_paths[special] && !OpenPlayerBook(special_book_paths[special]))
    LogPrint(4095, "Error!  unable to open %s for player %s.\n", special_book_paths[special], name);
  if (special_personality_paths[special])
    RunNestedCommand(block, "personality load %s", special_personality_paths[special]);
}

// A special player's personality loads only while the engine is idle.
static bool LoadsPersonality(const char* name) {
  // Mirrors the conditions under which AdaptToPlayer reaches the personality load; a change to one
  // has to be made in the other.
  int special = FindListedPlayer(list_sp, name);
  return tournament_play != 1 && special >= 0 && special_personality_paths[special];
}

// Returns 2 to have the line run again later, and 1 once it is dealt with, a usage error included.
int RunNameCommand(SearchBlock* block) {
  if (token_count < 2) {
    printf("usage:  name <name>\n");
    return 1;
  }
  char name[token_size];
  CopyBoundedText(name, tokens[1], sizeof name);
  // Refused before anything changes: the whole line runs again once the engine is idle.
  if (LoadsPersonality(name) && EngineIsBusy()) return 2;
  // The side to move is taken to be the opponent's: with white to move the name goes into
  // tag_white and the engine into tag_black.
  char* opponent_tag = wtm ? tag_white : tag_black;
  char* engine_tag = wtm ? tag_black : tag_white;
  CopyBoundedText(opponent_tag, name, tag_size);
  snprintf(engine_tag, tag_size, "Tolven %s", version_text);
  LogPrint(128, "Tolven %s vs %s\n", version_text, name);
  // In tournament mode the tags and the greeting still change, but the playing settings stay as
  // they were.
  if (tournament_play != 1) AdaptToPlayer(block, name);
  int cpus = engine_state->thread_limit > 1 ? engine_state->thread_limit : 1;
  printf("tellicsnoalias kibitz Hello from Tolven v%s! (%d cpus)\n", version_text, cpus);
  fflush(stdout);
  return 1;
}

int RunComputerCommand(SearchBlock* block) {
  PlayingComputer();
  resign_threshold = 5;
  resign_counter = 4;
  accept_draws = 1;
  // Without a bookc_bin_handle the start book is the same one a new game uses.
  UseStartBook(bookc_bin_handle ? bookc_bin_handle : books_bin_handle);
  return 1;
}

int RunRatingCommand(SearchBlock* block) {
  if (token_count < 3) {
    printf("usage:  rating <tolven> <opponent>\n");
    return 1;
  }
  engine_elo = ReadInteger(tokens[1]);
  opponent_elo = ReadInteger(tokens[2]);
  // The default pair applies only when both ratings are zero; a single zero is used as given.
  if (engine_elo == 0 && opponent_elo == 0) {
    engine_elo = 2500;
    opponent_elo = 2300;
  }
  // Widened before subtracting, so that two ratings of opposite sign cannot overflow an int.
  long long difference = static_cast<long long>(engine_elo) - opponent_elo;
  // The first matching case wins, and a computer opponent outranks the ratings. Against others,
  // 2500 to 2300 differs by 200 and gives -20. The setting is worked out only here, so a
  // "computer" command that comes after "rating" does not alter it.
  if (engine_state->opponent_is_computer)
    draw_score_setting = 1;
  else if (difference < 0)
    draw_score_setting = 20;
  else if (difference < 100)
    draw_score_setting = 1;
  else if (difference < 300)
    draw_score_setting = -20;
  else if (difference < 500)
    draw_score_setting = -30;
  else
    draw_score_setting = -50;
  if (log_stream) {
    fprintf(log_stream, "Tolven's rating: %d.\n", engine_elo);
    fprintf(log_stream, "opponent's rating: %d.\n", opponent_elo);
    fflush(log_stream);
  }
  return 1;
}

// Setting weights also leaves tournament mode, which is why "match" reports normal mode too.
static void SetBookWeights(float learned, float frequency, float evaluation) {
  book_weight_learned = learned;
  book_weight_frequency = frequency;
  book_weight_static = evaluation;
  tournament_play = 0;
  printf("normal mode.\n");
}

int RunModeCommand(SearchBlock* block) {
  if (token_count < 2) {
    // Without an argument the mode is only reported; neither it nor the book weights change.
    printf(tournament_play == 1 ? "tournament mode.\n" : "normal mode.\n");
  } else if (strcmp(tokens[1], "tournament") == 0) {
    tournament_play = 1;
    printf("use 'settc' command if a game is restarted after tolven\n");
    printf("has been terminated for any reason.\n");
    printf("tournament mode.\n");
  } else if (strcmp(tokens[1], "match") == 0) {
    SetBookWeights(1.0f, 0.2f, 0.1f);
  } else {
    if (strcmp(tokens[1], "normal") != 0) printf("usage:  mode normal|tournament\n");
    SetBookWeights(1.0f, 1.0f, 0.5f);
  }
  fflush(stdout);
  return 1;
}

// Without a word this is a draw offer: it is left pending, and agreed to at once if draw_offered
// is set. The words change two independent switches, one for accepting draws and one for offering
// them.
int RunDrawCommand(SearchBlock* block) {
  if (token_count < 2) {
    draw_offer_pending = 1;
    if (draw_offered) AgreeToDraw();
    return 1;
  }
  const char* word = tokens[1];
  if (strcmp(word, "accept") == 0) {
    accept_draws = 1;
    LogPrint(128, "accept draw offers\n");
  } else if (strcmp(word, "decline") == 0) {
    accept_draws = 0;
    LogPrint(128, "decline draw offers\n");
  } else if (strcmp(word, "offer") == 0) {
    offer_draws = 1;
    LogPrint(128, "offer draws\n");
  } else if (strcmp(word, "nooffer") == 0) {
    offer_draws = 0;
    LogPrint(128, "do not offer draws\n");
  } else {
    LogPrint(128, "usage: draw accept|decline|offer|nooffer\n");
  }
  return 1;
}

int RunResignCommand(SearchBlock* block) {
  if (token_count < 2) {
    // A bare "resign" is the opponent giving up, so the win goes to the engine's side: 1-0 when
    // engine_side is 1, otherwise 0-1.
    bool engine_white = engine_state->engine_side == 1;
    LogPrint(4095, engine_white ? "result 1-0\n" : "result 0-1\n");
    CopyBoundedText(tag_result, engine_white ? "1-0" : "0-1", tag_size);
    return 1;
  }
  // Beyond the largest score that is no mate the threshold means nothing.
  int threshold;
  // Read into a local first, so a refused value leaves both the threshold and the count untouched.
  if (!ReadIntegerWithin(tokens[1], 0, mate_threshold / 100, "the resign threshold", &threshold)) return 1;
  resign_threshold = threshold;
  // The count is optional and keeps its value when left out: "resign 5 3" sets both, and reports 3
  // consecutive moves with a score below -5. A threshold of 0 turns resigning off.
  if (token_count >= 3) resign_count = ReadInteger(tokens[2]);
  if (resign_threshold != 0)
    LogPrint(128, "resign after %d consecutive moves with score < %d.\n", resign_count, -resign_threshold);
  else
    LogPrint(128, "disabled resignations.\n");
  return 1;
}
