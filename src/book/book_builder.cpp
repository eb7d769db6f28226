// Builds a book file from PGN games: replay every game, sort the moves in
// chunk files, then merge them into the clustered, indexed book.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "driver/driver.h"

namespace {

// Written and read back by this program alone, in the host's byte order.
struct __attribute__((packed)) SortEntry {
  uint32_t key_low;
  uint32_t key_high;
  uint8_t status;
  uint8_t side_play;  // bit 7 the side that moved (1 white), bits 0-6 the play count
};
static_assert(sizeof(SortEntry) == 10);

constexpr int sort_buffer_entries = 4000000;
constexpr int merge_buffer_entries = 1000;
constexpr int max_chunks = 103;
constexpr int progress_step = 100000;
constexpr int progress_line_step = 6000000;

uint64_t EntryKey(const SortEntry& entry) { return static_cast<uint64_t>(entry.key_high) << 32 | entry.key_low; }

int CompareBookKeys(const void* a, const void* b);
void SortAndWriteChunk(SortEntry* sorted, int n, int chunk_number);
// The next entry in key order over all chunk files; 0 when none is left.
int MergeNextRecord(int chunk_count, int init, SortEntry* out);

struct ChunkReader {
  FILE* file;
  SortEntry* buffer;
  int left;
  int at;
};
ChunkReader chunk_readers[max_chunks + 1];

struct BuildCounters {
  int moves, games, errors, discarded_maxply, discarded_minplay, discarded_win_lose;
  int unique_positions, deepest_ply, longest_cluster;
};

void FormatChunkName(char* name, size_t size, int chunk_number) { snprintf(name, size, "sort.%d", chunk_number); }

void ShowProgress(int count, const char** progress) {
  if (count % progress_step) return;
  printf("%s", *progress);
  *progress = ".";
  if (count % progress_line_step == 0) printf(" (%dk)\n", count / 1000);
  fflush(stdout);
}

void ResetBoardAfterBuild(SearchBlock* block) {
  start_fen[0] = 0;
  SetInitialPosition(block, &block->ply_status[0]);
}

int ReadChunkBlock(ChunkReader& reader) {
  reader.at = 0;
  reader.left = static_cast<int>(fread(reader.buffer, sizeof(SortEntry), merge_buffer_entries, reader.file));
  return reader.left;
}

// Win and loss of an entry for the side that made its move; an unrecorded result counts as both.
void AddMoverResult(const SortEntry& entry, int* wins, int* losses) {
  bool white_moved = entry.side_play & 0x80;
  if (entry.status & 0x80) (white_moved ? *wins : *losses) += 1;
  if (entry.status & 0x20) (white_moved ? *losses : *wins) += 1;
}

bool OnlyNumberCharacters(const char* token) { return token[strspn(token, "0123456789/-.*")] == 0; }

bool IsEndItem(int item) { return item == 0 && strcmp(command_line, "end") == 0; }

// Skips to the first item that is not a move token.
int SkipMoveTokens(FILE* pgn, int item) {
  while (item == 0 && !IsEndItem(item)) item = ReadPgnItem(pgn, 0);
  return item;
}

struct GameReplay {
  SortEntry* buffer;
  int entries;
  int chunks;
  int maxply;
  int result_bits;
  bool input_cut;
  const char* progress;
  BuildCounters* counters;
};

void RecordMove(SearchBlock* block, GameReplay& replay, Move move, int side, int annotation) {
  uint64_t parent_key = block->position.hash_key;
  PlayMove(block, 2, move, side);
  if (block->ply_status[3].rule50_count == 0) block->repetition_count[0] = block->repetition_count[1] = 0;
  block->ply_status[2] = block->ply_status[3];
  uint64_t key = ComputeBookKey(parent_key, block->position.hash_key, side);
  int played = play_count > 127 ? 127 : play_count;
  replay.buffer[replay.entries++] =
      SortEntry{static_cast<uint32_t>(key), static_cast<uint32_t>(key >> 32),
                static_cast<uint8_t>(annotation | replay.result_bits), static_cast<uint8_t>(side << 7 | played)};
  if (replay.entries == sort_buffer_entries) {
    SortAndWriteChunk(replay.buffer, replay.entries, ++replay.chunks);
    replay.progress = "S";
    replay.entries = 0;
    // One chunk stays free for the entries left at the end.
    if (replay.chunks == max_chunks - 1) replay.input_cut = true;
  }
  ShowProgress(replay.counters->moves, &replay.progress);
}

// Replays one game from its first move token; returns the first item after it.
int ReplayGame(SearchBlock* block, FILE* pgn, GameReplay& replay) {
  BuildCounters& counters = *replay.counters;
  SetInitialPosition(block, &block->ply_status[0]);
  block->ply_status[2] = block->ply_status[0];
  int side = 1, move_number = 1, plies = 0;
  int item = 0;
  while (item == 0 && !IsEndItem(item) && !replay.input_cut) {
    char token[command_line_size];
    CopyBoundedText(token, command_line, sizeof token);
    int annotation = 0;
    char* mark = strpbrk(token, "?!");
    if (mark) {
      annotation = ParseAnnotationMask(mark);
      *mark = 0;
    }
    if (!strpbrk(token, "$*")) {
      int move = plies < replay.maxply ? ReadMoveToken(block, token, 2, side) : 0;
      if (move > 0) {
        plies++;
        counters.deepest_ply = std::max(counters.deepest_ply, plies);
        counters.moves++;
        RecordMove(block, replay, static_cast<Move>(move), side, annotation);
        side ^= 1;
        if (side) move_number++;
      } else if (OnlyNumberCharacters(token)) {
      } else if (plies >= replay.maxply) {
        counters.discarded_maxply++;
      } else {
        counters.errors++;
        LogPrint(4095, "ERROR!  move %d: %s is illegal (line %d)\n", move_number, token, ReadPgnItem(pgn, -2));
        item = ReadPgnItem(pgn, -1);
        ShowBoard(stdout, block->position);
        return SkipMoveTokens(pgn, item);
      }
    }
    item = ReadPgnItem(pgn, 0);
  }
  return item;
}

// Phase 1: every move of the games becomes a sort entry; returns the chunk count.
int ParseGames(SearchBlock* block, FILE* pgn, int maxply, BuildCounters& counters) {
  SortEntry* buffer = static_cast<SortEntry*>(malloc(sort_buffer_entries * sizeof(SortEntry)));
  if (!buffer) {
    LogPrint(4095, "Unable to malloc() sort buffer, aborting\n");
    ExitProgram(1);
  }
  // Games before the first Site tag count as drawn.
  GameReplay replay{buffer, 0, 0, maxply, 0x40, false, ".", &counters};
  int item = SkipMoveTokens(pgn, ReadPgnItem(pgn, 0));
  while (item != -1 && !IsEndItem(item) && !replay.input_cut) {
    if (item == 0) {
      item = ReplayGame(block, pgn, replay);
      continue;
    }
    if (strstr(command_line, "Site")) {
      counters.games++;
      replay.result_bits = 0xA0;
    } else if (strstr(command_line, "esult")) {
      static const struct {
        const char* text;
        int bits;
      } results[] = {{"1-0", 0x80}, {"0-1", 0x20}, {"1/2-1/2", 0x40}, {"*", 0xA0}};
      for (const auto& result : results) {
        if (strstr(command_line, result.text)) {
          replay.result_bits = result.bits;
          break;
        }
      }
    }
    item = ReadPgnItem(pgn, 0);
  }
  if (item == -1) LogPrint(4095, "end-of-file reached\n");
  if (replay.input_cut) LogPrint(4095, "ERROR!  too many moves for one book, the rest of the games is not read.\n");
  if (pgn != stdin) fclose(pgn);
  if (replay.entries > 0) SortAndWriteChunk(buffer, replay.entries, ++replay.chunks);
  free(buffer);
  printf("S  <done>\n");
  return replay.chunks;
}

struct MergeKey {
  uint64_t key;
  uint32_t word;
  int occurrences, wins, losses;
};

void StartMergeKey(MergeKey& current, const SortEntry& entry, bool game_counts) {
  current = MergeKey{EntryKey(entry), static_cast<uint32_t>(entry.status) << 24, 1, 0, 0};
  if (!game_counts) current.word |= entry.side_play & 0x7F;
  AddMoverResult(entry, &current.wins, &current.losses);
}

void ReportShortWrite() { LogPrint(4095, "ERROR!  write failed, disk probably full.\n"); }

// Phase 2: folds equal keys and writes clusters, index and version word.
void MergeChunks(FILE* out, int chunks, bool game_counts, int minplay, double win_lose, uint32_t version,
                 BuildCounters& counters) {
  printf("merging sorted files (%d) (100k/dot)\n", chunks);
  uint32_t* index = static_cast<uint32_t*>(malloc(book_index_slots * sizeof(uint32_t)));
  if (!index) {
    LogPrint(4095, "Unable to malloc() index block, aborting\n");
    ExitProgram(1);
  }
  std::fill(index, index + book_index_slots, 0xFFFFFFFFu);
  SortEntry entry;
  bool more = MergeNextRecord(chunks, 1, &entry);
  MergeKey current;
  StartMergeKey(current, entry, game_counts);
  long cluster_start = book_first_cluster;
  int cluster_count = 0;
  if (more) index[BookSlot(current.key)] = static_cast<uint32_t>(cluster_start);
  fseek(out, cluster_start + 4, SEEK_SET);
  const char* progress = ".";
  int merged = 1;
  while (more) {
    more = MergeNextRecord(chunks, 0, &entry);
    if (more) ShowProgress(++merged, &progress);
    if (more && EntryKey(entry) == current.key) {
      current.word |= static_cast<uint32_t>(entry.status) << 24 | (game_counts ? 0 : entry.side_play & 0x7F);
      current.occurrences++;
      AddMoverResult(entry, &current.wins, &current.losses);
      continue;
    }
    if (current.occurrences < minplay) {
      counters.discarded_minplay++;
    } else if (current.losses * win_lose > current.wins) {
      counters.discarded_win_lose++;
    } else {
      cluster_count++;
      counters.longest_cluster = std::max(counters.longest_cluster, cluster_count);
      counters.unique_positions++;
      // The count field has 24 bits.
      if (game_counts) current.word |= static_cast<uint32_t>(std::min(current.occurrences, 0xFFFFFF));
      BookRecord record{current.key, current.word, 0.0f};
      if (WriteBookRecords(out, 1, &record) != 1) ReportShortWrite();
    }
    uint64_t key = more ? EntryKey(entry) : 0;
    if (!more || BookSlot(key) != BookSlot(current.key)) {
      long here = ftell(out);
      fseek(out, cluster_start, SEEK_SET);
      if (!WriteLe32(out, static_cast<uint32_t>(cluster_count))) ReportShortWrite();
      if (!more) break;
      fseek(out, here + 4, SEEK_SET);
      cluster_start = here;
      index[BookSlot(key)] = static_cast<uint32_t>(here);
      cluster_count = 0;
    }
    StartMergeKey(current, entry, game_counts);
  }
  unsigned char bytes[book_index_slots * 4];
  for (int slot = 0; slot < book_index_slots; slot++) memcpy(bytes + 4 * slot, PackLe32(index[slot]), 4);
  fseek(out, 0, SEEK_SET);
  if (fwrite(bytes, 1, sizeof bytes, out) != sizeof bytes) ReportShortWrite();
  fseek(out, 0, SEEK_END);
  if (!WriteLe32(out, version)) ReportShortWrite();
  fflush(out);
  for (int chunk = 1; chunk <= chunks; chunk++) {
    char name[32];
    FormatChunkName(name, sizeof name, chunk);
    remove(name);
  }
  free(index);
}

uint32_t BuilderVersionWord() {
  const char* dot = strchr(version_text, '.');
  return static_cast<uint32_t>(atoi(version_text)) << 16 | static_cast<uint32_t>(dot ? atoi(dot + 1) : 0);
}

int CompareBookKeys(const void* a, const void* b) {
  uint64_t first = EntryKey(*static_cast<const SortEntry*>(a));
  uint64_t second = EntryKey(*static_cast<const SortEntry*>(b));
  return first < second ? -1 : first > second ? 1 : 0;
}

void SortAndWriteChunk(SortEntry* sorted, int n, int chunk_number) {
  std::sort(sorted, sorted + n, [](const SortEntry& a, const SortEntry& b) { return CompareBookKeys(&a, &b) < 0; });
  char name[32];
  FormatChunkName(name, sizeof name, chunk_number);
  FILE* file = fopen(name, "wb+");
  if (!file) {
    printf("ERROR.  unable to open sort output file\n");
    return;
  }
  if (fwrite(sorted, sizeof(SortEntry), static_cast<size_t>(n), file) != static_cast<size_t>(n))
    LogPrint(4095, "ERROR!  write failed, disk probably full.\n");
  fclose(file);
}

int MergeNextRecord(int chunk_count, int init, SortEntry* out) {
  if (init) {
    for (int i = 1; i <= chunk_count; i++) {
      ChunkReader& reader = chunk_readers[i];
      char name[32];
      FormatChunkName(name, sizeof name, i);
      reader.file = fopen(name, "rb");
      if (!reader.file) {
        printf("unable to open sort.%d file, may be too many files open.\n", i);
        ExitProgram(1);
      }
      reader.buffer = static_cast<SortEntry*>(malloc(merge_buffer_entries * sizeof(SortEntry)));
      if (!reader.buffer) {
        printf("out of memory.  aborting. \n");
        ExitProgram(1);
      }
      ReadChunkBlock(reader);
    }
  }
  int best = 0;
  for (int i = 1; i <= chunk_count; i++) {
    const ChunkReader& reader = chunk_readers[i];
    if (reader.left > 0 &&
        (best == 0 || EntryKey(reader.buffer[reader.at]) < EntryKey(chunk_readers[best].buffer[chunk_readers[best].at])))
      best = i;
  }
  if (best == 0) {
    for (int i = 1; i <= chunk_count; i++) {
      fclose(chunk_readers[i].file);
      free(chunk_readers[i].buffer);
      chunk_readers[i] = ChunkReader{};
    }
    *out = SortEntry{};
    return 0;
  }
  ChunkReader& reader = chunk_readers[best];
  *out = reader.buffer[reader.at];
  reader.at++;
  if (--reader.left == 0) ReadChunkBlock(reader);
  return 1;
}

}  // namespace

