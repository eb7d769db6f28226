// Opening book and learning: book files, move choice, builder and learning.
#pragma once
#include <cstdint>
#include <cstdio>

struct SearchBlock;

extern FILE* book_bin_handle;
extern FILE* books_bin_handle;
extern FILE* start_book;
extern FILE* bookc_bin_handle;
// book.bin was opened for writing: learning may rewrite it.
extern int book_bin_writable;

// Opens the three book files of the book directory and rejects a book.bin of
// an older format.
void OpenBookFiles();
// Makes book the start book; a special player's book it replaces is closed.
void UseStartBook(FILE* book);
// Makes the book file at path the start book, keeping the one open when it is
// that file; 0 when it cannot be opened (the start book stays).
int OpenPlayerBook(const char* path);
// 1 when a book.bin trailer names version 20.17 or later.
int BookVersionIsUsable(FILE* book);
// 1 when book.bin is long enough for its index and trailer; otherwise says so.
int BookFileIsWhole(FILE* book);

// ---- Records and keys --------------------------------------------------
// One move out of one position: 16 bytes on disk, little-endian.
struct BookRecord {
  uint64_t position_key;
  uint32_t status_played;  // status byte in bits 24-31, count in bits 0-23
  float learn;             // pawns, from white's point of view
};
constexpr int book_record_bytes = 16;
constexpr int book_record_capacity = 8000;
constexpr int book_index_slots = 32768;
constexpr long book_first_cluster = 0x20000;
extern BookRecord book_records[book_record_capacity];

uint32_t UnpackLe32(const unsigned char* bytes);
uint64_t UnpackLe64(const unsigned char* bytes);
float UnpackLeFloat(const unsigned char* bytes);
// Each writes into one shared 8-byte buffer and returns it.
unsigned char* PackLe32(uint32_t value);
unsigned char* PackLe64(uint64_t value);
unsigned char* PackLeFloat(float value);
// Both work at the file's position; the reader returns the records it could read.
int ReadBookRecords(FILE* file, int n, BookRecord* destination);
int WriteBookRecords(FILE* file, int n, const BookRecord* records);
// Writes one little-endian word at the file's position; 1 when it was written whole.
int WriteLe32(FILE* file, uint32_t value);

// The key of the move by side from the position keyed parent to the one keyed child.
uint64_t ComputeBookKey(uint64_t parent_key, uint64_t child_key, int side);
inline int BookSlot(uint64_t key) { return static_cast<int>(key >> 49); }
// The cluster offset of the position's slot; 0 or below when it has none.
int32_t ReadClusterOffset(FILE* book, uint64_t hash_key);
// The record count of the cluster at offset, the file left at its first record,
// once the cluster is known to lie after the index, to hold at most capacity
// records and to end before the version trailer; -1 (reported) when not.
int64_t ReadClusterCount(FILE* book, int32_t offset, int64_t capacity);
// 1 when every one of the n records is a move out of a position of the slot; else reports the cluster at offset.
int RecordsBelongToSlot(const BookRecord* records, int n, int slot, int32_t offset);
// Reads the cluster at offset into destination (capacity records) and returns
// its record count; a cluster that cannot be read whole reports the damage and gives 0.
int ReadBookCluster(FILE* book, int32_t offset, BookRecord* destination, int capacity);
// Index of the record with the key among the first n, or -1.
int FindBookRecord(const BookRecord* records, int n, uint64_t key);

// ---- Move choice -------------------------------------------------------
extern int book_random_mode;
extern int book_mask_accept;
extern int book_mask_reject;
extern int book_trigger;
extern float book_weight_frequency;
extern float book_weight_learned;
extern float book_weight_static;
extern int show_book_stats;

// 1 when the books give a move for the root: it is left in the block's pv_lines[1].
int ChooseBookMove(SearchBlock* block, int wtm, int root_list_ready);
// 1 when the move just made at ply 1 repeats a position or reaches the fifty-move count.
int BookMoveRepeats(SearchBlock* block, int ply, int side);
// The most popular book reply of side to the move made at ply 1; 0 when none.
uint32_t PickPonderMoveFromBook(SearchBlock* block, int side);

// Left by the last book probe for book learning.
extern int learn_cluster_offset;
extern int learn_choice_count;
extern uint64_t learn_book_key;

// ---- Builder and settings ----------------------------------------------
// The "book" command and the "<name> create" form; words[0] is the command word.
void BookCommand(SearchBlock* block, int word_count, char (*words)[128]);
// Annotation marks of a move text: ?? 0x01, ? 0x02, = 0x04, ! 0x08, !! 0x10.
int ParseAnnotationMask(const char* text);
// Builds the book file output_name from the games of pgn_name.
void BuildBook(SearchBlock* block, const char* output_name, const char* pgn_name, int maxply, int minplay,
               double win_lose);
// Closes every open book file, each once.
void CloseBookFiles();

// ---- Learning ----------------------------------------------------------
extern int engine_elo;
extern int opponent_elo;
extern int learn_search_values[10];
extern int learn_search_depths[10];
// Book learning and result learning. mode 0 records a search, 1 learns from
// the book line now, 2 learns the game's result; given 1 takes value as it is.
void LearnBook(SearchBlock* block, int wtm, int value, int depth, int given, int mode);
int ComputeLearnValue(int score, int depth, int rating_difference, int losing);
// Sets every learned value of the book to 0; 1 when the whole book was rewritten.
int ClearLearnedValues(FILE* book);
