/*
 * Runs the engine's search on set-up positions and checks its values, printed lines and stopping
 * points. The mate tests compare it with a small exhaustive prover that plays and takes back moves
 * on the same block. The line tests build a principal variation by hand and check how it is
 * printed and continued from the hash table. The fault tests start from stale or random state or
 * tight limits, and the root tests look at move order, window widening and early stopping. Set-up
 * fills ply 0 while searching starts at ply 1, so tests that bypass SearchFen copy ply_status[0]
 * to ply_status[1] first.
 */
#include <cstring>
#include <random>
#include <vector>

#include "search/search.h"
#include "search/search_fixture.h"

namespace {

// An independent mate prover over the legal moves: no table, no ordering, no pruning.
class MateProver {
 public:
  explicit MateProver(SearchBlock* block) : block_(block) {}
  // The side to move at ply mates in at most n moves.
  bool Mates(int ply, int side, int n) {
    // One move whose every reply loses is enough. Needs n of at least 1: the count is only tested
    // for zero in Mated, so a call with 0 would step past it to -1 and keep recursing.
    for (Move move : LegalMoves(ply, side)) {
      PlayMove(block_, ply, move, side);
      bool mates = Mated(ply + 1, side ^ 1, n - 1);
      // Taken back before the result is looked at, so the early return also leaves the board as it
      // was.
      TakeBackMove(block_, ply, move, side);
      if (mates) return true;
    }
    return false;
  }
  std::vector<Move> LegalMoves(int ply, int side) {
    Move moves[256];
    // Captures go in first and the quiet moves follow from the end pointer that ListCaptures
    // returns, so moves to end is one unbroken list.
    Move* end = ListQuietMoves(block_, ply, side, ListCaptures(block_, ply, side, moves));
    std::vector<Move> legal;
    for (Move* m = moves; m < end; m++) {
      PlayMove(block_, ply, *m, side);
      // The listed moves may leave the mover's own king attacked. Each is played and tested for
      // the side that moved, not the side now to move.
      if (!InCheck(side)) legal.push_back(*m);
      TakeBackMove(block_, ply, *m, side);
    }
    return legal;
  }

 private:
  bool Mated(int ply, int side, int n) {
    std::vector<Move> replies = LegalMoves(ply, side);
    // Tested before n, so a mate given by the last allowed move counts: mate in 1 arrives here
    // with n = 0 and no replies. Without check the empty list is stalemate, which is no mate.
    if (replies.empty()) return InCheck(side);
    if (n == 0) return false;
    // Every reply must lose. n is passed on unchanged because only the mating side's moves are
    // counted, in Mates.
    for (Move move : replies) {
      PlayMove(block_, ply, move, side);
      bool mates = Mates(ply + 1, side ^ 1, n);
      TakeBackMove(block_, ply, move, side);
      if (!mates) return false;
    }
    return true;
  }
  bool InCheck(int side) {
    int king = side ? block_->position.white_king : block_->position.black_king;
    // Side 1 is white and 0 is black, so side ^ 1 is the opponent whose attacks on the king are
    // asked for.
    return SideAttacksSquare(block_, king, side ^ 1);
  }
  // Borrowed, not owned. The prover plays on this block's own position, so it must not run while a
  // search is using it.
  SearchBlock* block_;
};

// Expected values count plies from 32767: mate in n takes 2n - 1 plies, so mate in 3 is 32767 - 5
// = 32762. Being mated at the root is zero plies away, -32767.
struct MateCase {
  const char* fen;
  int moves;  // mate in this many; 0 mated at the root, -1 stalemate
  int value;
};

class MateSearch : public SearchTest {};

TEST_F(MateSearch, FindsMatesWithTheirScores) {
  const MateCase cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -", 1, 32766},
      {"kbK5/pp6/1P6/8/8/8/8/R7 w - -", 2, 32764},
      {"r5rk/5p1p/5R2/4B3/8/8/7P/7K w - -", 3, 32762},
      {"k7/1Q6/1K6/8/8/8/8/8 b - -", 0, -32767},
      {"k7/8/1Q6/8/8/8/8/7K b - -", -1, 1},
  };
  for (const MateCase& c : cases) {
    // Depth 20 is only a ceiling, since a mate ends the search much earlier.
    int value = SearchFen(c.fen, 20, 6);
    EXPECT_EQ(value, c.value) << c.fen;
    if (c.moves > 0) {
      // The search stops at the first iteration past the third that holds the mate.
      int iteration = engine_state->current_iteration;
      EXPECT_GE(iteration, 4) << c.fen;
      // A mate cannot be longer in plies than the iteration that found it: 32762 is five plies
      // deep and needs iteration 5 or later.
      EXPECT_GE(value, 32767 - iteration) << c.fen;
      if (c.moves == 1) {
        EXPECT_EQ(iteration, 4);
      }
      MateProver prover(Root());
      // The search has used ply 1 since the set-up, so the prover gets the root status again
      // before it starts there.
      Root()->ply_status[1] = Root()->ply_status[0];
      EXPECT_TRUE(prover.Mates(1, wtm, c.moves)) << c.fen;
      // No shorter mate may exist. The test on c.moves comes first so that the prover is not
      // called with 0 moves, which it cannot handle.
      EXPECT_FALSE(c.moves > 1 && prover.Mates(1, wtm, c.moves - 1)) << c.fen;
      EXPECT_TRUE(MoveIsLegalHere(Root(), 1, wtm, BestMove())) << c.fen;
    } else {
      // With no legal move there is no line, and the output is just the heading and the "(no
      // moves)" text, the same for mate and stalemate.
      EXPECT_EQ(Root()->pv_lines[0].pathl, 0) << c.fen;
      EXPECT_EQ(output_,
                "              depth   time  score   variation\n"
                "                                    (no moves)\n");
    }
  }
}

