/*
 * Handles the commands that show the board, the settings and the help text, and those that switch
 * output options. The switches are globals shared with the rest of the engine, and the display
 * options are single bits of one mask in engine_state. Arguments come from the tokens of the line
 * just split. Each handler returns 1 even after a wrong argument or a missing help file, so that
 * the line still counts as a command. Help is read from a text file in which topic lines open a
 * section and an end line closes it.
 */
#include <cstring>

#include "driver/commands.h"
#include "egtb/egtb.h"
#include "eval/eval.h"
#include "platform/console.h"

namespace {

// Words come in pairs on one bit, one that sets it and one that clears it. Abbreviations take the
// first fit: move selects movenum, and only the full word moves reaches the entry for bit 32.
struct DisplayWord {
  const char* word;
  int bit;
  bool set;
  const char* message;
};

// The order decides what an abbreviation selects.
const DisplayWord display_words[] = {
    {"time", 1, true, "display time for moves played in game.\n"},
    {"notime", 1, false, "don't display time for moves played in game.\n"},
    {"changes", 2, true, "display PV each time it changes.\n"},
    {"nochanges", 2, false, "don't display PV each time it changes.\n"},
    {"variation", 4, true, "display PV at end of each iteration.\n"},
    {"novariation", 4, false, "don't display PV at end of each iteration.\n"},
    {"stats", 8, true, "display statistics at end of each search.\n"},
    {"nostats", 8, false, "don't.display statistics at end of each search.\n"},
    {"extstats", 16, true, "display extended statistics at end of each search.\n"},
    {"noextstats", 16, false, "don't display extended statistics at end of each search.\n"},
    {"movenum", 64, true, "display move numbers in variations.\n"},
    {"nomovenum", 64, false, "don't display move numbers in variations.\n"},
    {"moves", 32, true, "display ply-1 moves as they are searched.\n"},
    {"nomoves", 32, false, "don't display ply-1 moves as they are searched.\n"},
    {"general", 128, true, "display informational messages.\n"},
    {"nogeneral", 128, false, "don't display informational messages.\n"},
    {"nodes", 256, true, "display ply-1 node counts after each iteration.\n"},
    {"nonodes", 256, false, "don't display ply-1 node counts after each iteration.\n"},
    {"ply1", 512, true, "display ply-1 moves/evaluations.\n"},
    {"noply1", 512, false, "don't display ply-1 moves/evaluations.\n"},
};

const char* const mask_lines[10] = {
    "display time for moves\n",
    "display variation when it changes.\n",
    "display variation at end of iteration.\n",
    "display basic search stats.\n",
    "display extended search stats.\n",
    "display ply-1 moves as they are searched.\n",
    "display move numbers in variations.\n",
    "display general messages.\n",
    "display ply-1 node counts every iteration.\n",
    "display ply-1 moves and evaluations.\n",
};

// 1 for on, 0 for off, -1 for any other word.
int ReadOnOff(const char* word) {
  if (strcmp(word, "on") == 0) return 1;
  if (strcmp(word, "off") == 0) return 0;
  return -1;
}

// Minutes and seconds of a time in centiseconds.
int Minutes(int time) { return time / 6000; }
// The seconds left over after whole minutes: 36500 centiseconds are 365 seconds, which gives 5
// here and 6 from Minutes.
int Seconds(int time) { return time / 100 % 60; }

}  // namespace

// Without an argument the board shown is saved_position, not the position in the block passed in.
int RunDisplayCommand(SearchBlock* block) {
  if (token_count < 2) {
    ShowBoard(stdout, saved_position);
    return 1;
  }
  std::atomic<int32_t>& mask = engine_state->display_mask;
  const char* typed = tokens[1];
  for (const DisplayWord& entry : display_words) {
    if (!MatchCommandKeyword(entry.word, typed)) continue;
    // Clearing keeps the other bits within 0xfff: nostats turns a mask of 0x00f into 0x00f & 0xff7
    // = 0x007.
    mask = entry.set ? mask | entry.bit : mask & (0xfff & ~entry.bit);
    LogPrint(128, "%s", entry.message);
    return 1;
  }
  // The star lists the options that are on. Any other word that got this far changes nothing.
  if (MatchCommandKeyword("*", typed)) {
    for (int i = 0; i < 10; i++)
      if (mask & (1 << i)) printf("%s", mask_lines[i]);
    fflush(stdout);
  }
  return 1;
}

// The nested bookw has to stay last, since it replaces the command line and the tokens. Its result
// is dropped.
int RunInfoCommand(SearchBlock* block) {
  const EngineState& state = *engine_state;
  LogPrint(128, "Tolven version %s\n", version_text);
  LogPrint(128, "hash table memory =      %s bytes.\n", FormatSize(bucket_count * 48, 1));
  LogPrint(128, "pawn hash table memory = %s bytes.\n", FormatSize(pawn_table_entries * 40, 1));
  LogPrint(128, "EGTB cache memory =      %s bytes.\n", FormatSize(tb_cache_bytes, 1));
  // 0 means a number of moves in both controls, 1 the whole game in one control, and 2 a number of
  // moves followed by the rest of the game. Where only minutes are printed, odd seconds are cut
  // off.
  switch (state.sudden_death) {
    case 0:
      LogPrint(128, "%d moves/%d minutes %d seconds primary time control\n", state.control_moves,
               Minutes(state.control_time), Seconds(state.control_time));
      LogPrint(128, "%d moves/%d minutes %d seconds secondary time control\n", state.second_control_moves,
               Minutes(state.second_control_time), Seconds(state.second_control_time));
      break;
    case 1:
      LogPrint(128, " game/%d minutes primary time control\n", Minutes(state.control_time));
      break;
    case 2:
      LogPrint(128, "%d moves/%d minutes primary time control\n", state.control_moves, Minutes(state.control_time));
      LogPrint(128, "game/%d minutes secondary time control\n", Minutes(state.second_control_time));
      break;
    default:
      break;
  }
  if (state.sudden_death >= 0 && state.sudden_death <= 2 && state.time_increment)
    LogPrint(128, "increment %d seconds.\n", state.time_increment / 100);
  // The book weights, as "bookw" shows them.
  RunNestedCommand(block, "bookw");
  return 1;
}

