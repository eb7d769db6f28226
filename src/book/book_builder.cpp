// Builds a book file from PGN games: replay every game, sort the moves in
// chunk files, then merge them into the clustered, indexed book.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "driver/driver.h"
#include "platform/files.h"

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
// Writes the chunk file, made new; 0 on success, else (reported) no file of it is left.
int SortAndWriteChunk(SortEntry* sorted, int n, int chunk_number);
// The next entry in key order over all chunk files: 1 one was taken, 0 none is
// left, -1 (reported, with init) the chunk files could not be opened.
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

// Only the chunks this build made: a file of that name it found stays the user's.
void RemoveChunkFiles(int chunk_count) {
  for (int chunk = 1; chunk <= chunk_count; chunk++) {
    char name[32];
    FormatChunkName(name, sizeof name, chunk);
    remove(name);
  }
}

void CloseChunkReaders(int chunk_count) {
  for (int i = 1; i <= chunk_count; i++) {
    if (chunk_readers[i].file) fclose(chunk_readers[i].file);
    free(chunk_readers[i].buffer);
    chunk_readers[i] = ChunkReader{};
  }
}

void ShowProgress(int count, const char** progress) {
  if (count % progress_step) return;
  printf("%s", *progress);
  *progress = ".";
  if (count % progress_line_step == 0) printf(" (%dk)\n", count / 1000);
  fflush(stdout);
}

// The start of a game's replay: its FEN tag's position, set up as "setboard"
// would but with the game being played keeping its record, or the normal
// start. A FEN that is refused leaves the normal start too.
void SetUpReplayStart(SearchBlock* block) {
  start_fen[0] = 0;
  if (!pgn_game_fen) {
    SetInitialPosition(block, &block->ply_status[0]);
    return;
  }
  static char words[token_buffers][token_size];
  const char* fields[token_buffers];
  int count = SplitLine(pgn_fen_tag, words, " \t;=");
  for (int i = 0; i < count; i++) fields[i] = words[i];
  LoadFenPosition(block, &block->ply_status[0], count, fields, 0);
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

// Skips to the first item that is not a move token of the game.
int SkipMoveTokens(FILE* pgn, int item, int game) {
  while (item == 0 && !IsEndItem(item) && game == pgn_game_number) item = ReadPgnItem(pgn, 0);
  return item;
}

struct GameReplay {
  SortEntry* buffer;
  int entries;
  int chunks;
  int maxply;
  int result_bits;
  bool input_cut;
  bool chunk_failed;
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
    if (SortAndWriteChunk(replay.buffer, replay.entries, replay.chunks + 1) != 0) {
      replay.chunk_failed = true;
      return;
    }
    replay.chunks++;
    replay.progress = "S";
    replay.entries = 0;
    // One chunk stays free for the entries left at the end.
    if (replay.chunks == max_chunks - 1) replay.input_cut = true;
  }
  ShowProgress(replay.counters->moves, &replay.progress);
}

bool ReplayStopped(const GameReplay& replay) { return replay.input_cut || replay.chunk_failed; }

// Replays one game from its first move token; returns the first item after it.
int ReplayGame(SearchBlock* block, FILE* pgn, GameReplay& replay) {
  BuildCounters& counters = *replay.counters;
  SetUpReplayStart(block);
  block->ply_status[2] = block->ply_status[0];
  int side = wtm, move_number = 1, plies = 0;
  int game = pgn_game_number;
  int item = 0;
  // The tags of the next game end this one.
  while (item == 0 && !IsEndItem(item) && !ReplayStopped(replay) && game == pgn_game_number) {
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
      if (plies < replay.maxply && PlayPassToken(block, token, 2, side)) {
        // The half-move is the game's, but no move of the book.
        plies++;
        side ^= 1;
        if (side) move_number++;
      } else if (move > 0) {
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
        return SkipMoveTokens(pgn, item, game);
      }
    }
    item = ReadPgnItem(pgn, 0);
  }
  return item;
}

