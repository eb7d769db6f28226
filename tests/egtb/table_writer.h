// Writes table files for the tests: plain files and compressed files in the
// block format the engine reads, from an encoder of the tests' own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct CompressOptions {
  bool no_matches = false;  // literals only
  int log2_block_size = 13;
};

// The whole compressed file for the plain table bytes (blocks of 8192 unless told otherwise).
std::string CompressTable(const std::string& plain, const CompressOptions& options = {});
// A compressed file of full_blocks blocks that each decode to 8192 bytes of
// the code, then last_block stored as it is; the file holds one byte per full block.
std::string CompressUniformTable(size_t full_blocks, int code, const std::string& last_block);
// Offset of the header CRC and the header length of a compressed file.
uint32_t CompressedHeaderLength(const std::string& file);

// Code lengths in the file's bit format, for a count of 1024 (or up to 128).
void WriteCodeLengths(std::vector<uint8_t>* bits_out, const std::vector<int>& lengths);

void WriteBytes(const std::string& path, const std::string& bytes);
