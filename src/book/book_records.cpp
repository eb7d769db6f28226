/*
 * Turns book files into BookRecord values and back, byte by byte in little-endian order, so that
 * the format does not depend on the machine. A lookup goes from a position's hash key to an index
 * slot, from there to a cluster's offset, then to its count and records, which are checked before
 * the caller gets them. Damage found in a cluster is logged and comes back as zero or a negative
 * count. The buffers are shared, so their contents last until the next use.
 */
#include <cstring>

#include "book/book.h"
#include "board/board.h"
#include "platform/files.h"

BookRecord book_records[book_record_capacity];

// Every Pack function returns this buffer, so its bytes have to be used before the next call, as
// WriteBookRecords does field by field.
static unsigned char packed[8];

uint32_t UnpackLe32(const unsigned char* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

uint64_t UnpackLe64(const unsigned char* bytes) {
  return static_cast<uint64_t>(UnpackLe32(bytes)) | static_cast<uint64_t>(UnpackLe32(bytes + 4)) << 32;
}

float UnpackLeFloat(const unsigned char* bytes) {
  uint32_t bits = UnpackLe32(bytes);
  float value;
  // Copies the bits unchanged; a damaged record can thus yield a value that is no number, which
  // users of learn have to expect.
  memcpy(&value, &bits, sizeof value);
  return value;
}

unsigned char* PackLe32(uint32_t value) {
  for (int i = 0; i < 4; i++) packed[i] = static_cast<unsigned char>(value >> (8 * i));
  return packed;
}

unsigned char* PackLe64(uint64_t value) {
  for (int i = 0; i < 8; i++) packed[i] = static_cast<unsigned char>(value >> (8 * i));
  return packed;
}

unsigned char* PackLeFloat(float value) {
  uint32_t bits;
  memcpy(&bits, &value, sizeof bits);
  return PackLe32(bits);
}

int ReadBookRecords(FILE* file, int n, BookRecord* destination) {
  static unsigned char buffer[book_record_capacity * book_record_bytes];
  if (n < 1) return 0;
  // A request above the buffer is cut, not refused, so a caller has to compare the result with
  // what it asked for.
  if (n > book_record_capacity) n = book_record_capacity;
  int got = static_cast<int>(fread(buffer, book_record_bytes, static_cast<size_t>(n), file));
  for (int i = 0; i < got; i++) {
    const unsigned char* bytes = buffer + i * book_record_bytes;
    destination[i] = BookRecord{UnpackLe64(bytes), UnpackLe32(bytes + 8), UnpackLeFloat(bytes + 12)};
  }
  return got;
}

int WriteBookRecords(FILE* file, int n, const BookRecord* records) {
  static unsigned char buffer[book_record_capacity * book_record_bytes];
  if (n < 1) return 0;
  if (n > book_record_capacity) n = book_record_capacity;
  for (int i = 0; i < n; i++) {
    unsigned char* bytes = buffer + i * book_record_bytes;
    memcpy(bytes, PackLe64(records[i].position_key), 8);
    memcpy(bytes + 8, PackLe32(records[i].status_played), 4);
    memcpy(bytes + 12, PackLeFloat(records[i].learn), 4);
  }
  return static_cast<int>(fwrite(buffer, book_record_bytes, static_cast<size_t>(n), file));
}

int WriteLe32(FILE* file, uint32_t value) { return fwrite(PackLe32(value), 1, 4, file) == 4; }

uint64_t ComputeBookKey(uint64_t parent_key, uint64_t child_key, int side) {
  // The parent's top 16 bits keep every move out of one position in its cluster.
  return (parent_key & 0xFFFF000000000000ull) | ((child_key ^ book_side_keys[side]) & 0x0000FFFFFFFFFFFFull);
}

// Gives 0 for a missing book or a failed read as well as for an empty slot; callers treat 0 or
// less as no cluster.
int32_t ReadClusterOffset(FILE* book, uint64_t hash_key) {
  unsigned char bytes[4];
  if (!book || fseek(book, 4L * BookSlot(hash_key), SEEK_SET) != 0 || fread(bytes, 1, 4, book) != 4) return 0;
  return static_cast<int32_t>(UnpackLe32(bytes));
}

// Returns -1 for damage and 0 for an empty cluster; otherwise it leaves the file at the first
// record, ready for ReadBookRecords.
int64_t ReadClusterCount(FILE* book, int32_t offset, int64_t capacity) {
  if (offset < book_first_cluster) {
    LogPrint(4095, "ERROR!  book file damaged: cluster at offset %d lies inside the index.\n", offset);
    return -1;
  }
  unsigned char bytes[4];
  if (SeekFilePosition(book, static_cast<uint64_t>(offset)) != 0 || fread(bytes, 1, 4, book) != 4) {
    LogPrint(4095, "ERROR!  book file damaged: cluster at offset %d cannot be read.\n", offset);
    return -1;
  }
  uint32_t count = UnpackLe32(bytes);
  if (count == 0) return 0;
  if (count > capacity) {
    LogPrint(4095, "ERROR!  book file damaged: cluster at offset %d holds %u records (at most %lld).\n", offset,
             count, static_cast<long long>(capacity));
    return -1;
  }
  // The records end before the 4-byte version trailer.
  uint64_t length;
  // Worked out in 64 bits, so a huge count cannot wrap around and pass. The first 4 is the count
  // field and the last one the trailer.
  if (ReadFileLength(book, &length) != 0 ||
      static_cast<uint64_t>(offset) + 4 + uint64_t{book_record_bytes} * count + 4 > length) {
    LogPrint(4095, "ERROR!  book file damaged: cluster at offset %d is cut short.\n", offset);
    return -1;
  }
  if (SeekFilePosition(book, static_cast<uint64_t>(offset) + 4) != 0) return -1;
  return count;
}

int RecordsBelongToSlot(const BookRecord* records, int n, int slot, int32_t offset) {
  for (int i = 0; i < n; i++) {
    if (BookSlot(records[i].position_key) != slot) {
      LogPrint(4095, "ERROR!  book file damaged: cluster at offset %d holds moves of another position.\n", offset);
      return 0;
    }
  }
  return 1;
}

// Gives the whole cluster or nothing, but the destination may already be overwritten when 0 comes
// back.
int ReadBookCluster(FILE* book, int32_t offset, BookRecord* destination, int capacity) {
  if (offset <= 0) return 0;
  int64_t count = ReadClusterCount(book, offset, capacity);
  if (count <= 0) return 0;
  int n = static_cast<int>(count);
  if (ReadBookRecords(book, n, destination) != n) {
    LogPrint(4095, "ERROR!  book file damaged: cluster at offset %d is cut short.\n", offset);
    return 0;
  }
  // Every move of a cluster comes out of positions of one slot.
  if (!RecordsBelongToSlot(destination, n, BookSlot(destination[0].position_key), offset)) return 0;
  return n;
}

// The first match wins, and with n of 0 the answer is -1.
int FindBookRecord(const BookRecord* records, int n, uint64_t key) {
  for (int i = 0; i < n; i++)
    if (records[i].position_key == key) return i;
  return -1;
}
