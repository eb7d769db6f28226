// Lines that arrive during a search, while the engine thinks on its own move
// and while it ponders: what each kind of line does to the search.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/driver.h"
#include "search/search.h"
#include "support/board_fixture.h"

namespace {

class SearchInput : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    if (!tokens) tokens = static_cast<char(*)[token_size]>(calloc(token_buffers, token_size));
    command_source = stdin;
    input_buffer[0] = 0;
    xboard_mode = analysis_active = force_mode = 0;
    new_game_pending = predicted_count = search_interrupt = 0;
    // The engine plays black; white's replies of the game position are kept.
    Move* end = ListCaptures(Root(), 0, 1, ponder_replies);
    end = ListQuietMoves(Root(), 0, 1, end);
    ponder_reply_count = static_cast<int>(end - ponder_replies);
    char e4[] = "e4";
    ponder_move = SanToMove(Root(), e4, 0, 1, 1, 0);
    engine_state->root_side = 0;
  }
  void TearDown() override {
    input_buffer[0] = 0;
    ponder_reply_count = 0;
    ponder_move = 0;
    BoardTest::TearDown();
  }
  // Hands the lines to the handler as a search of the given kind would; returns what it printed.
  std::string Handle(const std::string& lines, bool pondering) {
    EngineState& s = *engine_state;
    s.engine_thinking = pondering ? 0 : 1;
    s.engine_pondering = pondering ? 1 : 0;
    s.stop_search = s.out_of_time = 0;
    search_interrupt = 0;
    CopyBoundedText(input_buffer, lines.c_str(), sizeof input_buffer);
    StandardOutputCapture capture;
    HandleInputWhileSearching(Root());
    return capture.Finish();
  }
};

TEST_F(SearchInput, EachKindOfLineWhileThinkingAndWhilePondering) {
  const struct {
    const char* line;
    bool pondering;
    int stop, interrupt, out_of_time;
    const char* printed;  // part of the output
  } cases[] = {
      {"\n", false, 0, 0, 0, "ok.\n"},
      {"\n", true, 0, 0, 0, "ok.\n"},
      {"?\n", false, 1, 0, 1, "White(1): ?\n"},
      {"?\n", true, 0, 0, 0, ""},
      {"undo\n", false, 0, 0, 0, "command not legal now.\n"},
      {"undo\n", true, 1, 2, 0, ""},
      // The search ends and the engine moves; nothing is left for the game loop.
      {"force\n", false, 1, 0, 0, ""},
      {"force\n", true, 1, 2, 0, ""},
      {"sd 9\n", false, 0, 0, 0, "search depth set to 9.\n"},
      {"e4\n", false, 0, 0, 0, "unrecognized/illegal command: e4\n"},
      {"xyz\n", false, 0, 0, 0, "unrecognized/illegal command: xyz\n"},
      {"xyz\n", true, 0, 0, 0, "Illegal move: xyz\n"},
      {"d4\n", true, 1, 2, 0, ""},
      {"e4\n", true, 0, 1, 0, "predicted move made.\n"},
  };
  for (const auto& c : cases) {
    std::string printed = Handle(c.line, c.pondering);
    EngineState& s = *engine_state;
    std::string label = std::string(c.line) + (c.pondering ? " pondering" : " thinking");
    EXPECT_EQ(s.stop_search, c.stop) << label;
    EXPECT_EQ(search_interrupt, c.interrupt) << label;
    EXPECT_EQ(s.out_of_time, c.out_of_time) << label;
    EXPECT_NE(printed.find(c.printed), std::string::npos) << label << ": " << printed;
  }
  search_depth_limit = 0;
  force_mode = 0;
}

TEST_F(SearchInput, PredictedMoveTurnsThePonderSearchIntoTheRealOne) {
  std::string printed = Handle("e4\n.\n", true);
  EngineState& s = *engine_state;
  EXPECT_EQ(s.engine_thinking, 1);
  EXPECT_EQ(s.engine_pondering, 0);
  EXPECT_EQ(predicted_count, 1);
  EXPECT_EQ(s.stop_search, 0);
  // The progress request after it reports the same search.
  EXPECT_NE(printed.find("time:"), std::string::npos) << printed;
  EXPECT_NE(printed.find("nodes:"), std::string::npos);
}