TEST_F(MateSearch, MateOnTheHundredthQuietHalfMoveIsNoFiftyMoveDraw) {
  struct Case {
    const char* fen;
    int rule50_count;
    bool mate;  // else every line ends in the fifty-move draw
  } cases[] = {
      {"8/8/8/r7/8/6k1/8/7K b - -", 99, true},   // Ra1# is the hundredth half-move
      {"8/8/8/r7/8/6k1/8/7K b - -", 100, true},  // past the limit mate still counts
      {"8/8/8/r7/6k1/8/8/7K b - -", 99, false},  // Ra1+ lets the king out: a draw
  };
  for (const Case& c : cases) {
    int value = SearchFen(c.fen, 12, 0, c.rule50_count);
    // Black moves first, so wtm picks black's draw value. A mate on the first ply is 32767 - 1 =
    // 32766 whatever the half-move count says.
    EXPECT_EQ(value, c.mate ? 32766 : engine_state->draw_value[wtm]) << c.fen << " " << c.rule50_count;
    if (c.mate) {
      EXPECT_EQ(BestMoveText(), "Ra1#") << c.fen;
    }
  }
}

TEST_F(MateSearch, DepthLimitEndsAtItsIteration) {
  engine_state->noise_nodes = 0;
  SearchFen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -", 5, 4);
  EXPECT_EQ(engine_state->current_iteration, 5);
  EXPECT_NE(output_.find("\n                5->   "), std::string::npos) << output_;
  // The line for iteration 5 must be printed and none for 6, so the limit is neither missed nor
  // overrun.
  EXPECT_EQ(output_.find(" 6-> "), std::string::npos);
}

// Same settings, wiped tables: the same lines, values and node counts every time.
TEST_F(MateSearch, FixedDepthSearchIsDeterministic) {
  engine_state->noise_nodes = 0;
  const char* fen = "r2q1rk1/pp2bppp/2n1bn2/3p4/3N4/2N1B3/PPPQBPPP/R4RK1 w - -";
  std::string first, second;
  uint64_t nodes = 0;
  for (int run = 0; run < 2; run++) {
    // The fixture wipes the tables once per test, but this test searches twice. Everything the
    // first run leaves behind that could steer the second is reset here: tables, killer moves,
    // speed figures and the check interval.
    WipeHashTables();
    trojan_previous = 0;
    memset(Root()->killer_moves, 0, sizeof Root()->killer_moves);
    engine_state->nps_average = 0;
    engine_state->last_nps = 1000000;
    engine_state->nodes_between_checks = 1000000;
    SearchFen(fen, 7, 0xcff & ~0x20);
    (run ? second : first) = MaskTimes(output_);
    if (run) {
      // Runs only in the second pass, when nodes still holds the first run's count. Equal counts
      // catch a difference in the tree that the printed lines might hide.
      EXPECT_EQ(Root()->node_count, nodes);
    }
    nodes = Root()->node_count;
  }
  EXPECT_EQ(first, second);
  EXPECT_NE(first.find("\n              T  mat=0  n="), std::string::npos) << first;
  EXPECT_NE(first.find("\n              SMP->  splits=0  aborts=0  data=0/512  T\n"), std::string::npos);
  EXPECT_NE(first.find("\n                7->   T   T   1. "), std::string::npos);
}

