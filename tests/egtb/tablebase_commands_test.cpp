/*
 * Runs the engine as a program on command text and looks for expected pieces in what it prints
 * about endgame tables and their cache. The suite first solves king and rook against king and
 * writes the result as table files into one temporary directory, which the tests share. Each test
 * then passes its commands to a run that finds that directory through the environment, and checks
 * the exit code and the output.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "egtb/egtb_fixture.h"
#include "egtb/table_solver.h"
#include "egtb/table_writer.h"
#include "support/engine_run.h"

namespace {

class TablebaseCommands : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    PrepareIndexTables();
    directory = MakeTemporaryDirectory();
    std::string white, black;
    int longest = 0;
    SolveKingPieceKing(FindTable("krk"), &white, &black, &longest);
    // White's side is stored compressed and black's plain, so a line or search that alternates
    // sides meets both file formats.
    WriteBytes(directory + "/krk.nbw.emd", CompressTable(white));
    WriteBytes(directory + "/krk.nbb", black);
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(directory); }
  // The input must end with a newline, because quit is appended directly and would otherwise join
  // the last command.
  EngineRun Run(const std::string& input) {
    EngineLaunch launch;
    launch.input = input + "quit\n";
    launch.environment = {{"TOLVEN_TB_PATH", directory}};
    return RunEngine(launch);
  }
  static std::string directory;
};
std::string TablebaseCommands::directory;

TEST_F(TablebaseCommands, EgtbOpensTheTablesThenShowsTheLine) {
  EngineRun run = Run("egtb 4\nsetboard 8/8/8/3k4/8/8/8/4K2R w - - 0 1\negtb\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.output.find("EGTB access enabled\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("3 piece tablebase files found\n"), std::string::npos);
  EXPECT_NE(run.output.find("kb of RAM used for TB indices and decompression tables\n"), std::string::npos);
  // From h1 the rook reaches h5 and checks the king on d5 along the empty fifth rank.
  EXPECT_NE(run.output.find(" Rh5+"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("#\n"), std::string::npos) << run.output;
}

TEST_F(TablebaseCommands, CacheSizes) {
  EngineRun run = Run("cache 2M\negtb\ncache 8K\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.output.find("EGTB cache memory = "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("2M bytes.\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("8K bytes.\n"), std::string::npos) << run.output;
}

// "cache" alone only shows the size: the cache the tables use stays as it was.
TEST_F(TablebaseCommands, CacheAloneShowsTheSizeAndKeepsIt) {
  EngineRun run = Run("cache\ncache 2M\ncache\negtb\ncache\nsd 4\nsetboard 8/8/8/3k4/8/8/8/4K2R w - - 0 1\ngo\ninfo\n");
  EXPECT_EQ(run.exit_code, 0);
  std::string shown;
  // Collects each size report with its newline, in order, so one comparison catches a missing,
  // extra or changed report: 1M before the change, 2M in all four after it.
  for (size_t at = run.output.find("EGTB cache memory = "); at != std::string::npos;
       at = run.output.find("EGTB cache memory = ", at + 1))
    shown += run.output.substr(at, run.output.find('\n', at) - at + 1);
  EXPECT_EQ(shown,
            "EGTB cache memory =    1M bytes.\nEGTB cache memory =    2M bytes.\nEGTB cache memory =    2M bytes.\n"
            "EGTB cache memory =    2M bytes.\nEGTB cache memory =         2M bytes.\n")
      << run.output;
  EXPECT_NE(run.output.find("mate in 14 moves."), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("EGTBprobes=0"), std::string::npos) << run.output;
}

// The search reads the tables: a mate the depth limit alone would not reach.
TEST_F(TablebaseCommands, SearchUsesTheTables) {
  EngineRun run = Run("egtb\nsd 4\nsetboard 8/8/8/3k4/8/8/8/4K2R w - - 0 1\ngo\n");
  EXPECT_EQ(run.exit_code, 0);
  // Mate in 14 moves is 27 half-moves, far beyond the sd 4 limit.
  EXPECT_NE(run.output.find("mate in 14 moves."), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("EGTBprobes=0"), std::string::npos) << run.output;
}

}  // namespace
