// The probe: material to table, position to index, the stored value through
// the block cache, and that value on the search's scale.
#include "driver/driver.h"
#include "egtb/egtb.h"

// Answers a position from the tables. ProbeTablebase counts the men, looks up the signed table
// number, swaps the sides if it is negative, and lets the table's index function turn the square
// lists into an index. ReadTableValue fetches the entry through the cache and brings one-byte and
// two-byte tables to a common scale. Missing material, files or entries all end in a return of 0
// with the score untouched.
int tb_max_pieces = 0;

namespace {

constexpr int kppkp_table = 36;
// Mated in 127 moves, which the one-byte code of this file cannot hold.
constexpr uint64_t kppkp_long_losses[7] = {71071628, 67775659, 59592489, 56858640, 56849992, 56811076, 56802428};

}  // namespace

// Each kind owns three slots, filled from its highest square down, and the king sits in slot 15.
// Unused slots are not written, so the caller must clear the list first.
void FillSquareList(SearchBlock* block, int side, int* squares) {
  const Position& position = block->position;
  for (int kind = pawn; kind <= queen; kind++) {
    uint64_t set = position.sets[side][kind];
    for (int slot = 0; set && slot < 3; slot++) {
      int square = HighestSetBit(set);
      squares[(kind - 1) * 3 + slot] = square;
      set &= ~(1ull << square);
    }
  }
  squares[15] = side ? position.white_king : position.black_king;
}

// Codes 1 to 126 give wins of 32641 to 32766, and -1 to -126 the matching losses. The two lowest
// codes extend each range by one step: -128 is the win 32640, -127 the loss -32640.
int DecodeByteValue(int code) {
  if (code == 0) return 0;
  if (code == 127) return entry_not_available;
  if (code == -128) return 32640;
  if (code == -127) return -32640;
  return code > 0 ? 32640 + code : code - 32640;
}

// One registered chunk is enough, so a later read can still come back as not available.
int IsTableAvailable(int table, int side) {
  const TableDescriptor& descriptor = table_descriptors[table];
  if (descriptor.table_flags & symmetric) side = 0;
  int chunks = CountTableChunks(table, side);
  for (int chunk = 0; chunk < chunks; chunk++)
    if (descriptor.file_path[side][chunk]) return 1;
  return 0;
}

IndexFunction GetTableIndexFunction(int table, int side) { return table_descriptors[table].index_function[side]; }

int ReadTableValue(int table, int side, uint64_t index) {
  const TableDescriptor& descriptor = table_descriptors[table];
  if (descriptor.table_flags & symmetric) side = 0;
  if (cache_slot_count == 0 || !descriptor.cache_buckets[side]) return entry_not_available;
  // Past the last entry the file holds nothing (and a block's tail holds stale bytes).
  if (index >= descriptor.entry_count[side]) return entry_not_available;
  if (descriptor.table_flags & wide_entries) {
    // A block holds 4096 two-byte entries, low byte first: index 5000 is entry 904 of block 1,
    // bytes 1808 and 1809. Only the high byte carries the sign, hence the mask on the low one.
    int block = static_cast<int>(index >> 12), k = static_cast<int>(index & 4095);
    int low = ReadCachedEntry(table, side, block, 2 * k);
    if (low == entry_not_available) return entry_not_available;
    int high = ReadCachedEntry(table, side, block, 2 * k + 1);
    if (high == entry_not_available) return entry_not_available;
    return (low & 255) + 256 * high;
  }
  if (table == kppkp_table && side == 1)
    for (uint64_t loss : kppkp_long_losses)
      if (index == loss) return -32639;
  int code = ReadCachedEntry(table, side, static_cast<int>(index >> 13), static_cast<int>(index & 8191));
  return code == entry_not_available ? entry_not_available : DecodeByteValue(code);
}

int ProbeTablebase(SearchBlock* block, int ply, int wtm, int* score) {
  const Position& position = block->position;
  int counts[10];
  for (int colour = 0; colour < 2; colour++)
    for (int kind = pawn; kind <= queen; kind++)
      counts[colour * 5 + kind - 1] = CountSetBits(position.sets[1 - colour][kind]);
  int entry = LookupMaterialKey(counts);
  if (entry == 0) return 0;
  int white_list[square_list_size] = {}, black_list[square_list_size] = {};
  FillSquareList(block, 1, white_list);
  FillSquareList(block, 0, black_list);
  int table = entry > 0 ? entry : -entry;
  const int* white_squares = entry > 0 ? white_list : black_list;
  const int* black_squares = entry > 0 ? black_list : white_list;
  // Side 0 means that the table's own white is to move. With a negative entry and Black to move
  // both tests are false, they agree, and side is 0.
  int side = (entry > 0) == (wtm == 1) ? 0 : 1;
  int invert = entry < 0;
  if (!IsTableAvailable(table, side)) return 0;
  int ep_square = block->ply_status[ply].enpassant_square;
  if (ep_square == 0) ep_square = no_ep_square;
  uint64_t index = table_descriptors[table].index_function[side](white_squares, black_squares, ep_square, invert);
  int value = ReadTableValue(table, side, index);
  if (value == entry_not_available) return 0;
  // Brings both signs to the search's mate scale: 32766 stays 32766, 32640 becomes 32514, and
  // -32766 becomes -32768, mated on the spot.
  if (value > 0)
    *score = 2 * value - 32766;
  else if (value < 0)
    *score = 2 * value + 32764;
  else
    *score = engine_state->draw_value[wtm];
  return 1;
}