class SearchLines : public SearchTest {
 protected:
  // Plays the SAN moves as a principal variation of the root block.
  void SetLine(const std::vector<const char*>& moves) {
    // path_moves counts from 1, like the plies, so slot 0 stays empty. The record is cleared first
    // so that no move or flag of an earlier line survives.
    PvRecord& line = Root()->pv_lines[0];
    line = PvRecord{};
    int side = wtm;
    int ply = 1;
    for (const char* text : moves) {
      char word[16];
      CopyBoundedText(word, text, sizeof word);
      // Ply 1 takes the set-up's status; later plies use what PlayMove left for them.
      Root()->ply_status[ply] = ply == 1 ? Root()->ply_status[0] : Root()->ply_status[ply];
      Move move = SanToMove(Root(), word, ply, side, 1, 0);
      ASSERT_NE(move, 0u) << text;
      line.path_moves[ply] = move;
      PlayMove(Root(), ply, move, side);
      side ^= 1;
      ply++;
    }
    // ply is one past the last move here: after twelve moves it is 13 and pathl becomes 12.
    line.pathl = static_cast<uint8_t>(ply - 1);
    for (ply--; ply >= 1; ply--) {
      // After the last move side is the one to move next, so it is flipped before each take-back
      // to name the side that played the move.
      side ^= 1;
      TakeBackMove(Root(), ply, line.path_moves[ply], side);
    }
  }
  std::string Show(int type, int value) {
    StandardOutputCapture capture;
    ShowPvLine(Root(), type, wtm, 0, value, &Root()->pv_lines[0]);
    return capture.Finish();
  }
};

TEST_F(SearchLines, NumberedLineWrapsAtBlanks) {
  SetUpFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
  Root()->ply_status[1] = Root()->ply_status[0];
  // Printing a line plays its moves to write them in SAN. This copy proves that the board comes
  // back byte for byte.
  Position before = Root()->position;
  engine_state->search_move_number = 23;
  engine_state->current_iteration = 5;
  engine_state->show_pv = 1;
  engine_state->display_mask = 0x44;
  SetLine({"e5", "Nf3", "Nc6", "Bb5", "a6", "Ba4", "Nf6", "O-O", "Be7", "Re1", "b5", "Bb3"});
  // Black is to move, so the numbering opens with "23. ..." and a value of 35 for black prints as
  // -0.35, white's view. A number may be parted from its move at a wrap, as "26." is from Ba4.
  EXPECT_EQ(Show(5, 35),
            "                5->   0.00  -0.35   23. ... e5 24. Nf3 Nc6 25. Bb5 a6 26.\n"
            "                                    Ba4 Nf6 27. O-O Be7 28. Re1 b5 29.\n"
            "                                    Bb3\n");
  // The stored text has the same moves in one piece, without the line breaks.
  EXPECT_STREQ(engine_state->pv_text, " 23. ... e5 24. Nf3 Nc6 25. Bb5 a6 26. Ba4 Nf6 27. O-O Be7 28. Re1 b5 29. Bb3");
  EXPECT_EQ(memcmp(&before, &Root()->position, sizeof before), 0);
  // Without bit 0x40 the move numbers go. Post mode adds a second, tab-led line that is not
  // wrapped and gives the score as -35.
  engine_state->display_mask = 0x4;
  post_mode = 1;
  EXPECT_EQ(Show(5, 35), "                5->   0.00  -0.35   e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1\n"
                         "                                    b5 Bb3\n"
                         "\t 5    -35       0      0  e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1 b5 Bb3\n");
}

