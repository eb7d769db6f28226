// Compressed table files: the header with its CRC, the Huffman code of the
// blocks, and the decoding of one block into a cache slot.
#include <cstdlib>
#include <cstring>

#include "egtb/egtb.h"
#include "platform/files.h"

// The 63 characters and the closing zero fill the array exactly, and ReadCompressedHeader compares
// all 64 bytes, the zero included.
const unsigned char compressor_banner[64] = "Tolven compressed endgame table, 8192-byte blocks, version 1.\r\n";

DecodeWorkspace* decode_pool[decode_pool_size];
int32_t pool_lock = 0;
uint32_t crc_table[256];

namespace {

bool crc_table_built = false;
constexpr int max_header_bytes = 16 << 20;

// A failure code is never 0, which stands for success: Fail(3, error_broken) gives 3 * 256 + 6 =
// 774, and dividing by 256 gives the location back. Call sites have distinct location numbers, so
// a new one needs an unused number.
int Fail(int location, int kind) { return location * 256 + kind; }

uint32_t ReadBigEndian32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
}

// The cursor moves on even past the end, where 0 is handed out. Reads never leave the buffer that
// way, and BitsTaken can still tell afterwards how far the reader overran it.
uint8_t NextByte(BitReader* reader) { return reader->cursor < reader->end ? *reader->cursor++ : (reader->cursor++, 0); }

// Bits taken from the reader since it started.
int64_t BitsTaken(const BitReader* reader, const uint8_t* start) {
  // The window holds 16 + bit_count bits not yet taken. After StartBitReader this gives 4 * 8 -
  // (16 + 16) = 0, and after taking 5 bits 32 - (16 + 11) = 5.
  return (reader->cursor - start) * 8 - (16 + reader->bit_count);
}

}  // namespace

void StartBitReader(BitReader* reader, const uint8_t* start, const uint8_t* end) {
  reader->cursor = start;
  reader->end = end;
  reader->bit_window = 0;
  for (int i = 0; i < 4; i++) reader->bit_window = reader->bit_window << 8 | NextByte(reader);
  reader->bit_count = 16;
}

// Takes the next bits, the first one highest, and leaves bit_count in 1..16. The window then holds
// at least 17 bits, so one step can serve up to 16 and DecodeSymbol can look at its top bits
// without a refill.
uint32_t TakeBits(BitReader* reader, int count) {
  // A shift by 32 would be undefined, and 0 does occur: the code of a lone symbol takes no bits.
  if (count == 0) return 0;
  if (count > 16) {
    uint32_t high = TakeBits(reader, 16);
    return high << (count - 16) | TakeBits(reader, count - 16);
  }
  uint32_t value = reader->bit_window >> (32 - count);
  reader->bit_window <<= count;
  reader->bit_count -= count;
  if (reader->bit_count <= 0) {
    uint32_t next = static_cast<uint32_t>(NextByte(reader)) << 8;
    next |= NextByte(reader);
    // The bits left sit at the top and the 16 new ones go right below them. Taking 16 with
    // bit_count 1 drops it to -15: one bit is left in bit 31, and the shift by 15 puts the new
    // ones in bits 30 to 15.
    reader->bit_window |= next << -reader->bit_count;
    reader->bit_count += 16;
  }
  return value;
}

void InitCrcTable() {
  if (crc_table_built) return;
  crc_table_built = true;
  for (uint32_t v = 0; v < 256; v++) {
    uint32_t c = v;
    for (int k = 0; k < 8; k++) c = (c & 1) ? c >> 1 : (c >> 1) ^ 0xEDB88320u;
    crc_table[v] = c;
  }
}

uint32_t ComputeCrc(const uint8_t* bytes, size_t length) {
  InitCrcTable();
  uint32_t crc = 0;
  for (size_t i = 0; i < length; i++) crc = (crc >> 8) ^ crc_table[(crc ^ bytes[i]) & 255];
  return crc;
}

