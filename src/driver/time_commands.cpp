// The time control, the two clocks and the settings that shape how time is spent.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "driver/commands.h"
#include "search/search.h"

// Off until "flag on"; it lets RunOpponentTimeCommand claim the game when the opponent's clock has
// run out.
int forfeit_on_flag = 0;

// The most moves a control may have (sudden death counts as this many).
constexpr int most_control_moves = 1000;

// A move count of a console control: none or fewer is one move, more than the most is refused.
static bool ReadControlMoves(const char* text, int* moves) {
  int number = ReadInteger(text);
  // 1001 is refused and leaves the caller's variable as it was, while 0 and -5 both become 1.
  if (number > most_control_moves) {
    printf("ERROR.  moves must be from 1 to %d\n", most_control_moves);
    return false;
  }
  // A control of no moves would divide the budget by zero.
  *moves = number < 1 ? 1 : number;
  return true;
}

// The argument counts minutes, so "1:30" is ninety minutes, or 540000 centiseconds before the
// limit. The 64-bit factor keeps the product from overflowing.
static int MinutesToCentiseconds(const char* text) { return LimitCentiseconds(6000LL * ParseClockText(text)); }

static void LogClock(const char* owner, int centiseconds) {
  // Without an open log nothing is written; the flush makes the line visible in the file at once.
  if (log_stream) {
    fprintf(log_stream, "time remaining: %s (%s).\n", FormatTimeWide(centiseconds), owner);
    fflush(log_stream);
  }
}

static void PrintIncrement(int centiseconds) {
  // No increment prints nothing. 300 shows as 3 seconds, 250 as 2.50.
  if (centiseconds == 0) return;
  if (centiseconds % 100 == 0)
    LogPrint(128, "increment %d seconds.\n", centiseconds / 100);
  else
    LogPrint(128, "increment %.2f seconds.\n", centiseconds / 100.0);
}

static void PrintMovesToControl() {
  // With the value 2, sudden death starts only after the primary control, so the move count is
  // still shown.
  if (engine_state->sudden_death == 1)
    LogPrint(128, "Sudden-death time control in effect\n");
  else
    LogPrint(128, "%d moves to next time control (Tolven)\n", engine_state->moves_to_control);
}

// Sets a repeating control or a whole-game one, giving both sides the same time. The increment is
// checked before any state is written, so a refused command changes nothing.
int RunLevelCommand(SearchBlock* block) {
  EngineState& state = *engine_state;
  if (token_count < 4) {
    printf("usage:  level <nmoves> <stime> <inc>\n");
    return 1;
  }
  double increment;
  if (!ReadFractionClamped(tokens[3], 0, clock_limit / 100.0, "the increment", &increment)) return 1;
  int moves = ReadInteger(tokens[1]);
  // Unlike the console commands, this one clamps a move count instead of refusing it, and 0 stays
  // 0 because it selects sudden death below.
  if (moves < 0 || moves > most_control_moves) moves = moves < 0 ? 0 : most_control_moves;
  // Controls under a minute come as minutes:seconds.
  const char* time_text = tokens[2];
  bool seconds_form = strchr(time_text, ':') != nullptr;
  int minutes = ReadInteger(time_text);
  // With a colon the text counts seconds: "0:30" gives 30 and so 3000 centiseconds. A plain "5" is
  // five minutes, 30000 centiseconds.
  int control = seconds_form ? LimitCentiseconds(100LL * ParseClockText(time_text))
                             : LimitCentiseconds(6000LL * minutes);
  char shown[token_size];
  if (seconds_form)
    CopyBoundedText(shown, time_text, sizeof shown);
  else
    snprintf(shown, sizeof shown, "%d", minutes);
  // Adding one half rounds to the nearest centisecond; a plain cast could turn 0.29 seconds into
  // 28.
  state.time_increment = LimitCentiseconds(static_cast<long long>(increment * 100 + 0.5));
  state.control_moves = moves;
  if (moves == 0) {
    state.sudden_death = 1;
    // Replaces the 0 stored above, so the move counts stay positive even when the game has no
    // further control.
    state.control_moves = state.second_control_moves = state.moves_to_control = most_control_moves;
    LogPrint(128, " game/%s minutes primary time control\n", shown);
  } else {
    state.sudden_death = 0;
    state.second_control_moves = state.moves_to_control = moves;
    LogPrint(128, "%d moves/%s minutes primary time control\n", moves, shown);
    LogPrint(128, "%d moves/%s minutes secondary time control\n", moves, shown);
  }
  PrintIncrement(state.time_increment);
  state.control_time = state.second_control_time = state.engine_clock = state.opponent_clock = control;
  // An interface sends either a clock control or a time per move: an earlier
  // "st" would otherwise spend this control's time move by move.
  if (xboard_mode) state.fixed_move_time = 0;
  // Comes last because the sizing budgets a move from the control just stored. During a search it
  // is put off, and without an adaptive speed it does nothing.
  ApplyAdaptiveTableSizes(block);
  return 1;
}

