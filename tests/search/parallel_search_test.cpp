// The parallel search: helper threads that start, end and restart with their
// counters in step, the root list shared at root splits, and whole searches
// with several threads that agree with one.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "driver/driver.h"
#include "platform/threads.h"
#include "search/search.h"
#include "search/search_fixture.h"
#include "support/address_space_cap.h"
#include "support/engine_run.h"
#include "support/engine_session.h"

namespace {

class HelperThreads : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    StandardOutputCapture quiet;
    ProbeNumaNodes();
    AllocateThreadBlocks(0);
    for (auto& state : helper_states) state = helper_absent;
  }
  void TearDown() override {
    EndHelperThreads(1);
    SearchTest::TearDown();
  }
  SearchBlock* Pool(int thread) const { return engine_state->search_blocks[1 + 64 * thread]; }
};

TEST_F(HelperThreads, RestartsKeepTheCountersInStepAndReuseThePools) {
  EngineState& s = *engine_state;
  s.display_mask = 0;
  s.thread_limit = 4;
  SearchBlock* first_pools[8] = {};
  for (int round = 0; round < 12; round++) {
    StartHelperThreads();
    ASSERT_EQ(s.threads_running.load(), 3) << round;
    EXPECT_EQ(s.threads_ready.load(), 3);
    for (int t = 1; t < 4; t++) {
      EXPECT_EQ(helper_states[t].load(), helper_ready);
      EXPECT_EQ(s.work_block[t].block.load(), nullptr);
      if (round == 0) first_pools[t] = Pool(t);
      EXPECT_EQ(Pool(t), first_pools[t]) << "thread " << t << " round " << round;
    }
    switch (round % 3) {
      case 0:  // "new"
        EndHelperThreads(1);
        break;
      case 1:  // the end of a search with idle threads ended
        s.threads_exit = 1;
        AwaitHelpersEnded();
        s.threads_exit = 0;
        break;
      case 2:  // "mt" lowered to 2, then the rest
        EndHelperThreads(2);
        EXPECT_EQ(s.threads_running.load(), 1);
        EXPECT_EQ(helper_states[1].load(), helper_ready);
        EndHelperThreads(1);
        break;
    }
    EXPECT_EQ(s.threads_running.load(), 0) << round;
    EXPECT_EQ(s.threads_ready.load(), 0);
    EXPECT_EQ(s.idle_threads.load(), 0);
  }
  for (int t = 4; t < 8; t++) EXPECT_EQ(Pool(t), nullptr);
}

TEST_F(HelperThreads, MergedStatisticsGoPastTwoToTheThirtyTwo) {
  SearchBlock* parent = Root();
  parent->split_ply = 1;
  // Taken as a split takes it, so that the merge gives it back to its pool.
  SearchBlock* child = ClaimSplitBlock(parent, 0);
  ASSERT_NE(child, nullptr);
  uint64_t SearchBlock::*const counts[] = {
      &SearchBlock::cutoff_count,          &SearchBlock::first_move_cutoff_count, &SearchBlock::evaluation_count,
      &SearchBlock::tb_probe_count,        &SearchBlock::tb_hit_count,            &SearchBlock::check_extension_count,
      &SearchBlock::onerep_extension_count, &SearchBlock::mate_extension_count,   &SearchBlock::pp_extension_count,
      &SearchBlock::reduce_candidate_count, &SearchBlock::reduce_done_count};
  for (auto count : counts) {
    parent->*count = 0xfffffff0u;
    child->*count = 0x20;
  }
  // A child that searched nothing hands over no line, only its counts.
  child->node_count = 0;
  MergeIntoParent(parent, child, 0);
  for (auto count : counts) EXPECT_EQ(parent->*count, 0x100000010ull);
}