// Turns code lengths into the table DecodeSymbol walks. A direct entry is symbol * 32 + length; a
// negative entry -n leads to the pair of nodes at n. The table needs (1 << lookup_bits) + 2 *
// count entries, and count may not pass 1024, or symbol * 32 + length would overflow 16 bits.
int BuildHuffmanTable(int16_t* table, const uint8_t* lengths, int count, int lookup_bits) {
  int per_length[32] = {};
  int used = 0, only = -1;
  for (int s = 0; s < count; s++) {
    // ReadPlainLengths stores 32 for a length that is too large; it must be turned away before it
    // indexes past per_length.
    if (lengths[s] > 31) return Fail(1, error_broken);
    per_length[lengths[s]]++;
    if (lengths[s]) used++, only = s;
  }
  int lookup_size = 1 << lookup_bits;
  // A lone symbol must have length 1, yet its entries carry length 0, so decoding it takes no
  // bits. With no symbols at all, each lookup gives symbol 0.
  if (used <= 1) {
    if (used == 1 && lengths[only] != 1) return Fail(2, error_broken);
    int16_t entry = static_cast<int16_t>(used ? only * 32 : 0);
    for (int i = 0; i < lookup_size; i++) table[i] = entry;
    return 0;
  }
  int sum = 0;
  // Checks that the code tree is full, from the deepest level up: two nodes merge into one above,
  // an odd count leaves a gap, and one root must remain. Lengths 1, 2, 2 give 2 / 2 = 1 and then
  // (1 + 1) / 2 = 1.
  for (int length = 31; length >= 1; length--) {
    sum += per_length[length];
    if (sum & 1) return Fail(3, error_broken);
    sum /= 2;
  }
  if (sum != 1) return Fail(4, error_broken);
  uint32_t next_code[33] = {};
  uint32_t code = 0;
  for (int length = 1; length <= 31; length++) {
    // The first code of each length follows the last one of the length before. For lengths 1, 2, 2
    // they start at 0 and (0 + 1) << 1 = 2, so the codes are 0, 10 and 11. The factor keeps out
    // per_length[0], which counts unused symbols.
    code = (code + per_length[length - 1] * (length > 1)) << 1;
    next_code[length] = code;
  }
  constexpr int16_t unset = INT16_MIN;
  for (int i = 0; i < lookup_size; i++) table[i] = unset;
  int next_node = lookup_size, table_end = lookup_size + 2 * count;
  for (int s = 0; s < count; s++) {
    int length = lengths[s];
    if (!length) continue;
    uint32_t c = next_code[length]++;
    if (length <= lookup_bits) {
      // A short code fills each entry that begins with it: with 8 lookup bits, the code 10 fills
      // 64 entries from 2 << 6 = 128.
      int first = static_cast<int>(c << (lookup_bits - length)), span = 1 << (lookup_bits - length);
      for (int i = 0; i < span; i++) table[first + i] = static_cast<int16_t>(s * 32 + length);
      continue;
    }
    // Longer codes share the entry of their first lookup_bits bits; each further bit picks one of
    // a pair of nodes, made when first needed. The leaf holds the bare symbol, since DecodeSymbol
    // has then already taken the bits one by one.
    int16_t* slot = &table[c >> (length - lookup_bits)];
    for (int bit = length - lookup_bits - 1; bit >= 0; bit--) {
      if (*slot == unset) {
        if (next_node + 2 > table_end) return Fail(5, error_broken);
        table[next_node] = table[next_node + 1] = unset;
        *slot = static_cast<int16_t>(-next_node);
        next_node += 2;
      }
      slot = &table[-*slot + ((c >> bit) & 1)];
    }
    *slot = static_cast<int16_t>(s);
  }
  return 0;
}

int DecodeSymbol(const int16_t* table, int lookup_bits, BitReader* reader) {
  int entry = table[reader->bit_window >> (32 - lookup_bits)];
  if (entry >= 0) {
    TakeBits(reader, entry & 31);
    return entry >> 5;
  }
  TakeBits(reader, lookup_bits);
  while (entry < 0) entry = table[-entry + TakeBits(reader, 1)];
  return entry;
}

