/*
 * Pins the texts made for scores, times and node counts at the values where their form changes,
 * then the routing of LogPrint. A message carries a category mask: the console shows it when it
 * shares a bit with display_mask, while the log is filtered by the speed of the game instead.
 */
#include <string>

#include "board/board.h"
#include "support/engine_state_fixture.h"

namespace {

// A sign of 0 negates the score before it is formatted, so -32760 with sign 0 reads like 32760
// with sign 1.
struct ScoreCase {
  int score, sign;
  const char* wide;
  const char* compact;
};

TEST(ScoreTexts, BoundariesOfNumbersMatesAndInfinity) {
  // The switch from number to mate text lies between 32467 and 32468. The compact form puts a plus
  // before positive numbers, but neither form puts one before a mate.
  const ScoreCase cases[] = {
      {150, 1, "   1.50", "+1.50"},     {150, 0, "  -1.50", "-1.50"},
      {0, 1, "   0.00", "+0.00"},       {32467, 1, " 324.67", "+324.67"},
      {32468, 1, "  Mat150", "Mat150"}, {32766, 1, "   Mate", "Mate"},
      {32766, 0, "  -Mate", "-Mate"},   {-32767, 1, "  -Mate", "-Mate"},
      {-32767, 0, "   Mate", "Mate"},   {32760, 1, "  Mat04", "Mat04"},
      {32760, 0, " -Mat04", "-Mat04"},  {-32760, 1, " -Mat04", "-Mat04"},
      {-32760, 0, "  Mat04", "Mat04"},  {32769, 1, " +infnty", "+infnty"},
      {32769, 0, " -infnty", "-infnty"}, {-32769, 1, " -infnty", "-infnty"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(FormatScoreWide(c.score, c.sign), c.wide) << c.score << " sign " << c.sign;
    EXPECT_STREQ(FormatScoreCompact(c.score, c.sign), c.compact) << c.score << " sign " << c.sign;
  }
}

TEST(TimeTexts, SecondsBelowAMinuteAndMinutesAbove) {
  EXPECT_STREQ(FormatTimeWide(5999), " 59.99");
  EXPECT_STREQ(FormatTimeWide(6000), "  1:00");
  // Times count hundredths of a second: 6150 is 61.5 seconds, and the half second is dropped, not
  // rounded up.
  EXPECT_STREQ(FormatTimeCompact(6150), "1:01");
  EXPECT_STREQ(FormatTimeCompact(5), "0.05");
  EXPECT_STREQ(FormatTimeWide(4294967295u), "715827:52");
}

TEST(NodeCountTexts, UnitsAndSixtyFourBitCounts) {
  EXPECT_STREQ(FormatNodeCount(999), "999");
  EXPECT_STREQ(FormatNodeCount(1000), "1K");
  // Cut, not rounded: rounding would give 1000K just below the change of unit.
  EXPECT_STREQ(FormatNodeCount(999999), "999K");
  EXPECT_STREQ(FormatNodeCount(1000000), "1.0M");
  EXPECT_STREQ(FormatNodeCount(5000000000ull), "5000.0M");
}

TEST(BoundedText, CutsAndTerminates) {
  // The size includes the terminating zero, so five bytes keep four characters.
  char small[5];
  CopyBoundedText(small, "abcdefgh", sizeof small);
  EXPECT_STREQ(small, "abcd");
  CopyBoundedText(small, "ab", sizeof small);
  EXPECT_STREQ(small, "ab");
}

class PrintRoutine : public EngineStateTest {
 protected:
  // A file of its own: tests run at once must not share one.
  void OpenLog() { log_stream = tmpfile(); }
  // Reading on to end of file leaves the stream at its end, where C allows a write to follow a
  // read directly. A test can therefore log more lines after looking at the text.
  std::string LogText() {
    fflush(log_stream);
    std::string text;
    rewind(log_stream);
    char chunk[512];
    size_t count;
    while ((count = fread(chunk, 1, sizeof chunk, log_stream)) > 0) text.append(chunk, count);
    return text;
  }
};

TEST_F(PrintRoutine, MaskSelectsConsoleButSlowGamesStillLog) {
  OpenLog();
  engine_state->display_mask = 0x7f;
  StandardOutputCapture capture;
  // 0x80 shares no bit with 0x7f, so this line goes to the log alone; 0x6 and 4095 each share bits
  // with the mask.
  LogPrint(0x80, "general %d\n", 1);
  LogPrint(0x6, "iteration %s\n", "header");
  LogPrint(4095, "error %d\n", 2);
  EXPECT_EQ(capture.Finish(), "iteration header\nerror 2\n");
  EXPECT_EQ(LogText(), "general 1\niteration header\nerror 2\n");
}

TEST_F(PrintRoutine, FastGamesLogOnlyErrorsAndProtocolLines) {
  OpenLog();
  engine_state->target_time = 50;
  engine_state->engine_clock = 5000;
  StandardOutputCapture capture;
  LogPrint(0x80, "general\n");
  LogPrint(4095, "protocol\n");
  capture.Finish();
  EXPECT_EQ(LogText(), "protocol\n");
  // Raising the clock alone, with target_time still 50, is enough to let ordinary lines into the
  // log again.
  engine_state->engine_clock = 6001;
  LogPrint(0x80, "slower\n");
  EXPECT_EQ(LogText(), "protocol\nslower\n");
}

TEST_F(PrintRoutine, ZeroMaskShowsNothingEvenForErrors) {
  engine_state->display_mask = 0;
  StandardOutputCapture capture;
  LogPrint(4095, "hidden\n");
  EXPECT_EQ(capture.Finish(), "");
}

}  // namespace
