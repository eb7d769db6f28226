// The xboard/winboard protocol and the ICS switches.
#include <cstring>

#include "book/book.h"
#include "driver/commands.h"
#include "platform/console.h"
#include "search/search.h"

char ics_channel_title[128] = "";

int RunXboardCommand(SearchBlock* block) {
  if (xboard_mode) return 1;
  IgnoreInterruptSignal();
  xboard_mode = 1;
  EngineState& state = *engine_state;
  // Of the display bits only 6 and 8 to 11 can survive, so those worth 32 and 128 are cleared.
  state.display_mask &= 0xf40;
  ansi_enabled = 0;
  int cpus = state.thread_limit > 1 ? state.thread_limit : 1;
  printf("\n");
  printf("tellicsnoalias set 1 Tolven v%s (%d cpus)\n", version_text, cpus);
  printf("tellicsnoalias kibitz Hello from Tolven v%s! (%d cpus)\n", version_text, cpus);
  fflush(stdout);
  return 1;
}

int RunProtoverCommand(SearchBlock* block) {
  int version = ReadInteger(tokens[1]);
  // A later version is spoken as version 2: an engine may never refuse one.
  if (version < 1) {
    LogPrint(4095, "ERROR, bogus xboard protocol version received.\n");
    return 1;
  }
  if (version == 1) return 1;
  LogPrint(4095, "feature ping=1 setboard=1 san=1 time=1 draw=1\n");
  LogPrint(4095, "feature sigint=0 sigterm=0 reuse=1 analyze=1\n");
  LogPrint(4095, "feature myname=\"Tolven-%s\" name=1\n", version_text);
  LogPrint(4095, "feature playother=1 colors=0\n");
  LogPrint(4095, "feature variants=\"normal,nocastle\"\n");
  LogPrint(4095, "feature done=1\n");
  features_sent = 1;
  return 1;
}

void AnswerPendingPings() {
  for (int i = 0; i < pending_ping_count; i++) LogPrint(4095, "pong %d\n", pending_pings[i]);
  pending_ping_count = 0;
}

int RunPingCommand(SearchBlock* block) {
  EngineState& state = *engine_state;
  // Only the engine's own move may come between a ping and its answer; at
  // any other time every earlier line has already been handled.
  if (!state.engine_thinking || state.engine_pondering) {
    AnswerPendingPings();
    LogPrint(4095, "pong %s\n", tokens[1]);
    return 1;
  }
  // A full list gives its oldest answer early rather than lose one.
  if (pending_ping_count == pending_ping_capacity) {
    LogPrint(4095, "pong %d\n", pending_pings[0]);
    memmove(pending_pings, pending_pings + 1, sizeof pending_pings[0] * (pending_ping_capacity - 1));
    pending_ping_count--;
  }
  pending_pings[pending_ping_count++] = ReadInteger(tokens[1]);
  return 1;
}

int RunAcceptedCommand(SearchBlock* block) { return 1; }

int RunRejectedCommand(SearchBlock* block) {
  LogPrint(4095, "ERROR.  feature %s rejected by xboard\n", tokens[1]);
  return 1;
}

int RunHintCommand(SearchBlock* block) {
  // An interface is sent nothing when there is no move to suggest.
  bool nothing = !hint_text[0] || (xboard_mode && strcmp(hint_text, "none") == 0);
  if (!nothing) {
    printf("Hint: %s\n", hint_text);
    fflush(stdout);
  }
  return 1;
}

int RunBookLineCommand(SearchBlock* block) {
  // 0 means not handled, so outside xboard mode a line typed while pondering can still be tried as
  // a move.
  if (!xboard_mode) return 0;
  printf("\t%s\n\n", book_reply_text);
  fflush(stdout);
  return 1;
}

int RunProgressCommand(SearchBlock* block) {
  if (!xboard_mode) return 0;
  // The same five fields that a running search fills with time, nodes, iteration, moves left and
  // move count; all zero here.
  printf("stat01: 0 0 0 0 0\n");
  fflush(stdout);
  return 1;
}

int RunBeepCommand(SearchBlock* block) { return XboardOnlyResult(); }
int RunBogusCommand(SearchBlock* block) { return XboardOnlyResult(); }
int RunRandomCommand(SearchBlock* block) { return XboardOnlyResult(); }
int RunMoveNowCommand(SearchBlock* block) { return 1; }

int RunResultCommand(SearchBlock* block) {
  // A drawn result holds slashes, which the default split cuts.
  token_count = SplitLine(command_line, tokens, " \t;");
  if (token_count < 2) return 1;
  // The value follows White's result: 300 for a win, -300 for a loss. Text outside this table
  // changes neither tag_result nor the book.
  static const struct {
    const char* text;
    int value;
  } results[] = {{"1-0", 300}, {"0-1", -300}, {"1/2-1/2", 0}};
  for (const auto& result : results) {
    if (strcmp(tokens[1], result.text) != 0) continue;
    CopyBoundedText(tag_result, result.text, tag_size);
    LearnBook(block, wtm, result.value, 0, 1, 2);
  }
  return 1;
}

// Only names the variant: the position comes from the set-up that follows, and
// the engine moves when told to.
int RunVariantCommand(SearchBlock* block) {
  printf("command=[%s]\n", command_line);
  fflush(stdout);
  return 1;
}

int RunIcsCommand(SearchBlock* block) {
  ics_mode = 1;
  engine_state->display_mask &= ~32;
  return 1;
}

int RunChannelCommand(SearchBlock* block) {
  // The title keeps its '=' and '/'.
  token_count = SplitLine(command_line, tokens, " \t;");
  if (token_count < 2) {
    printf("usage:  channel <n> [title]\n");
    return 1;
  }
  int channel = ReadInteger(tokens[1]);
  // Channel 0 keeps the earlier channel number, but the title is replaced all the same.
  if (channel != 0) ics_channel = channel;
  char* title = ics_channel_title;
  // Asterisks are dropped, so *ab*c is stored as abc; copying stops at 127 characters to leave
  // room for the closing zero.
  for (const char* c = tokens[2]; *c && title < ics_channel_title + sizeof ics_channel_title - 1; c++)
    if (*c != '*') *title++ = *c;
  *title = 0;
  return 1;
}

static int SetKibitzLevel(const char* usage, int whisper) {
  if (token_count < 2) {
    printf("%s", usage);
    return 1;
  }
  int level;
  if (!ReadIntegerWithin(tokens[1], 0, 15, "the kibitz level", &level)) return 1;
  // Whisper levels are stored 16 higher, so one number tells both apart: kibitz 3 gives 3, whisper
  // 3 gives 19. The limit of 15 keeps the two ranges from overlapping.
  kibitz_level = level + whisper;
  return 1;
}

int RunKibitzCommand(SearchBlock* block) { return SetKibitzLevel("usage:  kibitz <level>\n", 0); }
int RunWhisperCommand(SearchBlock* block) { return SetKibitzLevel("usage:  whisper <level>\n", 16); }