namespace {

// All lengths have one width, given in 5 bits. A 0 is followed by 4 bits counting further zeros,
// so a run of 3 makes four in all. Running out of input is not noticed here but by the BitsTaken
// test in ReadCompressedHeader.
int ReadPlainLengths(BitReader* reader, uint8_t* lengths, int count) {
  int width = TakeBits(reader, 5);
  for (int filled = 0; filled < count;) {
    uint32_t value = TakeBits(reader, width);
    // Cutting to 8 bits alone would let 256 pass as 0, so large values become 32, which
    // BuildHuffmanTable refuses.
    lengths[filled++] = static_cast<uint8_t>(value > 31 ? 32 : value);
    if (value != 0) continue;
    int run = TakeBits(reader, 4);
    if (filled + run > count) return Fail(6, error_broken);
    memset(lengths + filled, 0, run);
    filled += run;
  }
  return 0;
}

}  // namespace

// Three forms: a set first bit means all lengths are 0, up to 128 lengths come plain, and more are
// coded with two Huffman codes of 64 symbols. The lengths of those two come from a call with 128,
// so the recursion goes one level deep.
int ReadCodeLengths(BitReader* reader, uint8_t* lengths, int count) {
  if (TakeBits(reader, 1)) {
    memset(lengths, 0, count);
    return 0;
  }
  if (count <= 128) return ReadPlainLengths(reader, lengths, count);
  uint8_t small[128];
  int code = ReadCodeLengths(reader, small, 128);
  if (code) return code;
  int16_t code_a[256 + 128], code_b[256 + 128];
  if (BuildHuffmanTable(code_a, small, 64, 8) || BuildHuffmanTable(code_b, small + 64, 64, 8))
    return Fail(7, error_broken);
  for (int filled = 0; filled < count;) {
    int s = DecodeSymbol(code_a, 8, reader);
    // Symbols up to 31 are a length themselves; 32 to 63 repeat the length s & 31 as often as the
    // second code says.
    if (s <= 31) {
      lengths[filled++] = static_cast<uint8_t>(s);
      continue;
    }
    int t = DecodeSymbol(code_b, 8, reader);
    int repeat;
    if (t <= 31) {
      repeat = t + 2;
    } else {
      // Counts 2 to 33 needed no extra bits, so these go on from 34: extra 0 gives 34, extra 1
      // gives 35 or 36, extra 2 gives 37 to 40.
      int extra = t - 32;
      if (extra > 10) return Fail(8, error_broken);
      repeat = (1 << extra) + static_cast<int>(TakeBits(reader, extra)) + 33;
    }
    if (filled + repeat > count) return Fail(9, error_broken);
    memset(lengths + filled, s & 31, repeat);
    filled += repeat;
  }
  return 0;
}

void FreeTableDecoder(TableDecoder* decoder) {
  if (!decoder) return;
  free(decoder->block_offsets);
  free(decoder);
}

