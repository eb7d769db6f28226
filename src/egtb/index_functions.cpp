// Position to index for every table side: one scheme driven by the table's
// material, the side to move and whether pawns are on the board.
#include <initializer_list>

#include "egtb/egtb.h"

namespace {

// Men of one colour by kind (1 pawn .. 5 queen), squares already normalised.
struct Men {
  // Entry 0 is never filled, and loops start at kind 1. Three squares a kind match the three slots
  // of a SquareList.
  int count[6];
  int squares[6][3];
};

int table_men[table_count + 1][2][6];

}  // namespace

// Has to run before ComputeTableIndex, which would otherwise take each table for one of bare
// kings. Black rooks, for instance, come from counts[1 * 5 + 4 - 1], the ninth count.
void ParseTableMaterials() {
  for (int table = 1; table <= table_count; table++) {
    int counts[10];
    ParseMaterialName(counts, table_descriptors[table].table_name);
    for (int colour = 0; colour < 2; colour++)
      for (int kind = 1; kind <= 5; kind++) table_men[table][colour][kind] = counts[colour * 5 + kind - 1];
  }
}

namespace {

// The same mask must go to both colours, the kings and the en-passant square, or the men would no
// longer stand in the same relation.
void GatherMen(const int* list, const int* counts, int mask, Men* men) {
  for (int kind = 1; kind <= 5; kind++) {
    men->count[kind] = counts[kind];
    for (int i = 0; i < counts[kind]; i++) men->squares[kind][i] = (list[(kind - 1) * 3 + i] & 63) ^ mask;
  }
}

inline uint64_t Below(int square) { return (1ull << square) - 1; }
inline int CountBelow(uint64_t set, int square) { return __builtin_popcountll(set & Below(square)); }
uint64_t SquaresOf(const Men& men, int kind) {
  uint64_t set = 0;
  for (int i = 0; i < men.count[kind]; i++) set |= 1ull << men.squares[kind][i];
  return set;
}

// Numbers of men of one kind (count 1..3) as one digit.
uint64_t CombineNumbers(int count, uint64_t* numbers) {
  // Sorting makes the result independent of the order of equal men, and it changes the caller's
  // array. Numbers 7, 2, 5 become 2, 5, 7 and give 2 + 10 + 35 = 47; distinct numbers below n fill
  // the range from 0 without gaps.
  for (int i = 1; i < count; i++)
    for (int j = i; j > 0 && numbers[j - 1] > numbers[j]; j--) {
      uint64_t swap = numbers[j];
      numbers[j] = numbers[j - 1];
      numbers[j - 1] = swap;
    }
  uint64_t value = numbers[0];
  if (count > 1) value += Comb2(numbers[1]);
  if (count > 2) value += Comb3(numbers[2]);
  return value;
}
// The count must be 1 to 3, as 0 would be treated like 3; callers leave out kinds without men.
uint64_t CombineRange(int count, uint64_t places) {
  return count == 1 ? places : count == 2 ? Comb2(places) : Comb3(places);
}

// The lead number of the men of kinds first..last (kind 0 reads kind 1's
// squares); false when a man stands on a square its kind may not take.
bool LeadNumber(const Men& men, int first_kind, int last_kind, int numbering_kind_for_pawns, int flip, int a, int b,
                uint64_t* lead, int* kinds, int* kind_count) {
  uint64_t value = 0, multiplier = 1;
  *kind_count = 0;
  // Kinds with one man come first, then those that repeat. The first one handled is the lowest
  // digit, and the offset tables rely on the same order of kinds and ranges.
  for (int repeated = 0; repeated < 2; repeated++)
    for (int kind = first_kind; kind <= last_kind; kind++) {
      int count = men.count[kind];
      if (count == 0 || (count > 1) != (repeated == 1)) continue;
      int numbering_kind = kind == 1 ? numbering_kind_for_pawns : kind;
      const uint8_t* numbering = square_numbering[numbering_kind] + b * 64;
      // The row for b numbers the squares the kind may take, with 255 for the others. If king a
      // stands on a numbered square, that number falls away: higher squares move down by one and
      // the range shrinks by one.
      int king_blocks = numbering[a] != 255;
      uint64_t numbers[3] = {};
      for (int i = 0; i < count; i++) {
        int square = men.squares[kind][i] ^ flip;
        if (numbering[square] == 255) return false;
        numbers[i] = numbering[square] - (king_blocks && a < square);
        kinds[(*kind_count)++] = numbering_kind;
      }
      value += multiplier * CombineNumbers(count, numbers);
      multiplier *= CombineRange(count, square_count[numbering_kind][b] - king_blocks);
    }
  *lead = value;
  return true;
}

// Digits of pieces against the placed squares, each kind placed in the given
// order; digit and radix per kind.
void PieceDigits(const Men& men, const int* order, int order_count, uint64_t placed, uint64_t* digit,
                 uint64_t* radix) {
  for (int o = 0; o < order_count; o++) {
    int kind = order[o];
    int count = men.count[kind];
    if (count == 0) continue;
    uint64_t numbers[3] = {};
    // Each man is numbered among the free squares: with men on 3 and 10, square 12 becomes 10 out
    // of 62.
    for (int i = 0; i < count; i++) numbers[i] = men.squares[kind][i] - CountBelow(placed, men.squares[kind][i]);
    digit[kind] = CombineNumbers(count, numbers);
    radix[kind] = CombineRange(count, 64 - __builtin_popcountll(placed));
    // Later kinds skip these squares too, so the order decides the digits and must not change for
    // existing files.
    placed |= SquaresOf(men, kind);
  }
}

// The pawn digit: each pawn numbered s - 8 less the skipped squares below it.
void PawnDigit(const Men& men, uint64_t skipped, int places, uint64_t* digit, uint64_t* radix) {
  int count = men.count[1];
  uint64_t numbers[3] = {};
  // Pawns start at square 8, so 28 with one skipped square below it becomes 28 - 8 - 1 = 19. The
  // caller's places must equal 48 less the skipped squares that lie on pawn ranks.
  for (int i = 0; i < count; i++) numbers[i] = men.squares[1][i] - 8 - CountBelow(skipped, men.squares[1][i]);
  *digit = CombineNumbers(count, numbers);
  *radix = CombineRange(count, places);
}

constexpr int name_order[4] = {5, 4, 3, 2};
constexpr int ascending_order[4] = {2, 3, 4, 5};

uint64_t PawnlessIndex(Men mover, Men other, int a, int b) {
  int q = quadrant_xor[a];
  a ^= q;
  b ^= q;
  // Without pawns the board may also be mirrored along its diagonal. When king a stands on the
  // diagonal, it cannot settle the matter and king b does.
  bool transpose = !(triangle_mask[a] && (off_diagonal[a] || on_or_above_diagonal[b]));
  if (transpose) {
    a = transpose_square[a];
    b = transpose_square[b];
  }
  for (Men* men : {&mover, &other})
    for (int kind = 2; kind <= 5; kind++)
      for (int i = 0; i < men->count[kind]; i++) {
        // The men follow the kings through both steps, in the same order. Mover and other are
        // copies, so the caller's squares stay as they were.
        int square = men->squares[kind][i] ^ q;
        men->squares[kind][i] = transpose ? transpose_square[square] : square;
      }
  int kp = king_pair_index[a][b];
  if (kp == no_king_pair) return no_table_index;
  uint64_t lead = 0;
  int kinds[3], kind_count = 0;
  if (!LeadNumber(mover, 2, 5, 1, 0, a, b, &lead, kinds, &kind_count)) return no_table_index;
  // A mover with a bare king has no lead number, and the king pair alone is the leading digit.
  uint64_t index = kind_count ? GroupOffsets(KindSetKey(kind_count, kinds))[kp] + lead : kp;
  uint64_t placed = (1ull << a) | (1ull << b);
  for (int kind = 2; kind <= 5; kind++) placed |= SquaresOf(mover, kind);
  // Singles are placed first, in name order, then the kind that repeats.
  int order[4], order_count = 0;
  for (int repeated = 0; repeated < 2; repeated++)
    for (int kind : name_order)
      if (other.count[kind] && (other.count[kind] > 1) == (repeated == 1)) order[order_count++] = kind;
  uint64_t digit[6] = {}, radix[6] = {};
  PieceDigits(other, order, order_count, placed, digit, radix);
  // Digits were worked out in placing order but are joined in name order. For two queens and a
  // rook, the rook is placed first, yet the queens' digit comes first in the index.
  for (int kind : name_order)
    if (other.count[kind]) index = index * radix[kind] + digit[kind];
  return index;
}

uint64_t PawnIndex(Men mover, Men other, int a, int b, int ep_square, int mover_is_black, int group_2v2) {
  int mover_pawns = mover.count[1], other_pawns = other.count[1];
  bool mover_has_men = false, mover_has_pieces = false;
  for (int kind = 1; kind <= 5; kind++) mover_has_men |= mover.count[kind] > 0;
  for (int kind = 2; kind <= 5; kind++) mover_has_pieces |= mover.count[kind] > 0;
  const int* piece_order = group_2v2 ? ascending_order : name_order;

  // The part without en passant: its size N is needed by the en-passant region too.
  int flip = mover_is_black && (mover_has_men ? mover_pawns > 0 : other_pawns > 0) ? 56 : 0;
  int fa = a ^ flip, fb = b ^ flip;
  int kp = pawn_king_pair_index[fa][fb];
  if (kp == no_king_pair) return no_table_index;
  uint64_t lead = 0;
  int kinds[3], kind_count = 0;
  bool allowed = mover_has_men ? LeadNumber(mover, 1, 5, 1, flip, fa, fb, &lead, kinds, &kind_count)
                               : LeadNumber(other, 1, 1, 0, flip, fa, fb, &lead, kinds, &kind_count);
  uint64_t k_value = kp, k_range = 1806;
  if (kind_count) {
    int key = KindSetKey(kind_count, kinds);
    k_value = PawnGroupOffsets(key)[kp] + lead;
    k_range = PawnGroupTotal(key);
  }
  uint64_t mover_pawn_set = SquaresOf(mover, 1), other_pawn_set = SquaresOf(other, 1);
  // The other side's pawns count as placed before its pieces, so pieces skip them, while PawnDigit
  // does not look at the pieces.
  uint64_t placed = (1ull << a) | (1ull << b) | other_pawn_set;
  for (int kind = 1; kind <= 5; kind++) placed |= SquaresOf(mover, kind);
  uint64_t digit[6] = {}, radix[6] = {};
  uint64_t pawn_digit = 0, pawn_radix = 1;
  PieceDigits(other, piece_order, 4, placed, digit, radix);
  // If the mover has a bare king, the other side's pawns already form the lead number and must not
  // be counted twice; the digit stays 0 with radix 1.
  if (mover_has_men && other_pawns) PawnDigit(other, mover_pawn_set, 48 - mover_pawns, &pawn_digit, &pawn_radix);
  uint64_t index = k_value, size = k_range;
  // For tables 201 to 265 the pawn digit goes ahead of the pieces, elsewhere behind them. The size
  // is a product, so there the place does not matter.
  if (group_2v2) index = index * pawn_radix + pawn_digit;
  for (int o = 0; o < 4; o++) {
    int kind = piece_order[o];
    if (!other.count[kind]) continue;
    index = index * radix[kind] + digit[kind];
    size *= radix[kind];
  }
  if (!group_2v2) index = index * pawn_radix + pawn_digit;
  size *= pawn_radix;
  // A capture needs pawns on both sides, so otherwise the square is ignored and the position keeps
  // its plain index.
  if (ep_square == no_ep_square || !mover_pawns || !other_pawns) return allowed ? index : no_table_index;

  // En-passant region.
  int e = ep_square;
  if ((e >> 3) != (mover_is_black ? 2 : 5)) return no_table_index;
  // With white to move and e = 43, the pawn that just moved stands on 35 and came from 51; with
  // black to move and e = 19 these are 27 and 11.
  int double_step = mover_is_black ? e + 8 : e - 8;
  int start = mover_is_black ? e - 8 : e + 8;
  if (!(other_pawn_set & (1ull << double_step))) return no_table_index;
  int capturing = -1;
  // Squares are tried from the lowest up, so if pawns on both sides of e can capture, the one on
  // the lower file is taken and the position gets one number only.
  for (uint64_t set = mover_pawn_set; set; set &= set - 1) {
    int s = __builtin_ctzll(set);
    capturing = s;
    bool toward_h = mover_is_black ? (s == e + 9 && (s & 7) > 0) : (e == s + 7 && (s & 7) > 0);
    bool toward_a = mover_is_black ? (s == e + 7 && (s & 7) < 7) : (e == s + 9 && (s & 7) < 7);
    if (toward_h || toward_a) break;
  }
  // A capturer on the higher file gives 0 to 6, one on the lower file 7 to 13, 14 codes in all.
  // For a target on file 3 they are 3 and 9.
  int ep_code = (capturing & 7) > (e & 7) ? (e & 7) : (e & 7) + 6;
  // This region uses the kings unflipped, even for black, and leads with the mover's pieces alone;
  // its pawns come in as separate digits below.
  uint64_t region_key = kp = pawn_king_pair_index[a][b], region_range = 1806;
  if (kp == no_king_pair) return no_table_index;
  if (mover_has_pieces) {
    if (!LeadNumber(mover, 2, 5, 1, 0, a, b, &lead, kinds, &kind_count)) return no_table_index;
    int key = KindSetKey(kind_count, kinds);
    region_key = PawnGroupOffsets(key)[kp] + lead;
    region_range = PawnGroupTotal(key);
  }
  (void)region_range;
  uint64_t marks = (1ull << double_step) | (1ull << e) | (1ull << start);
  // The target and start squares must be empty in such a position, so pieces skip them as if they
  // were occupied. The pawn that moved is already in other_pawn_set.
  uint64_t piece_placed = (1ull << a) | (1ull << b) | mover_pawn_set | other_pawn_set | (1ull << e) | (1ull << start);
  for (int kind = 2; kind <= 5; kind++) piece_placed |= SquaresOf(mover, kind);
  PieceDigits(other, piece_order, 4, piece_placed, digit, radix);
  uint64_t value = 0, region_size = 1;
  for (int o = 0; o < 4; o++) {
    int kind = piece_order[o];
    if (!other.count[kind]) continue;
    value = value * radix[kind] + digit[kind];
    region_size *= radix[kind];
  }
  Men rest = other;
  rest.count[1] = 0;
  for (int i = 0; i < other_pawns; i++)
    if (other.squares[1][i] != double_step) rest.squares[1][rest.count[1]++] = other.squares[1][i];
  if (rest.count[1]) {
    // Of the 48 pawn squares, three belong to the double step and mover_pawns are taken. The moved
    // pawn is left out of rest because ep_code and the side to move fix its square.
    PawnDigit(rest, mover_pawn_set | marks, 45 - mover_pawns, &pawn_digit, &pawn_radix);
    value = value * pawn_radix + pawn_digit;
    region_size *= pawn_radix;
  }
  rest = mover;
  rest.count[1] = 0;
  for (int i = 0; i < mover_pawns; i++)
    if (mover.squares[1][i] != capturing) rest.squares[1][rest.count[1]++] = mover.squares[1][i];
  if (rest.count[1]) {
    // Here 44 is 48 less the three squares of the double step and the capturing pawn. The other
    // side's remaining pawns are not skipped, so their squares stay in the range.
    PawnDigit(rest, (1ull << capturing) | marks, 44, &pawn_digit, &pawn_radix);
    value = value * pawn_radix + pawn_digit;
    region_size *= pawn_radix;
  }
  value = value * 14 + ep_code;
  region_size *= 14;
  // The region follows the size of the plain part, so the two never share an index. Within it,
  // region_key is the highest digit and ep_code the lowest.
  return size + region_key * region_size + value;
}

}  // namespace