void BuildBook(SearchBlock* block, const char* output_name, const char* pgn_name, int maxply, int minplay,
               double win_lose) {
  FILE* pgn = fopen(pgn_name, "r");
  if (!pgn) {
    printf("file %s does not exist.\n", pgn_name);
    return;
  }
  ReadPgnItem(nullptr, 0);
  // A start book built here must not take the main book's place.
  bool game_counts = strstr(output_name, "book.bin") != nullptr;
  if (game_counts && book_bin_handle) {
    fclose(book_bin_handle);
    book_bin_handle = nullptr;
  }
  FILE* out = fopen(output_name, "wb+");
  printf("parsing pgn move file (100k moves/dot)\n");
  uint32_t start = ClockCentiseconds();
  if (!out) {
    LogPrint(4095, "ERROR!  unable to create book file %s.\n", output_name);
    fclose(pgn);
    ResetBoardAfterBuild(block);
    return;
  }
  if (game_counts) {
    book_bin_handle = out;
    book_bin_writable = 1;
  }
  BuildCounters counters{};
  int chunks = ParseGames(block, pgn, maxply, counters);
  if (counters.moves == 0) {
    LogPrint(4095, "ERROR - empty input PGN file\n");
  } else {
    MergeChunks(out, chunks, game_counts, minplay, win_lose, BuilderVersionWord(), counters);
    LogPrint(4095, "\n\nparsed %d moves (%d games).\n", counters.moves, counters.games);
    LogPrint(4095, "found %d errors during parsing.\n", counters.errors);
    LogPrint(4095, "discarded %d moves (maxply=%d).\n", counters.discarded_maxply, maxply);
    LogPrint(4095, "discarded %d moves (minplayed=%d).\n", counters.discarded_minplay, minplay);
    LogPrint(4095, "discarded %d moves (win/lose=%.1f%%).\n", counters.discarded_win_lose, win_lose * 100);
    LogPrint(4095, "book contains %d unique positions.\n", counters.unique_positions);
    LogPrint(4095, "deepest book line was %d plies.\n", counters.deepest_ply);
    LogPrint(4095, "longest cluster of moves was %d.\n", counters.longest_cluster);
    LogPrint(4095, "time used:  %s elapsed.\n", FormatTimeWide(ClockCentiseconds() - start));
  }
  if (!game_counts) fclose(out);
  ResetBoardAfterBuild(block);
}
