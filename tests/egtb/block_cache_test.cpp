/*
 * Tests the block cache that sits between table files and the probing code. Each test writes
 * small, sparse or compressed tables into the fixture's directory, calls Register to announce them
 * and size the cache, and then reads through ReadCachedEntry (raw codes by block and offset) or
 * ReadTableValue (decoded values by index). The growth of cache_block_reads tells hits from
 * misses. Failure tests damage a file after Register, because the damage has to be found while
 * reading. The last two tests put many threads on few slots.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <thread>

#include "egtb/egtb_fixture.h"
#include "egtb/table_writer.h"

namespace {

using BlockCacheTest = TablebaseFilesTest;

TEST_F(BlockCacheTest, SlotCounts) {
  std::vector<unsigned char> buffer(1048576);
  // A slot costs more than its 8192 data bytes: those alone would fit 128 times in 1048576, but
  // 126 slots result.
  EXPECT_EQ(SetCacheMemory(buffer.data(), 1048576), 1);
  EXPECT_EQ(cache_slot_count, 126u);
  EXPECT_EQ(SetCacheMemory(buffer.data(), 31), 0);
  EXPECT_EQ(cache_slot_count, 0u);
  // A buffer can be accepted and still be too small for one slot, so callers have to look at
  // cache_slot_count as well as the return value.
  EXPECT_EQ(SetCacheMemory(buffer.data(), 100), 1);
  EXPECT_EQ(cache_slot_count, 0u);
}

// kqk: 25629 one-byte entries, four blocks.
class KqkCacheTest : public TablebaseFilesTest {
 protected:
  // The base class runs first because it creates the directory that Path uses. Registration is
  // left to each test, which picks its own cache size and may replace the file beforehand. The
  // 25629 entries make three full blocks and a last one of 1053.
  void SetUp() override {
    TablebaseFilesTest::SetUp();
    table = FindTable("kqk");
    WriteBytes(Path("kqk.nbw"), PatternBytes(table_descriptors[table].entry_count[0]));
  }
  // Entry 5 differs between blocks, so a wrong block shows up: it is -90 in block 0 and 27 in
  // block 1.
  int Read(int block) { return ReadCachedEntry(table, 0, block, 5); }
  int table = 0;
};

TEST_F(KqkCacheTest, OneSlotReadsAlternatingBlocksEveryTime) {
  Register(cache_slot_bytes);
  ASSERT_EQ(cache_slot_count, 1u);
  uint64_t reads = cache_block_reads;
  // Both blocks compete for the single slot, so each of the six reads goes to the file.
  for (int i = 0; i < 6; i++) EXPECT_EQ(Read(i % 2), PatternCode(8192 * (i % 2) + 5));
  EXPECT_EQ(cache_block_reads - reads, 6u);
  // The loop above ended on block 1, which is still in the slot, so these four are hits.
  for (int i = 0; i < 4; i++) Read(1);
  EXPECT_EQ(cache_block_reads - reads, 6u);
}

TEST_F(KqkCacheTest, HitsRenewTheLeastRecentlyUsed) {
  Register(3 * cache_slot_bytes);
  Read(0);
  Read(1);
  Read(2);
  Read(0);  // block 1 is now the least recently used
  uint64_t reads = cache_block_reads;
  Read(3);  // evicts block 1
  Read(0);
  Read(2);
  EXPECT_EQ(cache_block_reads - reads, 1u);
  // Block 3 is the oldest by now, since blocks 0 and 2 were both touched after it; it makes room
  // for block 1.
  Read(1);
  EXPECT_EQ(cache_block_reads - reads, 2u);
}

TEST_F(KqkCacheTest, LastShortBlockAndTheEndOfTheTable) {
  Register();
  uint64_t last = table_descriptors[table].entry_count[0] - 1;
  EXPECT_EQ(ReadTableValue(table, 0, last), DecodeByteValue(PatternCode(last)));
  // Index 25629 would still fall into block 3, so the limit has to come from the entry count, not
  // from the block number.
  EXPECT_EQ(ReadTableValue(table, 0, last + 1), entry_not_available);
}

TEST_F(KqkCacheTest, AFailedReadDropsTheChunk) {
  Register();
  std::filesystem::remove(Path("kqk.nbw"));
  WriteBytes(Path("kqk.nbw"), PatternBytes(100));  // cut short after registration
  // Block 2 starts at byte 16384, far beyond the 100 bytes left. The failure clears the path,
  // after which even entry 5, which those 100 bytes do contain, is refused.
  EXPECT_EQ(Read(2), entry_not_available);
  EXPECT_EQ(table_descriptors[table].file_path[0][0], nullptr);
  EXPECT_FALSE(IsTableAvailable(table, 0));
  // The slot went back to the free list: the cache still serves other tables.
  EXPECT_EQ(ReadTableValue(table, 0, 5), entry_not_available);
}

TEST_F(KqkCacheTest, ACompressedFileCutAfterRegistration) {
  // The plain file from SetUp has to go before Register, so that the compressed one is what gets
  // registered.
  std::filesystem::remove(Path("kqk.nbw"));
  std::string compressed = CompressTable(PatternBytes(table_descriptors[table].entry_count[0]));
  WriteBytes(Path("kqk.nbw.emd"), compressed);
  Register();
  EXPECT_EQ(ReadTableValue(table, 0, 7), DecodeByteValue(PatternCode(7)));
  // Block 0 has been read by now. Keeping the header and ten bytes leaves the decoder valid but
  // takes away the data of block 3, so the failure happens in the middle of a block read.
  std::filesystem::resize_file(Path("kqk.nbw.emd"), CompressedHeaderLength(compressed) + 10);
  EXPECT_EQ(ReadTableValue(table, 0, 3 * 8192), entry_not_available);
  EXPECT_FALSE(IsTableAvailable(table, 0));
  // Every workspace went back to the pool.
  int workspaces = 0;
  // A workspace in use is missing from the pool, so a failed read that forgot to return one would
  // lower this count.
  for (DecodeWorkspace* workspace : decode_pool) workspaces += workspace != nullptr;
  EXPECT_EQ(workspaces, decode_pool_size);
}

TEST_F(KqkCacheTest, MissingFileIsNotAvailable) {
  Register();
  // A file already held open could still be read after removal, so the failure also shows that
  // registering does not keep it open.
  std::filesystem::remove(Path("kqk.nbw"));
  EXPECT_EQ(Read(0), entry_not_available);
  EXPECT_FALSE(IsTableAvailable(table, 0));
}

TEST_F(BlockCacheTest, SplitAndLargePlainFilesAreReadAtTheirPositions) {
  int kbnkbp = FindTable("kbnkbp"), kbnkbn = FindTable("kbnkbn");
  const TableDescriptor& split = table_descriptors[kbnkbp];
  // Each part holds 2^31 bytes, or 262144 blocks. Block 262144 is therefore the first of part 1,
  // where entry 5 is the byte 6, and block 262143 is the last of part 0, which is zero.
  WriteSparseFile(Path("kbnkbp.0.nbw"), 1ull << 31);
  WriteSparseFile(Path("kbnkbp.1.nbw"), 1ull << 31, 0, std::string("\x01\x02\x03\x04\x05\x06", 6));
  uint64_t block = 600000;  // past 4 GB in a table of one file
  WriteSparseFile(Path("kbnkbn.nbw"), table_descriptors[kbnkbn].entry_count[0], block * 8192 + 100, "\x2a");
  Register();
  ASSERT_NE(split.file_path[0][1], nullptr);
  EXPECT_EQ(ReadCachedEntry(kbnkbp, 0, 262144, 5), 6);
  EXPECT_EQ(ReadCachedEntry(kbnkbp, 0, 262143, 5), 0);
  EXPECT_EQ(ReadCachedEntry(kbnkbn, 0, static_cast<int>(block), 100), 42);
  // Side 1 is answered from the same file, the only one written for this table. Code 42 decodes to
  // 32640 + 42.
  EXPECT_EQ(ReadTableValue(kbnkbn, 1, block * 8192 + 100), 32640 + 42);
}

// Readers on many threads through a cache far smaller than the tables, plain
// and compressed, one-byte and two-byte: every value read is the one stored.
TEST_F(BlockCacheTest, ConcurrentReadersGetTheStoredValues) {
  int kqk = FindTable("kqk"), krk = FindTable("krk"), wide = FindTable("kppkpp");
  WriteBytes(Path("kqk.nbw"), PatternBytes(table_descriptors[kqk].entry_count[0]));
  WriteBytes(Path("krk.nbw.emd"), CompressTable(PatternBytes(table_descriptors[krk].entry_count[0])));
  // Two-byte entries: only the first 40 blocks carry values, the rest is sparse.
  uint64_t wide_bytes = 2 * table_descriptors[wide].entry_count[0];
  std::string values;
  // Values run from -1500 to 1499 and are stored low byte first: -1500 is FA24 in hexadecimal,
  // written as 24, FA. The period of 3000 does not divide the 4096 entries of a block, so
  // neighbouring blocks differ.
  for (int i = 0; i < 40 * 4096; i++) {
    int v = (i % 3000) - 1500;
    values += static_cast<char>(v & 255);
    values += static_cast<char>((v >> 8) & 255);
  }
  WriteSparseFile(Path("kppkpp.nbw"), wide_bytes, 0, values);
  // Fewer slots than threads may answer "not available" while all are loading; more may not.
  Register(12 * cache_slot_bytes);
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  // The thread number is captured by value because the loop goes on changing t. The rest is
  // captured by reference and outlives the threads, which are joined below.
  for (int t = 0; t < 8; t++)
    readers.emplace_back([&, t] {
      std::mt19937_64 random(t);
      for (int i = 0; i < 3000; i++) {
        int which = random() % 3;
        if (which == 0) {
          uint64_t index = random() % table_descriptors[kqk].entry_count[0];
          wrong += ReadTableValue(kqk, 0, index) != DecodeByteValue(PatternCode(index));
        } else if (which == 1) {
          uint64_t index = random() % table_descriptors[krk].entry_count[0];
          wrong += ReadTableValue(krk, 0, index) != DecodeByteValue(PatternCode(index));
        } else {
          uint64_t index = random() % (40 * 4096);
          wrong += ReadTableValue(wide, 1, index) != static_cast<int>(index % 3000) - 1500;
        }
      }
    });
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(wrong.load(), 0);
  // Waiting for slots and workspaces must not be taken for a read error, which would drop the
  // table.
  EXPECT_TRUE(IsTableAvailable(krk, 0));
}

// With fewer slots than readers a value may be not available, never wrong.
TEST_F(KqkCacheTest, FewSlotsManyReaders) {
  Register(2 * cache_slot_bytes);
  std::atomic<int> wrong{0}, missing{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 8; t++)
    readers.emplace_back([&, t] {
      std::mt19937_64 random(t + 100);
      for (int i = 0; i < 2000; i++) {
        uint64_t index = random() % table_descriptors[table].entry_count[0];
        int value = ReadTableValue(table, 0, index);
        // Counted apart from wrong values; how often it happens depends on thread timing, so no
        // number is expected.
        missing += value == entry_not_available;
        wrong += value != entry_not_available && value != DecodeByteValue(PatternCode(index));
      }
    });
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_TRUE(IsTableAvailable(table, 0));
}

}  // namespace