uint64_t ComputeTableIndex(int table, int side, const int* white_squares, const int* black_squares, int ep_square,
                           int invert) {
  if (!square_numbering[0]) return no_table_index;  // tables not built yet
  const TableDescriptor& descriptor = table_descriptors[table];
  const int* white_men = table_men[table][0];
  const int* black_men = table_men[table][1];
  bool pawns = white_men[1] || black_men[1];
  // Has to be exactly 0 or 1, since it indexes invert_xor and is turned round by 1 - invert.
  invert = invert ? 1 : 0;
  // The black-to-move file of a symmetric table is its white-to-move file with the colours swapped.
  if ((descriptor.table_flags & symmetric) && side == 1)
    return ComputeTableIndex(table, 0, black_squares, white_squares, ep_square, pawns ? 1 - invert : invert);
  const int* mover_list = side == 0 ? white_squares : black_squares;
  const int* other_list = side == 0 ? black_squares : white_squares;
  const int* mover_counts = side == 0 ? white_men : black_men;
  const int* other_counts = side == 0 ? black_men : white_men;
  Men mover, other;
  // Without pawns neither the en-passant square nor invert plays a part, and PawnlessIndex does
  // all the mirroring itself.
  if (!pawns) {
    GatherMen(mover_list, mover_counts, 0, &mover);
    GatherMen(other_list, other_counts, 0, &other);
    return PawnlessIndex(mover, other, mover_list[15] & 63, other_list[15] & 63);
  }
  // With pawns only the files may be mirrored freely, and the mover's king decides that; invert
  // adds its own mask for swapped colours.
  int mask = file_mirror_xor[mover_list[15] & 63] ^ invert_xor[invert];
  GatherMen(mover_list, mover_counts, mask, &mover);
  GatherMen(other_list, other_counts, mask, &other);
  // The marker 127 is tested first, because & 63 would turn it into the real square 63.
  int ep = ep_square == no_ep_square ? no_ep_square : ((ep_square & 63) ^ mask);
  return PawnIndex(mover, other, (mover_list[15] & 63) ^ mask, (other_list[15] & 63) ^ mask, ep, side,
                   table >= 201 && table <= 265);
}
