// The protocol commands as the interpreter runs them.
#include <gtest/gtest.h>

#include <string>

#include "driver/driver.h"
#include "driver_fixture.h"
#include "search/search.h"

namespace {

class ProtocolCommands : public CommandTest {
 protected:
  // The base class sets up first, so these values are the ones each test starts from. Later checks
  // rely on them: features_sent must still be 0 after a refused version, and the ping list must
  // start empty for its overflow to be countable.
  void SetUp() override {
    CommandTest::SetUp();
    tag_result[0] = 0;
    pending_ping_count = 0;
    features_sent = 0;
    ics_channel = 0;
    ics_channel_title[0] = 0;
    kibitz_level = 0;
  }
};

TEST_F(ProtocolCommands, ProtoverSendsTheFeatureBlockWhateverTheMask) {
  engine_state->display_mask = 0x40;  // what xboard mode leaves
  StandardOutputCapture capture;
  // Run gives 1 for a line that was handled, even one answered with an error text, 0 for a word
  // that is no command in the current mode, and 2 for "variant" sent while the engine thinks.
  EXPECT_EQ(Run("protover 2"), 1);
  EXPECT_EQ(capture.Finish(),
            "feature ping=1 setboard=1 san=1 time=1 draw=1\n"
            "feature sigint=0 sigterm=0 reuse=1 analyze=1\n"
            "feature myname=\"Tolven-22.0\" name=1\n"
            "feature playother=1 colors=0\n"
            "feature variants=\"normal,nocastle\"\n"
            "feature done=1\n");
  EXPECT_EQ(features_sent, 1);
}

TEST_F(ProtocolCommands, ProtoverVersions) {
  const struct {
    const char* line;
    // Version 1 is accepted in silence; a missing number and 0 get the same error. None of the
    // three may set features_sent.
    const char* answer;
  } cases[] = {{"protover 1", ""},
               {"protover", "ERROR, bogus xboard protocol version received.\n"},
               {"protover 0", "ERROR, bogus xboard protocol version received.\n"}};
  for (const auto& c : cases) {
    StandardOutputCapture capture;
    EXPECT_EQ(Run(c.line), 1);
    EXPECT_EQ(capture.Finish(), c.answer) << c.line;
  }
  EXPECT_EQ(features_sent, 0);
}

TEST_F(ProtocolCommands, ResultKeepsTheSlashesOfADraw) {
  const struct {
    const char* line;
    // The cases share tag_result and depend on their order: "0-1" is stored by the third line, and
    // the last three must leave it untouched.
    const char* stored;
  } cases[] = {{"result 1/2-1/2 {Draw by repetition}", "1/2-1/2"},
               {"result 1-0 {White mates}", "1-0"},
               {"result 0-1", "0-1"},
               {"result * {Game aborted}", "0-1"},  // no result: the tag stays
               {"result", "0-1"},
               {"result 1/2", "0-1"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.line), 1) << c.line;
    EXPECT_STREQ(tag_result, c.stored) << c.line;
  }
}

TEST_F(ProtocolCommands, PingWaitsOnlyForTheEnginesOwnMove) {
  StandardOutputCapture idle;
  EXPECT_EQ(Run("ping 7"), 1);
  EXPECT_EQ(idle.Finish(), "pong 7\n");
  // Thinking on its own move: every number waits, in order, a full list giving its oldest early.
  engine_state->engine_thinking = 1;
  StandardOutputCapture thinking;
  // One ping more than the list holds: the last one pushes out number 1, so "pong 1" is the only
  // answer while thinking and 2 to capacity + 1 stay queued.
  for (int i = 1; i <= pending_ping_capacity + 1; i++) EXPECT_EQ(Run(("ping " + std::to_string(i)).c_str()), 1);
  EXPECT_EQ(thinking.Finish(), "pong 1\n");
  std::string expected;
  for (int i = 2; i <= pending_ping_capacity + 1; i++) expected += "pong " + std::to_string(i) + "\n";
  // Pondering (or idle), the waiting answers come first.
  engine_state->engine_pondering = 1;
  StandardOutputCapture pondering;
  EXPECT_EQ(Run("ping 12"), 1);
  EXPECT_EQ(pondering.Finish(), expected + "pong 12\n");
  EXPECT_EQ(pending_ping_count, 0);
  engine_state->engine_pondering = 0;
  engine_state->engine_thinking = 0;
}