// The console form: a complete control in minutes.
static int SetConsoleTimeControl() {
  EngineState& state = *engine_state;
  // A running search depends on these fields, so the command leaves before touching them.
  if (EngineIsBusy()) return 2;
  int sudden_death = 0;
  // Sixty moves in thirty minutes is the default when no time is given; the secondary control
  // repeats the primary unless it is named.
  int primary_moves = 60, primary_minutes = 30;
  bool first_sudden = strcmp(tokens[1], "sd") == 0;
  if (first_sudden) {
    sudden_death = 1;
    primary_moves = most_control_moves;
  }
  if (token_count >= 3) {
    primary_minutes = ReadInteger(tokens[2]);
    // After "sd" the first argument is no number and the move count is already set, so it is not
    // read.
    if (!first_sudden && !ReadControlMoves(tokens[1], &primary_moves)) return 1;
  }
  int secondary_moves = primary_moves, secondary_minutes = primary_minutes;
  if (token_count >= 5) {
    if (strcmp(tokens[3], "sd") == 0) {
      // 2 means a primary control followed by sudden death: "time 40 120 sd 30" is 40 moves in 120
      // minutes, then 30 minutes for the rest.
      sudden_death = 2;
      secondary_moves = most_control_moves;
    } else if (!ReadControlMoves(tokens[3], &secondary_moves)) {
      return 1;
    }
    secondary_minutes = ReadInteger(tokens[4]);
  }
  // Nothing is changed until every number was taken.
  state.sudden_death = sudden_death;
  // The increment is in whole seconds here, and leaving it out clears an earlier one.
  state.time_increment = token_count >= 6 ? LimitCentiseconds(100LL * ReadInteger(tokens[5])) : 0;
  state.control_moves = state.moves_to_control = primary_moves;
  state.second_control_moves = secondary_moves;
  if (state.sudden_death == 0) {
    LogPrint(128, "%d moves/%d minutes primary time control\n", primary_moves, primary_minutes);
    LogPrint(128, "%d moves/%d minutes secondary time control\n", secondary_moves, secondary_minutes);
  } else if (state.sudden_death == 1) {
    LogPrint(128, " game/%d minutes primary time control\n", primary_minutes);
  } else {
    LogPrint(128, "%d moves/%d minutes primary time control\n", primary_moves, primary_minutes);
    LogPrint(128, "game/%d minutes secondary time control\n", secondary_minutes);
  }
  PrintIncrement(state.time_increment);
  // Both clocks start with the primary time; the secondary time is only stored for later.
  state.control_time = state.engine_clock = state.opponent_clock = LimitCentiseconds(6000LL * primary_minutes);
  state.second_control_time = LimitCentiseconds(6000LL * secondary_minutes);
  // A new control resets the surplus threshold to a sixth of its time: 30 minutes give 5.
  // RunSurplusCommand can change it afterwards.
  state.surplus_threshold = state.control_time / 6;
  return 1;
}

