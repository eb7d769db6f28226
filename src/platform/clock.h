// Time sources of the operating system.
#pragma once
#include <cstdint>

// Milliseconds since the first call, from a monotonic 64-bit clock (never wraps).
uint64_t MonotonicMilliseconds();

// Local calendar date and time, for game records.
struct CalendarTime {
  int year, month, day, hour, minute, second;
};
CalendarTime ReadCalendarTime();