TEST_F(ProtocolCommands, WordsThatAreCommandsOnlyUnderAnInterface) {
  StandardOutputCapture capture;
  for (const char* word : {".", "bk", "beep", "bogus", "random"}) EXPECT_EQ(Run(word), 0) << word;
  xboard_mode = 1;
  CopyBoundedText(book_reply_text, "Nf3", sizeof book_reply_text);
  for (const char* word : {".", "bk", "beep", "bogus", "random", "?", "accepted ping"}) EXPECT_EQ(Run(word), 1) << word;
  // Only "." and "bk" write anything, in the order of the loop; the other words are accepted
  // silently.
  EXPECT_EQ(capture.Finish(), "stat01: 0 0 0 0 0\n\tNf3\n\n");
}

TEST_F(ProtocolCommands, XboardNarrowsTheDisplayOnce) {
  StandardOutputCapture capture;
  EXPECT_EQ(Run("xboard"), 1);
  EXPECT_EQ(engine_state->display_mask, 0xc40);
  // A changed mask shows whether the second command narrows it again; it must stay 0xcff.
  engine_state->display_mask = 0xcff;
  EXPECT_EQ(Run("winboard"), 1);
  EXPECT_EQ(engine_state->display_mask, 0xcff);
  std::string text = capture.Finish();
  EXPECT_EQ(text.find("tellicsnoalias set 1 Tolven v22.0 (1 cpus)\n"), 1u);
  // The greeting was found at index 1, so a search from 2 finds only a repeat.
  EXPECT_EQ(text.find("tellicsnoalias set 1", 2), std::string::npos);
}

TEST_F(ProtocolCommands, IcsSettings) {
  StandardOutputCapture capture;
  Run("ics");
  EXPECT_EQ(ics_mode, 1);
  EXPECT_EQ(engine_state->display_mask & 32, 0);
  ics_mode = 0;
  Run("channel 5 a*b=c/d");
  EXPECT_EQ(ics_channel, 5);
  EXPECT_STREQ(ics_channel_title, "ab=c/d");
  // Channel 0 keeps the old number 5 but still replaces the title, with its asterisks dropped.
  Run("channel 0 **x*");
  EXPECT_EQ(ics_channel, 5);
  EXPECT_STREQ(ics_channel_title, "x");
  Run("whisper 3");
  // A whisper level is stored with 16 added, 16 + 3 = 19, while "kibitz 2" stores plain 2.
  EXPECT_EQ(kibitz_level, 19);
  Run("kibitz 2");
  EXPECT_EQ(kibitz_level, 2);
  Run("kibitz");
  Run("rejected san");
  EXPECT_EQ(capture.Finish(), "usage:  kibitz <level>\nERROR.  feature san rejected by xboard\n");
}

TEST_F(ProtocolCommands, VariantOnlyEchoes) {
  StandardOutputCapture capture;
  // No search starts: the engine moves only when the interface asks it to.
  EXPECT_EQ(Run("variant normal"), 1);
  engine_state->engine_thinking = 1;
  EXPECT_EQ(Run("variant normal"), 2);
  engine_state->engine_thinking = 0;
  // The two runs together leave a single echo.
  EXPECT_EQ(capture.Finish(), "command=[variant normal]\n");
}

TEST_F(ProtocolCommands, HintShowsThePrediction) {
  CopyBoundedText(hint_text, "Nf6", sizeof hint_text);
  StandardOutputCapture capture;
  EXPECT_EQ(Run("hint"), 1);
  // With an empty text "hint" still counts as handled but prints nothing.
  hint_text[0] = 0;
  EXPECT_EQ(Run("hint"), 1);
  EXPECT_EQ(capture.Finish(), "Hint: Nf6\n");
  CopyBoundedText(hint_text, "none", sizeof hint_text);
}

}  // namespace
