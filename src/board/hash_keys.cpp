/*
 * Draws the random keys for position hashing and computes a position's keys and material balance
 * from scratch. NextRandom seeds itself on first use, DrawKey joins two of its words, and
 * DrawHashKeys fills the key tables. DrawHashKeys must run before ComputePositionKeys, which XORs
 * the entries that apply to the board and ply status.
 */
#include "board/board.h"
#include "eval/eval.h"
#include "search/search.h"

uint64_t piece_keys[2][7][64];
uint64_t castle_keys[2][2];
uint64_t ep_keys[65];
uint64_t book_side_keys[2];

uint32_t random_state[55];
int random_index_i, random_index_j;
int random_unseeded = 1;

// Fixed so that every build draws the same keys: book files are keyed by them.
static const uint32_t random_seed_words[55] = {
    0x5414d5f4, 0xb3935330, 0xd0773e27, 0xac62a182, 0x5db20c92, 0xc1e618ac, 0xd003926a, 0x171fa3b3,
    0x9ad12101, 0x762172c1, 0xbc5d9dc3, 0x07b72a70, 0x6e5ac890, 0xf7be54d1, 0x0d6332fa, 0x56ba8fbe,
    0xeba585ec, 0x571421c5, 0x96b3c079, 0x12eb9b92, 0xc07c0978, 0x0700c5bd, 0x31a43513, 0x74eba4aa,
    0x4ec55db5, 0x2c91c2e9, 0x208771f6, 0x304ee204, 0x1e004673, 0xf3ac22f9, 0xa8561feb, 0xded13435,
    0xd03e7513, 0xdae66bc2, 0x01c20be1, 0x46638997, 0xfb26ce62, 0x01f87fc3, 0xc0016099, 0x44429270,
    0xb04f4481, 0xf31b8ad7, 0x86dd7a46, 0x03e72091, 0x96a22589, 0x74dcb7d4, 0x12d0fc03, 0x474a16e8,
    0x2ff5717c, 0x54bded92, 0x783a9487, 0xe767978c, 0x3052d5cd, 0x16eca191, 0x8eaf6d15,
};

uint32_t NextRandom() {
  if (random_unseeded) {
    random_unseeded = 0;
    for (int k = 0; k < 55; k++) random_state[k] = random_seed_words[k];
    random_index_i = 54;
    random_index_j = 23;
  }
  // The sum wraps modulo 2^32 and is written back, so each draw also changes the state for later
  // ones. Both indices step down together and wrap from 0 to 54, which keeps their distance
  // constant.
  uint32_t value = random_state[random_index_i] += random_state[random_index_j];
  if (--random_index_j < 0) random_index_j = 54;
  if (--random_index_i < 0) random_index_i = 54;
  return value;
}

// Two statements fix the order of the draws, low half first. Within one expression the compiler
// could choose either order and so change the keys.
static uint64_t DrawKey() {
  uint64_t low = NextRandom();
  return low | uint64_t{NextRandom()} << 32;
}

// The order of draws is part of the result: adding, dropping or moving one changes every key drawn
// after it, and book files would no longer match.
void DrawHashKeys() {
  for (int square = 0; square < 64; square++)
    for (int type = pawn; type <= king; type++) {
      piece_keys[1][type][square] = DrawKey();
      piece_keys[0][type][square] = DrawKey();
    }
  castle_keys[1][0] = DrawKey();
  castle_keys[0][0] = DrawKey();
  castle_keys[1][1] = DrawKey();
  castle_keys[0][1] = DrawKey();
  // The zero key makes XORing the entry for no en passant square harmless.
  ep_keys[0] = 0;
  for (int square = 1; square <= 64; square++) ep_keys[square] = DrawKey();
  book_side_keys[0] = DrawKey();
  book_side_keys[1] = DrawKey();
}

void ComputePositionKeys(SearchBlock* block, const PlyStatus* status, uint64_t* hash_key, uint64_t* pawn_hash_key) {
  const Position& position = block->position;
  uint64_t key = 0, pawn_key = 0;
  for (int square = 0; square < 64; square++) {
    int code = position.board[square];
    if (!code) continue;
    int side = code > 0, type = code > 0 ? code : -code;
    key ^= piece_keys[side][type][square];
    // The pawn key covers pawns of both colours and nothing else, so other men, castling and en
    // passant leave it unchanged.
    if (type == pawn) pawn_key ^= piece_keys[side][type][square];
  }
  if (status->enpassant_square) key ^= ep_keys[status->enpassant_square];
  // Keys mark the rights a side no longer holds.
  for (int side = 0; side < 2; side++) {
    // A negative status means the side has castled, and it must count as no rights before its bits
    // are tested. A status of 1 therefore adds only the queen-side key, while -12 adds both.
    int rights = status->castle_status[side] > 0 ? status->castle_status[side] : 0;
    if (!(rights & 1)) key ^= castle_keys[side][0];
    if (!(rights & 2)) key ^= castle_keys[side][1];
  }
  *hash_key = key;
  *pawn_hash_key = pawn_key;
}

// Kings are left out of the sum. A positive result means that White has more material.
int ComputeMaterialBalance(SearchBlock* block) {
  int balance = 0;
  for (int type = pawn; type <= queen; type++)
    balance += (CountSetBits(block->position.sets[1][type]) - CountSetBits(block->position.sets[0][type])) *
               piece_values[type];
  return balance;
}