TEST_F(SearchInput, LinesAfterAStopWaitForTheGameLoop) {
  Handle("undo\nping 3\n", true);
  EXPECT_EQ(engine_state->stop_search, 1);
  EXPECT_STREQ(command_line, "undo");
  EXPECT_STREQ(input_buffer, "ping 3\n");
  // "new" while busy only marks the new game.
  Handle("new\n", false);
  EXPECT_EQ(new_game_pending, 1);
  EXPECT_EQ(engine_state->stop_search, 1);
}

TEST_F(SearchInput, UnderAnInterfaceALineRefusedWhileThinkingWaitsForTheMove) {
  xboard_mode = 1;
  pending_ping_count = 0;
  char line[command_line_size];
  // Each line that needs an idle engine: the search ends at once and input stops at it.
  for (const char* refused : {"remove", "easy", "setboard 8/8/8/8/8/8/8/K1k5 w - -", "mt 2"}) {
    EXPECT_EQ(Handle(std::string(refused) + "\nping 3\n?\n", false).find("not legal"), std::string::npos);
    EXPECT_EQ(engine_state->stop_search, 1) << refused;
    EXPECT_EQ(pending_ping_count, 0) << refused;
    EXPECT_STREQ(input_buffer, "ping 3\n?\n") << refused;
    // A second call while it waits takes nothing.
    Handle(std::string(input_buffer), false);
    EXPECT_STREQ(input_buffer, "ping 3\n?\n") << refused;
    ASSERT_TRUE(TakeLineRefusedWhileThinking(line)) << refused;
    EXPECT_STREQ(line, refused);
    EXPECT_FALSE(TakeLineRefusedWhileThinking(line));
  }
  // A predicted move that became the real search keeps its mark when "force" stops it.
  engine_state->engine_thinking = 1;
  CopyBoundedText(input_buffer, "force\n", sizeof input_buffer);
  search_interrupt = 1;
  StandardOutputCapture capture;
  HandleInputWhileSearching(Root());
  capture.Finish();
  EXPECT_EQ(search_interrupt, 1);
  EXPECT_EQ(force_mode, 1);
  EXPECT_TRUE(MoveWithdrawnByInterface());
  EXPECT_FALSE(TakeLineRefusedWhileThinking(line));
  xboard_mode = force_mode = 0;
  EXPECT_FALSE(MoveWithdrawnByInterface());
  engine_state->engine_thinking = 0;
}

TEST_F(SearchInput, ProgressAndMoveNumber) {
  xboard_mode = 1;
  engine_state->root_list_count = 3;
  std::string printed = Handle(".\n", false);
  EXPECT_EQ(printed.find("stat01: "), 0u) << printed;
  EXPECT_NE(printed.find(" 3 3\n"), std::string::npos) << printed;
  xboard_mode = 0;
  Handle("mn 14\nmn\n", false);
  EXPECT_EQ(engine_state->game_move_number, 14);
  Handle("mn -3\n", false);
  EXPECT_EQ(engine_state->game_move_number, 14);
}

TEST_F(SearchInput, BlackToMoveEchoesTheGamesMoveNumber) {
  // Also a ponder search on black's predicted move, which shows the next move's number.
  wtm = 0;
  engine_state->game_move_number = 5;
  EXPECT_NE(Handle("sd 9\n", false).find("Black(5): sd 9\n"), std::string::npos);
  EXPECT_NE(Handle("sd 9\n", true).find("Black(5): sd 9\n"), std::string::npos);
  EXPECT_EQ(engine_state->game_move_number, 5);
  wtm = 1;
  engine_state->game_move_number = 1;
  search_depth_limit = 0;
}

TEST_F(SearchInput, ShortSearchForAPredictionStopsAtAnyInput) {
  engine_state->finding_ponder_move = 1;
  Handle("e4\n", true);
  EXPECT_EQ(engine_state->stop_search, 1);
  EXPECT_STREQ(input_buffer, "e4\n");
  engine_state->finding_ponder_move = 0;
}

}  // namespace
