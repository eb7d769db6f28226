// The pondering switches and the move to ponder on, and the opponent's commands an interface sends.
#include <gtest/gtest.h>

#include <string>

#include "book/book.h"
#include "driver/driver.h"
#include "search/search.h"
#include "support/board_fixture.h"

namespace {

// Feeds single command lines to the interpreter inside the test process and checks the global
// settings, the game tags and the printed text. Run puts the line into command_line and passes the
// root position to ExecuteCommand, whose result is 1 for a command carried out and 2 for one that
// cannot run while the engine ponders. The settings are globals shared by all tests, so SetUp and
// TearDown reset the common ones and a test that changes others puts them back itself.
class InterfaceCommands : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    // The buffers are allocated only when none exist yet, and this fixture does not free them, so
    // later tests can use the same block.
    if (!tokens) tokens = static_cast<char(*)[token_size]>(calloc(token_buffers, token_size));
    command_source = stdin;
    xboard_mode = analysis_active = 0;
    ponder_enabled = 1;
    tag_white[0] = tag_black[0] = tag_result[0] = 0;
    draw_offer_pending = draw_offered = 0;
    tournament_play = 0;
  }
  void TearDown() override {
    ponder_enabled = 1;
    ponder_move = 0;
    tournament_play = 0;
    BoardTest::TearDown();
  }
  int Run(const char* line) {
    CopyBoundedText(command_line, line, sizeof command_line);
    return ExecuteCommand(Root());
  }
};

TEST_F(InterfaceCommands, PonderingSwitchesAndThePonderMove) {
  StandardOutputCapture capture;
  EXPECT_EQ(Run("easy"), 1);
  EXPECT_EQ(ponder_enabled, 0);
  EXPECT_EQ(Run("hard"), 1);
  EXPECT_EQ(ponder_enabled, 1);
  EXPECT_EQ(Run("ponder off"), 1);
  EXPECT_EQ(ponder_enabled, 0);
  EXPECT_EQ(Run("po on"), 1);
  EXPECT_EQ(ponder_enabled, 1);
  // A nonzero length makes it visible that setting a new ponder move also discards the previous
  // variation.
  previous_pv.pathl = 5;
  EXPECT_EQ(Run("ponder Nf3"), 1);
  // Square 21 is f3 when a1 is 0: two full ranks of 8 plus file 5.
  EXPECT_EQ(MoveTo(ponder_move), 21);
  EXPECT_EQ(previous_pv.pathl, 0);
  EXPECT_EQ(Run("ponder Nf6"), 1);  // no move of the side to move
  EXPECT_EQ(ponder_move, 0u);
  EXPECT_EQ(Run("ponder"), 1);
  // While the engine ponders, both switches return 2 and change nothing, so ponder_enabled is
  // still 1 afterwards.
  engine_state->engine_pondering = 1;
  EXPECT_EQ(Run("easy"), 2);
  EXPECT_EQ(Run("ponder off"), 2);
  EXPECT_EQ(ponder_enabled, 1);
  engine_state->engine_pondering = 0;
  std::string text = capture.Finish();
  EXPECT_EQ(text.find("pondering disabled.\npondering enabled.\npondering disabled.\npondering enabled.\n"), 0u);
  EXPECT_NE(text.find("usage:  ponder off|on|<move>\n"), std::string::npos);
}

TEST_F(InterfaceCommands, NameGoesIntoTheTagOfTheSideToMove) {
  StandardOutputCapture capture;
  Run("name Smith");
  EXPECT_STREQ(tag_white, "Smith");
  EXPECT_STREQ(tag_black, "Tolven 22.0");
  // Now the name belongs to Black and the engine's own name moves to the white tag.
  wtm = 0;
  Run("name Jones");
  EXPECT_STREQ(tag_black, "Jones");
  EXPECT_STREQ(tag_white, "Tolven 22.0");
  wtm = 1;
  std::string text = capture.Finish();
  EXPECT_NE(text.find("Tolven 22.0 vs Smith\n"), std::string::npos);
  EXPECT_NE(text.find("tellicsnoalias kibitz Hello from Tolven v22.0! (1 cpus)\n"), std::string::npos);
}

TEST_F(InterfaceCommands, NameLooksUpTheListsInLowerCase) {
  char computer[] = "fairy";
  const int list_c = 2;
  // Guards the index written above: if the order of the lists changed, the name would land in
  // another list.
  ASSERT_STREQ(player_list_keys[list_c], "C");
  player_lists[list_c][3] = computer;
  book_width = 5;
  engine_state->opponent_is_computer = 0;
  StandardOutputCapture capture;
  Run("name Fairy");
  EXPECT_EQ(engine_state->opponent_is_computer, 1);
  EXPECT_EQ(book_width, 1);
  // In tournament mode the same listed opponent no longer narrows the book, so the width stays 5.
  tournament_play = 1;
  book_width = 5;
  Run("name fairy");
  EXPECT_EQ(book_width, 5);
  // The entry points into a local array and must be cleared before the test returns, or the global
  // list would keep a dangling pointer.
  player_lists[list_c][3] = nullptr;
  EXPECT_NE(capture.Finish().find("playing a computer!\n"), std::string::npos);
}

