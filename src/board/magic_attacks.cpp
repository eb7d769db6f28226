/*
 * Precomputes what a bishop or rook attacks from each square under each arrangement of blockers,
 * so that a later query needs only a mask, a multiply, a shift and a load. BuildMagicAttacks
 * derives the masks, gives each square its own slice of a shared table, fills the slice by walking
 * the rays, and packs the results into the lookup records. The records are zero until it has run,
 * so it must come before move generation or attack tests.
 */
#include "board/board.h"

uint64_t bishop_mask[64], rook_mask[64];
uint64_t* bishop_attack_base[64];
uint64_t* rook_attack_base[64];
SliderLookup bishop_lookup[64], rook_lookup[64];

// Sum over the squares of two to the number of mask bits: 4 squares with 6 bits, 44 with 5, 12
// with 7 and 4 with 9 give 256 + 1408 + 1536 + 2048 = 5248.
static uint64_t bishop_attack_table[5248];
// Likewise 4 corners with 12 bits, 24 edge squares with 11 and 36 inner squares with 10: 16384 +
// 49152 + 36864 = 102400.
static uint64_t rook_attack_table[102400];

// Square order a1 .. h8 (rank 1 first).
const int bishop_shift[64] = {
    58, 59, 59, 59, 59, 59, 59, 58,  59, 59, 59, 59, 59, 59, 59, 59,
    59, 59, 57, 57, 57, 57, 59, 59,  59, 59, 57, 55, 55, 57, 59, 59,
    59, 59, 57, 55, 55, 57, 59, 59,  59, 59, 57, 57, 57, 57, 59, 59,
    59, 59, 59, 59, 59, 59, 59, 59,  58, 59, 59, 59, 59, 59, 59, 58,
};

// a8, b8, c8 and h8 are one larger: their multipliers fold the occupancies into half the area.
const int rook_shift[64] = {
    52, 53, 53, 53, 53, 53, 53, 52,  53, 54, 54, 54, 54, 54, 54, 53,
    53, 54, 54, 54, 54, 54, 54, 53,  53, 54, 54, 54, 54, 54, 54, 53,
    53, 54, 54, 54, 54, 54, 54, 53,  53, 54, 54, 54, 54, 54, 54, 53,
    53, 54, 54, 54, 54, 54, 54, 53,  53, 54, 54, 53, 53, 53, 53, 53,
};

// Found by devtools/find_magics.cpp.
const uint64_t bishop_magic[64] = {
    0x0002020202020200ull, 0x32840102121a0090ull, 0x8810008200440108ull, 0x00c4440180100200ull,
    0x5024504001500008ull, 0x0028244420000800ull, 0x000c040125100012ull, 0xa040808400824000ull,
    0x000008a004040048ull, 0x0600200440808114ull, 0x2020410401204403ull, 0x000404106200c001ull,
    0x0100011040800026ull, 0x00080088200a0820ull, 0x0008004804642080ull, 0x4000004402981800ull,
    0x0710002220020088ull, 0x2010808202020402ull, 0x8010080844002820ull, 0x800c000124028000ull,
    0x0002000422010040ull, 0x6438402200422000ull, 0x0010a1004c0c2000ull, 0x000a00e109010190ull,
    0x08022010400414c0ull, 0x8428022220240101ull, 0x0008088004040010ull, 0x0008080000220020ull,
    0x0421010000104000ull, 0x219102082500a000ull, 0x0018008042120150ull, 0x02108020a09c0402ull,
    0x301c202000890208ull, 0xa004022000080100ull, 0x100c024100881200ull, 0x8000080800460a00ull,
    0x1004010804440040ull, 0x420c920080041000ull, 0x05018c0114440100ull, 0x00040100308a0080ull,
    0x0020821042801000ull, 0x0202026120001c02ull, 0x0002001044000800ull, 0x20aa844200800801ull,
    0x0000012011001200ull, 0x0860209008808042ull, 0x0008100080a80200ull, 0x0808020050420201ull,
    0x00051c0104c00000ull, 0x0000840108820022ull, 0x000a461842080004ull, 0x2400400914880002ull,
    0x00040040102481b4ull, 0x2104a14202020060ull, 0x0004081041020060ull, 0x00a0840082005100ull,
    0x0000412210101482ull, 0x0108504208042210ull, 0x000020044c040405ull, 0x4140050206051401ull,
    0x0122008051820200ull, 0x0082800428109100ull, 0x9104042454440401ull, 0x141e200c00820848ull,
};
// A multiplier holds only for the shift at the same index; change the two together.
const uint64_t rook_magic[64] = {
    0x0080001020400080ull, 0x00c0100040002000ull, 0x2100110008402002ull, 0x0880080081041000ull,
    0x0200020020041008ull, 0x2300040008010012ull, 0x0c00283004008201ull, 0x0180010000407a80ull,
    0x0168800080400020ull, 0x0010400040201000ull, 0x1001002001001048ull, 0x1001002408100100ull,
    0x0801000408010012ull, 0x4001000209000400ull, 0x08a20004c8020001ull, 0x2002801145002280ull,
    0x0080860021004200ull, 0x001000c009402002ull, 0x00b0002004002800ull, 0x100a808010020800ull,
    0x8101010008000410ull, 0x0244008002000480ull, 0x0000040010810208ull, 0x2000020000448534ull,
    0x4104400480008033ull, 0x0000810100204000ull, 0x0440430900200010ull, 0x4600240900100100ull,
    0x0060080080040080ull, 0x0001000300080400ull, 0x0004084400011002ull, 0x0023040200008041ull,
    0x0580050043002080ull, 0x0400804002802008ull, 0x0001002001004010ull, 0x1000200901001000ull,
    0x4410800801800c00ull, 0xa012003806001004ull, 0x0020100104008802ull, 0x0004808402000041ull,
    0x0010400170898000ull, 0x0080500020004004ull, 0x1040408012020020ull, 0x8010040008004040ull,
    0x2001080100110004ull, 0x0000020004008080ull, 0x0021010810040002ull, 0x0800008c43020024ull,
    0x0000800021005100ull, 0x0070201040008080ull, 0x0000d04282006a00ull, 0x0010014400080240ull,
    0x0001080110050100ull, 0x0012000810240600ull, 0x0402000801040200ull, 0x028100108a004100ull,
    0x00fffcddfced714aull, 0x007ffcddfced714aull, 0x003fffcdffd88096ull, 0x0010208508100101ull,
    0x0a03008800021005ull, 0x0081000400880241ull, 0x0000009008024124ull, 0x0001fffaabfad1a2ull,
};

