#include "platform/files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ReplacementFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory = std::filesystem::temp_directory_path() /
                ("tolven_files_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    target = directory / "target.bin";
    std::ofstream(target, std::ios::binary) << "old contents";
  }
  void TearDown() override { std::filesystem::remove_all(directory); }
  size_t EntriesInDirectory() {
    size_t count = 0;
    for (auto& entry : std::filesystem::directory_iterator(directory)) count += entry.exists();
    return count;
  }
  std::filesystem::path directory, target;
};

TEST_F(ReplacementFileTest, OldFileStaysUntilCommitThenNewOneIsInPlace) {
  ReplacementFile replacement;
  ASSERT_EQ(OpenReplacementFile(&replacement, target.c_str()), 0);
  fputs("new contents, longer", replacement.file);
  EXPECT_EQ(ReadWhole(target), "old contents");
  ASSERT_EQ(CommitReplacementFile(&replacement), 0);
  EXPECT_EQ(ReadWhole(target), "new contents, longer");
  EXPECT_EQ(EntriesInDirectory(), 1u);
}

TEST_F(ReplacementFileTest, AbandonedReplacementLeavesTheOldFileAndNoLitter) {
  ReplacementFile replacement;
  ASSERT_EQ(OpenReplacementFile(&replacement, target.c_str()), 0);
  fputs("half written", replacement.file);
  AbandonReplacementFile(&replacement);
  EXPECT_EQ(ReadWhole(target), "old contents");
  EXPECT_EQ(EntriesInDirectory(), 1u);
}

TEST_F(ReplacementFileTest, TargetThatIsNoRegularFileIsWrittenDirectlyAndFailuresAreReported) {
  ReplacementFile replacement;
  ASSERT_EQ(OpenReplacementFile(&replacement, "/dev/full"), 0);
  EXPECT_TRUE(replacement.direct);
  fputs("cannot fit", replacement.file);
  EXPECT_NE(CommitReplacementFile(&replacement), 0);

  std::filesystem::path link = directory / "link.bin";
  std::filesystem::create_symlink(target, link);
  ASSERT_EQ(OpenReplacementFile(&replacement, link.c_str()), 0);
  fputs("through the link", replacement.file);
  ASSERT_EQ(CommitReplacementFile(&replacement), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadWhole(target), "through the link");
}

TEST_F(ReplacementFileTest, ExclusiveCreationNeverTouchesAnExistingFile) {
  EXPECT_EQ(CreateNewFileExclusively(target.c_str()), nullptr);
  EXPECT_EQ(CreateNewFileExclusively(directory.c_str()), nullptr);
  EXPECT_EQ(ReadWhole(target), "old contents");
  std::filesystem::path fresh = directory / "fresh.bin";
  FILE* file = CreateNewFileExclusively(fresh.c_str());
  ASSERT_NE(file, nullptr);
  fputs("x", file);
  EXPECT_EQ(CloseWrittenFile(file), 0);
  EXPECT_EQ(ReadWhole(fresh), "x");
}

}  // namespace