// A split takes a block of the joining thread's own pool while it has one, then
// one of any pool, and a merge gives each block back to the pool it came from.
TEST_F(HelperThreads, SplitBlocksComeFromTheOwnPoolFirstAndGoBackToTheirPool) {
  EngineState& s = *engine_state;
  s.display_mask = 4095;
  s.thread_limit = 2;
  split_block_shortages = 0;
  s.max_blocks_used = 0;
  AllocateThreadBlocks(1);
  SearchBlock* parent = Root();
  parent->split_ply = 3;
  auto pool_of = [&](SearchBlock* block) {
    for (int t = 0; t < 2; t++)
      for (int i = 0; i < 64; i++)
        if (s.search_blocks[1 + 64 * t + i] == block) return t;
    return -1;
  };
  auto claim = [&](int thread, std::string* text) {
    StandardOutputCapture capture;
    SearchBlock* block = ClaimSplitBlock(parent, thread);
    *text = capture.Finish();
    return block;
  };
  std::vector<SearchBlock*> taken[2];
  std::string text;
  for (int t = 0; t < 2; t++) {
    for (int i = 0; i < 64; i++) {
      SearchBlock* block = claim(t, &text);
      ASSERT_NE(block, nullptr) << t << " " << i;
      EXPECT_EQ(pool_of(block), t);
      EXPECT_EQ(block->in_use, 1);
      EXPECT_EQ(text, "");
      taken[t].push_back(block);
    }
  }
  EXPECT_EQ(s.max_blocks_used, 127);
  std::sort(taken[0].begin(), taken[0].end());
  EXPECT_EQ(std::unique(taken[0].begin(), taken[0].end()), taken[0].end());

  EXPECT_EQ(claim(0, &text), nullptr);
  EXPECT_EQ(text, "WARNING.  optimal SMP block cannot be allocated, thread 0\nERROR.  no SMP block can be allocated\n");
  // Thread 1's block freed: thread 0 borrows it, with a warning.
  SearchBlock* freed = taken[1].back();
  MergeIntoParent(parent, freed, 0);
  EXPECT_EQ(freed->in_use, 0);
  EXPECT_EQ(claim(0, &text), freed);
  EXPECT_EQ(text, "WARNING.  optimal SMP block cannot be allocated, thread 0\n");
  // A block of its own freed: no warning, and thread 1 still finds none of its own.
  freed = taken[0].front();
  MergeIntoParent(parent, freed, 0);
  EXPECT_EQ(claim(1, &text), freed);
  EXPECT_EQ(text, "WARNING.  optimal SMP block cannot be allocated, thread 1\n");
  MergeIntoParent(parent, freed, 0);
  EXPECT_EQ(claim(0, &text), freed);
  EXPECT_EQ(text, "");
  // At most five warnings in a run, and the error only with them.
  for (int shortage = 4; shortage <= 7; shortage++) {
    EXPECT_EQ(claim(1, &text), nullptr);
    EXPECT_EQ(text, shortage <= 5 ? "WARNING.  optimal SMP block cannot be allocated, thread 1\n"
                                    "ERROR.  no SMP block can be allocated\n"
                                  : "")
        << shortage;
  }
  for (int i = 0; i < 64; i++) s.search_blocks[1 + 64 + i] = nullptr;
  FreeAllPoolBlocks(1);
}

#if TOLVEN_ADDRESS_SPACE_CAP_WORKS
// Runs in a fresh process: stacks of threads that ended earlier would be reused without new memory.
static void StartWithoutMemoryForThreads() {
  EngineState& s = *engine_state;
  s.display_mask = 4095;
  s.thread_limit = 3;
  std::string text;
  {
    StandardOutputCapture capture;
    AddressSpaceCap cap(1u << 20);
    StartHelperThreads();
    text = capture.Finish();
  }
  bool reported = text.find("ERROR.  thread 1 cannot be started, searching without it\n") != std::string::npos &&
                  text.find("ERROR.  thread 2 cannot be started, searching without it\n") != std::string::npos;
  bool left_out = s.threads_running.load() == 0 && s.work_block[1].block.load() == thread_end_marker;
  // Nobody is free to help, so no split is made.
  SearchBlock* root = engine_state->search_blocks[0];
  s.work_block[0].block = root;
  s.idle_threads = 1;
  bool no_split = SplitNode(root) == 0;
  s.idle_threads = 0;
  // With the memory back the next search starts them.
  {
    StandardOutputCapture capture;
    StartHelperThreads();
  }
  bool restarted = s.threads_running.load() == 2;
  fprintf(stderr, "reported=%d left_out=%d no_split=%d restarted=%d\n%s", reported, left_out, no_split, restarted,
          text.c_str());
  _exit(reported && left_out && no_split && restarted ? 0 : 1);
}

TEST_F(HelperThreads, AThreadThatCannotStartIsReportedAndNeverWaitedFor) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(StartWithoutMemoryForThreads(), ::testing::ExitedWithCode(0), "reported=1 left_out=1 no_split=1");
}
#endif

