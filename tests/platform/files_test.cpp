/*
 * Exercises file replacement on a real file system: text goes into a replacement, and the old file
 * must stay readable until the commit puts the new one in its place. Abandoning must leave the old
 * file and nothing beside it. Targets reached through symbolic links, devices and names too long
 * for a neighbour file take other paths, told apart by the direct flag. The remaining tests cover
 * opening for reading and creating a file only where none exists. The tests rely on Linux devices
 * such as /dev/full.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Reads in binary so that bytes compare exactly. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ReplacementFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so tests of one run do not share a directory. Whatever
    // an earlier, interrupted run left there is removed before the directory is made.
    directory = std::filesystem::temp_directory_path() /
                ("tolven_files_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    target = directory / "target.bin";
    // The temporary stream closes at the end of the statement, so the contents are in the file
    // before the test body starts.
    std::ofstream(target, std::ios::binary) << "old contents";
  }
  void TearDown() override { std::filesystem::remove_all(directory); }
  size_t EntriesInDirectory() {
    size_t count = 0;
    // exists() follows links, so a dangling link adds nothing to the count. A result of 1 means
    // the target stands alone, with no working file beside it.
    for (auto& entry : std::filesystem::directory_iterator(directory)) count += entry.exists();
    return count;
  }
  std::filesystem::path directory, target;
};

TEST_F(ReplacementFileTest, OldFileStaysUntilCommitThenNewOneIsInPlace) {
  ReplacementFile replacement;
  // An ASSERT, because the next line writes through replacement.file and must not run after a
  // failed open.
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
  std::filesystem::path device_link = directory / "full.bin";
  std::filesystem::create_symlink("/dev/full", device_link);
  for (const std::filesystem::path& device : {std::filesystem::path("/dev/full"), device_link}) {
    SCOPED_TRACE(device);
    ReplacementFile replacement;
    ASSERT_EQ(OpenReplacementFile(&replacement, device.c_str()), 0);
    EXPECT_TRUE(replacement.direct);
    fputs("cannot fit", replacement.file);
    // /dev/full refuses writes for lack of space, but a text this short can wait in the stdio
    // buffer, so fputs may look successful. The failure has to come out of the commit, which is
    // why that result is the one checked.
    EXPECT_NE(CommitReplacementFile(&replacement), 0);
  }
  EXPECT_TRUE(std::filesystem::is_symlink(device_link));
}

// Through a link the file it leads to is replaced whole, and the link stays.
TEST_F(ReplacementFileTest, LinkedTargetIsReplacedAtItsEndAndTheLinkStays) {
  std::filesystem::create_directories(directory / "store");
  std::filesystem::path kept = directory / "store" / "kept.bin";
  // The first link is the one opened, and the others continue the chain. In the chain case the
  // text "kept.bin" sits in a link inside store, so it must be resolved against store; taken
  // against the outer directory it would name a different file.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name in directory, its text
    std::filesystem::path end;                             // the file written
  } cases[] = {
      {"relative link", {{"link.bin", "store/kept.bin"}}, kept},
      {"chain with a relative link in another directory",
       {{"first.bin", (directory / "store" / "second.bin").string()}, {"store/second.bin", "kept.bin"}},
       kept},
      {"dangling link", {{"new.bin", "store/new.bin"}}, directory / "store" / "new.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written anew each round, since a commit in the round before left other text in it.
    std::ofstream(kept, std::ios::binary) << "old contents";
    for (const auto& [name, text] : c.links) std::filesystem::create_symlink(text, directory / name);
    std::filesystem::path link = directory / c.links[0].first;
    // In the dangling case the end does not exist yet, and abandoning must not create it.
    std::string before = std::filesystem::exists(c.end) ? ReadWhole(c.end) : "";
    // Abandoned: the file at the end is as it was, and nothing is left beside it.
    ReplacementFile replacement;
    ASSERT_EQ(OpenReplacementFile(&replacement, link.c_str()), 0);
    EXPECT_FALSE(replacement.direct);
    fputs("half written", replacement.file);
    AbandonReplacementFile(&replacement);
    EXPECT_EQ(std::filesystem::exists(c.end) ? ReadWhole(c.end) : "", before);
    // Committed: the new content is at the end of the chain, every link is still a link.
    ASSERT_EQ(OpenReplacementFile(&replacement, link.c_str()), 0);
    fputs("through the link", replacement.file);
    EXPECT_EQ(std::filesystem::exists(c.end) ? ReadWhole(c.end) : "", before);
    ASSERT_EQ(CommitReplacementFile(&replacement), 0);
    EXPECT_EQ(ReadWhole(c.end), "through the link");
    for (const auto& [name, text] : c.links) {
      EXPECT_TRUE(std::filesystem::is_symlink(directory / name)) << name;
      // Removes the link itself, not the file it leads to. This has to come before the listing
      // below, where store/second.bin would otherwise show up as an extra entry.
      std::filesystem::remove(directory / name);
    }
    std::vector<std::string> stored;
    for (auto& entry : std::filesystem::directory_iterator(directory / "store"))
      stored.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so both lists are sorted before they are compared.
    std::sort(stored.begin(), stored.end());
    std::vector<std::string> expected = {"kept.bin"};
    if (c.end != kept) expected.insert(expected.begin(), 1, c.end.filename().string());
    std::sort(expected.begin(), expected.end());
    // A leftover working file in the directory at the end of the chain would appear here as an
    // extra name.
    EXPECT_EQ(stored, expected);
    if (c.end != kept) std::filesystem::remove(c.end);
  }
  EXPECT_EQ(ReadWhole(target), "old contents");
}

TEST_F(ReplacementFileTest, LinkThatLeadsNowhereUsableFailsOrIsWrittenInPlace) {
  // A dangling link into a directory that does not exist: nothing can be written.
  std::filesystem::path nowhere = directory / "nowhere.bin";
  std::filesystem::create_symlink("missing/file.bin", nowhere);
  ReplacementFile replacement;
  EXPECT_NE(OpenReplacementFile(&replacement, nowhere.c_str()), 0);
  // A failed open leaves the pointer null, so there is no stream to close.
  EXPECT_EQ(replacement.file, nullptr);
  // A loop of links.
  std::filesystem::create_symlink("loop_b", directory / "loop_a");
  std::filesystem::create_symlink("loop_a", directory / "loop_b");
  EXPECT_NE(OpenReplacementFile(&replacement, (directory / "loop_a").c_str()), 0);
  // No stand-in name fits beside the target (its name is at the longest a
  // directory entry may be): it is written in place through the link.
  std::filesystem::path longest = directory / std::string(255, 'n');
  std::ofstream(longest, std::ios::binary) << "old contents";
  std::filesystem::path link = directory / "long.bin";
  // The link's text is the bare name, which resolves because link and file share a directory.
  std::filesystem::create_symlink(longest.filename(), link);
  ASSERT_EQ(OpenReplacementFile(&replacement, link.c_str()), 0);
  EXPECT_TRUE(replacement.direct);
  fputs("in place", replacement.file);
  ASSERT_EQ(CommitReplacementFile(&replacement), 0);
  EXPECT_EQ(ReadWhole(longest), "in place");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  // Without a link such a file is never written in place.
  EXPECT_NE(OpenReplacementFile(&replacement, longest.c_str()), 0);
  // Checked after the refused open: one that truncated the file before failing would have emptied
  // it.
  EXPECT_EQ(ReadWhole(longest), "in place");
}

TEST(OpenFileToRead, DirectoryIsRefusedFilesOpen) {
  std::filesystem::path directory = std::filesystem::temp_directory_path();
  // Cleared first so that an EISDIR left by an earlier call cannot satisfy the check. On Linux a
  // plain fopen for reading accepts a directory and only the later read fails, so the refusal must
  // come from OpenFileToRead.
  errno = 0;
  EXPECT_EQ(OpenFileToRead(directory.c_str()), nullptr);
  EXPECT_EQ(errno, EISDIR);
  EXPECT_EQ(OpenFileToRead((directory / "tolven_no_such_file").c_str()), nullptr);
  // Being other than a regular file is no ground for refusal: a device still opens.
  FILE* file = OpenFileToRead("/dev/null");
  ASSERT_NE(file, nullptr);
  fclose(file);
}

TEST_F(ReplacementFileTest, ExclusiveCreationNeverTouchesAnExistingFile) {
  EXPECT_EQ(CreateNewFileExclusively(target.c_str()), nullptr);
  EXPECT_EQ(CreateNewFileExclusively(directory.c_str()), nullptr);
  EXPECT_EQ(ReadWhole(target), "old contents");
  std::filesystem::path fresh = directory / "fresh.bin";
  FILE* file = CreateNewFileExclusively(fresh.c_str());
  ASSERT_NE(file, nullptr);
  fputs("x", file);
  // The text may sit in the stdio buffer until the close, so the file is read back only
  // afterwards.
  EXPECT_EQ(CloseWrittenFile(file), 0);
  EXPECT_EQ(ReadWhole(fresh), "x");
}

}  // namespace
