/*
 * Feeds command text through a pipe, or from a stream that cannot be read, and checks how
 * TakeInputLine and TakeBufferedLine cut it into lines. Both work on the globals input_buffer and
 * command_source: what was read past one newline stays in the buffer for the next call. The
 * fixture puts the pipe's read end in place of standard input before a test, and afterwards
 * restores stdin and empties the buffer, so that no text leaks into the next test.
 */
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "support/engine_state_fixture.h"

namespace {

class InputLines : public EngineStateTest {
 protected:
  // Is -1 once the writer is closed, so that TearDown does not close the same descriptor twice.
  int write_end = -1;
  void SetUp() override {
    EngineStateTest::SetUp();
    input_buffer[0] = 0;
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    command_source = fdopen(ends[0], "rb");
    write_end = ends[1];
  }
  void TearDown() override {
    if (write_end >= 0) close(write_end);
    // At end of file the engine has already gone back to stdin by itself, and stdin must stay open
    // for the tests that follow.
    if (command_source && command_source != stdin) fclose(command_source);
    command_source = stdin;
    input_buffer[0] = 0;
    EngineStateTest::TearDown();
  }
  // Writing and reading happen on one thread, so the text must fit the pipe's capacity; otherwise
  // write would block before anything is read.
  void Send(const std::string& text) { ASSERT_EQ(write(write_end, text.data(), text.size()), (ssize_t)text.size()); }
  // The reader sees end of file only after the write end is closed; until then an empty pipe makes
  // it wait.
  void CloseWriter() {
    close(write_end);
    write_end = -1;
  }
};

TEST_F(InputLines, CarriageReturnBecomesBlankAndLinesComeOneByOne) {
  Send("go\r\nforce\nhalf");
  char line[command_line_size];
  ASSERT_EQ(TakeInputLine(1, line), 1);
  EXPECT_STREQ(line, "go ");
  // The second line waits in the buffer: no read needed.
  EXPECT_EQ(TakeBufferedLine(line), 1);
  EXPECT_STREQ(line, "force");
  // "half" has no newline yet, so it is no line and stays in the buffer until " line\n" completes
  // it.
  EXPECT_EQ(TakeBufferedLine(line), 0);
  Send(" line\n");
  ASSERT_EQ(TakeInputLine(1, line), 1);
  EXPECT_STREQ(line, "half line");
}

TEST_F(InputLines, EndOfFileTakesLastLineThenReportsEndAndReturnsToStandardInput) {
  Send("last");
  CloseWriter();
  char line[command_line_size];
  ASSERT_EQ(TakeInputLine(1, line), 1);
  EXPECT_STREQ(line, "last");
  EXPECT_EQ(command_source, stdin);
}

TEST_F(InputLines, EndOfFileWhileWaitingGivesMinusOne) {
  CloseWriter();
  char line[command_line_size];
  EXPECT_EQ(TakeInputLine(1, line), -1);
  EXPECT_EQ(command_source, stdin);
  EXPECT_STREQ(line, "");
}

TEST_F(InputLines, OverlongLinesAreCutAtTheLimitWithoutOverrun) {
  std::string medium(600, 'a');  // longer than a command line, fits the area
  std::string huge(10000, 'b');  // longer than the whole input area
  Send(medium + "\n" + huge + "\nok\n" + huge);
  CloseWriter();
  char line[command_line_size];
  StandardOutputCapture capture;
  ASSERT_EQ(TakeInputLine(1, line), 1);
  EXPECT_EQ(std::string(line), std::string(511, 'a'));
  ASSERT_EQ(TakeInputLine(1, line), 1);
  EXPECT_EQ(std::string(line), std::string(511, 'b'));
  ASSERT_EQ(TakeInputLine(1, line), 1);
  EXPECT_STREQ(line, "ok");
  // An overlong last line without its newline still runs, cut.
  ASSERT_EQ(TakeInputLine(1, line), 1);
  EXPECT_EQ(std::string(line), std::string(511, 'b'));
  EXPECT_EQ(TakeInputLine(1, line), -1);
  EXPECT_NE(capture.Finish().find("longer than 511 characters, cut at the limit"), std::string::npos);
}

TEST_F(InputLines, UnreadableCommandFileEndsItselfAndStandardInputGoesOn) {
  // The pipe is not used here: standard input becomes the source that the failing stream is
  // stacked on.
  fclose(command_source);
  command_source = stdin;
  strcpy(input_buffer, "mn 2\n");  // standard input's line, waiting behind the file
  // A directory opens as a stream, but every read of it fails.
  FILE* unreadable = fopen(std::filesystem::temp_directory_path().c_str(), "rb");
  ASSERT_NE(unreadable, nullptr);
  // The switch must come before the next strcpy: it sets standard input's pending text aside, and
  // the buffer then belongs to the new stream.
  SwitchCommandSource(unreadable);
  strcpy(input_buffer, "cut sh");  // the file's unfinished line is lost with it
  StandardOutputCapture capture;
  char line[command_line_size];
  int result = TakeInputLine(1, line);
  EXPECT_EQ(capture.Finish(), "ERROR!  input I/O stream is unreadable.\n");
  EXPECT_EQ(result, -1);
  EXPECT_EQ(command_source, stdin);
  ASSERT_EQ(TakeBufferedLine(line), 1);
  EXPECT_STREQ(line, "mn 2");
  EXPECT_EQ(TakeBufferedLine(line), 0);
}

}  // namespace