int RunTimeCommand(SearchBlock* block) {
  // The same word has two meanings: at the console it defines a whole control, while under an
  // interface it reports the engine's remaining time in centiseconds.
  if (!xboard_mode && !ics_mode) return SetConsoleTimeControl();
  EngineState& state = *engine_state;
  state.engine_clock = LimitCentiseconds(ReadInteger(tokens[1]));
  // With a target under one second per move the log line is skipped.
  if (state.target_time > 99) LogClock("tolven", state.engine_clock);
  return 1;
}

// Takes centiseconds and stores them before testing for a flag fall, so the claim rests on the new
// value. One centisecond or less counts as out of time, and the result line follows from the
// engine's side.
int RunOpponentTimeCommand(SearchBlock* block) {
  EngineState& state = *engine_state;
  if (token_count < 2) {
    printf("usage:  otime <time(unit=.01 secs))>\n");
    return 1;
  }
  state.opponent_clock = LimitCentiseconds(ReadInteger(tokens[1]));
  if (state.target_time > 99) LogClock("opponent", state.opponent_clock);
  // A protocol line: the interface must see the claim whatever the display mask.
  if (forfeit_on_flag && xboard_mode && state.opponent_clock <= 1)
    SendResultLine(state.engine_side ? "1-0 {Black ran out of time}\n" : "0-1 {White ran out of time}\n");
  return 1;
}

int RunTimeLeftCommand(SearchBlock* block) {
  EngineState& state = *engine_state;
  if (token_count < 3) {
    printf("usage:  timeleft <wtime> <btime>\n");
    return 1;
  }
  // The arguments are whole seconds, so 300 becomes 30000 centiseconds.
  int white = LimitCentiseconds(100LL * ReadInteger(tokens[1]));
  int black = LimitCentiseconds(100LL * ReadInteger(tokens[2]));
  // A nonzero engine_side means the engine plays White, so the colours are mapped to engine and
  // opponent here.
  state.engine_clock = state.engine_side ? white : black;
  state.opponent_clock = state.engine_side ? black : white;
  LogClock("tolven", state.engine_clock);
  LogClock("opponent", state.opponent_clock);
  return 1;
}

// Without arguments this only checks and shows the clocks; RunTimeTrialCommand uses it that way
// after each trial move.
int RunClockCommand(SearchBlock* block) {
  EngineState& state = *engine_state;
  if (token_count >= 2) state.engine_clock = MinutesToCentiseconds(tokens[1]);
  // The operator reserve must be smaller than the time left, so it is dropped once the clock no
  // longer exceeds it.
  if (state.engine_clock <= state.operator_time) {
    LogPrint(4095, "ERROR:  remaining time less than operator time\n");
    LogPrint(4095, "ERROR:  resetting operator time to 0:00.\n");
    LogPrint(4095, "ERROR:  use \"operator n\" command to correct.\n");
    state.operator_time = 0;
  }
  if (token_count >= 3) state.opponent_clock = MinutesToCentiseconds(tokens[2]);
  // The two times are printed by separate calls because FormatClockHours returns one static
  // buffer; a single call would show the same time twice.
  LogPrint(128, "time remaining %s (Tolven)", FormatClockHours(state.engine_clock));
  LogPrint(128, "  %s (opponent).\n", FormatClockHours(state.opponent_clock));
  PrintMovesToControl();
  return 1;
}

int RunSetClocksCommand(SearchBlock* block) {
  EngineState& state = *engine_state;
  if (token_count < 4) {
    printf("usage:  settc <moves> <ctime> <otime>\n");
    return 1;
  }
  int moves;
  // The only argument that can be refused is checked first, so a bad count leaves both clocks
  // alone.
  if (!ReadControlMoves(tokens[1], &moves)) return 1;
  state.moves_to_control = moves;
  state.engine_clock = MinutesToCentiseconds(tokens[2]);
  state.opponent_clock = MinutesToCentiseconds(tokens[3]);
  LogPrint(128, "time remaining: %s (tolven).\n", FormatTimeWide(state.engine_clock));
  LogPrint(128, "time remaining: %s (opponent).\n", FormatTimeWide(state.opponent_clock));
  PrintMovesToControl();
  return 1;
}

