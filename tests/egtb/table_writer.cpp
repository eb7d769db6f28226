/*
 * Builds compressed table files for the tests in the format that the engine's decoder reads.
 * CompressTable cuts the plain bytes into blocks, turns each into literals and matches, derives
 * one Huffman code from the counts of all blocks and packs every block with it. AssembleFile puts
 * a header with the sizes, the distances, the code lengths and a CRC in front.
 * CompressUniformTable skips the first steps and hands ready blocks to AssembleFile. The symbols
 * have to be counted over the whole file before the first block can be packed.
 */
#include "egtb/table_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <queue>

#include "egtb/egtb.h"

namespace {

const int match_distances[24] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 32, 64, 128, 256, 512, 1024, 2048,
                                 4096};

struct BitWriter {
  std::vector<uint8_t> bytes;
  // Bits taken in the last byte. Starting at 8 makes the first bit open a new byte.
  int used = 8;
  // Writes the lowest count bits of value, highest first, and fills each byte from its top bit. A
  // count of 0 writes nothing.
  void Put(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; i--) {
      if (used == 8) {
        bytes.push_back(0);
        used = 0;
      }
      if ((value >> i) & 1) bytes.back() |= static_cast<uint8_t>(0x80 >> used);
      used++;
    }
  }
};

// Huffman code lengths of the used symbols (one used symbol gets length 1).
std::vector<int> CodeLengths(const std::vector<uint64_t>& counts) {
  std::vector<int> lengths(counts.size(), 0);
  using Node = std::pair<uint64_t, int>;
  // The smallest count is on top, and equal counts are ordered by node number, so the same input
  // gives the same code.
  std::priority_queue<Node, std::vector<Node>, std::greater<Node>> queue;
  std::vector<int> parent;
  for (size_t s = 0; s < counts.size(); s++)
    if (counts[s]) {
      queue.push({counts[s], static_cast<int>(parent.size())});
      parent.push_back(-1);
      lengths[s] = static_cast<int>(parent.size()) - 1;  // node number for now
    }
  if (queue.size() == 1) {
    for (size_t s = 0; s < counts.size(); s++) lengths[s] = counts[s] ? 1 : 0;
    return lengths;
  }
  while (queue.size() > 1) {
    Node a = queue.top();
    queue.pop();
    Node b = queue.top();
    queue.pop();
    int node = static_cast<int>(parent.size());
    parent.push_back(-1);
    parent[a.second] = parent[b.second] = node;
    queue.push({a.first + b.first, node});
  }
  for (size_t s = 0; s < counts.size(); s++) {
    if (!counts[s]) continue;
    int depth = 0;
    // Only the root has no parent, so the steps up to it are the depth.
    for (int node = lengths[s]; parent[node] >= 0; node = parent[node]) depth++;
    lengths[s] = depth;
  }
  return lengths;
}

// Canonical codes as the decoder assigns them.
std::vector<uint32_t> CanonicalCodes(const std::vector<int>& lengths) {
  int per_length[33] = {};
  for (int l : lengths) per_length[l]++;
  // Unused symbols must not take up code space, or the first codes would be shifted.
  per_length[0] = 0;
  uint32_t next[33] = {}, code = 0;
  for (int l = 1; l <= 32; l++) {
    // Lengths 1, 2, 2 give the codes 0, 10 and 11: after one code of length 1 the next length
    // starts at (0 + 1) << 1 = 2.
    code = (code + per_length[l - 1]) << 1;
    next[l] = code;
  }
  std::vector<uint32_t> codes(lengths.size(), 0);
  for (size_t s = 0; s < lengths.size(); s++)
    if (lengths[s]) codes[s] = next[lengths[s]]++;
  return codes;
}

void PutSymbol(BitWriter* writer, const std::vector<int>& lengths, const std::vector<uint32_t>& codes, int symbol) {
  int used = 0;
  for (int l : lengths) used += l != 0;
  if (used == 1) return;  // a lone symbol costs no bits
  writer->Put(codes[symbol], lengths[symbol]);
}

// Writes a 0 bit, the width in five bits and then each length in that width. A zero is followed by
// four bits that count up to 15 further zeros. For 3, 0, 0, 0, 2 the width is 2 and the output is
// 0, 00010, 11, 00, 0010, 10.
void PutPlainLengths(BitWriter* writer, const std::vector<int>& lengths) {
  writer->Put(0, 1);
  int width = 0;
  for (int l : lengths)
    while ((1 << width) <= l) width++;
  writer->Put(width, 5);
  for (size_t i = 0; i < lengths.size();) {
    writer->Put(lengths[i], width);
    i++;
    if (lengths[i - 1] != 0) continue;
    int run = 0;
    while (run < 15 && i + run < lengths.size() && lengths[i + run] == 0) run++;
    writer->Put(run, 4);
    i += run;
  }
}