TEST_F(SearchLines, TableHitLineIsExtendedFromTheTable) {
  SetUpFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
  Root()->ply_status[1] = Root()->ply_status[0];
  engine_state->show_pv = 1;
  engine_state->display_mask = 0x4;
  engine_state->current_iteration = 3;
  engine_state->hash_age = 1;
  SetLine({"e5", "Nf3", "Nc6", "Nc3"});
  // The table continues after e5 with Nf3, and after Nf3 Nc6 with Nf3 again (already in the line).
  Move line[4];
  for (int i = 0; i < 4; i++) line[i] = Root()->pv_lines[0].path_moves[i + 1];
  PlayMove(Root(), 1, line[0], 0);
  // The entry belongs to the position on the board at the time of the call, so the moves before it
  // are played first. The last argument is the move the table will suggest there.
  InstallPvMove(Root(), 1, line[1]);
  PlayMove(Root(), 2, line[1], 1);
  PlayMove(Root(), 3, line[2], 0);
  InstallPvMove(Root(), 1, line[1]);
  TakeBackMove(Root(), 3, line[2], 0);
  TakeBackMove(Root(), 2, line[1], 1);
  TakeBackMove(Root(), 1, line[0], 0);
  // Cuts the line to e5 alone. With path_end at 1 the display continues it from the table and
  // marks the end with <HT>.
  Root()->pv_lines[0].pathl = 1;
  Root()->pv_lines[0].path_end = 1;
  std::string text = Show(5, 10);
  // Nc6 is not in the table: the line stops after Nf3.
  EXPECT_EQ(text, "                3->   0.00  -0.10   e5 Nf3 <HT>\n");
  // The move found in the table is added to the record itself, not just to the printed text.
  EXPECT_EQ(Root()->pv_lines[0].pathl, 2);
}

TEST_F(SearchLines, SixtyFourPlyLineStaysInItsBuffers) {
  engine_state->search_move_number = 998;
  engine_state->show_pv = 1;
  engine_state->display_mask = 0x44;
  std::vector<const char*> moves;
  // The knights go out and home every four plies, so sixteen rounds stay legal and give 64 plies.
  // The numbers run from 998 to 998 + 31 = 1029, which makes the text longer still with four
  // digits.
  for (int i = 0; i < 16; i++)
    for (const char* move : {"Nf3", "Nf6", "Ng1", "Ng8"}) moves.push_back(move);
  SetLine(moves);
  EXPECT_EQ(Root()->pv_lines[0].pathl, 64);
  std::string text = Show(5, 0);
  EXPECT_LT(strlen(engine_state->pv_text), sizeof engine_state->pv_text);
  EXPECT_NE(text.find("1029. Ng1 Ng8\n"), std::string::npos) << text;
}

class SearchFaults : public SearchTest {};

TEST_F(SearchFaults, NodeLimitBeforeTheFirstRootMovePlaysALegalMove) {
  SetUpFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
  // A line of an older game: not legal here.
  previous_pv = PvRecord{};
  // Square 12 is e2 and 28 is e4, where the pawn already stands, and black is to move.
  previous_pv.path_moves[1] = BuildMove(12, 28, pawn);
  previous_pv.pathl = 1;
  // A mate value left by the older game must not come back as the result of a search that had no
  // time to find its own.
  engine_state->last_root_value = -32767;
  search_nodes_limit = 1;
  SearchBlock* root = Root();
  root->ply_status[1] = root->ply_status[0];
  engine_state->display_mask = 0;
  engine_state->engine_thinking = 1;
  int value = DeepenIteratively(wtm, 1, 0);
  EXPECT_FALSE(ScoreIsMate(value));
  EXPECT_EQ(root->pv_lines[0].pathl, 1);
  EXPECT_TRUE(MoveIsLegalHere(root, 1, wtm, root->pv_lines[0].path_moves[1]));
  // With no root move finished, the first move of the root list is the one played.
  EXPECT_EQ(root->pv_lines[0].path_moves[1], engine_state->root_list[0].move);
}

