/*
 * Reports search progress and results on standard output, in two independent forms. AnnounceResult
 * chooses a server line by message type and by the low four bits of kibitz_level, with
 * ServerPrefix building its head and ServerLine printing it. In post_mode every type above 1 also
 * gives a tab-led line of numbers, whatever the level.
 */
#include <cstdarg>
#include <cstring>

#include "driver/driver.h"
#include "platform/threads.h"
#include "search/search.h"

// The head of a server line: a tell to a channel, or a whisper or kibitz.
static void ServerPrefix(char* prefix, size_t capacity) {
  // Bit 0x10 picks the verb and the low four bits the level: 0x13 whispers at level 3.
  const char* spoken = (kibitz_level & 0x10) ? "whisper" : "kibitz";
  // A title counts only together with a channel number; with the number 0 the line is spoken as if
  // no channel were set.
  if (ics_channel_title[0]) {
    if (ics_channel)
      snprintf(prefix, capacity, "tell %d (%s) ", ics_channel, ics_channel_title);
    else
      snprintf(prefix, capacity, "%s", spoken);
  } else if (ics_channel) {
    snprintf(prefix, capacity, "tell %d", ics_channel);
  } else {
    snprintf(prefix, capacity, "%s", spoken);
  }
}

static void ServerLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
static void ServerLine(const char* format, ...) {
  if (ics_mode) printf("*");
  va_list arguments;
  va_start(arguments, format);
  vprintf(format, arguments);
  va_end(arguments);
}

void AnnounceResult(int type, int wtm, int iteration, int elapsed, int value, uint64_t nodes, uint64_t egtb_hits,
                    const char* text) {
  if (engine_state->finding_ponder_move) return;
  // Elapsed is in centiseconds: 50000 nodes in 250 give 20000 a second. At 0 the node count itself
  // stands in, which avoids a division by zero.
  uint64_t nps = elapsed ? nodes * 100 / static_cast<uint64_t>(elapsed) : nodes;
  char prefix[256];
  ServerPrefix(prefix, sizeof prefix);
  int level = kibitz_level & 15;
  // Types 3, 5 and 6 stay off the server for searches this short.
  bool small = nodes <= 5000;
  switch (type) {
    case 1:
      if (level >= 1) {
        // For this type value is a number of moves, not a score; 0 prints nothing.
        if (value > 0) ServerLine("%s mate in %d moves.\n\n", prefix, value);
        if (value < 0) ServerLine("%s mated in %d moves.\n\n", prefix, -value);
      }
      break;
    case 2:
      if (level >= 2) {
        ServerLine("%s ply=%d; eval=%s; nps=%s; time=%s; egtb=%llu\n", prefix, iteration,
                   FormatScoreCompact(value, wtm), FormatNodeCount(nps), FormatTimeCompact(elapsed),
                   static_cast<unsigned long long>(egtb_hits));
        if (level > 2) ServerLine("%s %s\n", prefix, text);
      }
      break;
    case 3:
      if (level > 2 && !small) ServerLine("%s %s\n", prefix, text);
      break;
    case 4:
      if (level >= 4) ServerLine("%s %s\n", prefix, text);
      break;
    case 5:
      if (level >= 5 && !small) {
        ServerLine("%s d%d-> %s/s %s %s %s ", prefix, iteration, FormatNodeCount(nps), FormatTimeCompact(elapsed),
                   FormatScoreCompact(value, wtm), text);
        if (egtb_hits > 0) printf("egtb=%llu", static_cast<unsigned long long>(egtb_hits));
        printf("\n");
      }
      break;
    case 6:
      if (level >= 6 && !small) {
        char nps_text[32], time_text[32];
        CopyBoundedText(nps_text, FormatNodeCount(nps), sizeof nps_text);
        CopyBoundedText(time_text, FormatTimeCompact(elapsed), sizeof time_text);
        ServerLine(wtm ? "%s d%d+ %s/s %s >(%s) %s <re-searching>\n" : "%s d%d+ %s/s %s <(%s) %s <re-searching>\n",
                   prefix, iteration, nps_text, time_text, FormatScoreCompact(value, wtm), text);
      }
      break;
  }
  if (type > 1 && post_mode) {
    const char* shown = text;
    // Drops the first 10 characters of a book line; a text of 10 or fewer gives an empty string,
    // so the pointer never passes its end.
    if (strstr(text, "book")) shown = strlen(text) > 10 ? text + 10 : "";
    // An interface reads the score as the engine's own; the console keeps white's side.
    int posted = xboard_mode || wtm ? value : -value;
    printf("\t%2d  %5d %7d %6llu %s\n", iteration, posted, elapsed,
           static_cast<unsigned long long>(nodes), shown);
  }
  // Output to a pipe is buffered in blocks, so without this the reader would get the line late.
  fflush(stdout);
}