// A missing word and a wrong one both become -1 and lead to the usage line. On stores character 7,
// the ASCII bell.
int RunAlarmCommand(SearchBlock* block) {
  int setting = token_count >= 2 ? ReadOnOff(tokens[1]) : -1;
  if (setting < 0)
    printf("usage:  alarm on|off\n");
  else
    alarm_char = setting ? 7 : 0;
  return 1;
}

int RunAnsiCommand(SearchBlock* block) {
  if (token_count < 2) {
    printf("usage:  ansi on|off\n");
    return 1;
  }
  int setting = ReadOnOff(tokens[1]);
  // A word other than on or off gives -1 and leaves the setting as it was.
  if (setting >= 0) ansi_enabled = setting;
  return 1;
}

int RunSpeechCommand(SearchBlock* block) {
  if (token_count < 2) {
    printf("usage:  speech on|off\n");
    return 1;
  }
  int setting = ReadOnOff(tokens[1]);
  if (setting >= 0) speech_enabled = static_cast<int8_t>(setting);
  // Reports the state now in force, which after an unknown word is the old one.
  LogPrint(4095, speech_enabled ? "Audio output enabled\n" : "Audio output disabled\n");
  return 1;
}

// Takes the full words only, unlike the display options. The closing message names the current
// format, so it follows a usage line too.
int RunOutputCommand(SearchBlock* block) {
  if (token_count < 2) {
    printf("usage:  output long|short\n");
    return 1;
  }
  if (strcmp(tokens[1], "long") == 0)
    long_algebraic = 1;
  else if (strcmp(tokens[1], "short") == 0)
    long_algebraic = 0;
  else
    printf("usage:  output long|short\n");
  LogPrint(128, long_algebraic ? "output moves in long algebraic format\n" : "output moves in short algebraic format\n");
  return 1;
}

namespace {

// Lines of the help file: at most 127 characters each.
constexpr int help_line_size = 128;
constexpr int help_page_lines = 23;

// The carriage return of a DOS line end became a blank.
bool IsHelpEndLine(const char* line) { return strcmp(line, "<end>") == 0 || strcmp(line, "<end> ") == 0; }

// A topic line names its topics as blank-separated words between '<' and '>':
// "<undo remove>" names two, and "st" is no topic of "<history>".
bool TopicLineNames(const char* line, const char* topic) {
  // The end line has the shape of a topic line and must be ruled out first, or "help end" would
  // match it.
  if (line[0] != '<' || IsHelpEndLine(line)) return false;
  size_t topic_length = strlen(topic);
  for (const char* cursor = line + 1;;) {
    cursor += strspn(cursor, " ");
    size_t length = strcspn(cursor, " >");
    if (length == 0) return false;
    // Both length and text must agree, since strncmp alone would let st match the start of a
    // longer name.
    if (length == topic_length && strncmp(cursor, topic, length) == 0) return true;
    cursor += length;
  }
}

// Only someone at a terminal answers a page break: from a pipe or a command
// file the answer would be the next command.
bool HelpMayPause() {
  if (EngineIsBusy()) return false;
  // A null command_source counts as standard input here.
  return (!command_source || command_source == stdin) && DescriptorIsTerminal(0);
}

// Shows lines up to "<end>", pausing after each page at the console.
void ShowHelpLines(FILE* file) {
  // Starts wherever the file stands, so the caller picks the section by how far it has read. The
  // end of the file stops it as well as the end line.
  char line[help_line_size];
  int shown = 0;
  while (ReadFileLine(file, line, sizeof line)) {
    if (IsHelpEndLine(line)) return;
    printf("%s\n", line);
    if (++shown % help_page_lines != 0) continue;
    // A search must not wait on a page break either.
    if (!HelpMayPause()) continue;
    printf("<return> for more...");
    fflush(stdout);
    char answer[command_line_size];
    // The answer itself is ignored, but the end of the input ends the listing.
    if (TakeInputLine(1, answer) < 0) return;
  }
}

}  // namespace

int RunHelpCommand(SearchBlock* block) {
  FILE* file = OpenFileToRead("tolven.hlp");
  if (!file) {
    printf("ERROR.  Unable to open \"tolven.hlp\" -- help unavailable\n");
    return 1;
  }
  // The search stops with the file just behind the matching topic line, which is where
  // ShowHelpLines takes over. Without a topic nothing is read yet, so the text from the top of the
  // file up to its first end line is shown.
  if (token_count >= 2) {
    const char* topic = tokens[1];
    char line[help_line_size];
    bool found = false;
    while (!found && ReadFileLine(file, line, sizeof line)) found = TopicLineNames(line, topic);
    if (!found) {
      printf("Sorry, no help available for \"%s\"\n", topic);
      fclose(file);
      return 1;
    }
  }
  ShowHelpLines(file);
  fflush(stdout);
  fclose(file);
  return 1;
}