TEST_F(SearchFaults, HashMoveInCheckMustEvade) {
  // White is in check from the bishop; Nc3 is playable but meets nothing.
  SetUpFen("rnbqk1nr/pppp1ppp/8/4p3/1b1P4/8/PPP1PPPP/RNBQKBNR w KQkq -");
  SearchBlock* root = Root();
  root->ply_status[1] = root->ply_status[0];
  char word[8] = "Nc3";
  Move blocking = SanToMove(root, word, 1, 1, 1, 0);
  Move bogus = BuildMove(6, 21, knight);  // Nf3: leaves the king in check
  // The playability test lets this move through, as it does not look at the check. The evasion
  // selector therefore has to reject it by itself.
  ASSERT_TRUE(MoveIsPlayable(root, 1, 1, bogus));
  for (Move table : {bogus, blocking}) {
    root->table_move[1] = table;
    // Rewinds the selector for each table move: back to its first phase, with the ply's move list
    // starting at the front of the store.
    root->next_status[1].phase = 1;
    root->move_list_end[0] = root->move_store;
    std::vector<Move> handed;
    while (SelectEvasionInOrder(root, 1, 1)) handed.push_back(root->current_move[1]);
    EXPECT_EQ(std::count(handed.begin(), handed.end(), bogus), 0);
    // Exactly once, whether it came from the table or from the generated evasions: a table move
    // must not be handed out a second time.
    EXPECT_EQ(std::count(handed.begin(), handed.end(), blocking), 1);
    if (table == blocking) {
      EXPECT_EQ(handed.front(), blocking);
    }
  }
}

TEST_F(SearchFaults, GarbageTableEntriesNeverReachTheBoard) {
  SetUpFen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -");
  SearchBlock* root = Root();
  root->ply_status[1] = root->ply_status[0];
  // A fixed seed gives the same random words on each run, so a failure can be repeated.
  std::mt19937 random(7);
  MateProver moves(root);
  // Entries for the root and every position after a root move, holding random move words.
  engine_state->hash_age = 1;
  StoreEntry(root, 1, 1, 40, 0, bound_move_only, 0, random() & 0x1fffff);
  // The list is complete before the loop body runs, with the board back at the root, so playing
  // moves inside the loop does not disturb it.
  for (Move move : moves.LegalMoves(1, 1)) {
    PlayMove(root, 1, move, 1);
    StoreEntry(root, 2, 0, 40, 0, bound_move_only, 0, random() & 0x1fffff);
    InstallPvMove(root, 0, random() & 0x1fffff);
    TakeBackMove(root, 1, move, 1);
  }
  Position before = root->position;
  engine_state->display_mask = 0;
  engine_state->engine_thinking = 1;
  search_depth_limit = 5;
  DeepenIteratively(wtm, 1, 0);
  // A bad move played on the board would hardly be undone exactly, so comparing the whole position
  // shows whether one got in.
  EXPECT_EQ(memcmp(&before, &root->position, sizeof before), 0);
  EXPECT_TRUE(MoveIsLegalHere(root, 1, wtm, root->pv_lines[0].path_moves[1]));
}

// An interval left by an earlier search is cut to the new one at once, so "sn" stops near its count.
TEST_F(SearchFaults, NodeLimitCutsTheRunningCountdown) {
  engine_state->nodes_between_checks = 3000000;
  search_nodes_limit = 30000;
  SetUpFen("r2q1rk1/pp2bppp/2n1bn2/3p4/3N4/2N1B3/PPPQBPPP/R4RK1 w - -");
  Root()->ply_status[1] = Root()->ply_status[0];
  engine_state->display_mask = 0;
  engine_state->engine_thinking = 1;
  DeepenIteratively(wtm, 1, 0);
  EXPECT_GE(Root()->node_count, 30000u);
  // Allows an overrun of under 500 nodes. Had the old interval of 3000000 been kept, the first
  // check would have come a hundred times too late.
  EXPECT_LT(Root()->node_count, 30500u);
  EXPECT_TRUE(MoveIsLegalHere(Root(), 1, wtm, BestMove()));
}

TEST_F(SearchFaults, TenthOfASecondStopsInTime) {
  engine_state->fixed_move_time = 10;
  // A long interval left by an earlier search must not delay the first clock check.
  engine_state->nodes_between_checks = 3000000;
  // At this speed the old interval lasts about a second, 100 centiseconds, well over the 40
  // allowed below.
  engine_state->last_nps = 3000000;
  SetUpFen("r2q1rk1/pp2bppp/2n1bn2/3p4/3N4/2N1B3/PPPQBPPP/R4RK1 w - -");
  Root()->ply_status[1] = Root()->ply_status[0];
  engine_state->display_mask = 0;
  engine_state->engine_thinking = 1;
  DeepenIteratively(wtm, 1, 0);
  // The first two iterations are finished regardless of time, so a third shows that the search
  // really used its tenth of a second.
  EXPECT_GT(engine_state->current_iteration, 2);
  // Generous: the check runs every few thousand nodes.
  EXPECT_LE(engine_state->engine_move_end - engine_state->engine_move_start, 40u);
}

}  // namespace

