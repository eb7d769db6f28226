// Endgame tablebases: the table list, registration of table files, the material
// trie, the index functions, compressed files, the block cache and the probe.
#pragma once
#include <cstdint>
#include <cstdio>

#include "board/board.h"

// ---- Table list and descriptors ----------------------------------------
constexpr int table_count = 440;
constexpr int max_chunks = 18;
constexpr int cache_bucket_count = 32;
constexpr int tb_block_size = 8192;

// Flag bits of table_flags.
constexpr uint32_t symmetric = 1;
constexpr uint32_t wide_entries = 2;
constexpr uint32_t split_files = 4;

// Position to index of one table side: the table's white and black men in
// SquareLists (slots 0-2 pawns, 3-5 knights, 6-8 bishops, 9-11 rooks, 12-14
// queens, 15 king), the en-passant square (127 none) and whether the table's
// colours are the board's swapped.
using IndexFunction = uint64_t (*)(const int* white_squares, const int* black_squares, int ep_square, int invert);
constexpr int square_list_size = 16;
constexpr int no_ep_square = 127;
// What an index function gives for a placement no file holds.
constexpr uint64_t no_table_index = ~0ull;

struct CacheSlot;
struct TableDecoder;
struct CacheBucket {
  int32_t bucket_lock;
  CacheSlot* chain_head;
};

// Per-side arrays: 0 white to move (".nbw"), 1 black to move (".nbb").
struct TableDescriptor {
  int32_t table_number;
  uint32_t table_flags;
  IndexFunction index_function[2];
  char table_name[8];
  uint64_t entry_count[2];
  char* file_path[2][max_chunks];
  int32_t file_lock[2];
  FILE* file_handle[2][max_chunks];
  TableDecoder* table_decoder[2][max_chunks];
  CacheBucket* cache_buckets[2];
};
extern TableDescriptor table_descriptors[table_count + 1];

uint64_t ComputeTableIndex(int table, int side, const int* white_squares, const int* black_squares, int ep_square,
                           int invert);
template <int table, int side>
uint64_t TableIndex(const int* white_squares, const int* black_squares, int ep_square, int invert) {
  return ComputeTableIndex(table, side, white_squares, black_squares, ep_square, invert);
}

// ---- Index support tables ----------------------------------------------
constexpr int16_t no_king_pair = 4000;
extern const int16_t (&pawn_king_pair_index)[64][64];
extern const int16_t (&king_pair_index)[64][64];
extern const int32_t (&file_mirror_xor)[64];
extern const int32_t (&quadrant_xor)[64];
extern const uint8_t (&triangle_mask)[64];
extern const uint8_t (&off_diagonal)[64];
extern const uint8_t (&on_or_above_diagonal)[64];
extern const int32_t (&transpose_square)[64];
extern const int32_t invert_xor[2];

// Built once by BuildIndexOffsetTables. Kinds: 0 pawn without condition, 1 pawn
// of the side to move, 2..5 knight, bishop, rook, queen.
extern uint8_t* square_numbering[6];
extern uint8_t square_count[6][64];
// A set of one to three kinds, sorted high to low, as a key of the offset tables.
int KindSetKey(int count, const int* kinds);
int32_t* PawnGroupOffsets(int set_key);
int32_t PawnGroupTotal(int set_key);
int32_t* GroupOffsets(int set_key);
int32_t GroupTotal(int set_key);
void BuildSquareNumbering(int kind, uint8_t* numbering, uint8_t* counts);
void BuildIndexOffsetTables();
// The men of every table by colour and kind, read once from the names for the index functions.
void ParseTableMaterials();
// Men of one kind as one number: numbers sorted ascending, u + comb2(v) + comb3(w).
inline uint64_t Comb2(uint64_t p) { return p * (p - 1) / 2; }
inline uint64_t Comb3(uint64_t p) { return p * (p - 1) * (p - 2) / 6; }

// ---- Material trie -----------------------------------------------------
// Counts in the order white pawns, knights, bishops, rooks, queens, then black.
void BuildMaterialTrie();
int CountPieceLetters(int* counts, const char* text);
void ParseMaterialName(int* counts, const char* name);
int StoreMaterialKey(int value, const int* counts);
int RegisterMaterial(const TableDescriptor* descriptor);
int LookupMaterialKey(const int* counts);