// Phase 1: every move of the games becomes a sort entry in the chunk files
// (their count left in chunks); false when a chunk could not be written.
bool ParseGames(SearchBlock* block, FILE* pgn, SortEntry* buffer, int maxply, BuildCounters& counters, int* chunks) {
  // Games before the first Site tag count as drawn.
  GameReplay replay{buffer, 0, 0, maxply, 0x40, false, false, ".", &counters};
  int item = ReadPgnItem(pgn, 0);
  item = SkipMoveTokens(pgn, item, 0);
  while (item != -1 && !IsEndItem(item) && !ReplayStopped(replay)) {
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
  // A file that failed part of the way would build a book of some of its games.
  bool unreadable = ReportReadFailure(pgn);
  if (pgn != stdin) fclose(pgn);
  if (!replay.chunk_failed && replay.entries > 0) {
    if (SortAndWriteChunk(buffer, replay.entries, replay.chunks + 1) == 0)
      replay.chunks++;
    else
      replay.chunk_failed = true;
  }
  printf("S  <done>\n");
  *chunks = replay.chunks;
  return !replay.chunk_failed && !unreadable;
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

// The same move from another game: marks and results add up; of two start-book
// percentages the larger holds (OR-ing them would invent a third).
void FoldMergeKey(MergeKey& current, const SortEntry& entry, bool game_counts) {
  current.word |= static_cast<uint32_t>(entry.status) << 24;
  if (!game_counts) {
    uint32_t percent = std::max(current.word & 0x7Fu, static_cast<uint32_t>(entry.side_play & 0x7F));
    current.word = (current.word & 0xFF000000u) | percent;
  }
  current.occurrences++;
  AddMoverResult(entry, &current.wins, &current.losses);
}

void ReportShortWrite() { LogPrint(4095, "ERROR!  write failed, disk probably full.\n"); }

// Phase 2: folds equal keys and writes clusters, index and version word; 0
// when every byte reached the file, -1 (reported) otherwise.
int MergeChunks(FILE* out, uint32_t* index, int chunks, bool game_counts, int minplay, double win_lose,
                uint32_t version, BuildCounters& counters) {
  printf("merging sorted files (%d) (100k/dot)\n", chunks);
  std::fill(index, index + book_index_slots, 0xFFFFFFFFu);
  SortEntry entry;
  int taken = MergeNextRecord(chunks, 1, &entry);
  if (taken < 0) return -1;
  bool more = taken > 0;
  MergeKey current;
  StartMergeKey(current, entry, game_counts);
  long cluster_start = book_first_cluster;
  int cluster_count = 0;
  if (more) index[BookSlot(current.key)] = static_cast<uint32_t>(cluster_start);
  bool written = fseek(out, cluster_start + 4, SEEK_SET) == 0;
  const char* progress = ".";
  int merged = 1;
  while (more && written) {
    more = MergeNextRecord(chunks, 0, &entry) > 0;
    if (more) ShowProgress(++merged, &progress);
    if (more && EntryKey(entry) == current.key) {
      FoldMergeKey(current, entry, game_counts);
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
      written = WriteBookRecords(out, 1, &record) == 1;
    }
    uint64_t key = more ? EntryKey(entry) : 0;
    if (written && (!more || BookSlot(key) != BookSlot(current.key))) {
      long here = ftell(out);
      written = here > 0 && fseek(out, cluster_start, SEEK_SET) == 0 &&
                WriteLe32(out, static_cast<uint32_t>(cluster_count));
      if (!more) break;
      written = written && fseek(out, here + 4, SEEK_SET) == 0;
      cluster_start = here;
      index[BookSlot(key)] = static_cast<uint32_t>(here);
      cluster_count = 0;
    }
    StartMergeKey(current, entry, game_counts);
  }
  // A write that failed leaves the merge unfinished.
  if (more) CloseChunkReaders(chunks);
  static unsigned char bytes[book_index_slots * 4];
  for (int slot = 0; slot < book_index_slots; slot++) memcpy(bytes + 4 * slot, PackLe32(index[slot]), 4);
  written = written && fseek(out, 0, SEEK_SET) == 0 && fwrite(bytes, 1, sizeof bytes, out) == sizeof bytes;
  written = written && fseek(out, 0, SEEK_END) == 0 && WriteLe32(out, version);
  if (written) return 0;
  ReportShortWrite();
  return -1;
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

int SortAndWriteChunk(SortEntry* sorted, int n, int chunk_number) {
  std::sort(sorted, sorted + n, [](const SortEntry& a, const SortEntry& b) { return CompareBookKeys(&a, &b) < 0; });
  char name[32];
  FormatChunkName(name, sizeof name, chunk_number);
  // Made new: whatever already has the name is not the build's to overwrite.
  FILE* file = CreateNewFileExclusively(name);
  if (!file) {
    printf("ERROR.  unable to open sort output file\n");
    LogPrint(4095, "ERROR!  %s already exists or cannot be created.\n", name);
    return -1;
  }
  bool whole = fwrite(sorted, sizeof(SortEntry), static_cast<size_t>(n), file) == static_cast<size_t>(n);
  if (CloseWrittenFile(file) != 0) whole = false;
  if (whole) return 0;
  ReportShortWrite();
  remove(name);
  return -1;
}

int MergeNextRecord(int chunk_count, int init, SortEntry* out) {
  *out = SortEntry{};
  if (init) {
    for (int i = 1; i <= chunk_count; i++) {
      ChunkReader& reader = chunk_readers[i];
      char name[32];
      FormatChunkName(name, sizeof name, i);
      reader.file = fopen(name, "rb");
      reader.buffer = static_cast<SortEntry*>(malloc(merge_buffer_entries * sizeof(SortEntry)));
      if (!reader.file || !reader.buffer) {
        if (!reader.file)
          printf("unable to open sort.%d file, may be too many files open.\n", i);
        else
          printf("out of memory.  aborting. \n");
        CloseChunkReaders(i);
        return -1;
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
    CloseChunkReaders(chunk_count);
    return 0;
  }
  ChunkReader& reader = chunk_readers[best];
  *out = reader.buffer[reader.at];
  reader.at++;
  if (--reader.left == 0) ReadChunkBlock(reader);
  return 1;
}

// The open books that are the file about to be replaced, found while its
// name still leads to the old file.
struct ReplacedBooks {
  bool main, start, books, bookc;
};

ReplacedBooks FindReplacedBooks(const char* name, bool game_counts) {
  // A main book built stays the main book, whatever file it replaced.
  return {game_counts || FileIsOpenAt(book_bin_handle, name), FileIsOpenAt(start_book, name) != 0,
          FileIsOpenAt(books_bin_handle, name) != 0, FileIsOpenAt(bookc_bin_handle, name) != 0};
}

// An open book that was replaced reads the new file.
void ReopenBook(FILE** handle, const char* name) {
  FILE* old = *handle;
  FILE* fresh = fopen(name, "rb");
  if (start_book == old) start_book = fresh;
  if (old) fclose(old);
  *handle = fresh;
}

void OpenBuiltBook(const char* name, const ReplacedBooks& replaced) {
  if (replaced.main) {
    if (book_bin_handle) fclose(book_bin_handle);
    book_bin_handle = fopen(name, "rb+");
    book_bin_writable = book_bin_handle != nullptr;
    if (!book_bin_handle) book_bin_handle = fopen(name, "rb");
  }
  FILE* start = start_book;
  if (replaced.books) ReopenBook(&books_bin_handle, name);
  if (replaced.bookc) ReopenBook(&bookc_bin_handle, name);
  // A special player's book, open on its own.
  if (replaced.start && start_book == start) ReopenBook(&start_book, name);
}

void ShowBuildSummary(const BuildCounters& counters, int maxply, int minplay, double win_lose, uint32_t start) {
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

}  // namespace

static void BuildBookFromGames(SearchBlock* block, const char* output_name, const char* pgn_name, int maxply,
                               int minplay, double win_lose) {
  FILE* pgn = OpenFileToRead(pgn_name);
  if (!pgn) {
    printf("file %s does not exist.\n", pgn_name);
    return;
  }
  if (RefuseUnreadableFile(pgn)) return;
  // The open books are this command's to replace; the engine's other open files are not.
  if (RefuseOpenEngineFile(output_name, false)) {
    fclose(pgn);
    return;
  }
  ReadPgnItem(nullptr, 0);
  // A start book built here must not take the main book's place.
  bool game_counts = strstr(output_name, "book.bin") != nullptr;
  // Taken before any file is made, so that running out of memory leaves none behind.
  SortEntry* buffer = static_cast<SortEntry*>(malloc(sort_buffer_entries * sizeof(SortEntry)));
  if (!buffer) {
    LogPrint(4095, "Unable to malloc() sort buffer, aborting\n");
    ExitProgram(1);
  }
  uint32_t* index = static_cast<uint32_t*>(malloc(book_index_slots * sizeof(uint32_t)));
  if (!index) {
    LogPrint(4095, "Unable to malloc() index block, aborting\n");
    ExitProgram(1);
  }
  printf("parsing pgn move file (100k moves/dot)\n");
  uint32_t start = ClockCentiseconds();
  BuildCounters counters{};
  int chunks = 0;
  bool built = ParseGames(block, pgn, buffer, maxply, counters, &chunks);
  if (built && counters.moves == 0) {
    LogPrint(4095, "ERROR - empty input PGN file\n");
    built = false;
  }
  // Made only once there is a book to write, for where the target must be
  // written in place (a device, or a link with no room for a new file beside
  // the file it leads to); elsewhere the old book stays in place and in use
  // until the new one is complete.
  ReplacementFile replacement{};
  bool opened = built && OpenReplacementFile(&replacement, output_name) == 0;
  if (built && !opened) {
    LogPrint(4095, "ERROR!  unable to create book file %s.\n", output_name);
    built = false;
  }
  ReplacedBooks replaced = FindReplacedBooks(output_name, game_counts);
  if (opened)
    built = MergeChunks(replacement.file, index, chunks, game_counts, minplay, win_lose, BuilderVersionWord(),
                        counters) == 0;
  RemoveChunkFiles(chunks);
  free(buffer);
  free(index);
  if (opened && !built) {
    AbandonReplacementFile(&replacement);
  } else if (opened && CommitReplacementFile(&replacement) != 0) {
    ReportShortWrite();
    built = false;
  }
  if (built) {
    OpenBuiltBook(output_name, replaced);
    ShowBuildSummary(counters, maxply, minplay, win_lose, start);
  } else if (opened && replacement.direct) {
    LogPrint(4095, "ERROR!  book not built, %s is incomplete.\n", output_name);
  } else {
    LogPrint(4095, "ERROR!  book not built, %s left as it was.\n", output_name);
  }
}

void BuildBook(SearchBlock* block, const char* output_name, const char* pgn_name, int maxply, int minplay,
               double win_lose) {
  // The book's games are read for their moves: the game being played keeps
  // its names, result, board and record.
  GameTags kept;
  KeepGameTags(&kept);
  GameBoard game;
  KeepGameBoard(block, &game);
  // Each game's FEN tag is set up when its moves begin, never as a "setboard" of the game being played.
  pgn_keep_fen_tag = 1;
  pgn_fen_tag[0] = 0;
  BuildBookFromGames(block, output_name, pgn_name, maxply, minplay, win_lose);
  pgn_keep_fen_tag = 0;
  pgn_fen_tag[0] = 0;
  RestoreGameBoard(block, game);
  PutBackGameTags(kept);
}
