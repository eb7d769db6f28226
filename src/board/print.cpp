#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "driver/driver.h"
#include "platform/clock.h"

FILE* log_stream = nullptr;

void LogPrint(int categories, const char* format, ...) {
  int mask = engine_state ? engine_state->display_mask : 0;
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

// The mate count is the number of moves to mate on the score scale.
static int MovesToMate(int score) { return (32768 - std::abs(score)) / 2; }

const char* FormatScoreWide(int score, int sign) {
  static char text[32];
  int shown = sign ? score : -score;
  if (std::abs(score) <= 32467)
    snprintf(text, sizeof text, "%7.2f", shown / 100.0);
  else if (std::abs(score) > 32768)
    snprintf(text, sizeof text, "%s", shown > 0 ? " +infnty" : " -infnty");
  else if (score == 32766)
    snprintf(text, sizeof text, "%s", sign ? "   Mate" : "  -Mate");
  else if (score == -32767)
    snprintf(text, sizeof text, "%s", sign ? "  -Mate" : "   Mate");
  else if (score > 0)
    snprintf(text, sizeof text, sign ? "  Mat%.2d" : " -Mat%.2d", MovesToMate(score));
  else
    snprintf(text, sizeof text, sign ? " -Mat%.2d" : "  Mat%.2d", MovesToMate(score));
  return text;
}

const char* FormatScoreCompact(int score, int sign) {
  static char text[32];
  int shown = sign ? score : -score;
  if (std::abs(score) <= 32467)
    snprintf(text, sizeof text, "%+.2f", shown / 100.0);
  else if (std::abs(score) > 32768)
    snprintf(text, sizeof text, "%s", shown > 0 ? "+infnty" : "-infnty");
  else if (score == 32766)
    snprintf(text, sizeof text, "%s", sign ? "Mate" : "-Mate");
  else if (score == -32767)
    snprintf(text, sizeof text, "%s", sign ? "-Mate" : "Mate");
  else if (score > 0)
    snprintf(text, sizeof text, sign ? "Mat%.2d" : "-Mat%.2d", MovesToMate(score));
  else
    snprintf(text, sizeof text, sign ? "-Mat%.2d" : "Mat%.2d", MovesToMate(score));
  return text;
}

const char* FormatTimeWide(uint32_t centiseconds) {
  static char text[32];
  if (centiseconds >= 6000)
    snprintf(text, sizeof text, "%3u:%02u", centiseconds / 6000, centiseconds / 100 % 60);
  else
    snprintf(text, sizeof text, "%6.2f", centiseconds / 100.0);
  return text;
}

const char* FormatTimeCompact(uint32_t centiseconds) {
  static char text[32];
  if (centiseconds >= 6000)
    snprintf(text, sizeof text, "%u:%02u", centiseconds / 6000, centiseconds / 100 % 60);
  else
    snprintf(text, sizeof text, "%.2f", centiseconds / 100.0);
  return text;
}

const char* FormatNodeCount(uint64_t count) {
  static char text[32];
  if (count < 1000)
    snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(count));
  else if (count < 1000000)
    snprintf(text, sizeof text, "%lluK", static_cast<unsigned long long>(count / 1000));
  else
    snprintf(text, sizeof text, "%.1fM", count / 1000000.0);
  return text;
}

uint32_t ClockCentiseconds() { return static_cast<uint32_t>(MonotonicMilliseconds() / 10); }

void CopyBoundedText(char* destination, const char* source, size_t capacity) {
  if (capacity == 0) return;
  size_t length = strnlen(source, capacity - 1);
  memcpy(destination, source, length);
  destination[length] = 0;
}
