// A test suite being run and the games being annotated are read to their end:
// no command, in the file itself or typed meanwhile, may write over them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_run.h"

namespace {

std::string DataFile(const char* name) { return std::string(TOLVEN_SOURCE_DIR) + "/tests/data/" + name; }

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
  return count;
}

// Under an interface lines typed during a search are read at once.
const std::vector<std::string> xboard = {"xboard"};

TEST(FilesBeingRead, ATestSuiteThatWouldWriteOverItselfStaysWhole) {
  std::string directory = MakeTemporaryDirectory();
  const std::string suite =
      "title the rook takes the loose queen\n"
      "sd 3\n"
      "setboard 4k3/8/8/3q4/8/8/3R4/4K3 w - -\n"
      "savepos self.tst\n"
      "savegame ./self.tst\n"
      "solution Rxd5\n";
  WriteWholeFile(directory + "/self.tst", suite);
  EngineRun run = RunEngineInDirectory(directory, "test self.tst\n");
  EXPECT_EQ(ReadWholeFile(directory + "/self.tst"), suite);
  EXPECT_NE(run.output.find("ERROR!  self.tst is being read, nothing written.\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("ERROR!  ./self.tst is being read, nothing written.\n"), std::string::npos);
  // The refused lines cost the run nothing: it goes on to its verdict.
  EXPECT_NE(run.output.find("solution correct (1/1)"), std::string::npos);
}

TEST(FilesBeingRead, LinesTypedDuringATestOrAnAnnotationWriteNothingOverTheirFile) {
  std::string directory = MakeTemporaryDirectory();
  const std::string epd = "4k3/8/8/3q4/8/8/3R4/4K3 w - - bm Rxd5; id \"the queen hangs\";\n";
  const std::string games = ReadWholeFile(DataFile("annotate_games.pgn"));
  WriteWholeFile(directory + "/suite.epd", epd);
  WriteWholeFile(directory + "/games.pgn", games);
  // The depth is never reached: "?" ends the search once the lines before it ran.
  EngineRun run =
      RunEngineInDirectory(directory, "sd 60\ntest suite.epd\nsavepos suite.epd\nsavegame suite.epd\n?\n", xboard);
  EXPECT_EQ(ReadWholeFile(directory + "/suite.epd"), epd);
  EXPECT_EQ(run.output.find("save complete"), std::string::npos) << run.output;
  EXPECT_EQ(Count(run.output, "ERROR!  suite.epd is being read, nothing written.\n"), 2) << run.output;

  run =
      RunEngineInDirectory(directory, "annotate games.pgn w 1 0 0.2\nsavegame games.pgn\nsavepos games.pgn\n", xboard);
  EXPECT_EQ(ReadWholeFile(directory + "/games.pgn"), games);
  EXPECT_EQ(run.output.find("save complete"), std::string::npos) << run.output;
  EXPECT_EQ(Count(run.output, "ERROR!  games.pgn is being read, nothing written.\n"), 2) << run.output;
  // The annotation itself is complete.
  EXPECT_NE(ReadWholeFile(directory + "/games.pgn.can").find("Ann Example"), std::string::npos);
}

}  // namespace
