#include "board/board.h"
#include "board/make_move.h"
#include "search/search.h"

// Fixed exchange values; they do not follow the tunable piece values.
const int swap_value[8] = {0, 100, 300, 300, 500, 900, 9900, 0};

int SideAttacksSquare(SearchBlock* block, int square, int side) {
  return PositionAttacksSquare(block->position, square, side);
}

// The sliders of set that see square through occupied; the lookup only when one stands on its lines.
static inline uint64_t SlidersSeeing(const SliderLookup& lookup, uint64_t sliders, uint64_t occupied) {
  return (lookup.attacks[0] & sliders) ? SliderLookupAttacks(lookup, occupied) & sliders : 0;
}

static inline uint64_t AttackersIn(const Position& position, int square, uint64_t occupied) {
  return (pawn_hits[0][square] & position.w_pawn) | (pawn_hits[1][square] & position.b_pawn) |
         (knight_hits[square] & (position.w_knight | position.b_knight)) |
         SlidersSeeing(bishop_lookup[square], position.bishops_queens, occupied) |
         SlidersSeeing(rook_lookup[square], position.rooks_queens, occupied) |
         (king_hits[square] & (position.w_king | position.b_king));
}

uint64_t AttackersOfSquare(SearchBlock* block, int square, uint64_t occupied) {
  return AttackersIn(block->position, square, occupied);
}

// The sliders behind a man of type that has just left the occupancy toward square
// (those already out of the occupancy do not count: the caller drops them).
static inline uint64_t UncoveredSliders(const Position& position, int type, int square, uint64_t occupied) {
  uint64_t found = 0;
  if (type == pawn || type == bishop || type == queen)
    found |= SlidersSeeing(bishop_lookup[square], position.bishops_queens & occupied, occupied);
  if (type == pawn || type == rook || type == queen)
    found |= SlidersSeeing(rook_lookup[square], position.rooks_queens & occupied, occupied);
  return found;
}

int ExchangeScore(SearchBlock* block, int from, int to, int side) {
  const Position& position = block->position;
  uint64_t occupied = position.w_occupied | position.b_occupied;
  uint64_t attackers = AttackersIn(position, to, occupied);
  int gain[64];
  int target = position.board[to], mover = position.board[from];
  gain[0] = swap_value[target < 0 ? -target : target];
  int mover_type = mover < 0 ? -mover : mover;
  int standing = swap_value[mover_type];
  occupied &= ~(uint64_t{1} << from);
  attackers = (attackers | UncoveredSliders(position, mover_type, to, occupied)) & occupied;
  int n = 1;
  for (int capturing = side ^ 1; attackers && n < 64; capturing ^= 1) {
    const uint64_t* men = position.sets[capturing];
    if (!(attackers & men[0])) break;  // no man of this side is left to capture
    int type = pawn;
    while (type <= king && !(attackers & men[type])) type++;
    if (type > king) break;
    uint64_t square_set = attackers & men[type];
    occupied &= ~(square_set & (~square_set + 1));
    attackers = (attackers | UncoveredSliders(position, type, to, occupied)) & occupied;
    gain[n] = standing - gain[n - 1];
    standing = swap_value[type];
    n++;
  }
  for (int i = n - 1; i >= 1; i--)
    if (-gain[i] < gain[i - 1]) gain[i - 1] = -gain[i];
  return gain[0];
}