// Up to 128 lengths are written plainly. A longer list becomes tokens, and the two codes for these
// have 64 + 64 = 128 lengths together, so they go out plainly in turn.
void PutCodeLengths(BitWriter* writer, const std::vector<int>& lengths) {
  if (lengths.size() <= 128) {
    PutPlainLengths(writer, lengths);
    return;
  }
  // Tokens: a literal length 0..31, or a repeated length with its count.
  struct Token {
    // An a_symbol below 32 is a single length; from 32 on it is 32 plus a repeated length, and
    // b_symbol holds the count. A b_symbol of -1 means that there is no count.
    int a_symbol, b_symbol, extra_bits, extra;
  };
  std::vector<Token> tokens;
  for (size_t i = 0; i < lengths.size();) {
    size_t run = 1;
    while (i + run < lengths.size() && lengths[i + run] == lengths[i]) run++;
    if (run >= 2) {
      // What is left of a run over 1000 goes to the next token.
      int repeat = static_cast<int>(std::min<size_t>(run, 1000));
      if (repeat <= 33) {
        tokens.push_back({32 + lengths[i], repeat - 2, 0, 0});
      } else {
        int n = 0;
        while ((2 << n) <= repeat - 33) n++;
        // A repeat of 40 is 7 above 33, so n is 2, the symbol is 34 and the extra value is 7 - 4 =
        // 3 in two bits. Repeats of 2 to 33 need no extra bits.
        tokens.push_back({32 + lengths[i], 32 + n, n, repeat - 33 - (1 << n)});
      }
      i += repeat;
    } else {
      tokens.push_back({lengths[i], -1, 0, 0});
      i++;
    }
  }
  std::vector<uint64_t> a_counts(64, 0), b_counts(64, 0);
  for (const Token& t : tokens) {
    a_counts[t.a_symbol]++;
    if (t.b_symbol >= 0) b_counts[t.b_symbol]++;
  }
  std::vector<int> a_lengths = CodeLengths(a_counts), b_lengths = CodeLengths(b_counts);
  std::vector<int> small(a_lengths);
  small.insert(small.end(), b_lengths.begin(), b_lengths.end());
  writer->Put(0, 1);
  PutPlainLengths(writer, small);
  std::vector<uint32_t> a_codes = CanonicalCodes(a_lengths), b_codes = CanonicalCodes(b_lengths);
  for (const Token& t : tokens) {
    PutSymbol(writer, a_lengths, a_codes, t.a_symbol);
    if (t.b_symbol < 0) continue;
    PutSymbol(writer, b_lengths, b_codes, t.b_symbol);
    writer->Put(t.extra, t.extra_bits);
  }
}

struct Token {
  int symbol;
  int extra_bits;
  uint32_t extra;
};

// Takes the longest match at each position and a literal if none reaches two bytes. On equal
// length the shorter distance stays, because only a longer match replaces it.
std::vector<Token> Tokenise(const uint8_t* data, int length, const CompressOptions& options) {
  std::vector<Token> tokens;
  for (int i = 0; i < length;) {
    int best_length = 0, best_distance = 0;
    for (int d = 0; d < 24 && !options.no_matches; d++) {
      int distance = match_distances[d];
      // The distances ascend, so no later one fits either. A match never reaches back before its
      // block, which lets each block be unpacked alone.
      if (distance > i) break;
      // The source may overlap the bytes being coded, so a run of one value becomes a literal and
      // a match at distance 1.
      int n = 0;
      while (i + n < length && data[i + n] == data[i + n - distance]) n++;
      if (n > best_length) best_length = n, best_distance = d;
    }
    if (best_length >= 2) {
      if (best_length <= 15) {
        tokens.push_back({256 + best_distance * 32 + best_length - 1, 0, 0});
      } else {
        int n = 1;
        while ((2 << n) <= best_length - 14) n++;
        // Symbols below 256 are literals, and each distance owns 32 symbols above them. Length 20
        // at distance 1 is 6 above 14, so n is 2, the symbol is 256 + 14 + 2 = 272 and the extra
        // value is 6 - 4 = 2 in two bits. The highest possible symbol is below 1024.
        tokens.push_back({256 + best_distance * 32 + 14 + n, n, static_cast<uint32_t>(best_length - 14 - (1 << n))});
      }
      i += best_length;
    } else {
      tokens.push_back({data[i], 0, 0});
      i++;
    }
  }
  return tokens;
}

