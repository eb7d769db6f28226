/*
 * Reads elapsed time from the steady clock and the date from the system clock.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>

uint64_t MonotonicMilliseconds() {
  // Set once, by the first call, which therefore returns about 0.
  static const auto origin = std::chrono::steady_clock::now();
  auto elapsed = std::chrono::steady_clock::now() - origin;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

CalendarTime ReadCalendarTime() {
  time_t now = time(nullptr);
  struct tm parts {};
  localtime_r(&now, &parts);
  // tm_year counts from 1900 and tm_mon from 0.
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}
