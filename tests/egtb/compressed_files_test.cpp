/*
 * Tests the reader of compressed tables against files made by CompressTable, from the header down
 * to single Huffman codes. The full path is ReadCompressedHeader, which creates a decoder, then
 * for each block ResetDecodeWorkspace, FetchCompressedBlock and DecodeBlock, in that order. Other
 * tests feed in faulty headers, code lengths and block data. Error codes carry their kind in the
 * low byte, hence the "& 255" in the comparisons.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "egtb/egtb_fixture.h"
#include "egtb/table_writer.h"
#include "support/engine_run.h"

namespace {

// The temporary file disappears when the caller closes it. The rewind is needed both to start at
// the first byte and to switch the stream from writing to reading.
FILE* OpenBytes(const std::string& bytes) {
  FILE* file = tmpfile();
  fwrite(bytes.data(), 1, bytes.size(), file);
  rewind(file);
  return file;
}

// Reads every block back through a workspace and compares it with the plain bytes.
// Returns whether the code had codes longer than the lookup table.
bool long_codes_seen = false;
// The workspace is used for the whole table and reset before each block. Fetching sets
// plain_length, which decoding then takes as its target, so the two cannot be swapped.
// long_codes_seen gathers over several calls and is judged by the test that makes them.
void ExpectRoundTrip(const std::string& plain, const CompressOptions& options = {}) {
  std::string compressed = CompressTable(plain, options);
  FILE* file = OpenBytes(compressed);
  TableDecoder* decoder = nullptr;
  ASSERT_EQ(ReadCompressedHeader(&decoder, file), 0);
  // Rounds up: 24676 bytes give 4 blocks with 100 bytes in the last, while exactly 8192 bytes give
  // 1 block whose last length is 8192, not 0.
  int blocks = static_cast<int>((plain.size() + 8191) / 8192);
  ASSERT_EQ(decoder->block_count, blocks);
  ASSERT_EQ(decoder->last_block_length, static_cast<int>(plain.size() - 8192 * (blocks - 1)));
  // The offset one past the last block must be the end of the file, so the block lengths add up
  // with nothing left over.
  EXPECT_EQ(BlockOffset(decoder, blocks), compressed.size());
  // A negative lookup entry stands for a code too long to be resolved in the first step.
  for (int i = 0; i < (1 << huffman_lookup_bits); i++) long_codes_seen |= decoder->huffman_table[i] < 0;
  DecodeWorkspace* workspace = nullptr;
  ASSERT_EQ(NewDecodeWorkspace(&workspace), 0);
  std::vector<uint8_t> area(cache_data_bytes);
  for (int b = 0; b < blocks; b++) {
    ASSERT_EQ(ResetDecodeWorkspace(workspace, area.data()), 0);
    ASSERT_EQ(FetchCompressedBlock(workspace, decoder, file, b), 0);
    ASSERT_EQ(DecodeBlock(workspace, decoder, workspace->plain_length), 0);
    ASSERT_EQ(memcmp(area.data(), plain.data() + 8192 * b, workspace->plain_length), 0) << "block " << b;
  }
  free(workspace);
  FreeTableDecoder(decoder);
  fclose(file);
}

TEST(CompressedFiles, CrcOfTheFileFormat) {
  // ComputeCrc depends on this table, so it has to be built first.
  InitCrcTable();
  EXPECT_EQ(crc_table[0], 0x2D02EF8Du);
  EXPECT_EQ(crc_table[255], 0u);
  EXPECT_EQ(ComputeCrc(reinterpret_cast<const uint8_t*>("abc"), 3), 0xCADBBEC2u);
  // Empty input has the sum 0, and no pointer is needed for it.
  EXPECT_EQ(ComputeCrc(nullptr, 0), 0u);
}

TEST(CompressedFiles, BlocksRoundTrip) {
  std::mt19937 random(5);
  // The odd sizes make short last blocks: 100 bytes for noise and a single byte for skewed.
  std::string noise(3 * 8192 + 100, '\0'), steps(5 * 8192, '\0'), skewed(2 * 8192 + 1, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  for (size_t i = 0; i < steps.size(); i++) steps[i] = static_cast<char>((i / 37) % 5 + (i % 3 == 0));
  // Many rare symbols beside a few common ones give codes longer than the 13-bit lookup.
  for (size_t i = 0; i < skewed.size(); i++) skewed[i] = static_cast<char>(i % 97 == 0 ? random() : i % 4);
  ExpectRoundTrip(std::string(8192, '\0'));      // one block, one symbol: no bits at all
  ExpectRoundTrip(std::string(100, 'x'));        // a single short block
  ExpectRoundTrip(noise);                        // blocks stored as they are
  ExpectRoundTrip(steps);
  ExpectRoundTrip(skewed);
  CompressOptions literals;
  // Without matches the bytes go through the Huffman code one by one, so their frequencies decide
  // the code lengths. The geometric data below needs that to get its long codes.
  literals.no_matches = true;
  ExpectRoundTrip(steps, literals);
  // Byte k with frequency 2^-(k+1) gives codes longer than the 13-bit lookup.
  std::string geometric(6 * 8192, '\0');
  // Trailing zeros of 1, 2, 3, 4 are 0, 1, 0, 2, so each value is half as frequent as the one
  // before. Counting from i + 1 avoids zero, for which the builtin has no defined result.
  for (size_t i = 0; i < geometric.size(); i++) geometric[i] = static_cast<char>(__builtin_ctzll(i + 1));
  ExpectRoundTrip(geometric, literals);
  ExpectRoundTrip(noise.substr(0, 8192) + std::string(8192, '\7'));  // raw then packed
  EXPECT_TRUE(long_codes_seen);
}

TEST(CompressedFiles, HeaderFaultsGiveTheirKinds) {
  std::string good = CompressTable(std::string(20000, '\3'));
  uint32_t header_length = CompressedHeaderLength(good);
  struct {
    const char* what;
    size_t at;
    char value;
    int kind;
  } faults[] = {{"banner", 3, '?', error_read},
                {"crc", header_length - 1, 0x55, error_broken},
                {"distance count", 71, 23, error_broken},
                {"block size", 70, 17, error_broken},
                {"format tag", 79, 0, error_broken},
                {"header length", 67, 10, error_broken}};
  for (auto& fault : faults) {
    std::string bad = good;
    // If the byte already has the faulty value, the next value is used, so the header is changed
    // in each case.
    bad[fault.at] = bad[fault.at] == fault.value ? fault.value + 1 : fault.value;
    FILE* file = OpenBytes(bad);
    TableDecoder* decoder = nullptr;
    int code = ReadCompressedHeader(&decoder, file);
    EXPECT_EQ(code & 255, fault.kind) << fault.what;
    // A failed header leaves no decoder behind, so there is nothing to free here.
    EXPECT_EQ(decoder, nullptr);
    fclose(file);
  }
  FILE* file = OpenBytes(good.substr(0, 60));
  TableDecoder* decoder = nullptr;
  EXPECT_EQ(ReadCompressedHeader(&decoder, file) & 255, error_read);
  fclose(file);
  // Cutting near the end of the header gives a different kind from cutting at byte 60, so the two
  // truncations need their own expectations.
  file = OpenBytes(good.substr(0, header_length - 2));
  EXPECT_EQ(ReadCompressedHeader(&decoder, file) & 255, error_memory);
  EXPECT_EQ(ReadCompressedHeader(nullptr, file) & 255, error_argument);
  fclose(file);
}

TEST(CompressedFiles, HuffmanCodesMustBeComplete) {
  int16_t table[(1 << 13) + 2 * 8];
  // Lengths are judged by the sum of 2^-length. Three codes of length 1 make 3/2, too many;
  // lengths 1 and 2 make 3/4 and leave bit patterns without a symbol. A single used symbol is
  // accepted although it makes only 1/2, and it decodes to itself.
  uint8_t over_full[3] = {1, 1, 1}, incomplete[2] = {1, 2}, lone[4] = {0, 0, 1, 0}, too_long[2] = {32, 1};
  EXPECT_EQ(BuildHuffmanTable(table, over_full, 3, 13) & 255, error_broken);
  EXPECT_EQ(BuildHuffmanTable(table, incomplete, 2, 13) & 255, error_broken);
  EXPECT_EQ(BuildHuffmanTable(table, too_long, 2, 13) & 255, error_broken);
  ASSERT_EQ(BuildHuffmanTable(table, lone, 4, 13), 0);
  uint8_t bytes[8] = {0xff, 0xff, 0xff, 0xff};
  BitReader reader;
  StartBitReader(&reader, bytes, bytes + 8);
  for (int i = 0; i < 5; i++) EXPECT_EQ(DecodeSymbol(table, 13, &reader), 2);
  EXPECT_EQ(TakeBits(&reader, 8), 0xffu);
}

TEST(CompressedFiles, CodeLengthsRoundTrip) {
  std::vector<int> lengths(1024, 0);
  // These lengths could not form a code, since 123 symbols of length 3 are far too many. That is
  // fine here: reading lengths and checking completeness are separate steps, and the second
  // belongs to BuildHuffmanTable.
  for (int s = 0; s < 1024; s++) lengths[s] = s < 256 ? 9 : s < 300 ? 10 : s > 900 ? 3 : 0;
  std::vector<uint8_t> bits;
  WriteCodeLengths(&bits, lengths);
  // Zero bytes behind the data give the bit reader room to load ahead of the last length.
  bits.resize(bits.size() + 8, 0);
  BitReader reader;
  StartBitReader(&reader, bits.data(), bits.data() + bits.size());
  uint8_t read[1024];
  ASSERT_EQ(ReadCodeLengths(&reader, read, 1024), 0);
  for (int s = 0; s < 1024; s++) ASSERT_EQ(read[s], lengths[s]) << s;
  uint8_t zero_flag[4] = {0x80, 0, 0, 0};
  StartBitReader(&reader, zero_flag, zero_flag + 4);
  ASSERT_EQ(ReadCodeLengths(&reader, read, 1024), 0);
  EXPECT_EQ(read[500], 0);
  // A run of zeros past the end.
  uint8_t run_past[4] = {0x05, 0xE0, 0, 0};  // flag 0, width 1, value 0, run 15 (of 4 lengths)
  // Four lengths are asked for and the run covers 15, so it must be refused instead of written
  // past the requested count.
  StartBitReader(&reader, run_past, run_past + 4);
  EXPECT_EQ(ReadCodeLengths(&reader, read, 4) & 255, error_broken);
}

// Damaged block data never reads or writes out of bounds: it decodes to
// something, or fails.
TEST(CompressedFiles, DamagedBlocksStayInBounds) {
  std::string plain;
  for (int i = 0; i < 3 * 8192; i++) plain += static_cast<char>((i / 11) % 7);
  std::string compressed = CompressTable(plain);
  uint32_t header_length = CompressedHeaderLength(compressed);
  std::mt19937 random(11);
  int failures = 0;
  for (int trial = 0; trial < 200; trial++) {
    std::string bad = compressed;
    // The flips stay behind the header, which is why reading it can still be required to succeed.
    // Two of the four may hit the same bit and cancel out.
    for (int k = 0; k < 4; k++) bad[header_length + random() % (bad.size() - header_length)] ^= 1 << (random() % 8);
    FILE* file = OpenBytes(bad);
    TableDecoder* decoder = nullptr;
    ASSERT_EQ(ReadCompressedHeader(&decoder, file), 0);
    DecodeWorkspace* workspace = nullptr;
    ASSERT_EQ(NewDecodeWorkspace(&workspace), 0);
    std::vector<uint8_t> area(cache_data_bytes);
    for (int b = 0; b < 3; b++) {
      ResetDecodeWorkspace(workspace, area.data());
      int code = FetchCompressedBlock(workspace, decoder, file, b);
      // Decoding needs the plain_length left by a successful fetch, so it is skipped after a
      // failure.
      if (code == 0) code = DecodeBlock(workspace, decoder, workspace->plain_length);
      failures += code != 0;
    }
    free(workspace);
    FreeTableDecoder(decoder);
    fclose(file);
  }
  // Not each damaged block is noticed, as some decode to other bytes; the test asks only that the
  // error paths were taken at least once.
  EXPECT_GT(failures, 0);
}

TEST(CompressedFiles, WorkspaceArguments) {
  EXPECT_EQ(NewDecodeWorkspace(nullptr) & 255, error_argument);
  EXPECT_EQ(ResetDecodeWorkspace(nullptr, nullptr) & 255, error_argument);
  DecodeWorkspace stale{};
  // A zeroed workspace that was not reset, with no decoder, must give an argument error rather
  // than be used.
  EXPECT_EQ(DecodeBlock(&stale, nullptr, 1) & 255, error_argument);
}

}  // namespace
