/*
 * Converts between command text and the numbers the driver works with, and switches the console
 * colours. The readers saturate, clamp or refuse values out of range, so that callers can store or
 * multiply the result without overflow. Two of the formatters return static buffers, which the
 * next call to the same function overwrites.
 */
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "driver/driver.h"
#include "platform/console.h"

const char* FormatSize(uint64_t value, int binary) {
  static char text[24];
  uint64_t kilo = binary ? 1024 : 1000;
  uint64_t mega = binary ? 1048576 : 1000000;
  // Megabytes are shown only when exact, otherwise kilobytes rounded down: in binary units 2097152
  // gives 2M, but 1572864 gives 1536K.
  if (value < kilo)
    snprintf(text, sizeof text, "%5d", static_cast<int>(value));
  else if (value >= mega && value % mega == 0)
    snprintf(text, sizeof text, "%4lluM", static_cast<unsigned long long>(value / mega));
  else
    snprintf(text, sizeof text, "%4lluK", static_cast<unsigned long long>(value / kilo));
  return text;
}

// Each colon multiplies what came before by 60, so the result is in the unit of the last field:
// "1:30:05" goes 1, 90, 5405. The caller decides whether that unit is seconds or minutes.
int ParseClockText(const char* text) {
  // Absurdly long times stop growing here instead of overflowing.
  constexpr long long most = 1 << 30;
  long long total = 0, field = 0;
  for (; *text; text++) {
    if (*text >= '0' && *text <= '9') {
      field = std::min(most, 10 * field + (*text - '0'));
    } else if (*text == ':') {
      total = std::min(most, 60 * total + field);
      field = 0;
    } else {
      LogPrint(4095, "illegal character in time, please re-enter\n");
    }
  }
  return static_cast<int>(std::min(most, 60 * total + field));
}

const char* FormatClockHours(uint32_t centiseconds) {
  static char text[24];
  // 360000 centiseconds make an hour and 6000 a minute, so 540000 prints as 1:30; left-over
  // seconds are dropped.
  snprintf(text, sizeof text, "%3u:%02u", centiseconds / 360000, (centiseconds / 6000) % 60);
  return text;
}

// Escape sequences go only to a terminal, never into a pipe or the log.
static void WriteConsoleAttribute(const char* sequence) {
  // Descriptor 1 is standard output, the stream written below.
  if (!ansi_enabled || !DescriptorIsTerminal(1)) return;
  fputs(sequence, stdout);
  fflush(stdout);
}

const char* SetConsoleHighlight() {
  WriteConsoleAttribute("\x1b[30;107m");
  return "";
}

const char* SetConsoleNormal() {
  WriteConsoleAttribute("\x1b[0;37;40m");
  return "";
}

// Only measures and leaves the text as it is; empty or all-blank text gives 0.
int LengthWithoutTrailingBlanks(const char* text) {
  int length = static_cast<int>(strlen(text));
  while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t')) length--;
  return length;
}

// Text without a leading number gives 0, and trailing characters are ignored. The clamps matter
// where long is wider than int.
int ReadInteger(const char* text) {
  errno = 0;
  long value = strtol(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

uint64_t ReadSize(const char* text) {
  long long number = strtoll(text, nullptr, 10);
  if (number < 0) number = 0;
  uint64_t size = static_cast<uint64_t>(number);
  uint64_t factor = 1;
  if (strchr(text, 'K') || strchr(text, 'k')) factor *= 1024;
  if (strchr(text, 'M') || strchr(text, 'm')) factor *= 1048576;
  // Dividing first detects an overflow before the multiplication could wrap.
  return size > UINT64_MAX / factor ? UINT64_MAX : size * factor;
}

// Takes a long long so that callers can multiply minutes or seconds by their factor before the
// limit is applied.
int LimitCentiseconds(long long centiseconds) {
  if (centiseconds < 0) return 0;
  return static_cast<int>(centiseconds > clock_limit ? clock_limit : centiseconds);
}

// On refusal the caller's value is left untouched, so a setting survives a bad argument.
bool ReadIntegerWithin(const char* text, int low, int high, const char* what, int* value) {
  int number = ReadInteger(text);
  if (number < low || number > high) {
    printf("ERROR.  %s must be from %d to %d\n", what, low, high);
    return false;
  }
  *value = number;
  return true;
}

bool ReadFractionWithin(const char* text, double low, double high, const char* what, double* value) {
  double number = strtod(text, nullptr);
  // Written as a negation because comparisons with NaN are false, so NaN is refused too.
  if (!(number >= low && number <= high)) {
    printf("ERROR.  %s must be from %.10g to %.10g\n", what, low, high);
    return false;
  }
  *value = number;
  return true;
}

bool ReadFractionClamped(const char* text, double low, double high, const char* what, double* value) {
  double number = strtod(text, nullptr);
  // A clamp would let NaN through, so it is refused first; infinities are simply clamped to a
  // bound.
  if (std::isnan(number)) {
    printf("ERROR.  %s must be a number\n", what);
    return false;
  }
  *value = std::clamp(number, low, high);
  return true;
}
