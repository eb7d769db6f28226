// Book records on disk: byte order, round trips, keys, and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "book/book.h"
#include "support/board_fixture.h"

namespace {

// Checks the disk form of a book from the bottom up: single packed values, whole records, a
// cluster found through the index, the version word, and the keys that decide where a move is
// stored. MakeBook writes small books whose offset and count need not match the records really
// present, which is how the damaged ones are made. Reads must then return no records and, where
// something is wrong, print a message. The key tests play real moves on a board to show that all
// replies to one position share a slot.
std::vector<unsigned char> FileBytes(FILE* file) {
  fflush(file);
  fseek(file, 0, SEEK_END);
  long size = ftell(file);
  std::vector<unsigned char> bytes(static_cast<size_t>(size));
  fseek(file, 0, SEEK_SET);
  EXPECT_EQ(fread(bytes.data(), 1, bytes.size(), file), bytes.size());
  return bytes;
}

TEST(BookBytes, PackedValuesAreLittleEndianAndShareOneBuffer) {
  unsigned char* first = PackLe32(0x11223344u);
  // The bytes are copied out at once, because the next pack call overwrites the buffer that first
  // points to.
  EXPECT_EQ(std::vector<unsigned char>(first, first + 4), (std::vector<unsigned char>{0x44, 0x33, 0x22, 0x11}));
  unsigned char* second = PackLe64(0x0102030405060708ull);
  EXPECT_EQ(first, second);
  EXPECT_EQ(std::vector<unsigned char>(second, second + 8),
            (std::vector<unsigned char>{8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(UnpackLe64(second), 0x0102030405060708ull);
  // 1.5f is 0x3FC00000.
  unsigned char* third = PackLeFloat(1.5f);
  EXPECT_EQ(UnpackLe32(third), 0x3FC00000u);
  EXPECT_EQ(UnpackLeFloat(third), 1.5f);
}

TEST(BookBytes, RecordsRoundTripThroughTheirDiskForm) {
  std::vector<BookRecord> records = {{0xFEDCBA9876543210ull, 0xA0000003u, -0.75f},
                                     {1, 0x10FFFFFFu, 12.25f},
                                     {0xFFFFFFFFFFFFFFFFull, 0, 0.0f}};
  FILE* file = tmpfile();
  ASSERT_EQ(WriteBookRecords(file, 3, records.data()), 3);
  std::vector<unsigned char> bytes = FileBytes(file);
  // Three records of 16 bytes: 8 for the key, 4 for the status word and 4 for the learned value.
  ASSERT_EQ(bytes.size(), 48u);
  // Key first, then the status word, then the float's bits, each least significant byte first.
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 16),
            (std::vector<unsigned char>{0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0x03, 0x00, 0x00, 0xA0, 0x00,
                                        0x00, 0x40, 0xBF}));
  // FileBytes left the position at the end of the file.
  fseek(file, 0, SEEK_SET);
  BookRecord back[3];
  ASSERT_EQ(ReadBookRecords(file, 3, back), 3);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(back[i].position_key, records[i].position_key);
    EXPECT_EQ(back[i].status_played, records[i].status_played);
    EXPECT_EQ(back[i].learn, records[i].learn);
  }
  // Asking for more than the file holds converts only what was there.
  fseek(file, 32, SEEK_SET);
  EXPECT_EQ(ReadBookRecords(file, 5, back), 1);
  EXPECT_EQ(ReadBookRecords(file, 0, back), 0);
  fclose(file);
}

// A book of one cluster written by hand: index, count word, records, version.
FILE* MakeBook(int slot, int32_t offset, uint32_t count, const std::vector<BookRecord>& records, bool whole = true) {
  FILE* file = tmpfile();
  // The offset goes into the index only. The cluster itself is written straight after the index,
  // at 0x20000, whatever offset says.
  for (int s = 0; s < book_index_slots; s++) fwrite(PackLe32(s == slot ? static_cast<uint32_t>(offset) : 0xFFFFFFFFu), 1, 4, file);
  WriteLe32(file, count);
  WriteBookRecords(file, static_cast<int>(records.size()), records.data());
  // Without the version word the file ends with its last record, so a count that is too large runs
  // into the end of the file.
  if (whole) WriteLe32(file, 0x00160000u);
  fflush(file);
  return file;
}

class BookClusterTest : public EngineStateTest {};

TEST_F(BookClusterTest, ClusterIsFoundThroughTheSlotOfTheKey) {
  uint64_t key = uint64_t{1234} << 49 | 77;
  FILE* book = MakeBook(1234, 0x20000, 2, {{key, 0x80000005u, 0.5f}, {key + 1, 0x40000001u, 0.0f}});
  EXPECT_EQ(ReadClusterOffset(book, key), 0x20000);
  // Flipping the top bit moves the slot from 1234 to 1234 + 16384 = 17618, which is empty and
  // gives -1.
  EXPECT_EQ(ReadClusterOffset(book, key ^ (uint64_t{1} << 63)), -1);
  BookRecord records[4];
  ASSERT_EQ(ReadBookCluster(book, 0x20000, records, 4), 2);
  // The result is an index into the records, with -1 for a key that is not there.
  EXPECT_EQ(FindBookRecord(records, 2, key + 1), 1);
  EXPECT_EQ(FindBookRecord(records, 2, key + 2), -1);
  EXPECT_TRUE(BookVersionIsUsable(book));
  fclose(book);
}

// The count word and the number of records written are set apart: 9000 is more than the buffer of
// 8 can take, while 5 would fit but only 2 follow. An empty cluster is no damage, so it must print
// nothing.
TEST_F(BookClusterTest, DamagedClustersGiveNoRecordsAndSayWhy) {
  struct Case {
    const char* what;
    int32_t offset;
    uint32_t count;
    int records_written;
    const char* message;
  } cases[] = {
      {"empty cluster", 0x20000, 0, 0, nullptr},
      {"count larger than the buffer", 0x20000, 9000, 1, "holds 9000 records"},
      {"count past the end of the file", 0x20000, 5, 2, "cut short"},
      {"offset past the end of the file", 0x7FFFFF00, 1, 1, "cannot be read"},
  };
  for (const Case& c : cases) {
    std::vector<BookRecord> written(static_cast<size_t>(c.records_written), BookRecord{5, 0x80000001u, 0});
    FILE* book = MakeBook(0, c.offset, c.count, written, false);
    BookRecord records[8];
    // All bits are set so that no message is held back by the display settings.
    engine_state->display_mask = -1;
    StandardOutputCapture capture;
    EXPECT_EQ(ReadBookCluster(book, c.offset, records, 8), 0) << c.what;
    std::string text = capture.Finish();
    if (c.message)
      EXPECT_NE(text.find(c.message), std::string::npos) << c.what << ": " << text;
    else
      EXPECT_EQ(text, "") << c.what;
    fclose(book);
  }
}

// The upper 16 bits are the main version and the lower 16 the minor one. 19.99 is too old despite
// its high minor number, and 22.0 is fine although 0 is below 17.
TEST(BookVersion, OnlyVersionTwentySeventeenAndLaterAreRead) {
  struct Case {
    uint32_t word;
    bool usable;
  } cases[] = {{20u << 16 | 17, true}, {20u << 16 | 16, false}, {19u << 16 | 99, false}, {22u << 16, true}};
  for (const Case& c : cases) {
    FILE* file = tmpfile();
    WriteLe32(file, c.word);
    EXPECT_EQ(BookVersionIsUsable(file) != 0, c.usable) << std::hex << c.word;
    fclose(file);
  }
  // Two bytes cannot hold the version word, so such a file must count as unusable.
  FILE* short_file = tmpfile();
  fwrite("ab", 1, 2, short_file);
  EXPECT_FALSE(BookVersionIsUsable(short_file));
  fclose(short_file);
}

class BookKeyTest : public BoardTest {};

TEST_F(BookKeyTest, KeysKeepTheParentSlotAndTellSidesApart) {
  SearchBlock* root = Root();
  // Saved before any move is played, since PlayMove changes the hash key in the same block.
  uint64_t parent = root->position.hash_key;
  Move moves[256];
  Move* end = ListQuietMoves(root, 1, 1, moves);
  std::vector<uint64_t> keys;
  for (Move* move = moves; move < end; move++) {
    // Takes the status at ply 1 from ply 0 again, so that no move starts from what the one before
    // it left there.
    root->ply_status[1] = root->ply_status[0];
    PlayMove(root, 1, *move, 1);
    uint64_t key = ComputeBookKey(parent, root->position.hash_key, 1);
    // The slot is the key's top 15 bits, so keeping the parent's top 16 puts every move out of a
    // position into one cluster, and one read finds them all.
    EXPECT_EQ(key >> 48, parent >> 48);
    EXPECT_EQ(BookSlot(key), BookSlot(parent));
    EXPECT_NE(key, ComputeBookKey(parent, root->position.hash_key, 0));
    keys.push_back(key);
    // Brings the position back, as the next move must be played from the same parent.
    TakeBackMove(root, 1, *move, 1);
  }
  // The initial position has 16 pawn moves and 4 knight moves.
  ASSERT_EQ(keys.size(), 20u);
  // std::unique drops only neighbouring duplicates, so the keys are sorted first; if nothing is
  // dropped, all 20 differ.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(std::unique(keys.begin(), keys.end()), keys.end());
}

}  // namespace