// Threads take root moves while others move a new best move to the front: each
// move is handed out exactly once and the list keeps every move.
TEST_F(HelperThreads, RootMovesAreHandedOutOnceWhileBestMovesMoveToTheFront) {
  EngineState& s = *engine_state;
  s.display_mask = 0;
  SetUpFen("r3k2r/pppq1ppp/2npbn2/2b1p3/2B1P3/2NPBN2/PPPQ1PPP/R3K2R w KQkq - 0 1");
  SearchBlock* root = Root();
  root->move_list_end[0] = root->move_list_end[1] = root->move_store;
  PrepareRootList(1);
  const int count = s.root_list_count;
  ASSERT_GT(count, 30);
  for (int round = 0; round < 50; round++) {
    for (int i = 0; i < count; i++) s.root_list[i].status = root_reducible;
    s.current_iteration = 1;
    s.stop_search = 0;
    // A best value above the window's lower edge: the first move did not fail low.
    s.root_best_value = 0;
    s.root_window_low = -100;
    constexpr int thread_count = 4;
    std::vector<SearchBlock*> blocks;
    std::vector<std::vector<Move>> taken(thread_count);
    for (int t = 0; t < thread_count; t++) {
      SearchBlock* block = static_cast<SearchBlock*>(AllocateSearchBlock(0));
      memcpy(static_cast<void*>(block), root, sizeof(SearchBlock));
      block->move_list_end[1] = block->move_list_end[0] = block->move_store;
      blocks.push_back(block);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; t++) {
      threads.emplace_back([&, t] {
        SearchBlock* block = blocks[t];
        for (;;) {
          TakeSpinLock(&root->block_lock);
          int phase = PickRootMove(root, block, 1);
          Move move = root->current_move[1];
          ReleaseSpinLock(&root->block_lock);
          if (!phase) break;
          taken[t].push_back(move);
          block->current_move[1] = move;
          PlayMove(block, 1, move, 1);
          TakeSpinLock(&s.root_value_lock);
          AdoptRootBest(block, 100, 50);
          ReleaseSpinLock(&s.root_value_lock);
          TakeBackMove(block, 1, move, 1);
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    std::vector<int> handed(count, 0);
    for (auto& moves : taken)
      for (Move move : moves)
        for (int i = 0; i < count; i++)
          if (RootEntry* entry = FindRootEntry(move); entry == &s.root_list[i]) handed[i]++;
    std::vector<Move> moves;
    for (int i = 0; i < count; i++) {
      ASSERT_EQ(handed[i], 1) << "entry " << i << " round " << round;
      EXPECT_TRUE(s.root_list[i].status & root_searched);
      moves.push_back(s.root_list[i].move);
    }
    std::sort(moves.begin(), moves.end());
    EXPECT_EQ(std::unique(moves.begin(), moves.end()), moves.end());
    for (SearchBlock* block : blocks) FreeLargeBlock(block);
  }
}

// ---- Whole searches through the program ------------------------------------

EngineRun RunWith(const std::string& input) {
  if (input.rfind("xboard\n", 0) != 0) {
    EngineLaunch launch;
    launch.input = input;
    launch.timeout_seconds = 240;
    return RunEngine(launch);
  }
  // Under an interface a search reads the lines sent meanwhile ("quit" would end
  // the program at once): each "go" waits for its move before the next line.
  EngineSession engine;
  for (size_t start = 0; start < input.size();) {
    size_t end = input.find('\n', start);
    std::string line = input.substr(start, end - start);
    start = end == std::string::npos ? input.size() : end + 1;
    engine.Send(line);
    if (line == "go") engine.WaitFor("move ", 240000);
  }
  EngineRun run;
  run.exit_code = engine.Finish(240000);
  run.output = engine.Output();
  return run;
}

class ParallelSession : public SearchTest {
 protected:
  // The engine's answers ("move X" lines) in order.
  std::vector<std::string> Moves(const std::string& output) {
    std::vector<std::string> moves;
    std::regex line("\nmove (\\S+)");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
      moves.push_back((*it)[1]);
    return moves;
  }
  bool LegalIn(const std::string& fen, const std::string& san) {
    SetUpFen(fen);
    char text[32];
    CopyBoundedText(text, san.c_str(), sizeof text);
    return SanToMove(Root(), text, 0, wtm, 1, 0) != 0;
  }
};

TEST_F(ParallelSession, MatesAreFoundExactlyWithAnyNumberOfThreads) {
  struct Case {
    const char* fen;
    int depth;
    const char* announcement;
  };
  const Case cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -", 6, "White(1): Rd8# \n1-0 {White mates}\n"},
      {"kbK5/pp6/1P6/8/8/8/8/R7 w - -", 10, "\nmate in 2 moves.\n\n\n\aWhite(1): Ra6 \n"},
      {"r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR w KQkq -", 6, "White(1): Qxf7# \n"},
  };
  for (int threads : {1, 4, 8}) {
    for (const Case& c : cases) {
      EngineRun run = RunWith("mt " + std::to_string(threads) + "\nsd " + std::to_string(c.depth) + "\nsetboard " +
                              c.fen + "\ngo\nquit\n");
      EXPECT_NE(run.output.find(c.announcement), std::string::npos) << threads << " threads\n" << run.output;
      EXPECT_EQ(run.exit_code, 0);
    }
  }
}

TEST_F(ParallelSession, ThreadsGiveLegalMovesAndTheSameMateScoresAsOne) {
  const char* fens[] = {
      "r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - -",
      "2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1 b - -",
      "r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1 b kq -",
      "3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - -",
  };
  for (const char* fen : fens) {
    EngineRun run = RunWith(std::string("xboard\nnew\nmt 8\nsmpmin 20\npost\nsd 8\nforce\nsetboard ") + fen +
                            "\ngo\nquit\n");
    std::vector<std::string> moves = Moves(run.output);
    ASSERT_EQ(moves.size(), 1u) << fen << run.output;
    EXPECT_TRUE(LegalIn(fen, moves[0])) << fen << " " << moves[0];
  }
  // The mate in two keeps its exact score, 32768 - 4, in the last thinking line.
  for (const char* threads : {"1", "8"}) {
    EngineRun run = RunWith(std::string("xboard\nnew\nmt ") + threads +
                            "\nnoise 0\npost\nsd 10\nforce\nsetboard kbK5/pp6/1P6/8/8/8/8/R7 w - -\ngo\nquit\n");
    std::smatch match;
    std::string last;
    std::regex thinking("\t\\s*\\d+\\s+(-?\\d+)\\s+\\d+\\s+\\d+\\s+1\\. ");
    for (auto it = std::sregex_iterator(run.output.begin(), run.output.end(), thinking); it != std::sregex_iterator(); ++it)
      last = (*it)[1];
    EXPECT_EQ(last, "32764") << threads << " threads\n" << run.output;
    EXPECT_EQ(Moves(run.output), std::vector<std::string>{"Ra6"});
  }
}

TEST_F(ParallelSession, ManySearchesWithChangingThreadCounts) {
  const char* fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - -",
      "4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w - -",
      "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -",
  };
  const int thread_counts[] = {1, 2, 4, 8, 3, 8, 0, 4};
  std::string input = "xboard\n";
  std::vector<std::string> played_in;
  int searches = 0;
  for (int i = 0; i < 24; i++) {
    const char* fen = fens[i % 4];
    if (i % 5 == 0) input += "new\n";
    if (i % 7 == 3) input += "smpnice " + std::to_string(i % 2) + "\n";
    input += "mt " + std::to_string(thread_counts[i % 8]) + "\nforce\nsetboard " + fen + "\nsd " +
             std::to_string(4 + i % 3) + "\ngo\n";
    played_in.push_back(fen);
    searches++;
  }
  input += "quit\n";
  EngineRun run = RunWith(input);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  std::vector<std::string> moves = Moves(run.output);
  ASSERT_EQ(static_cast<int>(moves.size()), searches) << run.output;
  for (int i = 0; i < searches; i++) EXPECT_TRUE(LegalIn(played_in[i], moves[i])) << played_in[i] << " " << moves[i];
  EXPECT_EQ(run.output.find("ERROR"), std::string::npos);
  EXPECT_EQ(run.output.find("ThreadSanitizer"), std::string::npos);
}

// The lowest `count` processors this process may use (fewer if it has fewer).
uint64_t LowestProcessors(int count) {
  uint64_t allowed = BindCurrentThread(0), chosen = 0;
  for (int cpu = 0; cpu < 64 && count > 0; cpu++)
    if (allowed & (1ull << cpu)) chosen |= 1ull << cpu, count--;
  return chosen;
}

// Runs the engine bound to the given processors (it inherits the binding).
EngineRun RunOnProcessors(uint64_t processors, const std::string& input) {
  uint64_t previous = BindCurrentThread(processors);
  EngineRun run = RunWith(input);
  BindCurrentThread(previous);
  return run;
}

// More threads than processors: waiting threads sleep and must be woken by the
// split that hands them work, by the end of their split's last helper, and when
// they are told to end. A wake-up lost on the way leaves a search hanging.
TEST_F(ParallelSession, EightThreadsOnTwoProcessorsEndEverySearch) {
  std::string input = "xboard\n";
  int searches = 0;
  for (int i = 0; i < 12; i++) {
    if (i % 4 == 0) input += "new\n";
    input += "smpnice " + std::to_string(i % 2) + "\nmt " + std::to_string(i % 3 ? 8 : 5) +
             "\nsmpmin 20\nforce\nsetboard r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - -\nsd " +
             std::to_string(6 + i % 3) + "\ngo\n";
    searches++;
  }
  input += "quit\n";
  EngineRun run = RunOnProcessors(LowestProcessors(2), input);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(static_cast<int>(Moves(run.output).size()), searches) << run.output;
  EXPECT_EQ(run.output.find("ThreadSanitizer"), std::string::npos);
}

// No more threads get work than there are processors: a thread beyond them
// would wait for a processor that one with work holds. On one processor eight
// threads split nothing; on two they still split.
TEST_F(ParallelSession, ThreadsBeyondTheProcessorsGetNoWork) {
  const std::string input = "mt 8\nsmpmin 20\nsd 10\nsetboard r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - -\ngo\nquit\n";
  std::regex splits("SMP->  splits=(\\d+) ");
  for (int processors : {1, 2}) {
    uint64_t chosen = LowestProcessors(processors);
    if (__builtin_popcountll(chosen) < processors) GTEST_SKIP() << "fewer than two processors";
    EngineRun run = RunOnProcessors(chosen, input);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    std::smatch match;
    ASSERT_TRUE(std::regex_search(run.output, match, splits)) << run.output;
    if (processors == 1)
      EXPECT_EQ(match[1], "0") << run.output;
    else
      EXPECT_NE(match[1], "0") << run.output;
  }
}

// Helpers at a root split print the progress line of the moves they take: every
// line comes out whole, between the principal-variation lines of all threads.
TEST_F(ParallelSession, ProgressLinesOfAllThreadsComeOutWhole) {
  EngineRun run = RunWith("mt 8\nnoise 0\nsd 9\nsetboard r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - -\ngo\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  std::regex progress(" {15}[ \\d]\\d   [ \\d.:]{6,7} *(\\d+)/38\\*  1\\. \\.\\.\\. \\S+ *\\(\\d+(\\.\\d)?[KM]?nps\\) {13}");
  std::vector<int> handed(39, 0);
  int lines = 0;
  for (size_t end = run.output.find('\r'); end != std::string::npos; end = run.output.find('\r', end + 1)) {
    size_t start = run.output.find_last_of("\r\n", end - 1);
    std::string line = run.output.substr(start + 1, end - start - 1);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, progress)) << "[" << line << "]";
    int number = std::stoi(match[1]);
    ASSERT_TRUE(number >= 1 && number <= 38) << line;
    handed[number]++;
    lines++;
  }
  EXPECT_GT(lines, 38 * 5);
  for (int number = 1; number <= 38; number++) EXPECT_GT(handed[number], 0) << number;
}

TEST_F(ParallelSession, ATimedSearchWithEightThreadsStopsOnTime) {
  auto start = std::chrono::steady_clock::now();
  EngineRun run = RunWith(
      "xboard\nnew\nmt 8\nst 1\nforce\nsetboard 2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1 b - -\n"
      "go\nquit\n");
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(Moves(run.output).size(), 1u) << run.output;
  // One second to think; the bound only catches a search that ignores its clock.
  EXPECT_LT(seconds, 30.0);
}

// The main thread spends most of an eight-thread search waiting for helpers at
// its splits: it still reads the input there, and "?" ends the search at once.
TEST_F(ParallelSession, MoveNowStopsAnEightThreadSearch) {
  EngineSession engine;
  for (const char* line : {"xboard", "new", "mt 8", "easy", "level 0 60 0", "time 360000", "otim 360000", "force",
                           "setboard 2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1 b - -", "go",
                           "ping 1"})
    engine.Send(line);
  EXPECT_EQ(engine.WaitFor("move ", 1500), "");
  auto start = std::chrono::steady_clock::now();
  engine.Send("?");
  EXPECT_NE(engine.WaitFor("move ", 10000), "");
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_NE(engine.WaitFor("pong 1"), "");
  EXPECT_EQ(engine.Finish(), 0);
  // Minutes were left to think; the bound only catches a search that never looks at its input.
  EXPECT_LT(seconds, 10.0) << engine.Output();
}

}  // namespace
