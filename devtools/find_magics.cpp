// Developer program: finds slider multipliers for the engine's shift tables
// and prints them as C++ initialisers. Never run by the engine.
#include <cstdio>
#include <cstring>
#include <vector>

#include "board/board.h"

namespace {

// The start value must not be zero, because the shifts and XORs below would then return zero
// forever. As it is fixed, each run tries the same candidates in the same order.
uint64_t random_word = 0x9e3779b97f4a7c15ull;

uint64_t NextWord() {
  random_word ^= random_word << 13;
  random_word ^= random_word >> 7;
  random_word ^= random_word << 17;
  return random_word;
}

// A bit survives both ANDs with a chance of about one in eight, so a candidate has roughly eight
// set bits out of 64.
uint64_t SparseWord() { return NextWord() & NextWord() & NextWord(); }

// Multipliers that the engine keeps fixed and the search must confirm.
uint64_t GivenMultiplier(int square, int orthogonal) {
  // Zero means that no multiplier is given for the square, and the caller goes straight to the
  // search.
  if (!orthogonal) return square == 0 ? 0x0002020202020200ull : 0;
  switch (square) {
    case 0: return 0x0080001020400080ull;
    case 56: return 0x00fffcddfced714aull;
    case 57: return 0x007ffcddfced714aull;
    case 58: return 0x003fffcdffd88096ull;
    case 63: return 0x0001fffaabfad1a2ull;
  }
  return 0;
}

bool MultiplierWorks(uint64_t multiplier, int shift, const std::vector<uint64_t>& occupancies,
                     const std::vector<uint64_t>& attacks, std::vector<uint64_t>& slots) {
  // All ones marks a free slot. No attack set can equal it, since no slider attacks all 64
  // squares.
  std::fill(slots.begin(), slots.end(), ~uint64_t{0});
  for (size_t i = 0; i < occupancies.size(); i++) {
    uint64_t index = (occupancies[i] * multiplier) >> shift;
    // Two occupancies may share a slot when their attacks are equal; only a clash of different
    // attacks rejects the multiplier.
    if (slots[index] == ~uint64_t{0})
      slots[index] = attacks[i];
    else if (slots[index] != attacks[i])
      return false;
  }
  return true;
}

uint64_t FindMultiplier(int square, int orthogonal) {
  uint64_t mask = SliderRelevantMask(square, orthogonal);
  int shift = orthogonal ? rook_shift[square] : bishop_shift[square];
  std::vector<uint64_t> occupancies, attacks;
  uint64_t subset = 0;
  do {
    occupancies.push_back(subset);
    attacks.push_back(SliderRayAttacks(square, subset, orthogonal));
    // The subtraction steps through the subsets of mask in rising order and wraps to zero after
    // the full mask, which ends the loop. A mask of binary 101 gives 0, 1, 4, 5.
    subset = (subset - mask) & mask;
  } while (subset);
  // The shift leaves 64 - shift index bits, so every index falls inside this vector.
  std::vector<uint64_t> slots(size_t{1} << (64 - shift));
  uint64_t given = GivenMultiplier(square, orthogonal);
  if (given) {
    if (MultiplierWorks(given, shift, occupancies, attacks, slots)) return given;
    fprintf(stderr, "given multiplier of square %d fails\n", square);
  }
  for (;;) {
    uint64_t candidate = SparseWord();
    // This cheap test drops candidates that bring fewer than six bits into the top byte, before
    // the costly pass over all occupancies.
    if (__builtin_popcountll((mask * candidate) & 0xff00000000000000ull) < 6) continue;
    if (MultiplierWorks(candidate, shift, occupancies, attacks, slots)) return candidate;
  }
}

}  // namespace

int main() {
  for (int orthogonal = 0; orthogonal < 2; orthogonal++) {
    printf("const uint64_t %s_magic[64] = {\n", orthogonal ? "rook" : "bishop");
    for (int square = 0; square < 64; square++)
      printf("%s0x%016llxull,%s", square % 4 ? " " : "    ",
             static_cast<unsigned long long>(FindMultiplier(square, orthogonal)), square % 4 == 3 ? "\n" : "");
    printf("};\n");
  }
  return 0;
}