int RunOperatorCommand(SearchBlock* block) {
  if (token_count < 2) {
    printf("usage:  operator <seconds>\n");
    return 1;
  }
  // Here the text counts seconds: "1:30" reserves 90 seconds, stored as 9000 centiseconds.
  int seconds = ParseClockText(tokens[1]);
  engine_state->operator_time = LimitCentiseconds(100LL * seconds);
  LogPrint(128, "reserving %d seconds per move for operator overhead.\n", engine_state->operator_time / 100);
  return 1;
}

int RunSurplusCommand(SearchBlock* block) {
  EngineState& state = *engine_state;
  // The argument is in minutes; without one the current threshold is just shown.
  if (token_count == 2) state.surplus_threshold = LimitCentiseconds(6000LL * ReadInteger(tokens[1]));
  LogPrint(128, "time surplus set to %s.\n", FormatTimeWide(state.surplus_threshold));
  return 1;
}

int RunTimeBookCommand(SearchBlock* block) {
  EngineState& state = *engine_state;
  if (token_count < 3) {
    printf("usage:  timebook <percentage> <move span>\n");
    return 1;
  }
  state.timebook_percent = ReadInteger(tokens[1]);
  state.timebook_moves = ReadInteger(tokens[2]);
  // Each value is checked on its own, and one out of range falls back to 0 while the other is
  // kept.
  if (state.timebook_percent < 0 || state.timebook_percent > 500) {
    LogPrint(4095, "ERROR, factor must be >= 0 and <= 500\n");
    state.timebook_percent = 0;
  }
  if (state.timebook_moves < 0 || state.timebook_moves > 30) {
    LogPrint(4095, "ERROR, span must be >= 0 and <= 30\n");
    state.timebook_moves = 0;
  }
  return 1;
}

int RunUsageCommand(SearchBlock* block) {
  if (token_count < 2) {
    printf("usage:  usage <percentage>\n");
    return 1;
  }
  int percent = ReadInteger(tokens[1]);
  // Out-of-range values are pulled to the nearest bound, so 80 becomes 50, and the line below
  // shows the value in force.
  time_usage = percent < -50 ? -50 : percent > 50 ? 50 : percent;
  LogPrint(128, "time usage up front set to %d percent increase/(-)decrease.\n", time_usage);
  return 1;
}

// Plays out a time control without searching: each round budgets a move, asks for the time used,
// charges it to both sides and shows the clocks. A negative answer ends it.
int RunTimeTrialCommand(SearchBlock* block) {
  EngineState& state = *engine_state;
  int used;
  do {
    // Budgeted again each round, since the clocks and the move number have changed.
    BudgetMoveTime(1);
    printf("time used? ");
    fflush(stdout);
    // The end of input ends the trial.
    if (TakeInputLine(1, command_line) < 0) break;
    command_line[127] = 0;
    used = ReadInteger(command_line);
    // An empty or non-numeric answer reads as 0 and stands for using exactly the target time.
    if (used == 0) used = state.target_time;
    if (used < 0) break;
    UpdateClocksAfterMove(used, 1);
    UpdateClocksAfterMove(used, 0);
    RunNestedCommand(block, "clock");
    // A trial move is no move of the game: it counts for the clocks alone.
    NumberCurrentMove(state.game_move_number + 1);
  } while (used >= 0);
  return 1;
}

int RunFlagCommand(SearchBlock* block) {
  if (token_count < 2) {
    printf("usage:  flag on|off\n");
    return 1;
  }
  // Any other word changes nothing, and the current setting is still reported.
  if (strcmp(tokens[1], "on") == 0) forfeit_on_flag = 1;
  if (strcmp(tokens[1], "off") == 0) forfeit_on_flag = 0;
  LogPrint(128, forfeit_on_flag ? "end game on time forfeits\n" : "ignore time forfeits\n");
  return 1;
}
