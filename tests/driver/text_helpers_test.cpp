/*
 * Checks the small text conversions behind commands and reports: sizes, clock times, highlight
 * codes and numbers. The tests call the functions directly and compare whole strings, so the
 * padding is part of the result. Where a function also prints, the capture starts before the call.
 */
#include <string>

#include "support/engine_state_fixture.h"

namespace {

using TextHelpers = EngineStateTest;

TEST_F(TextHelpers, SizesInBinaryAndDecimalUnits) {
  // M is used when the value divides evenly: 3146752 is 3M plus 1K and stays 3073K. A K figure is
  // cut, not rounded, so 1048575 gives 1023K.
  struct Case {
    uint32_t value;
    int binary;
    const char* text;
  } cases[] = {
      {3145728, 1, "   3M"}, {3146752, 1, "3073K"}, {1500000, 0, "1500K"}, {999, 1, "  999"},
      {999, 0, "  999"},     {1024, 1, "   1K"},   {1000000, 0, "   1M"}, {1048575, 1, "1023K"},
  };
  for (const Case& c : cases) EXPECT_STREQ(FormatSize(c.value, c.binary), c.text) << c.value;
}

TEST_F(TextHelpers, ClockTextsReadFieldByField) {
  EXPECT_EQ(ParseClockText("1:30"), 90);
  EXPECT_EQ(ParseClockText("2:00:00"), 7200);
  EXPECT_EQ(ParseClockText("45"), 45);
  StandardOutputCapture capture;
  EXPECT_EQ(ParseClockText("5m"), 5);
  EXPECT_EQ(capture.Finish(), "illegal character in time, please re-enter\n");
}

TEST_F(TextHelpers, HoursAndMinutes) {
  // The argument is in centiseconds: 366000 is 3660 seconds, or 61 minutes.
  EXPECT_STREQ(FormatClockHours(366000), "  1:01");
  EXPECT_STREQ(FormatClockHours(0), "  0:00");
}

TEST_F(TextHelpers, HighlightNeverReachesAPipe) {
  StandardOutputCapture capture;
  printf("[%s%s]", SetConsoleHighlight(), SetConsoleNormal());
  EXPECT_EQ(capture.Finish(), "[]");
}

TEST_F(TextHelpers, NumbersAndSizesAsCommandsReadThem) {
  EXPECT_EQ(ReadInteger(" -12x"), -12);
  EXPECT_EQ(ReadInteger("abc"), 0);
  EXPECT_EQ(ReadInteger(""), 0);
  // Too large a number stops at the 32-bit maximum instead of wrapping.
  EXPECT_EQ(ReadInteger("99999999999"), 2147483647);
  EXPECT_EQ(ReadSize("64M"), 64ull * 1048576);
  EXPECT_EQ(ReadSize("3k"), 3072u);
  EXPECT_EQ(ReadSize("12"), 12u);
}

}  // namespace
