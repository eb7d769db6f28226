// The search, thread and hash-table commands: their settings, limits and messages.
#include <string>

#include "driver/commands.h"
#include "driver_fixture.h"
#include "eval/eval.h"
#include "search/search.h"
#include "support/address_space_cap.h"
#include "support/board_fixture.h"

namespace {

// The tests send command lines through the driver in this process, then compare both the printed
// text and the global settings behind it. Say is the common path: it captures standard output
// around one command and can hand back the command's result code. HashCommands builds on this
// class and sets the real hash tables aside, so that its tests can allocate their own. Settings
// carry over from one command to the next within a test, so the order of the lines matters.
class SearchOptionCommands : public CommandTest {
 protected:
  std::string Say(const char* line, int* result = nullptr) {
    // The capture must begin before the command runs and be finished before the text is returned.
    StandardOutputCapture capture;
    int code = Run(line);
    if (result) *result = code;
    return capture.Finish();
  }
};

TEST_F(SearchOptionCommands, SettingsAndTheirReports) {
  struct Case {
    const char* line;
    const char* text;
  };
  // The rows run in order and some rely on the one before: "drawscore" alone repeats the -25 just
  // set, and "reduce value 6" still shows the mindepth of 2.0.
  const Case cases[] = {
      {"smpgroup 2", "maximum thread group size set to 2\n"},
      {"smpgroup", "usage:  smpgroup <threads>\n"},
      {"smpmin 30", "minimum thread depth set to 30%\n"},
      {"smpmin", "usage:  smpmin <plies>\n"},
      {"smpnice 0", "SMP keep extra processes when idle\n"},
      {"smpnice 1", "SMP terminate extra processes when idle\n"},
      {"smpnice", "usage:  smpnice 0|1\n"},
      {"smproot 0", "SMP search split at ply > 1\n"},
      {"smproot 1", "SMP search split at ply >= 1\n"},
      {"smproot", "usage:  smproot 0|1\n"},
      {"noise 5000", "noise level set to 5000.\n"},
      {"noise", "usage:  noise <n>\n"},
      {"drawscore 5 6", "usage:  drawscore <n>\n"},
      {"drawscore -25", "draw score set to   -0.25 pawns.\n"},
      {"drawscore", "draw score set to   -0.25 pawns.\n"},
      {"swindle maybe", "usage:  swindle on|off\n"},
      {"swindle off", ""},
      {"trace", "Sorry, but I can't display traces unless compiled with -DTRACE\nusage:  trace <depth>\n"},
      {"trace 7", "Sorry, but I can't display traces unless compiled with -DTRACE\ntrace=7\n"},
      {"selective 2 3", "null depth set to 2/3 (min/max)\n"},
      {"selective -1 -1", "null move disabled.\n"},
      {"selective", "usage: selective min max\nnull move disabled.\n"},
      {"reduce", "usage:  reduce option value\ncurrent values are:\nreduce mindepth 1.0\nreduce value    1.0\n"},
      {"reduce mindepth 2.7", "current values are:\nreduce mindepth 2.0\nreduce value    1.0\n"},
      {"reduce value 6", "current values are:\nreduce mindepth 2.0\nreduce value    1.5\n"},
      {"search", "usage:  search <move>\n"},
      {"search Ke2", "illegal move.\n"},
      {"mt", "usage:  smpmt=<threads>\n"},
      {"mt 12", "ERROR - Tolven was compiled with CPUS=8.  mt can not exceed this value.\nmax threads set to 8\n"},
      {"mt 0", "parallel threads disabled.\n"},
      {"adaptive 1", "usage:  adaptive NPS hmin hmax pmin pmax\n"},
      {"adaptive 1.5M 1M 16M 64K 2M",
       "adaptive estimated NPS =  1500K\nadaptive minimum hsize =     1M\nadaptive maximum hsize =    16M\n"
       "adaptive minimum psize =    64K\nadaptive maximum psize =     2M\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Say(c.line), c.text) << c.line;
  const EngineState& s = *engine_state;
  // These are the values left by the last accepted command of each kind; for example, smproot was
  // set to 0 and then to 1.
  EXPECT_EQ(s.split_group_size, 2);
  EXPECT_EQ(s.split_depth_percent, 30);
  EXPECT_EQ(s.end_idle_threads, 1);
  EXPECT_EQ(s.split_at_root, 1);
  EXPECT_EQ(s.noise_nodes, 5000);
  // The score is kept in hundredths of a pawn, so -25 is reported as -0.25.
  EXPECT_EQ(draw_score_setting, -25);
  EXPECT_EQ(swindle_enabled, 0);
  EXPECT_EQ(trace_depth_limit, 7);
  // The stored value is four times one more than the number typed, so -1 becomes 0, which is
  // reported as disabled.
  EXPECT_EQ(null_reduction_min, 0);
  EXPECT_EQ(null_reduction_max, 0);
  // The depth is cut to whole plies and kept in quarters: 2.7 becomes 2, stored as 8. The value is
  // typed in quarters already, so 6 is reported as 1.5.
  EXPECT_EQ(reduction_min_depth, 8);
  EXPECT_EQ(reduce_amount, 6);
  EXPECT_EQ(s.thread_limit, 0);
  // A speed counts in thousands, so 1.5M is 1500000, while a table size counts in powers of two,
  // so 64K is 65536.
  EXPECT_EQ(adaptive_nps, 1500000u);
  EXPECT_EQ(adaptive_pawn_min, 65536u);
  // Lowering the count marks every thread above it to end.
  for (int t = 1; t < 8; t++) EXPECT_EQ(s.work_block[t].block.load(), thread_end_marker) << t;
  EXPECT_EQ(s.work_block[0].block.load(), nullptr);
}

TEST_F(SearchOptionCommands, SelectiveStoresQuarterPlies) {
  Say("selective 2 3");
  // With the same rule, 2 gives (2 + 1) * 4 = 12 and 3 gives (3 + 1) * 4 = 16.
  EXPECT_EQ(null_reduction_min, 12);
  EXPECT_EQ(null_reduction_max, 16);
}

TEST_F(SearchOptionCommands, ExtensionsAreQuarterPliesWithinOnePly) {
  struct Case {
    const char* line;
    std::atomic<int>* setting;
    int expected;
  };
  // A fraction is multiplied by four, so 0.75 is stored as 3, and the result is held between 0 and
  // 4. The last check row leaves 0, which is the 0.00 in the report below.
  const Case cases[] = {
      {"extensions check 0.75", &extension_check, 3}, {"extensions check 2", &extension_check, 4},
      {"extensions check -1", &extension_check, 0},   {"extensions one 0.5", &extension_onerep, 2},
      {"extensions m 1", &extension_mate, 4},
  };
  for (const Case& c : cases) {
    Say(c.line);
    EXPECT_EQ(*c.setting, c.expected) << c.line;
  }
  engine_state->display_mask = 1;
  EXPECT_EQ(Say("extensions"),
            "one-reply extension..................0.50\nin-check extension...................0.00\n"
            "mate thrt extension..................1.00\n");
  // While a personality is loading the command prints nothing, but it still takes effect, as the
  // value 4 shows afterwards.
  loading_personality = 1;
  EXPECT_EQ(Say("extensions check 1"), "");
  loading_personality = 0;
  EXPECT_EQ(extension_check, 4);
}

TEST_F(SearchOptionCommands, SearchForcesARootMoveOfEitherSide) {
  BuildBoardTables();
  SearchBlock* root = engine_state->search_blocks[0];
  // The move list of ply 0 is made to end at the start of the move store before the position is
  // set up and moves are looked up.
  root->move_list_end[0] = root->move_store;
  SetInitialPosition(root, &root->ply_status[0]);
  Say("search e4");
  // Squares count from a1 as 0, eight to a rank: e4 is 3 * 8 + 4 = 28 and e5 is 4 * 8 + 4 = 36.
  EXPECT_EQ(MoveTo(forced_root_move), 28);
  // It is white's turn in the initial position, so this move is found only if black's moves are
  // tried too.
  Say("search e5");
  EXPECT_EQ(MoveTo(forced_root_move), 36);
  EXPECT_EQ(Say("search Qh5"), "illegal move.\n");
  // An illegal move also clears the move forced earlier, so no old restriction outlives the error.
  EXPECT_EQ(forced_root_move, 0u);
  engine_state->engine_thinking = 1;
  int result = 0;
  Say("search e4", &result);
  // During a search the command is not carried out at once; it returns 2.
  EXPECT_EQ(result, 2);
  engine_state->engine_thinking = 0;
}

TEST_F(SearchOptionCommands, BusyThreadCountStopsTheSearchUnchanged) {
  engine_state->thread_limit = 4;
  engine_state->engine_thinking = 1;
  int result = 0;
  EXPECT_EQ(Say("mt 2", &result), "");
  // The thread count answers a running search with 3, where the other commands tested here return
  // 2, and it must leave the count alone.
  EXPECT_EQ(result, 3);
  EXPECT_EQ(engine_state->thread_limit, 4);
  engine_state->engine_thinking = 0;
  engine_state->thread_limit = 0;
}

// SetUp saves the table pointers and sizes and starts each test with no tables; TearDown frees
// what the test allocated and puts the saved values back. A new global that describes a table has
// to be added to Sizes, to SetUp and to TearDown.
class HashCommands : public SearchOptionCommands {
 protected:
  void SetUp() override {
    SearchOptionCommands::SetUp();
    {
      // The first allocation of the process reports the processor topology.
      StandardOutputCapture topology;
      // Probing here, under a capture that is thrown away, keeps the topology report out of the
      // text of the first hash command.
      ProbeNumaNodes();
    }
    saved_table_ = hash_table;
    saved_pawns_ = pawn_table;
    // The values are assigned by position, so their order must match the members of Sizes.
    saved_ = {bucket_count, bucket_bits, bucket_mask, hash_table_bytes, pawn_table_entries, pawn_table_bits,
              pawn_table_mask, pawn_table_bytes};
    hash_table = nullptr;
    pawn_table = nullptr;
  }
  void TearDown() override {
    // Freeing comes before the pointers are restored; the other way round would release the saved
    // table and leak the test's own.
    if (hash_table) FreeLargeBlock(hash_table);
    if (pawn_table) FreeLargeBlock(pawn_table);
    hash_table = saved_table_;
    pawn_table = saved_pawns_;
    bucket_count = saved_.buckets;
    bucket_bits = saved_.bucket_bits;
    bucket_mask = saved_.bucket_mask;
    hash_table_bytes = saved_.hash_bytes;
    pawn_table_entries = saved_.pawn_entries;
    pawn_table_bits = saved_.pawn_bits;
    pawn_table_mask = saved_.pawn_mask;
    pawn_table_bytes = saved_.pawn_bytes;
    SearchOptionCommands::TearDown();
  }
  struct Sizes {
    uint64_t buckets;
    int bucket_bits;
    uint64_t bucket_mask, hash_bytes, pawn_entries;
    int pawn_bits;
    uint64_t pawn_mask, pawn_bytes;
  } saved_{};
  TranspositionBucket* saved_table_ = nullptr;
  PawnTableEntry* saved_pawns_ = nullptr;
};

TEST_F(HashCommands, SizesArePowersOfTwoThatFit) {
  struct Case {
    const char* line;
    const char* text;
    uint64_t count;
    int bits;
  };
  // A bucket takes 48 bytes and the count is the largest power of two that fits. For 100000 bytes
  // that is 2048 buckets, or 98304 bytes, since 4096 would need 196608. In the same way 64M yields
  // only 48M.
  const Case cases[] = {
      {"hash 48K", "hash table memory =   48K bytes.\n", 1024, 10},
      {"hash 64M", "hash table memory =   48M bytes.\n", 1u << 20, 20},
      {"hash 100000", "hash table memory =   96K bytes.\n", 2048, 11},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Say(c.line), c.text) << c.line;
    EXPECT_EQ(bucket_count, c.count) << c.line;
    EXPECT_EQ(bucket_bits, c.bits);
    // With a power of two, the count less one is a mask of the low bits: 1024 buckets give 1023,
    // which is ten bits.
    EXPECT_EQ(bucket_mask, c.count - 1);
    EXPECT_EQ(hash_table_bytes, c.count * 48 + 15);
    ASSERT_NE(hash_table, nullptr);
  }
  // Pawn entries take 40 bytes: 256 of them fill 10K, and 512 would need 20K, more than the 16K
  // allowed.
  EXPECT_EQ(Say("hashp 16K"), "pawn hash table memory =   10K bytes.\n");
  EXPECT_EQ(pawn_table_entries, 256u);
  EXPECT_EQ(pawn_table_mask, 255u);
  // Without a size the command only reports, so the size set last is still there.
  EXPECT_EQ(Say("hash"), "hash table memory =   96K bytes.\n");
  EXPECT_EQ(Say("hashp"), "pawn hash table memory =   10K bytes.\n");
}

TEST_F(HashCommands, TooSmallSizesAreRefusedAndTheTableStays) {
  Say("hash 48K");
  TranspositionBucket* table = hash_table;
  EXPECT_EQ(Say("hash 47K"), "ERROR.  Minimum hash table size is 48K bytes.\n");
  // A negative size must be refused as too small and not be taken for a huge unsigned number.
  EXPECT_EQ(Say("hash -5"), "ERROR.  Minimum hash table size is 48K bytes.\n");
  EXPECT_EQ(Say("hashp 15K"), "ERROR.  Minimum pawn hash table size is 16K bytes.\n");
  // An unchanged pointer shows that the refused commands did not replace the table.
  EXPECT_EQ(hash_table, table);
  EXPECT_EQ(bucket_count, 1024u);
  engine_state->engine_thinking = 1;
  int result = 0;
  Say("hash 1M", &result);
  EXPECT_EQ(result, 2);
  engine_state->engine_thinking = 0;
}

TEST_F(HashCommands, AdaptiveSizesFollowTheSpeedWithinTheirBounds) {
  ApplyAdaptiveTableSizes(engine_state->search_blocks[0]);
  EXPECT_EQ(hash_table, nullptr);  // off while no speed is given
  Say("adaptive 100K 48K 96K 16K 32K");
  EngineState& s = *engine_state;
  s.engine_clock = s.opponent_clock = s.control_time = 30000;
  s.moves_to_control = s.control_moves = 40;
  // The table starts at the minimum of 1024 buckets, so the 2048 found later must come from the
  // adaptive step.
  std::string text = Say("hash 48K");
  std::string report;
  {
    StandardOutputCapture capture;
    ApplyAdaptiveTableSizes(s.search_blocks[0]);
    report = capture.Finish();
  }
  SCOPED_TRACE(report);
  // Seconds times the speed is far above the bound: the table takes the maximum,
  // and the pawn table the matching end of its range.
  EXPECT_EQ(bucket_count, 2048u);
  // The maximum of 32K holds 512 pawn entries of 40 bytes, which is 20K; 1024 entries would need
  // 40K.
  EXPECT_EQ(pawn_table_entries, 512u);
  EXPECT_GE(s.target_time, 0) << s.target_time;
}

#if TOLVEN_ADDRESS_SPACE_CAP_WORKS
TEST_F(HashCommands, FailedAllocationKeepsTheOldTable) {
  Say("hash 96K");
  Say("hashp 32K");
  TranspositionBucket* table = hash_table;
  PawnTableEntry* pawns = pawn_table;
  std::string text;
  {
    // The cap is confined to this block, so it covers the two large requests and not the tables
    // allocated before it.
    AddressSpaceCap cap(16u << 20);
    // The order in which the two calls run does not matter, as each returns only its own text.
    text = Say("hash 1024M") + Say("hashp 1024M");
  }
  EXPECT_EQ(text,
            "malloc() failed, not enough memory.\nhash table memory =   96K bytes.\n"
            "malloc() failed, not enough memory.\npawn hash table memory =   20K bytes.\n");
  // The old table may be released only once the new block has been obtained; otherwise a failed
  // request would leave the engine with no table.
  EXPECT_EQ(hash_table, table);
  EXPECT_EQ(pawn_table, pawns);
  EXPECT_EQ(bucket_count, 2048u);
  EXPECT_EQ(pawn_table_entries, 512u);
}
#endif

}  // namespace
