/*
 * Tests how the engine decides that a game is over or should be: draw claims, resignation, draw
 * offers and answers, along with the clocks and the record of moves played. Most tests write
 * counters, clocks and scores straight into the root search block, the engine state and a few
 * globals, call one function, and compare the captured output as a whole, so an extra line fails
 * too. The globals outlive a test, which is why the fixture resets them afterwards. The last two
 * tests play real moves on a board instead.
 */
#include <string>

#include "driver_fixture.h"
#include "support/board_fixture.h"

namespace {

class GameControl : public CommandTest {
 protected:
  SearchBlock* root() { return engine_state->search_blocks[0]; }
  // Piece material without pawns, as the counters hold it.
  void SetMaterial(int white, int black, int white_bishops = 0, int black_bishops = 0, int balance = 0) {
    // Only the counters are set; the pieces on the board stay as they were, so this suits
    // functions that judge by the counters alone. Index 1 is white and 0 is black.
    Position& position = root()->position;
    position.white_pawns = position.black_pawns = 0;
    position.white_pieces = static_cast<int8_t>(white);
    position.black_pieces = static_cast<int8_t>(black);
    position.TotalBishops[1] = static_cast<int8_t>(white_bishops);
    position.TotalBishops[0] = static_cast<int8_t>(black_bishops);
    position.material_evaluation = balance;
  }
  // Resignations and agreed draws leave a result in tag_result and raise the counters, which would
  // leak into the next test.
  void TearDown() override {
    played_move_value = 0;
    resign_counter = draw_counter = 0;
    draw_offered = draw_offer_pending = 0;
    CopyBoundedText(tag_result, "*", tag_size);
    CommandTest::TearDown();
  }
};

// A minor piece counts 3, a rook 5 and a queen 9, so 6 without bishops is two knights. Kind 2
// means neither side can force mate, 1 that the pieces are level, and 0 that the game goes on.
TEST_F(GameControl, MaterialRule) {
  struct Case {
    int white, black, white_bishops, black_bishops, balance, kind;
  } cases[] = {
      {6, 0, 0, 0, 650, 2},  // two knights ahead: no mate can be forced
      {6, 0, 1, 0, 650, 0},  // bishop and knight mate
      {5, 5, 0, 0, 0, 0},    // rook against rook
      {3, 3, 0, 1, 0, 2},    // knight against bishop
      {0, 0, 0, 0, 0, 2},    // bare kings
      {9, 9, 0, 0, 0, 0},    // queens
      {6, 6, 1, 1, 0, 1},    // level pieces
      {0, 6, 0, 0, -650, 2}, // black's two knights
  };
  for (const Case& c : cases) {
    SetMaterial(c.white, c.black, c.white_bishops, c.black_bishops, c.balance);
    EXPECT_EQ(ClassifyPieceMaterial(root()), c.kind) << c.white << " " << c.black;
    EXPECT_EQ(CheckMaterialDraw(root(), 0), c.kind);
    // With a nonzero second argument the answer is 0 whatever the material.
    EXPECT_EQ(CheckMaterialDraw(root(), 5), 0);
  }
  // The last case's two black knights are still set; a single pawn is enough to rule out the draw.
  root()->position.white_pawns = 1;
  EXPECT_EQ(ClassifyPieceMaterial(root()), 0);
}

TEST_F(GameControl, InsufficientMaterialClaimAfterASearchWithTheDefaultDrawScore) {
  // The engine searched for black: its own draw score is +1, white's -1.
  engine_state->engine_side = 0;
  engine_state->draw_value[0] = 1;
  engine_state->draw_value[1] = -1;
  // The played move's value equals the engine's own draw score, which is what lets the claim
  // through.
  played_move_value = 1;
  SetMaterial(3, 0);
  wtm = 1;  // white has just moved
  StandardOutputCapture capture;
  // The same claim is made in console mode, where only the sentence is printed, and then for an
  // interface, which also gets the result line. The third call adds nothing to the text.
  EXPECT_EQ(ClaimDrawAfterOpponentMove(root()), 0);
  xboard_mode = 1;
  engine_state->display_mask = 4095;
  ClaimDrawAfterOpponentMove(root());
  played_move_value = 40;  // the engine thought it was better: no claim
  ClaimDrawAfterOpponentMove(root());
  EXPECT_EQ(capture.Finish(),
            "I claim a draw due to insufficient material.\n"
            "I claim a draw due to insufficient material.\n1/2-1/2 {Insufficient material}\n");
}

// The fifty-move rule is counted in half-moves, so 100 gives a draw and 99 does not. Key 77 stands
// twice in the list, and the position on the board makes it three.
TEST_F(GameControl, FiftyMovesAndRepetitionClaims) {
  SearchBlock* block = root();
  SetMaterial(9, 9);
  block->position.hash_key = 77;
  block->ply_status[0].rule50_count = 100;
  EXPECT_EQ(CheckRepetitionDraw(block, 0, 0), 2);
  block->ply_status[0].rule50_count = 99;
  block->repetition_count[0] = 5;
  uint64_t keys[] = {77, 3, 77, 4, 5};
  memcpy(block->repetition_list[0], keys, sizeof keys);
  EXPECT_EQ(CheckRepetitionDraw(block, 0, 0), 1);
  // The last argument picks the side whose list is searched, and the other list has no matching
  // key.
  EXPECT_EQ(CheckRepetitionDraw(block, 0, 1), 0);
  // A fourth occurrence is not claimed again.
  block->repetition_list[0][3] = 77;
  EXPECT_EQ(CheckRepetitionDraw(block, 0, 0), 0);
  block->repetition_list[0][3] = 4;
  wtm = 1;  // white moved, black's list is the one to look at
  StandardOutputCapture capture;
  EXPECT_EQ(ClaimDrawAfterOpponentMove(block), 1);
  // The list still holds a threefold repetition, yet the message names the fifty-move rule, so
  // that rule is tested first.
  block->ply_status[0].rule50_count = 100;
  EXPECT_EQ(ClaimDrawAfterOpponentMove(block), 1);
  EXPECT_EQ(capture.Finish(), "I claim a draw by 3-fold repetition.\nI claim a draw by the 50 move rule.\n");
}

TEST_F(GameControl, EngineClockReachesTheControl) {
  EngineState& state = *engine_state;
  state.moves_to_control = 1;
  state.engine_clock = 500;
  StandardOutputCapture capture;
  // The move took 800 of the 500 left. The clock stops at zero rather than going to -300, so the
  // new control gives exactly 90000. Both clocks receive it, and the move count starts again at
  // 30.
  UpdateClocksAfterMove(800, 0);
  EXPECT_EQ(capture.Finish(), "time control reached\n");
  EXPECT_EQ(state.engine_clock, 90000);
  EXPECT_EQ(state.opponent_clock, 180000 + 90000);
  EXPECT_EQ(state.moves_to_control, 30);
  state.time_increment = 300;
  // The opponent overruns as well: zero plus the increment of 300. Its move leaves the count at
  // 30; only the engine's next move takes it to 29, with 90000 - 50 + 300 = 90250 on the clock.
  UpdateClocksAfterMove(1000000, 1);
  EXPECT_EQ(state.opponent_clock, 300);
  UpdateClocksAfterMove(50, 0);
  EXPECT_EQ(state.moves_to_control, 29);
  EXPECT_EQ(state.engine_clock, 90250);
}

TEST_F(GameControl, ResignsAfterEnoughLosingScoresWithoutABellToAnInterface) {
  SetMaterial(9, 9);
  engine_state->engine_side = 1;
  engine_state->display_mask = 4095;
  xboard_mode = 1;
  StandardOutputCapture capture;
  // Five losing scores must yield exactly one resignation. The engine plays white, hence 0-1.
  for (int i = 0; i < 5; i++) WeighResignAndDrawOffer(root(), -1000);
  std::string text = capture.Finish();
  EXPECT_EQ(text, "tellics resign\n0-1 {White resigns}\n");
  EXPECT_STREQ(tag_result, "0-1");
}

// With 2999 on the opponent's clock, scores far worse and more numerous than those that bring a
// resignation are ignored, and so is a run of level scores.
TEST_F(GameControl, NoResignationOrDrawCountOnAShortClock) {
  SetMaterial(9, 9);
  engine_state->opponent_clock = 2999;
  engine_state->moves_since_book = 10;
  {
    StandardOutputCapture capture;
    for (int i = 0; i < 6; i++) WeighResignAndDrawOffer(root(), -5000);
    for (int i = 0; i < 6; i++) WeighResignAndDrawOffer(root(), 0);
    EXPECT_EQ(capture.Finish(), "");
  }
  EXPECT_EQ(resign_counter, 0);
  // Level piece material still makes it offer a draw.
  SetMaterial(6, 6, 1, 1);
  // Zero keeps the bell character out of the captured text. The fixture does not restore it, so 7,
  // the ASCII bell, is put back at the end.
  alarm_char = 0;
  StandardOutputCapture capture;
  WeighResignAndDrawOffer(root(), 0);
  EXPECT_EQ(capture.Finish(), "\nI offer a draw.\n\n");
  EXPECT_EQ(draw_offered, 1);
  alarm_char = 7;
}

// The four answers are, in order: -200 declined, -300 accepted, 1 accepted once move 40 is
// reached, and -900 declined because the opponent has only 999 left. The short clock outweighs
// even a lost position.
TEST_F(GameControl, DrawOffersAnsweredByMoveNumberAndClock) {
  engine_state->display_mask = 4095;
  StandardOutputCapture capture;
  draw_offer_pending = 1;
  AnswerDrawOffer(-200);  // before move 40 only a clearly lost position agrees
  EXPECT_EQ(draw_offer_pending, 0);
  alarm_char = 0;
  AnswerDrawOffer(-300);
  engine_state->game_move_number = 40;
  AnswerDrawOffer(1);
  engine_state->opponent_clock = 999;
  AnswerDrawOffer(-900);
  alarm_char = 7;
  EXPECT_EQ(capture.Finish(),
            "Draw declined.\nDraw accepted.\n1/2-1/2 {Draw agreed}\nDraw accepted.\n1/2-1/2 {Draw agreed}\n"
            "Draw declined.\n");
}

TEST_F(GameControl, AnInterfaceIsAnsweredWithAnOfferNotAResultLine) {
  engine_state->display_mask = 4095;
  xboard_mode = 1;
  StandardOutputCapture capture;
  draw_offer_pending = 1;
  AnswerDrawOffer(-400);
  EXPECT_STREQ(tag_result, "1/2-1/2");
  // The opponent takes up the engine's own offer.
  CopyBoundedText(tag_result, "*", tag_size);
  draw_offered = 1;
  Run("draw");
  EXPECT_STREQ(tag_result, "1/2-1/2");
  AnswerDrawOffer(200);
  EXPECT_EQ(capture.Finish(), "tellics draw\noffer draw\noffer draw\ntellics decline\nDecline\n");
}

using GameMoves = BoardTest;

// Four knight moves bring the start position back, so 400 half-moves give each side 200 entries to
// record while its list may hold no more than 64.
TEST_F(GameMoves, RepetitionListsStayInBoundsAndIrreversibleMovesEmptyThem) {
  SearchBlock* root = Root();
  char text[8];
  const char* shuffle[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
  for (int half_move = 0; half_move < 400; half_move++) {
    CopyBoundedText(text, shuffle[half_move % 4], sizeof text);
    Move move = SanToMove(root, text, 0, wtm, 1, 0);
    ASSERT_NE(move, 0u) << half_move;
    PlayGameMove(root, move, wtm);
    // PlayGameMove leaves the side to move to its caller. After 400 half-moves white is to move
    // again, as e4 needs.
    wtm ^= 1;
    ASSERT_LE(root->repetition_count[0], 64);
    ASSERT_LE(root->repetition_count[1], 64);
  }
  // The lists must hold something here, or the check that a pawn move empties them would prove
  // nothing.
  EXPECT_GT(root->repetition_count[1], 0);
  CopyBoundedText(text, "e4", sizeof text);
  PlayGameMove(root, SanToMove(root, text, 0, 1, 1, 0), 1);
  EXPECT_EQ(root->repetition_count[0] + root->repetition_count[1], 0);
  EXPECT_EQ(root->ply_status[0].rule50_count, 0);
}

TEST_F(GameMoves, CastlingLeavesNoNegativeRightsInTheGame) {
  SetUpFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  char text[] = "O-O";
  PlayGameMove(Root(), SanToMove(Root(), text, 0, 1, 1, 0), 1);
  // The right must read exactly 0 after castling, not a negative mark, while black keeps 3, both
  // ways.
  EXPECT_EQ(Root()->ply_status[0].castle_status[1], 0);
  EXPECT_EQ(Root()->ply_status[0].castle_status[0], 3);
}

}  // namespace
