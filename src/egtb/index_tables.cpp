// The square and king-pair tables the index functions read: constant tables
// fixed at compile time, and the numberings and offsets built on first use.
#include <cstdlib>
#include <cstring>

#include "egtb/egtb.h"

namespace {

// Numbers the placements of two kings, reduced by symmetry, and works out for each set of one to
// three men where every king pair's positions start. The constexpr builders fill the symmetry
// tables at compile time; BuildIndexOffsetTables does the rest at run time. SquareAllowed picks
// the squares BuildSquareNumbering numbers, KindPlaces and SetPlaces count placements from them,
// and BuildOffsets sums those counts under the key from KindSetKey. The square numbering must
// therefore exist before the first BuildOffsets call.
constexpr bool KingsTouch(int a, int b) {
  int file_gap = (a & 7) - (b & 7), rank_gap = (a >> 3) - (b >> 3);
  return file_gap >= -1 && file_gap <= 1 && rank_gap >= -1 && rank_gap <= 1;
}
constexpr bool OnTriangle(int square) {
  int file = square & 7, rank = square >> 3;
  return file <= 3 && rank <= file;
}

struct PairTables {
  int16_t pawn[64][64];
  int16_t plain[64][64];
};

// Pairs are numbered without gaps in scan order, which BuildOffsets repeats. With a on 0, squares
// 0 and 1 touch it, so b = 2 gets number 0 in both tables.
constexpr PairTables BuildPairTables() {
  PairTables tables{};
  int pawn_next = 0, plain_next = 0;
  for (int a = 0; a < 64; a++)
    for (int b = 0; b < 64; b++) {
      bool apart = !KingsTouch(a, b);
      tables.pawn[a][b] = (apart && (a & 7) <= 3) ? pawn_next++ : no_king_pair;
      bool diagonal = (a & 7) == (a >> 3);
      // With a on the diagonal, reflection across it leaves a in place, so only one of two
      // mirrored b squares is kept: for a = 0, 10 is numbered and 17 is not.
      bool allowed = apart && OnTriangle(a) && (!diagonal || (b & 7) >= (b >> 3));
      tables.plain[a][b] = allowed ? plain_next++ : no_king_pair;
    }
  return tables;
}
constexpr PairTables pair_tables = BuildPairTables();

struct SquareTables {
  int32_t mirror[64], quadrant[64], transpose[64];
  uint8_t triangle[64], off_diagonal[64], above[64];
};
constexpr SquareTables BuildSquareTables() {
  SquareTables tables{};
  for (int square = 0; square < 64; square++) {
    int file = square & 7, rank = square >> 3;
    tables.mirror[square] = file <= 3 ? 0 : 7;
    // Xor with 7 flips the file and with 56 the rank: square 36 gets 63 and lands on 27.
    tables.quadrant[square] = (file <= 3 ? 0 : 7) + (rank <= 3 ? 0 : 56);
    tables.transpose[square] = rank + 8 * file;
    tables.triangle[square] = OnTriangle(square);
    tables.off_diagonal[square] = file != rank;
    tables.above[square] = file >= rank;
  }
  return tables;
}
constexpr SquareTables square_tables = BuildSquareTables();

}  // namespace

const int16_t (&pawn_king_pair_index)[64][64] = pair_tables.pawn;
const int16_t (&king_pair_index)[64][64] = pair_tables.plain;
const int32_t (&file_mirror_xor)[64] = square_tables.mirror;
const int32_t (&quadrant_xor)[64] = square_tables.quadrant;
const uint8_t (&triangle_mask)[64] = square_tables.triangle;
const uint8_t (&off_diagonal)[64] = square_tables.off_diagonal;
const uint8_t (&on_or_above_diagonal)[64] = square_tables.above;
const int32_t (&transpose_square)[64] = square_tables.transpose;
const int32_t invert_xor[2] = {0, 56};

uint8_t* square_numbering[6];
uint8_t square_count[6][64];