TEST_F(InterfaceCommands, RatingsGiveTheDrawScore) {
  // The engine's rating comes first. A lead of 200 gives -20, a deficit of 200 gives 20, and a
  // lead of only 50 gives 1. Against a computer the same lead of 200 also gives 1.
  const struct {
    const char* line;
    int computer, draw_score;
  } cases[] = {{"rating 2600 2400", 0, -20}, {"rating 2400 2600", 0, 20}, {"rating 2500 2450", 0, 1},
               {"rating 2900 2500", 0, -30}, {"rating 3100 2500", 0, -50}, {"rating 2600 2400", 1, 1},
               {"rating 0 0", 0, -20}};
  for (const auto& c : cases) {
    engine_state->opponent_is_computer = c.computer;
    Run(c.line);
    EXPECT_EQ(draw_score_setting, c.draw_score) << c.line;
  }
  // The last case, "rating 0 0", is replaced by 2500 and 2300, a lead of 200, which explains its
  // score of -20.
  EXPECT_EQ(engine_elo, 2500);
  EXPECT_EQ(opponent_elo, 2300);
  draw_score_setting = 1;
}

TEST_F(InterfaceCommands, ComputerOpponent) {
  StandardOutputCapture capture;
  Run("computer");
  EXPECT_EQ(engine_state->opponent_is_computer, 1);
  EXPECT_EQ(resign_threshold, 5);
  EXPECT_EQ(resign_counter, 4);
  EXPECT_EQ(book_width, 1);
  EXPECT_EQ(start_book, bookc_bin_handle ? bookc_bin_handle : books_bin_handle);
  EXPECT_EQ(capture.Finish(), "playing a computer!\n");
  resign_threshold = 9;
  resign_counter = 0;
  book_width = 5;
}

TEST_F(InterfaceCommands, DrawOffersAndResignations) {
  StandardOutputCapture capture;
  // With no offer from the engine outstanding, the command only records the opponent's offer and
  // the result stays empty.
  Run("draw");
  EXPECT_EQ(draw_offer_pending, 1);
  EXPECT_STREQ(tag_result, "");
  // Set by hand to stand for an offer the engine has made; the next "draw" then accepts it and
  // ends the game.
  draw_offered = 1;
  Run("draw");
  EXPECT_STREQ(tag_result, "1/2-1/2");
  Run("draw decline");
  EXPECT_EQ(accept_draws, 0);
  Run("draw accept");
  EXPECT_EQ(accept_draws, 1);
  Run("draw nooffer");
  EXPECT_EQ(offer_draws, 0);
  Run("draw offer");
  EXPECT_EQ(offer_draws, 1);
  // The engine is Black here, so the opponent who resigns is White and the result is 0-1.
  engine_state->engine_side = 0;
  Run("resign");
  EXPECT_STREQ(tag_result, "0-1");
  // The first number is the score limit and the second the count of consecutive moves; a limit of
  // 0 turns resigning off.
  Run("resign 6 3");
  EXPECT_EQ(resign_threshold, 6);
  EXPECT_EQ(resign_count, 3);
  Run("resign 0");
  EXPECT_EQ(resign_threshold, 0);
  std::string text = capture.Finish();
  EXPECT_NE(text.find("1/2-1/2 {Draw agreed}\n"), std::string::npos);
  EXPECT_NE(text.find("result 0-1\n"), std::string::npos);
  EXPECT_NE(text.find("resign after 3 consecutive moves with score < -6.\n"), std::string::npos);
  EXPECT_NE(text.find("disabled resignations.\n"), std::string::npos);
  resign_threshold = 9;
  resign_count = 5;
  draw_offer_pending = draw_offered = 0;
}

TEST_F(InterfaceCommands, PlayModes) {
  StandardOutputCapture capture;
  Run("mode tournament");
  EXPECT_EQ(tournament_play, 1);
  Run("mode");
  Run("mode match");
  EXPECT_EQ(tournament_play, 0);
  EXPECT_FLOAT_EQ(book_weight_frequency, 0.2f);
  // An unknown word prints the usage line and still ends in normal mode, with the weights read
  // below.
  Run("mode sideways");
  EXPECT_FLOAT_EQ(book_weight_frequency, 1.0f);
  EXPECT_FLOAT_EQ(book_weight_static, 0.5f);
  EXPECT_EQ(capture.Finish(),
            "use 'settc' command if a game is restarted after tolven\nhas been terminated for any reason.\n"
            "tournament mode.\ntournament mode.\nnormal mode.\nusage:  mode normal|tournament\nnormal mode.\n");
  book_weight_static = 0.1f;
}

}  // namespace
