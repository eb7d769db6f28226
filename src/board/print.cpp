/*
 * Writes messages to the console and the log, and turns scores, times and node counts into text.
 * Each public formatter returns its own static buffer, so different ones can share a print call,
 * but a second call of the same one overwrites the first result.
 */
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "driver/driver.h"
#include "platform/clock.h"

FILE* log_stream = nullptr;

// The arguments may be expanded twice, and a va_list can be walked only once, so the console gets
// a copy. Without engine_state the mask is 0 and nothing is printed there.
void LogPrint(int categories, const char* format, ...) {
  int mask = engine_state ? engine_state->display_mask.load(std::memory_order_relaxed) : 0;
  va_list arguments;
  va_start(arguments, format);
  if (categories & mask) {
    va_list console_copy;
    va_copy(console_copy, arguments);
    vprintf(format, console_copy);
    va_end(console_copy);
  }
  fflush(stdout);
  // Very fast games keep everything but errors and protocol lines out of the log.
  if (log_stream &&
      (categories == 4095 ||
       (engine_state && (engine_state->target_time >= 100 || engine_state->engine_clock > 6000)))) {
    vfprintf(log_stream, format, arguments);
    fflush(log_stream);
  }
  va_end(arguments);
}

// The two score texts differ only in their padding: the wide one is right
// aligned in seven or eight columns, the compact one has none.
static void FormatScore(char* text, size_t size, int score, int sign, bool wide) {
  int shown = sign ? score : -score;
  // For 32758 this is (32768 - 32758) / 2 = 5, printed as Mat05.
  int mate_moves = (32768 - std::abs(score)) / 2;
  bool mating = (score > 0) == (sign != 0);  // the side the score is read for mates
  if (std::abs(score) <= 32467)
    snprintf(text, size, wide ? "%7.2f" : "%+.2f", shown / 100.0);
  else if (std::abs(score) > 32768)
    snprintf(text, size, "%s%s", wide ? " " : "", shown > 0 ? "+infnty" : "-infnty");
  else if (score == 32766 || score == -32767)
    snprintf(text, size, "%s", wide ? (mating ? "   Mate" : "  -Mate") : (mating ? "Mate" : "-Mate"));
  else
    snprintf(text, size, "%s%sMat%.2d", wide ? (mating ? "  " : " ") : "", mating ? "" : "-", mate_moves);
}

const char* FormatScoreWide(int score, int sign) {
  static char text[32];
  FormatScore(text, sizeof text, score, sign, true);
  return text;
}

const char* FormatScoreCompact(int score, int sign) {
  static char text[32];
  FormatScore(text, sizeof text, score, sign, false);
  return text;
}

// Minutes and seconds from one minute on, seconds with hundredths below it.
static void FormatTime(char* text, size_t size, uint32_t centiseconds, bool wide) {
  // 12345 gives 2:03, since 12345 / 6000 is 2 and 123 % 60 is 3; 5999 still prints as 59.99.
  if (centiseconds >= 6000)
    snprintf(text, size, wide ? "%3u:%02u" : "%u:%02u", centiseconds / 6000, centiseconds / 100 % 60);
  else
    snprintf(text, size, wide ? "%6.2f" : "%.2f", centiseconds / 100.0);
}

const char* FormatTimeWide(uint32_t centiseconds) {
  static char text[32];
  FormatTime(text, sizeof text, centiseconds, true);
  return text;
}

const char* FormatTimeCompact(uint32_t centiseconds) {
  static char text[32];
  FormatTime(text, sizeof text, centiseconds, false);
  return text;
}

const char* FormatNodeCount(uint64_t count) {
  static char text[32];
  // Thousands are cut and millions rounded: 1999 prints as 1K, 1560000 as 1.6M.
  if (count < 1000)
    snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(count));
  else if (count < 1000000)
    snprintf(text, sizeof text, "%lluK", static_cast<unsigned long long>(count / 1000));
  else
    snprintf(text, sizeof text, "%.1fM", count / 1000000.0);
  return text;
}

// The value wraps after 2^32 hundredths, about 497 days; an unsigned difference of two readings
// stays right across one wrap.
uint32_t ClockCentiseconds() { return static_cast<uint32_t>(MonotonicMilliseconds() / 10); }

void CopyBoundedText(char* destination, const char* source, size_t capacity) {
  if (capacity == 0) return;
  // One byte is kept for the terminator, so a capacity of 12 holds 11 characters and longer text
  // is cut.
  size_t length = strnlen(source, capacity - 1);
  memcpy(destination, source, length);
  destination[length] = 0;
}