// The file must stand at its start, because the block offsets are counted from there. The decoder
// is handed over through place only on success and is then released with FreeTableDecoder.
int ReadCompressedHeader(TableDecoder** place, FILE* file) {
  if (!place) return Fail(10, error_argument);
  InitCrcTable();
  uint8_t front[80];
  if (fread(front, 1, 80, file) != 80) return Fail(11, error_read);
  if (memcmp(front, compressor_banner, 64) != 0) return Fail(12, error_read);
  uint32_t header_length = ReadBigEndian32(front + 64);
  int log2_block_size = front[70], distance_count = front[71];
  uint32_t block_count = ReadBigEndian32(front + 72);
  if (header_length < 84 || log2_block_size > 16) return Fail(13, error_broken);
  if (distance_count != 24 || ReadBigEndian32(front + 76) != compressed_format_tag) return Fail(14, error_broken);
  // The block records and the packed numbers must fit in front of the code lengths and the CRC:
  // that alone bounds the block count, an unsplit table may have far more than a chunk.
  uint64_t numbers_bytes = ((static_cast<uint64_t>(block_count) + 25) * log2_block_size + 7) / 8;
  if (block_count == 0 || header_length > max_header_bytes ||
      80 + 8ull * block_count + numbers_bytes + 4 > header_length)
    return Fail(15, error_broken);
  uint8_t* header = static_cast<uint8_t*>(malloc(header_length));
  if (!header) return Fail(16, error_memory);
  memcpy(header, front, 80);
  if (fread(header + 80, 1, header_length - 80, file) != header_length - 80) {
    free(header);
    return Fail(17, error_memory);
  }
  // The last four bytes hold the CRC of all before them; nothing past the first 80 bytes is used
  // until it matches.
  if (ComputeCrc(header, header_length - 4) != ReadBigEndian32(header + header_length - 4)) {
    free(header);
    return Fail(18, error_broken);
  }
  uint32_t* lengths = static_cast<uint32_t*>(malloc((block_count + 1) * sizeof(uint32_t)));
  TableDecoder* decoder = static_cast<TableDecoder*>(calloc(1, sizeof(TableDecoder)));
  uint32_t* offsets = static_cast<uint32_t*>(malloc((block_count + 1) * sizeof(uint32_t)));
  auto give_up = [&](int code) {
    free(header);
    free(lengths);
    free(offsets);
    free(decoder);
    return code;
  };
  if (!lengths || !decoder || !offsets) return give_up(Fail(19, error_memory));
  int block_size = 1 << log2_block_size;
  // The 8-byte block records are stepped over: the CRC covers them, but the offsets are summed
  // from the packed lengths instead.
  const uint8_t* numbers_start = header + 80 + 8 * block_count;
  const uint8_t* crc_start = header + header_length - 4;
  BitReader reader;
  StartBitReader(&reader, numbers_start, crc_start);
  for (uint32_t i = 0; i <= block_count; i++) {
    lengths[i] = TakeBits(&reader, log2_block_size);
    // A full block does not fit its field, as 8192 needs 14 bits where 13 are stored, so it is
    // written as 0. The entry after the last block is that block's plain length.
    if (lengths[i] == 0) lengths[i] = block_size;
  }
  for (int i = 0; i < 24; i++) decoder->distances[i] = static_cast<int32_t>(TakeBits(&reader, log2_block_size));
  StartBitReader(&reader, numbers_start + numbers_bytes, crc_start);
  uint8_t code_lengths[huffman_symbols];
  if (ReadCodeLengths(&reader, code_lengths, huffman_symbols) ||
      BitsTaken(&reader, numbers_start + numbers_bytes) > (crc_start - numbers_start - static_cast<int64_t>(numbers_bytes)) * 8 ||
      BuildHuffmanTable(decoder->huffman_table, code_lengths, huffman_symbols, huffman_lookup_bits))
    return give_up(Fail(20, error_broken));
  decoder->block_size = block_size;
  decoder->block_count = static_cast<int32_t>(block_count);
  decoder->last_block_length = static_cast<int32_t>(lengths[block_count]);
  uint64_t position = header_length;
  for (uint32_t i = 0; i < block_count; i++) {
    // A position cut to 32 bits here does no harm: positions only grow, so the test after the loop
    // then rejects the table.
    offsets[i] = static_cast<uint32_t>(position);
    position += lengths[i];
  }
  if (position > INT32_MAX) return give_up(Fail(21, error_broken));
  offsets[block_count] = static_cast<uint32_t>(position);
  decoder->block_offsets = offsets;
  free(header);
  free(lengths);
  tb_index_bytes += static_cast<int>(sizeof(TableDecoder) + (block_count + 1) * sizeof(uint32_t));
  *place = decoder;
  return 0;
}

uint32_t BlockOffset(const TableDecoder* decoder, int block) { return decoder->block_offsets[block]; }

int NewDecodeWorkspace(DecodeWorkspace** entry) {
  if (!entry) return Fail(22, error_argument);
  DecodeWorkspace* workspace = static_cast<DecodeWorkspace*>(malloc(decode_workspace_bytes));
  if (!workspace) return Fail(23, error_memory);
  tb_index_bytes += decode_workspace_bytes;
  ResetDecodeWorkspace(workspace, nullptr);
  *entry = workspace;
  return 0;
}

// Clears the state but not the input area. With current_block at -1, DecodeBlock refuses until a
// block has been fetched; without an output area, so does FetchCompressedBlock.
int ResetDecodeWorkspace(DecodeWorkspace* workspace, uint8_t* output_area) {
  if (!workspace) return Fail(24, error_argument);
  memset(workspace, 0, sizeof(DecodeWorkspace));
  workspace->workspace_tag = workspace_valid_tag;
  workspace->output_area = workspace->out_cursor = output_area;
  workspace->in_cursor = workspace->InputArea();
  workspace->current_block = -1;
  return 0;
}

