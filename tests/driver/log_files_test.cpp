/*
 * Checks how the number of the next log and game file is picked, and how the history file stores
 * moves and passes. The tests run in a temporary directory and share log_dir, log_number and the
 * two streams with the engine, so the fixture sets these after the base SetUp and puts them back
 * before the base TearDown. OpenNextGameFiles must come before records are written or read, since
 * it opens history_stream.
 */
#include <string>

#include "support/engine_run.h"
#include "support/engine_state_fixture.h"

namespace {

class GameFiles : public EngineStateTest {
 protected:
  std::string directory;
  void SetUp() override {
    EngineStateTest::SetUp();
    directory = MakeTemporaryDirectory();
    CopyBoundedText(log_dir, directory.c_str(), directory_size);
    log_number = 0;
  }
  void TearDown() override {
    if (history_stream) fclose(history_stream);
    if (log_stream) fclose(log_stream);
    // The streams are global: a pointer left to a closed file would be closed again by the next
    // TearDown.
    history_stream = log_stream = nullptr;
    CopyBoundedText(log_dir, ".", directory_size);
    log_number = 0;
    EngineStateTest::TearDown();
  }
  void Touch(const char* name) { WriteWholeFile(directory + "/" + name, "x"); }
};

TEST_F(GameFiles, NumberSkipsTakenLogAndGameFilesEveryTime) {
  Touch("log.001");
  Touch("log.002");
  EXPECT_EQ(PickLogNumber(), 3);
  // A game file left behind (without its log) is never reused by a later game.
  Touch("game.004");
  EXPECT_EQ(PickLogNumber(), 5);
  // No file was made for number 5, yet it is not given again: the number picked last counts as
  // taken too.
  EXPECT_EQ(PickLogNumber(), 6);
}

TEST_F(GameFiles, NumbersGrowPastThreeHundredRatherThanReuseOne) {
  for (int n = 1; n <= 300; n++) {
    char name[16];
    snprintf(name, sizeof name, "log.%03d", n);
    Touch(name);
  }
  EXPECT_EQ(PickLogNumber(), 301);
}

TEST_F(GameFiles, RecordsAreTenBytesAndPassesCancel) {
  ASSERT_EQ(OpenNextGameFiles(true, false), 0);
  WriteHistoryRecord(0, "e4");
  // ReadWholeFile opens the file by its name and would miss bytes still held in the stream's
  // buffer.
  fflush(history_stream);
  // Seven blanks, two letters and the newline make ten bytes: the move stands at the right of nine
  // columns.
  EXPECT_EQ(ReadWholeFile(directory + "/game.001"), "       e4\n");
  char word[16];
  EXPECT_EQ(ReadHistoryRecord(0, word, sizeof word), 1);
  EXPECT_STREQ(word, "e4");

  // White passes: black's first move becomes record 1.
  engine_state->game_move_number = 1;
  wtm = 1;
  ASSERT_EQ(OpenNextGameFiles(false, false), 0);
  EXPECT_EQ(ReadWholeFile(directory + "/game.002"), "");
  RecordPassInHistory();
  EXPECT_EQ(wtm, 0);
  // White's pass hands the turn to black within move 1, so the number stays and the pass fills
  // record 0, white's half of the move.
  EXPECT_EQ(engine_state->game_move_number, 1);
  EXPECT_EQ(ReadHistoryRecord(0, word, sizeof word), 1);
  EXPECT_STREQ(word, "pass");
  // A second pass undoes the first.
  RecordPassInHistory();
  EXPECT_EQ(wtm, 1);
  EXPECT_EQ(engine_state->game_move_number, 1);

  // Black to move at move 3 passes, and passing again comes back.
  wtm = 0;
  engine_state->game_move_number = 3;
  RecordPassInHistory();
  EXPECT_EQ(wtm, 1);
  // Black's pass completes move 3, so white is on move at 4; the second pass has to take back both
  // the side and the number.
  EXPECT_EQ(engine_state->game_move_number, 4);
  RecordPassInHistory();
  EXPECT_EQ(wtm, 0);
  EXPECT_EQ(engine_state->game_move_number, 3);
}

}  // namespace
