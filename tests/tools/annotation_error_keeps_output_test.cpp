// An annotation run that ends in an error leaves the output of an earlier run
// byte for byte; a run that ends well replaces it.
#include <gtest/gtest.h>

#include <dirent.h>

#include <string>

#include "support/engine_run.h"
#include "support/pgn_file_run.h"

namespace {

const char games[] =
    "[White \"Alice\"]\n[Black \"Bob\"]\n[Result \"1-0\"]\n\n1. e4 e5 1-0\n\n"
    "[White \"Carol\"]\n[Black \"Dave\"]\n[Result \"*\"]\n\n1. d4 d5 *\n";

// The games and their outputs in the directory: a stand-in left behind would be one more.
int GameFiles(const std::string& directory) {
  int count = 0;
  DIR* listing = opendir(directory.c_str());
  while (dirent* entry = readdir(listing)) count += std::string(entry->d_name).rfind("games.pgn", 0) == 0;
  closedir(listing);
  return count;
}

TEST(AnnotationErrorKeepsOutput, ARunThatStopsAtAGameWithoutTheNameKeepsTheEarlierFile) {
  const struct {
    const char* command;
    const char* extension;
  } kinds[] = {{"annotate", ".can"}, {"annotateh", ".html"}, {"annotatet", ".tex"}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.command);
    std::string directory = MakeTemporaryDirectory();
    WriteWholeFile(directory + "/games.pgn", games);
    const std::string output = directory + "/games.pgn" + kind.extension;
    const std::string earlier = "an earlier run's output\nof three games\n";
    WriteWholeFile(output, earlier);
    // Alice plays the first game only: the run ends at the second.
    EngineRun run = RunForcedIn(directory, std::string("sd 1\n") + kind.command + " games.pgn Alice 1 0.5 1\n");
    EXPECT_NE(run.output.find("Player name doesn't match any PGN name tag, retry\n"), std::string::npos) << run.output;
    EXPECT_EQ(ReadWholeFile(output), earlier);
    EXPECT_EQ(GameFiles(directory), 2);
    RunForcedIn(directory, std::string("sd 1\n") + kind.command + " games.pgn wb 1 0.5 1\n");
    std::string replaced = ReadWholeFile(output);
    EXPECT_NE(replaced.find("Dave"), std::string::npos) << replaced;
    EXPECT_EQ(GameFiles(directory), 2);
  }
}

}  // namespace