int FetchCompressedBlock(DecodeWorkspace* workspace, const TableDecoder* decoder, FILE* file, int block) {
  if (!workspace || workspace->workspace_tag != workspace_valid_tag || !workspace->output_area)
    return Fail(25, error_argument);
  if (block < 0 || block >= decoder->block_count) return Fail(26, error_argument);
  int plain_length = block == decoder->block_count - 1 ? decoder->last_block_length : decoder->block_size;
  uint32_t position = BlockOffset(decoder, block);
  uint32_t packed_length = BlockOffset(decoder, block + 1) - position;
  // Both areas hold one block of the cache's size and no more.
  if (plain_length > tb_block_size || packed_length > static_cast<uint32_t>(tb_block_size))
    return Fail(27, error_broken);
  workspace->plain_length = plain_length;
  workspace->packed_length = static_cast<int32_t>(packed_length);
  workspace->current_block = block;
  if (SeekFilePosition(file, position) != 0) return Fail(28, error_read);
  if (fread(workspace->InputArea(), 1, packed_length, file) != packed_length) return Fail(29, error_read);
  workspace->out_cursor = workspace->output_area;
  // Equal lengths mark a block stored unpacked, which is copied at once and leaves DecodeBlockData
  // nothing to do.
  workspace->output_complete = static_cast<int32_t>(packed_length) == plain_length;
  if (workspace->output_complete) {
    memcpy(workspace->output_area, workspace->InputArea(), packed_length);
    workspace->out_cursor = workspace->output_area + packed_length;
  }
  return 0;
}

int DecodeBlock(DecodeWorkspace* workspace, const TableDecoder* decoder, int length) {
  if (!workspace || workspace->workspace_tag != workspace_valid_tag || workspace->current_block < 0)
    return Fail(30, error_argument);
  if (length < 1 || length > workspace->plain_length) return Fail(31, error_argument);
  return DecodeBlockData(decoder, workspace, workspace->output_area + length);
}

int DecodeBlockData(const TableDecoder* decoder, DecodeWorkspace* workspace, uint8_t* output_end) {
  if (workspace->output_complete) return 0;
  const uint8_t* input = workspace->InputArea();
  BitReader reader;
  StartBitReader(&reader, input, input + workspace->packed_length);
  uint8_t* out = workspace->output_area;
  while (out < output_end) {
    int s = DecodeSymbol(decoder->huffman_table, huffman_lookup_bits, &reader);
    if (s < 256) {
      *out++ = static_cast<uint8_t>(s);
      continue;
    }
    // The 768 symbols from 256 up pair 24 distances with 32 length codes. Symbol 300 gives m = 44,
    // so distances[1] and code 12, a length of 13.
    int m = s - 256;
    int distance = decoder->distances[m >> 5];
    int code = m & 31;
    // Codes 0 to 14 mean lengths 1 to 15. Beyond them the ranges double: code 15 with one extra
    // bit gives 16 or 17, code 16 with two gives 18 to 21.
    int length = code <= 14 ? code + 1 : (1 << (code - 14)) + static_cast<int>(TakeBits(&reader, code - 14)) + 14;
    // A match reaching before the block is no block of a sound file.
    if (distance <= 0 || distance > out - workspace->output_area) return Fail(32, error_broken);
    // The caller may want only the front of a block, so a match can reach past output_end.
    if (length > output_end - out) length = static_cast<int>(output_end - out);
    // Copied byte by byte because source and target may overlap: distance 1 repeats the last byte
    // length times, which memcpy would not do.
    for (int i = 0; i < length; i++, out++) *out = out[-distance];
  }
  workspace->out_cursor = out;
  // Bits past the input were read as zeros, so a block that is too short shows only here.
  if (BitsTaken(&reader, input) > workspace->packed_length * 8) return Fail(33, error_broken);
  workspace->output_complete = 1;
  return 0;
}
