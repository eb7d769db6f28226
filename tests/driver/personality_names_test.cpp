// A personality saved under a name loads by the same name in a later run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/engine_run.h"

namespace {

std::string PawnValueLine(int value) {
  return "  1  pawn value                           " + std::to_string(value) + "\n";
}

TEST(PersonalityNames, WhatIsSavedUnderANameLoadsByThatName) {
  std::string directory = MakeTemporaryDirectory();
  std::filesystem::create_directory(directory + "/sub");
  std::filesystem::create_directory(directory + "/folder");
  RunEngineInDirectory(directory,
                       "evaluation 1 123\npersonality save p2\npersonality save sub/p4\npersonality save folder\n"
                       "evaluation 1 131\npersonality save exact\n");
  // A name that is a file itself is that file, not the saved one beside it.
  WriteWholeFile(directory + "/exact", "evaluation 1 111\n");
  struct Case {
    const char* name;
    const char* loaded;
    int pawn_value;
  } cases[] = {
      {"p2", "./p2.tpf", 123},          // the name saved
      {"sub/p4", "sub/p4.tpf", 123},    // a name with its directory
      {"folder", "./folder.tpf", 123},  // a directory is no personality file
      {"exact", "./exact", 111},        // a file of the name itself
      {"exact.tpf", "./exact.tpf", 131},
  };
  for (const Case& c : cases) {
    EngineRun run = RunEngineInDirectory(directory, std::string("personality load ") + c.name + "\nevaluation list\n");
    EXPECT_NE(run.output.find(std::string("Loading personality file ") + c.loaded + "\n"), std::string::npos)
        << c.name << run.output;
    EXPECT_NE(run.output.find(PawnValueLine(c.pawn_value)), std::string::npos) << c.name;
    EXPECT_EQ(run.output.find("can not be opened"), std::string::npos) << c.name;
  }
  // A name of neither is reported as typed.
  EngineRun run = RunEngineInDirectory(directory, "personality load nothing\n");
  EXPECT_NE(run.output.find("Loading personality file ./nothing\n"
                            "ERROR  personality file ./nothing can not be opened\n"),
            std::string::npos)
      << run.output;
}

}  // namespace