void PutBig32(std::string* out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; i++) (*out)[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

// The header for the packed blocks and the code, followed by the blocks.
std::string AssembleFile(const std::vector<std::string>& packed, size_t last_length, const std::vector<int>& lengths,
                         int bits) {
  size_t block = size_t{1} << bits;
  int block_count = static_cast<int>(packed.size());
  BitWriter numbers;
  // A size equal to the block size does not fit into the given bits and is written as 0: 8192 in
  // 13 bits.
  for (int b = 0; b < block_count; b++) numbers.Put(packed[b].size() & (block - 1), bits);
  // The plain length of the last block, which its packed size alone does not tell.
  numbers.Put(static_cast<uint32_t>(last_length) & (block - 1), bits);
  for (int d = 0; d < 24; d++) numbers.Put(match_distances[d] & (block - 1), bits);
  BitWriter code_lengths;
  PutCodeLengths(&code_lengths, lengths);
  std::string header(80 + 8 * block_count, '\0');
  memcpy(&header[0], compressor_banner, 64);
  header.append(numbers.bytes.begin(), numbers.bytes.end());
  header.append(code_lengths.bytes.begin(), code_lengths.bytes.end());
  header.append(4, '\0');
  // The header length includes the four bytes kept for the CRC. It has to be entered before the
  // CRC is computed, because the CRC covers it.
  PutBig32(&header, 64, static_cast<uint32_t>(header.size()));
  header[70] = static_cast<char>(bits);
  header[71] = 24;
  PutBig32(&header, 72, block_count);
  PutBig32(&header, 76, compressed_format_tag);
  PutBig32(&header, header.size() - 4,
           ComputeCrc(reinterpret_cast<const uint8_t*>(header.data()), header.size() - 4));
  for (const std::string& bytes : packed) header += bytes;
  return header;
}

}  // namespace

void WriteCodeLengths(std::vector<uint8_t>* bits_out, const std::vector<int>& lengths) {
  BitWriter writer;
  PutCodeLengths(&writer, lengths);
  *bits_out = writer.bytes;
}

// The first loop collects tokens and counts, the second writes them with the finished code. The
// table must not be empty, as the last block is taken to exist.
std::string CompressTable(const std::string& plain, const CompressOptions& options) {
  const uint8_t* data = reinterpret_cast<const uint8_t*>(plain.data());
  int bits = options.log2_block_size;
  size_t block = size_t{1} << bits;
  int block_count = static_cast<int>((plain.size() + block - 1) / block);
  std::vector<std::vector<Token>> blocks;
  std::vector<uint64_t> counts(1024, 0);
  for (int b = 0; b < block_count; b++) {
    int length = static_cast<int>(std::min<size_t>(block, plain.size() - block * b));
    blocks.push_back(Tokenise(data + block * b, length, options));
    for (const Token& t : blocks.back()) counts[t.symbol]++;
  }
  std::vector<int> lengths = CodeLengths(counts);
  std::vector<uint32_t> codes = CanonicalCodes(lengths);
  std::vector<std::string> packed;
  for (int b = 0; b < block_count; b++) {
    int length = static_cast<int>(std::min<size_t>(block, plain.size() - block * b));
    BitWriter writer;
    for (const Token& t : blocks[b]) {
      PutSymbol(&writer, lengths, codes, t.symbol);
      writer.Put(t.extra, t.extra_bits);
    }
    std::string bytes(writer.bytes.begin(), writer.bytes.end());
    // A block that does not shrink is stored as it is.
    if (static_cast<int>(bytes.size()) >= length) bytes = plain.substr(block * b, length);
    // A packed size equal to the plain size marks a block stored as it is, since a coded block is
    // strictly smaller.
    packed.push_back(bytes);
  }
  return AssembleFile(packed, plain.size() - block * (block_count - 1), lengths, bits);
}

// Reads the big-endian length that AssembleFile puts at offset 64, so the string needs at least 68
// bytes.
uint32_t CompressedHeaderLength(const std::string& file) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(file.data()) + 64;
  return static_cast<uint32_t>(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  FILE* file = fopen(path.c_str(), "wb");
  fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
}

// Makes a table of huge plain size from a small string: each full block takes one byte in the file
// and stands for 8192 equal entries. The last block is stored unpacked and must not be longer than
// that.
std::string CompressUniformTable(size_t full_blocks, int code, const std::string& last_block) {
  // The lone symbol of the code costs no bits: one byte stands for a whole block.
  std::vector<std::string> packed(full_blocks, std::string(1, '\0'));
  packed.push_back(last_block);
  std::vector<int> lengths(1024, 0);
  // The mask maps a negative code to its byte value, which is the number of its literal symbol.
  lengths[code & 255] = 1;
  return AssembleFile(packed, last_block.size(), lengths, 13);
}
