/*
 * Prepares the engine's global state for searches inside the test process and runs them on a given
 * position. The evaluation sets and hash tables are built by the first SetUp and shared by later
 * tests, so each SetUp wipes the tables and resets limits and remembered values. SearchFen leaves
 * its best line in the root block, where BestMoveText reads it.
 */
#include "search/search_fixture.h"

#include <cstdlib>
#include <regex>

#include "eval/eval.h"
#include "search/search.h"

void SearchTest::SetUp() {
  BoardTest::SetUp();
  static bool built = false;
  if (!built) {
    built = true;
    BuildEvalSets();
    BuildPawnRaceSets();
    bucket_bits = 16;
    bucket_count = 1ull << bucket_bits;
    // The count is a power of two so that an AND with the mask gives an index: 65536 buckets, mask
    // 65535.
    bucket_mask = bucket_count - 1;
    hash_table = static_cast<TranspositionBucket*>(calloc(bucket_count, sizeof(TranspositionBucket)));
    pawn_table_bits = 12;
    pawn_table_entries = 1ull << pawn_table_bits;
    pawn_table_mask = pawn_table_entries - 1;
    pawn_table = static_cast<PawnTableEntry*>(calloc(pawn_table_entries, sizeof(PawnTableEntry)));
  }
  MirrorBlackTables();
  WipeHashTables();
  previous_pv = PvRecord{};
  search_depth_limit = 0;
  search_nodes_limit = 0;
  trojan_previous = 0;
  last_mate_value = 0;
  previous_search_value = 0;
  opponent_last_move = 0;
  ponder_enabled = 1;
  post_mode = 0;
}

void SearchTest::TearDown() {
  search_depth_limit = 0;
  search_nodes_limit = 0;
  BoardTest::TearDown();
}

int SearchTest::SearchFen(const std::string& fen, int depth, int display_mask, int rule50_count) {
  SetUpFen(fen);
  SearchBlock* root = Root();
  root->ply_status[0].rule50_count = static_cast<uint8_t>(rule50_count);
  // The search starts at ply 1, so this copy must come after rule50_count is set or the search
  // would see the old count.
  root->ply_status[1] = root->ply_status[0];
  engine_state->display_mask = display_mask;
  search_depth_limit = depth;
  engine_state->engine_thinking = 1;
  StandardOutputCapture capture;
  int value = DeepenIteratively(wtm, 1, 0);
  output_ = capture.Finish();
  engine_state->engine_thinking = 0;
  return value;
}

std::string SearchTest::BestMoveText() {
  Move move = BestMove();
  return move ? MoveToSan(Root(), move, 1, wtm) : "";
}

std::string MaskTimes(const std::string& text) {
  // The lookahead leaves longer decimals such as 1.234 whole, while 2.50 before a space becomes T.
  static const std::regex times(R"(\d+:\d\d|\d+\.\d\d(?=[ \n]|$)|nps=[^ \n]*|elap=[^ \n]*|time=[^ \n]*)");
  return std::regex_replace(text, times, "T");
}