namespace {

constexpr int set_keys = 343;
constexpr int pawn_pairs = 1806;
constexpr int plain_pairs = 462;
int32_t* pawn_offsets[set_keys];
int32_t pawn_totals[set_keys];
int32_t* plain_offsets[set_keys];
int32_t plain_totals[set_keys];
bool offsets_built = false;

// Refuses squares from which the man would attack this king, except for kind 0. Kinds 3 to 5 are
// refused only next to the king, since further off another man may stand between.
bool SquareAllowed(int kind, int king, int square) {
  if (square == king) return false;
  int file_gap = (square & 7) - (king & 7), rank_gap = (square >> 3) - (king >> 3);
  int gap_files = abs(file_gap), gap_ranks = abs(rank_gap);
  switch (kind) {
    case 0:
      return square >= 8 && square < 56;
    case 1:
      if (square < 8 || square >= 56) return false;
      // The file tests stop wraparound: for a pawn on 8, square + 7 is 15, the far end of its own
      // rank and not an attacked square.
      return !((king == square + 7 && (square & 7) > 0) || (king == square + 9 && (square & 7) < 7));
    case 2:
      return !((gap_files == 1 && gap_ranks == 2) || (gap_files == 2 && gap_ranks == 1));
    case 3:
      return !(gap_files == 1 && gap_ranks == 1);
    case 4:
      return gap_files + gap_ranks != 1;
    default:
      return !(gap_files <= 1 && gap_ranks <= 1);
  }
}

// Places of one man of the kind with the kings on (mover, other).
uint64_t KindPlaces(int kind, int mover_king, int other_king) {
  uint64_t places = square_count[kind][other_king];
  // The mover's king takes a place away only if its square was numbered. For kind 5 with the other
  // king on 0, 60 squares are numbered, and a mover king on 63 leaves 59.
  if (square_numbering[kind][other_king * 64 + mover_king] != 255) places--;
  return places;
}

// Runs of equal kinds are counted together, so equal kinds must be adjacent in the list. Different
// kinds simply multiply, with no allowance for two men on one square.
uint64_t SetPlaces(int count, const int* kinds, int mover_king, int other_king) {
  uint64_t product = 1;
  for (int i = 0; i < count;) {
    int same = 1;
    while (i + same < count && kinds[i + same] == kinds[i]) same++;
    uint64_t p = KindPlaces(kinds[i], mover_king, other_king);
    product *= same == 1 ? p : same == 2 ? Comb2(p) : Comb3(p);
    i += same;
  }
  return product;
}

void BuildOffsets(int count, const int* kinds, bool pawn_pairs_used) {
  int key = KindSetKey(count, kinds);
  int pairs = pawn_pairs_used ? pawn_pairs : plain_pairs;
  int32_t* offsets = static_cast<int32_t*>(AllocOrDie(pairs * sizeof(int32_t)));
  uint64_t sum = 0;
  for (int w = 0; w < 64; w++)
    for (int b = 0; b < 64; b++) {
      int pair = pawn_pairs_used ? pawn_king_pair_index[w][b] : king_pair_index[w][b];
      if (pair == no_king_pair) continue;
      // Holds the positions of all earlier pairs, so the first pair starts at 0. The sum fits in
      // 32 bits: even 1806 * 64 * 64 * 64 is only 473432064.
      offsets[pair] = static_cast<int32_t>(sum);
      sum += SetPlaces(count, kinds, w, b);
    }
  if (pawn_pairs_used) {
    pawn_offsets[key] = offsets;
    pawn_totals[key] = static_cast<int32_t>(sum);
  } else {
    plain_offsets[key] = offsets;
    plain_totals[key] = static_cast<int32_t>(sum);
  }
}

// Every set of one to three kinds from low..5 in descending order (kind 0
// only alone or with itself).
void BuildOffsetFamily(int low, bool pawn_pairs_used) {
  for (int f = low; f <= 5; f++) {
    int one[1] = {f};
    BuildOffsets(1, one, pawn_pairs_used);
    for (int e = low; e <= f; e++) {
      int two[2] = {f, e};
      BuildOffsets(2, two, pawn_pairs_used);
      for (int i = low; i <= e; i++) {
        int three[3] = {f, e, i};
        BuildOffsets(3, three, pawn_pairs_used);
      }
    }
  }
}

}  // namespace

// Sorting in descending order makes the key independent of the order given; an empty slot adds 0.
// {2, 5} becomes 5, 2, -1 and gives 6 + 7 * 3 = 27. The count must not exceed 3.
int KindSetKey(int count, const int* kinds) {
  int sorted[3] = {-1, -1, -1};
  for (int i = 0; i < count; i++) {
    int j = i;
    while (j > 0 && sorted[j - 1] < kinds[i]) {
      sorted[j] = sorted[j - 1];
      j--;
    }
    sorted[j] = kinds[i];
  }
  return (sorted[0] + 1) + 7 * (sorted[1] + 1) + 49 * (sorted[2] + 1);
}

int32_t* PawnGroupOffsets(int set_key) { return pawn_offsets[set_key]; }
int32_t PawnGroupTotal(int set_key) { return pawn_totals[set_key]; }
int32_t* GroupOffsets(int set_key) { return plain_offsets[set_key]; }
int32_t GroupTotal(int set_key) { return plain_totals[set_key]; }

void BuildSquareNumbering(int kind, uint8_t* numbering, uint8_t* counts) {
  memset(numbering, 255, 4096);
  for (int j = 0; j < 64; j++) {
    // At most 63 squares are numbered for a king, so no number meets the 255 that marks a refused
    // square.
    int next = 0;
    for (int s = 0; s < 64; s++)
      if (SquareAllowed(kind, j, s)) numbering[j * 64 + s] = static_cast<uint8_t>(next++);
    counts[j] = static_cast<uint8_t>(next);
  }
}

void BuildIndexOffsetTables() {
  if (offsets_built) return;
  offsets_built = true;
  ParseTableMaterials();
  for (int kind = 0; kind < 6; kind++) {
    square_numbering[kind] = static_cast<uint8_t*>(AllocOrDie(4096));
    BuildSquareNumbering(kind, square_numbering[kind], square_count[kind]);
  }
  int zero[3] = {0, 0, 0};
  for (int count = 1; count <= 3; count++) BuildOffsets(count, zero, true);
  BuildOffsetFamily(1, true);
  // Sets of kinds 2 to 5 get offsets under both pair numberings; the smaller one relies on rank
  // flips and diagonal reflection, which pawns do not allow.
  BuildOffsetFamily(2, false);
}
