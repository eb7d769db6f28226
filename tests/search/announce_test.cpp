/*
 * Checks the exact text AnnounceResult prints when a result is posted, kibitzed or told to a
 * channel. Each test sets the modes it needs and compares the captured output, where an empty
 * string means nothing was announced. TearDown clears those modes so they cannot change a later
 * test's output.
 */
#include "search/search.h"
#include "support/engine_state_fixture.h"

namespace {

class ServerAndPostLines : public EngineStateTest {
 protected:
  void TearDown() override {
    post_mode = 0;
    xboard_mode = 0;
    kibitz_level = 0;
    ics_mode = 0;
    ics_channel = 0;
    ics_channel_title[0] = 0;
    EngineStateTest::TearDown();
  }
  static std::string Announce(int type, int wtm, int value, uint64_t nodes, const char* text, int elapsed = 150) {
    StandardOutputCapture capture;
    AnnounceResult(type, wtm, 9, elapsed, value, nodes, 0, text);
    return capture.Finish();
  }
};

TEST_F(ServerAndPostLines, PostedValueIsTheEnginesOwnOnlyUnderAnInterface) {
  post_mode = 1;
  // Without an interface the score is shown from White's side, so Black's 35 prints as -35.
  EXPECT_EQ(Announce(5, 0, 35, 123456, " Nf6 Nc3"), "\t 9    -35     150 123456  Nf6 Nc3\n");
  EXPECT_EQ(Announce(6, 1, 35, 42, " e4"), "\t 9     35     150     42  e4\n");
  EXPECT_EQ(Announce(1, 1, 3, 42, " e4"), "");  // mate announcements are not posted
  EXPECT_EQ(Announce(3, 1, 0, 0, "book move e4"), "\t 9      0     150      0 e4\n");
  // An interface reads the engine's own score: black's +35 stays +35, mates too.
  xboard_mode = 1;
  EXPECT_EQ(Announce(5, 0, 35, 42, " Nf6"), "\t 9     35     150     42  Nf6\n");
  EXPECT_EQ(Announce(5, 0, 32765, 42, " Qh4#"), "\t 9  32765     150     42  Qh4#\n");
  EXPECT_EQ(Announce(5, 1, -32764, 42, " f3"), "\t 9  -32764     150     42  f3\n");
  xboard_mode = 0;
}

TEST_F(ServerAndPostLines, SmallSearchesAreNotKibitzed) {
  kibitz_level = 6;
  EXPECT_EQ(Announce(5, 1, 20, 5000, " e4"), "");
  // One node past the silent 5000 is enough; 5001 nodes in 100 centiseconds print as 5K/s.
  EXPECT_EQ(Announce(5, 1, 20, 5001, " e4", 100), "kibitz d9-> 5K/s 1.00 +0.20  e4 \n");
  ics_mode = 1;
  kibitz_level = 0x16;
  // Zero elapsed time must still give a rate: 6000 nodes print as 6K/s.
  EXPECT_EQ(Announce(6, 0, 20, 6000, " e5", 0), "*whisper d9+ 6K/s 0.00 <(-0.20)  e5 <re-searching>\n");
}

TEST_F(ServerAndPostLines, MateAnnouncementsAndTells) {
  kibitz_level = 1;
  ics_channel = 5;
  EXPECT_EQ(Announce(1, 1, 3, 0, ""), "tell 5 mate in 3 moves.\n\n");
  CopyBoundedText(ics_channel_title, "chess", sizeof ics_channel_title);
  // A negative value means being mated: -2 reads "mated in 2".
  EXPECT_EQ(Announce(1, 1, -2, 0, ""), "tell 5 (chess)  mated in 2 moves.\n\n");
  engine_state->finding_ponder_move = 1;
  EXPECT_EQ(Announce(1, 1, 3, 0, ""), "");
}

}  // namespace