namespace {

// File and rank step separately so that a ray leaving the h file fails the bounds test instead of
// wrapping onto the next rank.
struct Step {
  int file, rank;
};
constexpr Step diagonal_steps[4] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
constexpr Step orthogonal_steps[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

bool StepOnBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

}  // namespace

uint64_t SliderRelevantMask(int square, int orthogonal) {
  const Step* steps = orthogonal ? orthogonal_steps : diagonal_steps;
  uint64_t mask = 0;
  for (int d = 0; d < 4; d++) {
    // From an edge square this first step may already be off the board; the one after it is then
    // off too, so the loop never shifts by a bad index.
    int file = FileOf(square) + steps[d].file, rank = RankOf(square) + steps[d].rank;
    // A square counts only when the ray goes on beyond it.
    while (StepOnBoard(file + steps[d].file, rank + steps[d].rank)) {
      mask |= uint64_t{1} << (rank * 8 + file);
      file += steps[d].file;
      rank += steps[d].rank;
    }
  }
  return mask;
}

uint64_t SliderRayAttacks(int square, uint64_t occupied, int orthogonal) {
  const Step* steps = orthogonal ? orthogonal_steps : diagonal_steps;
  uint64_t attacks = 0;
  for (int d = 0; d < 4; d++) {
    int file = FileOf(square) + steps[d].file, rank = RankOf(square) + steps[d].rank;
    for (; StepOnBoard(file, rank); file += steps[d].file, rank += steps[d].rank) {
      uint64_t bit = uint64_t{1} << (rank * 8 + file);
      attacks |= bit;
      // The blocker's square is kept whatever its colour, as it may be a capture; callers mask out
      // their own men. A rook on a1 with a man on a3 gets a2 and a3 on that file.
      if (occupied & bit) break;
    }
  }
  return attacks;
}

static void FillSliderArea(int square, int orthogonal, uint64_t* area) {
  uint64_t mask = orthogonal ? rook_mask[square] : bishop_mask[square];
  uint64_t multiplier = orthogonal ? rook_magic[square] : bishop_magic[square];
  int shift = orthogonal ? rook_shift[square] : bishop_shift[square];
  uint64_t subset = 0;
  // Subtracting the mask and masking again steps through its subsets in rising order and returns
  // to 0 after the full mask. For mask 101 in binary the subsets are 000, 001, 100, 101.
  do {
    // Subsets may share an index only if their attacks are equal, since a later write replaces an
    // earlier one. The empty subset lands on entry 0, which PositionAttacksSquare reads as the
    // empty-board attacks.
    area[(subset * multiplier) >> shift] = SliderRayAttacks(square, subset, orthogonal);
    subset = (subset - mask) & mask;
  } while (subset);
}

void BuildMagicAttacks() {
  uint64_t* bishop_area = bishop_attack_table;
  uint64_t* rook_area = rook_attack_table;
  for (int square = 0; square < 64; square++) {
    bishop_mask[square] = SliderRelevantMask(square, 0);
    rook_mask[square] = SliderRelevantMask(square, 1);
    bishop_attack_base[square] = bishop_area;
    rook_attack_base[square] = rook_area;
    // Room follows the mask bits, not the shift: a8 reserves 4096 entries though its shift of 53
    // reaches only the first 2048.
    bishop_area += uint64_t{1} << __builtin_popcountll(bishop_mask[square]);
    rook_area += uint64_t{1} << __builtin_popcountll(rook_mask[square]);
    FillSliderArea(square, 0, bishop_attack_base[square]);
    FillSliderArea(square, 1, rook_attack_base[square]);
    bishop_lookup[square] = {bishop_attack_base[square], bishop_mask[square], bishop_magic[square], bishop_shift[square]};
    rook_lookup[square] = {rook_attack_base[square], rook_mask[square], rook_magic[square], rook_shift[square]};
  }
}