// ---- Registration ------------------------------------------------------
extern int compressed_file_count;
extern int tb_index_bytes;
int InitTablebases(const char* path_list);
int RegisterTableFiles(const char* directory, int table, int side);
int RegisterTableChunk(const char* directory, int table, int side, int chunk);
// The size counts entries of entry_bytes bytes each, as do the acceptable sizes it reports.
void CheckTableSize(int table, int side, int chunk, uint64_t size, const char* path, int entry_bytes = 1);
void CloseTableFiles();
void* AllocOrDie(size_t bytes);
// Number of chunk files of a table side; 0 when it has no entries.
int CountTableChunks(int table, int side);
// Prints a registration error and ends the program.
[[noreturn]] void FailRegistration(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- Compressed files and the block decoder ----------------------------
constexpr int decode_pool_size = 8;
constexpr int decode_workspace_bytes = 8256;
constexpr uint32_t workspace_valid_tag = 0x79a3f29d;
constexpr uint32_t compressed_format_tag = 0x004001F5;
constexpr int huffman_lookup_bits = 13;
constexpr int huffman_symbols = 1024;
extern const unsigned char compressor_banner[64];
// Error kinds of a code (location * 256 + kind).
enum DecodeErrorKind { error_read = 2, error_memory = 5, error_broken = 6, error_argument = 7 };

struct TableDecoder {
  int16_t huffman_table[(1 << huffman_lookup_bits) + 2 * huffman_symbols];
  int32_t distances[24];
  int32_t block_size;
  int32_t last_block_length;
  int32_t block_count;
  // File position of every block, and the end of the data after the last.
  uint32_t* block_offsets;
};

// The 64-byte state of a workspace; its input area follows it.
struct DecodeWorkspace {
  uint32_t workspace_tag;
  int32_t plain_length;
  int32_t packed_length;
  int32_t bit_count;
  uint8_t* output_area;
  uint8_t* out_cursor;
  const uint8_t* in_cursor;
  const uint8_t* in_end;
  uint32_t bit_window;
  int32_t current_block;
  int32_t output_complete;
  int32_t spare;
  uint8_t* InputArea() { return reinterpret_cast<uint8_t*>(this) + 64; }
};
static_assert(sizeof(DecodeWorkspace) == 64);

struct BitReader {
  const uint8_t* cursor;
  const uint8_t* end;  // bytes past it read as 0
  uint32_t bit_window;
  int32_t bit_count;
};
void StartBitReader(BitReader* reader, const uint8_t* start, const uint8_t* end);
uint32_t TakeBits(BitReader* reader, int count);

extern DecodeWorkspace* decode_pool[decode_pool_size];
extern int32_t pool_lock;
extern uint32_t crc_table[256];
void InitCrcTable();
uint32_t ComputeCrc(const uint8_t* bytes, size_t length);
int ReadCodeLengths(BitReader* reader, uint8_t* lengths, int count);
int BuildHuffmanTable(int16_t* table, const uint8_t* lengths, int count, int lookup_bits);
int DecodeSymbol(const int16_t* table, int lookup_bits, BitReader* reader);
int ReadCompressedHeader(TableDecoder** place, FILE* file);
void FreeTableDecoder(TableDecoder* decoder);
int NewDecodeWorkspace(DecodeWorkspace** entry);
int ResetDecodeWorkspace(DecodeWorkspace* workspace, uint8_t* output_area);
int FetchCompressedBlock(DecodeWorkspace* workspace, const TableDecoder* decoder, FILE* file, int block);
uint32_t BlockOffset(const TableDecoder* decoder, int block);
int DecodeBlock(DecodeWorkspace* workspace, const TableDecoder* decoder, int length);
int DecodeBlockData(const TableDecoder* decoder, DecodeWorkspace* workspace, uint8_t* output_end);

// ---- Block cache -------------------------------------------------------
constexpr int cache_slot_bytes = 8260;
constexpr int cache_data_bytes = 8228;
constexpr int entry_not_available = 32767;
struct CacheSlot {
  int32_t slot_table;
  int32_t slot_side;
  int32_t slot_block;
  CacheSlot* lru_next;
  CacheSlot* lru_prev;
  CacheSlot* bucket_next;
  CacheSlot* bucket_prev;
  uint8_t* slot_data;
};
extern uint32_t cache_slot_count;
extern int32_t lru_lock;
int SetCacheMemory(void* buffer, size_t bytes);
void ResetCache();
int ReadCachedEntry(int table, int side, int block, int offset);
// Counts of blocks read from files since start-up (hits do not count).
extern uint64_t cache_block_reads;

// ---- Probe -------------------------------------------------------------
// Most men of any table found; 0 while no tables are open.
extern int tb_max_pieces;
extern int tb_ready;
extern uint64_t tb_cache_bytes;
extern void* tb_cache_buffer;

// 1 and the score (search scale, not yet shifted by ply) when a table covers the position; else 0.
int ProbeTablebase(SearchBlock* block, int ply, int wtm, int* score);
int IsTableAvailable(int table, int side);
IndexFunction GetTableIndexFunction(int table, int side);
int ReadTableValue(int table, int side, uint64_t index);
// One-byte code of a table file to its tablebase value.
int DecodeByteValue(int code);
// Fills a SquareList from the men of one colour of the position.
void FillSquareList(SearchBlock* block, int side, int* squares);

// ---- Tablebase line ----------------------------------------------------
void ShowTablebaseLine(SearchBlock* block, int wtm);