namespace {

class RootSearch : public SearchTest {
 protected:
  Move Parse(const char* text, int ply, int side) {
    char word[16];
    CopyBoundedText(word, text, sizeof word);
    return SanToMove(Root(), word, ply, side, 1, 0);
  }
};

TEST_F(RootSearch, FailHighsWidenTheWindowInThreeSteps) {
  SetUpFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  Root()->ply_status[1] = Root()->ply_status[0];
  previous_pv = PvRecord{};
  previous_pv.path_moves[1] = Parse("e4", 1, 1);
  previous_pv.pathl = 1;
  // The earlier line counts as searched to depth 2, so deepening resumes at iteration 3, as
  // "variation (3)" in the heading confirms. The limit of 3 makes it the only iteration.
  previous_pv.path_depth = 2;
  previous_search_value = -500;  // far below the real value: every window fails high
  engine_state->noise_nodes = 0;
  engine_state->display_mask = 0x6;
  search_depth_limit = 3;
  engine_state->engine_thinking = 1;
  StandardOutputCapture capture;
  DeepenIteratively(wtm, 1, 0);
  output_ = capture.Finish();
  size_t one = output_.find("    3   ");
  size_t marks[3];
  const char* texts[3] = {"     +1   ", "     +3   ", "     +M   "};
  for (int i = 0; i < 3; i++) {
    // The marks name the three steps in turn, +1, +3 and +M, and each must be followed by a "!!"
    // line ending. Their positions are then compared to prove the order.
    marks[i] = output_.find(texts[i]);
    ASSERT_NE(marks[i], std::string::npos) << texts[i] << output_;
    EXPECT_NE(output_.find("!!\n", marks[i]), std::string::npos);
  }
  EXPECT_LT(marks[0], marks[1]);
  EXPECT_LT(marks[1], marks[2]);
  EXPECT_NE(one, std::string::npos);
  EXPECT_NE(output_.find("variation (3)\n"), std::string::npos);
}

TEST_F(RootSearch, PreviousBestMoveIsListedFirstWithoutItsBonus) {
  SetUpFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  Root()->ply_status[1] = Root()->ply_status[0];
  previous_pv = PvRecord{};
  previous_pv.path_moves[1] = Parse("a3", 1, 1);
  previous_pv.pathl = 1;
  engine_state->display_mask = 0x200;
  StandardOutputCapture capture;
  PrepareRootList(1);
  std::string text = capture.Finish();
  EXPECT_EQ(engine_state->root_list_count, 20);
  EXPECT_EQ(engine_state->root_list[0].move, previous_pv.path_moves[1]);
  // The previous best move carries no flag, while the one after it is already marked as reducible.
  EXPECT_EQ(engine_state->root_list[0].status, 0);
  EXPECT_EQ(engine_state->root_list[1].status, root_reducible);
  // The two heading lines take 17 and 21 characters and the padded move 12, together 50, so the
  // score field begins at offset 50.
  EXPECT_EQ(text.substr(0, 50), "20 moves at root\n        move   score\n          a3");
  // The key printed for a3 is its own capture-search score, well below 1000000.
  int key = atoi(text.substr(50, 8).c_str());
  EXPECT_LT(std::abs(key), 1000);
}

TEST_F(RootSearch, SingleLegalMoveStopsAtIterationFive) {
  SearchBlock* root = Root();
  SetUpFen("7k/8/8/8/8/8/6q1/7K w - -");  // Kxg2 is the only move
  root->ply_status[1] = root->ply_status[0];
  engine_state->display_mask = 0;
  engine_state->engine_thinking = 1;
  DeepenIteratively(wtm, 1, 0);
  // The queen covers g1 and h2, which leaves the capture. No depth, node or time limit is set
  // here, so the stop at iteration 5 comes from the list having one move.
  ASSERT_EQ(engine_state->root_list_count, 1);
  EXPECT_EQ(engine_state->current_iteration, 5);
  EXPECT_TRUE(MoveIsLegalHere(root, 1, wtm, BestMove()));
}

}  // namespace
