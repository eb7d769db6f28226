// Finding table files in the tablebase directories, checking their sizes, and
// closing them.
#include <cinttypes>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "driver/driver.h"
#include "egtb/egtb.h"
#include "platform/files.h"

// Turns a list of directories into registered tables. InitTablebases first drops everything an
// earlier call left behind, then tries each table and side in each directory through
// RegisterTableFiles, which registers chunks in order. RegisterTableChunk opens a file, checks its
// size against the descriptor, and records its path, decoder and cache buckets there for the
// probe. A missing file is passed over, but a damaged one ends the program through
// FailRegistration.
uint32_t logical_drives = 0;
int drive_probed[26];
int drive_not_ready_marks[26];
int compressed_file_count = 0;
int tb_index_bytes = 0;

namespace {

constexpr int name_buffer_size = 1024;

// Either way a full chunk is 2^31 bytes, since wide entries take two bytes each.
uint64_t ChunkEntries(const TableDescriptor& descriptor) {
  return (descriptor.table_flags & wide_entries) ? 1ull << 30 : 1ull << 31;
}

// Whether the directory's drive (if it names one) may hold files.
bool DriveMayHoldFiles(const char* directory) {
  char letter = directory[0];
  bool is_letter = (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z');
  if (!is_letter || directory[1] != ':') return true;
  int d = (letter | 0x20) - 'a';
  // Both outcomes are remembered per drive letter, so a drive that is not ready is asked once and
  // not again for every table and chunk. InitTablebases clears the marks.
  if (drive_not_ready_marks[d]) return false;
  if (drive_probed[d]) return true;
  // A mask of 0 tells nothing about the drives, so it rules none out.
  if (logical_drives != 0 && !(logical_drives & (1u << d))) return false;
  if (ProbeDriveRoot(letter) == drive_not_ready) {
    drive_not_ready_marks[d] = 1;
    return false;
  }
  drive_probed[d] = 1;
  return true;
}

// Opens the first name under which the chunk may be stored; *compressed tells which form.
FILE* OpenTableFile(const char* directory, int table, int side, int chunk, char* name, bool* compressed) {
  const TableDescriptor& descriptor = table_descriptors[table];
  bool split = descriptor.table_flags & split_files;
  size_t length = strlen(directory);
  char separator[2] = {path_separator, 0};
  // An empty directory gets no separator, which leaves a name relative to the current directory
  // instead of the root.
  if (!length || directory[length - 1] == path_separator) separator[0] = 0;
  char chunk_suffix[3] = "";
  if (split) {
    chunk_suffix[0] = '.';
    // Chunks 0 to 9 use digits and later ones letters, so chunk 10 is 'a' and a split name reads
    // like "kqkr.a.nbw".
    chunk_suffix[1] = static_cast<char>(chunk < 10 ? '0' + chunk : 'a' + chunk - 10);
  }
  const char* letters = side == 0 ? "nbw" : "nbb";
  char forms[5][name_buffer_size];
  int form_count = 0;
  auto add = [&](const char* format, const char* middle) {
    int written = snprintf(forms[form_count], name_buffer_size, format, directory, separator, descriptor.table_name,
                           chunk_suffix, middle, letters);
    // A name that does not fit is dropped: form_count stays, and the next form overwrites the
    // slot.
    if (written > 0 && written < name_buffer_size) form_count++;
  };
  // Forms are tried in the order added, so an uncompressed file wins over a compressed one in the
  // same directory. For "kqkr" they are kqkr.nbw, kqkr.nbw.emd, kqkr_nbw.emd, kqkr_nbw_emd and,
  // for tables up to 145, kqkrnbw.emd.
  add("%s%s%s%s%s%s", ".");
  add("%s%s%s%s%s%s.emd", ".");
  if (!split) {
    add("%s%s%s%s%s%s.emd", "_");
    add("%s%s%s%s%s%s_emd", "_");
  }
  if (table <= 145) add("%s%s%s%s%s%s.emd", "");
  for (int i = 0; i < form_count; i++) {
    // A FIFO named like a table must not hang registration: it is refused below as no regular file.
    FILE* file = OpenFileWithoutWaiting(forms[i]);
    if (!file) continue;
    strcpy(name, forms[i]);
    *compressed = strstr(forms[i] + strlen(forms[i]) - 4, "emd") != nullptr;
    return file;
  }
  return nullptr;
}

void PrintDecodeError(const char* name, int code) {
  // Only the low byte selects the message, while the default prints the whole code. The cases need
  // no break because FailRegistration does not come back.
  switch (code & 255) {
    case error_read: FailRegistration("*** Unable to read %s - read error\n", name);
    case error_memory: FailRegistration("*** Unable to read %s - out of memory\n", name);
    case error_broken: FailRegistration("*** Unable to read %s - file broken\n", name);
    default: FailRegistration("*** Unable to read %s - error %d\n", name, code);
  }
}

}  // namespace

void FailRegistration(const char* format, ...) {
  char text[2 * name_buffer_size + 128];
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  // The finished text goes through "%s" so that a percent sign in a path is not read as a format.
  LogPrint(4095, "%s", text);
  ExitProgram(1);
}

void* AllocOrDie(size_t bytes) {
  // malloc(0) may return null, which would look like a failure, so at least one byte is requested.
  // The memory is not cleared; callers fill it themselves.
  void* memory = malloc(bytes ? bytes : 1);
  if (!memory) FailRegistration("*** Cannot allocate %d bytes of memory\n", static_cast<int>(bytes));
  return memory;
}

int CountTableChunks(int table, int side) {
  const TableDescriptor& descriptor = table_descriptors[table];
  if (descriptor.table_flags & symmetric) side = 0;
  uint64_t entries = descriptor.entry_count[side];
  if (entries == 0) return 0;
  if (!(descriptor.table_flags & split_files)) return 1;
  // Rounds up: 3000000000 one-byte entries make (2999999999 / 2147483648) + 1 = 2 chunks. A table
  // needing more than max_chunks counts as having none and is never registered.
  uint64_t chunks = ((entries - 1) / ChunkEntries(descriptor)) + 1;
  return chunks > static_cast<uint64_t>(max_chunks) ? 0 : static_cast<int>(chunks);
}

void CheckTableSize(int table, int side, int chunk, uint64_t size, const char* path, int entry_bytes) {
  const TableDescriptor& descriptor = table_descriptors[table];
  uint64_t entries = descriptor.entry_count[(descriptor.table_flags & symmetric) ? 0 : side];
  // An entry count of 0 means that there is no size to compare with, so the file passes.
  if (entries == 0) return;
  uint64_t full = entries * entry_bytes, rest = full;
  if (descriptor.table_flags & split_files) {
    full = ChunkEntries(descriptor) * entry_bytes;
    // What the full chunks leave over: with 3000000000 one-byte entries in two chunks, the last
    // must hold 852516352.
    rest = entries * entry_bytes - (static_cast<uint64_t>(CountTableChunks(table, side)) - 1) * full;
    // Every chunk but the last is full; the last holds the rest.
    uint64_t expected = chunk + 1 < CountTableChunks(table, side) ? full : rest;
    if (size == expected) return;
  } else if (size == full) {
    return;
  }
  FailRegistration("*** %s corrupted %" PRIu64 " %" PRIu64 " %" PRIu64 "\n", path, full, rest, size);
}

int RegisterTableChunk(const char* directory, int table, int side, int chunk) {
  TableDescriptor& descriptor = table_descriptors[table];
  bool wide = descriptor.table_flags & wide_entries;
  if (descriptor.table_flags & symmetric) side = 0;
  // The first directory that has a chunk wins. Returning 1 also lets RegisterTableFiles move on to
  // the next chunk, so a split table may be spread over several directories.
  if (descriptor.file_path[side][chunk]) return 1;
  if (!DriveMayHoldFiles(directory)) return 0;
  char name[name_buffer_size];
  bool compressed = false;
  FILE* file = OpenTableFile(directory, table, side, chunk, name, &compressed);
  if (!file) return 0;
  if (!IsRegularFile(file)) {
    fclose(file);
    FailRegistration("*** %s corrupted: not a regular file\n", name);
  }
  TableDecoder* decoder = nullptr;
  if (!compressed) {
    uint64_t bytes = 0;
    if (ReadFileLength(file, &bytes) != 0) {
      fclose(file);
      FailRegistration("*** Seek in %s failed\n", name);
    }
    // Counted in bytes, so that an odd length of a two-byte table shows as it is.
    CheckTableSize(table, side, chunk, bytes, name, wide ? 2 : 1);
  } else {
    compressed_file_count++;
    int code = ReadCompressedHeader(&decoder, file);
    if (code != 0) {
      fclose(file);
      PrintDecodeError(name, code);
    }
    if (decoder->block_size != tb_block_size) {
      fclose(file);
      FailRegistration("*** %s: Unsupported block size %d\n", name, decoder->block_size);
    }
    uint64_t block_count = static_cast<uint64_t>(decoder->block_count);
    // Every block but the last is full: three blocks of 8192 with 100 in the last give 16484
    // positions. In a wide table two bytes make one position, so the same file gives 8242.
    uint64_t positions = (block_count - 1) * decoder->block_size + decoder->last_block_length;
    if (wide) positions = (block_count - 1) * (decoder->block_size / 2) + decoder->last_block_length / 2;
    CheckTableSize(table, side, chunk, positions, name);
  }
  fclose(file);
  // Done only after the size check. Each chunk and side of a table stores the same numbers again,
  // which changes nothing.
  if (!RegisterMaterial(&descriptor)) FailRegistration("*** Unable to register %s\n", name);
  free(descriptor.file_path[side][chunk]);
  // A path that is not null marks the chunk as registered, here and in IsTableAvailable. The
  // descriptor owns the copy until the next InitTablebases frees it.
  descriptor.file_path[side][chunk] = static_cast<char*>(AllocOrDie(strlen(name) + 1));
  strcpy(descriptor.file_path[side][chunk], name);
  // All chunks of a side share one bucket table, so only the first one found allocates it.
  if (!descriptor.cache_buckets[side]) {
    size_t bytes = cache_bucket_count * sizeof(CacheBucket);
    descriptor.cache_buckets[side] = static_cast<CacheBucket*>(AllocOrDie(bytes));
    memset(descriptor.cache_buckets[side], 0, bytes);
  }
  descriptor.table_decoder[side][chunk] = decoder;
  return 1;
}

int RegisterTableFiles(const char* directory, int table, int side) {
  int chunks = CountTableChunks(table, side);
  if (chunks <= 0) return 0;
  int chunk = 0;
  while (chunk < chunks && RegisterTableChunk(directory, table, side, chunk)) chunk++;
  return chunk > 0;
}

void CloseTableFiles() {
  if (cache_slot_count == 0) return;
  for (int table = 1; table <= table_count; table++) {
    TableDescriptor& descriptor = table_descriptors[table];
    for (int side = 0; side < 2; side++)
      for (int chunk = 0; chunk < max_chunks; chunk++) {
        // The handle is tested again under the lock because it may have changed between the first
        // test and the locking.
        if (!descriptor.file_handle[side][chunk]) continue;
        TakeSpinLock(&descriptor.file_lock[side]);
        if (descriptor.file_handle[side][chunk]) fclose(descriptor.file_handle[side][chunk]);
        descriptor.file_handle[side][chunk] = nullptr;
        ReleaseSpinLock(&descriptor.file_lock[side]);
      }
  }
}

int InitTablebases(const char* path_list) {
  logical_drives = ReadLogicalDrives();
  memset(drive_probed, 0, sizeof drive_probed);
  memset(drive_not_ready_marks, 0, sizeof drive_not_ready_marks);
  tb_index_bytes = 0;
  // Files are closed while the old locks still count; only then are the locks cleared. No other
  // thread may be probing during any of this.
  CloseTableFiles();
  lru_lock = 0;
  pool_lock = 0;
  for (int table = 0; table <= table_count; table++) table_descriptors[table].file_lock[0] =
      table_descriptors[table].file_lock[1] = 0;
  BuildIndexOffsetTables();
  BuildMaterialTrie();
  // Slots may still be chained into the bucket tables about to go.
  ResetCache();
  for (int table = 1; table <= table_count; table++) {
    TableDescriptor& descriptor = table_descriptors[table];
    for (int side = 0; side < 2; side++) {
      free(descriptor.cache_buckets[side]);
      descriptor.cache_buckets[side] = nullptr;
      for (int chunk = 0; chunk < max_chunks; chunk++) {
        free(descriptor.file_path[side][chunk]);
        descriptor.file_path[side][chunk] = nullptr;
        FreeTableDecoder(descriptor.table_decoder[side][chunk]);
        descriptor.table_decoder[side][chunk] = nullptr;
      }
    }
  }
  for (DecodeWorkspace*& workspace : decode_pool) {
    free(workspace);
    workspace = nullptr;
  }
  // A null list thus only shuts the tables down and frees their memory.
  if (!path_list) return 0;
  int highest = 0;
  const char* cursor = path_list;
  while (true) {
    // Commas and semicolons both separate directories. An empty item means the current directory,
    // and one of 1024 characters or more is skipped.
    size_t length = strcspn(cursor, ",;");
    if (length < name_buffer_size) {
      char directory[name_buffer_size];
      memcpy(directory, cursor, length);
      directory[length] = 0;
      for (int table = 1; table <= table_count; table++) {
        int found = RegisterTableFiles(directory, table, 0);
        if (!(table_descriptors[table].table_flags & symmetric)) found |= RegisterTableFiles(directory, table, 1);
        if (found && table > highest) highest = table;
      }
    }
    if (!cursor[length]) break;
    cursor += length + 1;
  }
  // Workspaces are needed only for decompression, so none are allocated if no compressed file was
  // counted.
  if (compressed_file_count != 0)
    for (DecodeWorkspace*& workspace : decode_pool) {
      if (workspace) continue;
      int code = NewDecodeWorkspace(&workspace);
      if (code != 0) FailRegistration("*** Cannot allocate decode block: error code %d\n", code);
    }
  // Relies on tables being ordered by number of men: 1 to 5 have three, 6 to 35 four, 36 to 145
  // five, and the rest six, kings included.
  return highest >= 146 ? 6 : highest >= 36 ? 5 : highest >= 6 ? 4 : highest >= 1 ? 3 : 0;
}
