/*
 * Turns a table index back into a placement of men, the inverse of the table's index functions, so
 * that tests can check those functions. An index is a mixed-radix number: K at the top selects the
 * two kings and a lead group, and the digits below it place the other men. OrdinaryLayout and
 * PassantLayout give the radices, SplitDigits takes the digits apart, and DecodeTableIndex places
 * the men in the order in which the radices were computed. Decoding may yield overlapping or
 * impossible placements, which PlacementIsLegal sorts out. CountTableEntries combines them to find
 * the size of a table.
 */
#include "egtb/index_decoder.h"

#include <algorithm>
#include <cstring>

namespace {

struct Material {
  // Counts by kind, 1 for pawns up to 5 for queens; entry 0 stays zero and kings are not counted.
  int white[6], black[6];
  bool pawns, both_pawns, group_2v2;
};

Material ReadMaterial(int table) {
  Material m{};
  int counts[10];
  // The parser puts White's five counts first and Black's after them, so for kqk counts[4] is 1
  // and becomes white[5].
  ParseMaterialName(counts, table_descriptors[table].table_name);
  for (int kind = 1; kind <= 5; kind++) {
    m.white[kind] = counts[kind - 1];
    m.black[kind] = counts[kind + 4];
  }
  m.pawns = m.white[1] || m.black[1];
  m.both_pawns = m.white[1] && m.black[1];
  // Goes by table number, so it depends on the order of table_descriptors. These tables use a
  // different digit order.
  m.group_2v2 = table >= 201 && table <= 265;
  return m;
}

// Number of ways to put count like men on the given places: 2 men on 62 places give 62 * 61 / 2 =
// 1891. The count must be 1, 2 or 3.
uint64_t Range(int count, uint64_t places) { return count == 1 ? places : count == 2 ? Comb2(places) : Comb3(places); }

// Numbers of count men from one combined digit, ascending.
void Unrank(int count, uint64_t digit, uint64_t* numbers) {
  // Takes the largest w whose Comb3 fits, which leaves a rest below Comb2(w), so the next number
  // comes out smaller than w. Digit 0 gives 0, 1, 2.
  if (count == 3) {
    uint64_t w = 2;
    while (Comb3(w + 1) <= digit) w++;
    numbers[2] = w;
    digit -= Comb3(w);
  }
  // For two men and digit 4, v stops at 3 because Comb2(3) = 3 fits and Comb2(4) = 6 does not; the
  // rest is 1, so the numbers are 1 and 3.
  if (count >= 2) {
    uint64_t v = 1;
    while (Comb2(v + 1) <= digit) v++;
    numbers[1] = v;
    digit -= Comb2(v);
  }
  numbers[0] = digit;
}

// The square numbered n among those not in skipped, from low..high.
int NthFreeSquare(uint64_t skipped, uint64_t n, int low, int high) {
  for (int s = low; s <= high; s++) {
    if (skipped & (1ull << s)) continue;
    // Counts from 0: with a1 skipped, n = 0 gives square 1. Running out of squares gives -1, which
    // callers report as an undecodable index.
    if (n-- == 0) return s;
  }
  return -1;
}

// Three slots per kind: slot 1 of the knights (kind 2) is list[4].
void Place(int* list, int kind, int slot, int square) { list[(kind - 1) * 3 + slot] = square; }

// Queen down to knight, in the order the digits are written from the top; the tables in group_2v2
// use the reverse.
const int name_order[4] = {5, 4, 3, 2};
const int ascending_order[4] = {2, 3, 4, 5};

struct Digit {
  // PassantLayout adds three special values: 0 for the en passant code, -1 for the other side's
  // remaining pawns and -2 for the mover's.
  int kind;  // 2..5 pieces, 1 pawns
  uint64_t radix;
};

// Kinds of the lead group in digit order (least significant first) and their radices with the kings.
int LeadKinds(const int* men, int first, int last, int* kinds, int* counts) {
  int n = 0;
  // Kinds with one man come first, then kinds with several: one rook and two knights give rook,
  // knight although the knight has the lower number. The callers' arrays hold three entries, which
  // bounds the lead group.
  for (int repeated = 0; repeated < 2; repeated++)
    for (int kind = first; kind <= last; kind++)
      if (men[kind] && (men[kind] > 1) == (repeated == 1)) {
        kinds[n] = kind;
        counts[n++] = men[kind];
      }
  return n;
}

// Writes the counts out as a list, so two knights and a rook become 2, 2, 4. Pawns are entered as
// pawn_kind, 1 for the mover's and 0 for the other side's. Returns -1 for an empty group, which
// callers treat as K holding the king pair alone.
int SetKey(const int* men, int first, int last, int pawn_kind) {
  int kinds[3], n = 0;
  for (int kind = first; kind <= last; kind++)
    for (int i = 0; i < men[kind]; i++) kinds[n++] = kind == 1 ? pawn_kind : kind;
  return n ? KindSetKey(n, kinds) : -1;
}

// K into king pair and lead number.
bool SplitK(uint64_t k, const int32_t* offsets, int32_t total, int pairs, int* kp, uint64_t* lead) {
  // Without a lead group, K is the king pair itself.
  if (!offsets) {
    *kp = static_cast<int>(k);
    *lead = 0;
    return k < static_cast<uint64_t>(pairs);
  }
  if (k >= static_cast<uint64_t>(total)) return false;
  // Finds the last pair whose offset is not above k. Pairs without entries repeat an offset and
  // are passed over: with offsets 0, 40, 40, 95 and k = 40 the result is pair 2, lead 0. The first
  // offset has to be 0.
  int p = static_cast<int>(std::upper_bound(offsets, offsets + pairs, static_cast<int32_t>(k)) - offsets) - 1;
  *kp = p;
  *lead = k - offsets[p];
  return true;
}

void PairSquares(int kp, bool pawn_pairs, int* a, int* b) {
  // Searches the forward table for the number. If several king placements share it, the first
  // found stands for them; if none has it, a and b keep their values.
  for (int w = 0; w < 64; w++)
    for (int o = 0; o < 64; o++)
      if ((pawn_pairs ? pawn_king_pair_index[w][o] : king_pair_index[w][o]) == kp) {
        *a = w;
        *b = o;
        return;
      }
}

// Lead men from their number; squares in the frame of a and b.
bool PlaceLead(const int* men, int first, int last, int pawn_kind, uint64_t lead, int a, int b, int* list) {
  int kinds[3], counts[3];
  int n = LeadKinds(men, first, last, kinds, counts);
  for (int i = 0; i < n; i++) {
    int kind = kinds[i] == 1 ? pawn_kind : kinds[i];
    // The numbering depends on the square b of the other side's king, and 255 marks a square that
    // has no number there.
    const uint8_t* numbering = square_numbering[kind] + b * 64;
    // If the king on a occupies a numbered square, one place is lost and the squares after a move
    // down by one: number 10 beyond a is looked up as 9. Other lead men are not taken out, so two
    // of them may share a square here.
    int king_blocks = numbering[a] != 255;
    uint64_t radix = Range(counts[i], square_count[kind][b] - king_blocks);
    uint64_t digit = lead % radix;
    lead /= radix;
    uint64_t numbers[3];
    Unrank(counts[i], digit, numbers);
    for (int j = 0; j < counts[i]; j++) {
      int square = -1;
      for (int s = 0; s < 64 && square < 0; s++)
        if (s != a && numbering[s] != 255 && numbering[s] - (king_blocks && a < s) == static_cast<int>(numbers[j]))
          square = s;
      if (square < 0) return false;
      Place(list, kinds[i], j, square);
    }
  }
  // Anything left after the last digit means that the number was too large for this king pair.
  return lead == 0;
}

uint64_t SquaresOfKind(const int* list, const int* men, int kind) {
  uint64_t set = 0;
  // Men of one kind on the same square merge into one bit; PlacementIsLegal detects overlaps by
  // counting bits.
  for (int i = 0; i < men[kind]; i++) set |= 1ull << list[(kind - 1) * 3 + i];
  return set;
}

uint64_t AllMen(const int* list, const int* men) {
  uint64_t set = 1ull << list[15];
  for (int kind = 1; kind <= 5; kind++) set |= SquaresOfKind(list, men, kind);
  return set;
}

// Pieces of the other side from their digits (given most significant first in order).
bool PlacePieces(const int* men, const int* order, const uint64_t* digits, uint64_t placed, int* list) {
  for (int o = 0; o < 4; o++) {
    // Digits are looked up by kind, not by position. The order matters because each kind is
    // numbered on the squares left free by the kinds before it, and it must be the one used for
    // the radices.
    int kind = order[o];
    if (!men[kind]) continue;
    uint64_t numbers[3];
    Unrank(men[kind], digits[kind], numbers);
    for (int j = 0; j < men[kind]; j++) {
      int square = NthFreeSquare(placed, numbers[j], 0, 63);
      if (square < 0) return false;
      Place(list, kind, j, square);
    }
    // Added after the whole kind is placed: the numbers within a kind are already distinct and
    // refer to the same set of free squares.
    placed |= SquaresOfKind(list, men, kind);
  }
  return true;
}

bool PlacePawns(int count, uint64_t digit, uint64_t skipped, int* list, int first_slot = 0) {
  uint64_t numbers[3];
  Unrank(count, digit, numbers);
  for (int j = 0; j < count; j++) {
    // Pawns are numbered on ranks 2 to 7 alone. A first_slot of 1 leaves slot 0 to the pawn of an
    // en passant pair.
    int square = NthFreeSquare(skipped, numbers[j], 8, 55);
    if (square < 0) return false;
    Place(list, 1, first_slot + j, square);
  }
  return true;
}

// The digit layout after K: kinds and radices, most significant first.
struct Layout {
  Digit digits[5];
  int count;
  uint64_t k_range;
  // Includes k_range for an ordinary layout but not for a passant one, where the total is k_range
  // * size.
  uint64_t size;
};

Layout OrdinaryLayout(const Material& m, int side) {
  const int* mover = side ? m.black : m.white;
  const int* other = side ? m.white : m.black;
  Layout layout{};
  int mover_men = 0, lead_men = 0;
  for (int kind = 1; kind <= 5; kind++) mover_men += mover[kind];
  if (!m.pawns) {
    int key = SetKey(mover, 2, 5, 1);
    // A bare king has no lead group and leaves the 462 king pairs. In kqk with Black to move that
    // makes 462 * 62 = 28644.
    layout.k_range = key < 0 ? 462 : GroupTotal(key);
    int placed = 2 + mover_men;
    uint64_t radix[6] = {};
    // Radices shrink with single kinds first and repeated kinds after, yet the digits are written
    // in name order. If the mover has one man and the other side two queens and a rook, the rook
    // gets 61, the queens Comb2(60) = 1770, and the queens' digit still stands above the rook's.
    for (int repeated = 0; repeated < 2; repeated++)
      for (int kind : name_order)
        if (other[kind] && (other[kind] > 1) == (repeated == 1)) {
          radix[kind] = Range(other[kind], 64 - placed);
          placed += other[kind];
        }
    for (int kind : name_order)
      if (other[kind]) layout.digits[layout.count++] = {kind, radix[kind]};
  } else {
    // If the mover has a bare king, the other side's pawns form the lead group instead and then
    // need no digit of their own.
    int key = mover_men ? SetKey(mover, 1, 5, 1) : SetKey(other, 1, 1, 0);
    layout.k_range = key < 0 ? 1806 : PawnGroupTotal(key);
    lead_men = mover_men ? mover_men : other[1];
    int placed = 2 + lead_men + (mover_men ? other[1] : 0);
    const int* order = m.group_2v2 ? ascending_order : name_order;
    Digit pieces[4];
    int piece_count = 0;
    for (int o = 0; o < 4; o++)
      if (other[order[o]]) {
        pieces[piece_count++] = {order[o], Range(other[order[o]], 64 - placed)};
        placed += other[order[o]];
      }
    bool pawn_digit = mover_men && other[1];
    // The other side's pawns skip just the mover's pawns, so one against one has radix 47. Kings
    // and pieces are not skipped, which leaves indices with overlapping men.
    Digit pawns = {1, pawn_digit ? Range(other[1], 48 - mover[1]) : 1};
    // The pawn digit is the top one below K in group_2v2 and the lowest one elsewhere.
    if (pawn_digit && m.group_2v2) layout.digits[layout.count++] = pawns;
    for (int i = 0; i < piece_count; i++) layout.digits[layout.count++] = pieces[i];
    if (pawn_digit && !m.group_2v2) layout.digits[layout.count++] = pawns;
  }
  layout.size = layout.k_range;
  for (int i = 0; i < layout.count; i++) layout.size *= layout.digits[i].radix;
  return layout;
}

Layout PassantLayout(const Material& m, int side) {
  const int* mover = side ? m.black : m.white;
  const int* other = side ? m.white : m.black;
  Layout layout{};
  // The mover's pawns are left out of the lead group here, as the capturing pawn follows from the
  // en passant code.
  int key = SetKey(mover, 2, 5, 1);
  layout.k_range = key < 0 ? 1806 : PawnGroupTotal(key);
  // The final 2 is for the en passant square and the square the pawn started from, which must stay
  // empty. With one pawn each and no mover pieces, 6 squares are gone and 58 remain.
  int placed = 2 + mover[2] + mover[3] + mover[4] + mover[5] + mover[1] + other[1] + 2;
  const int* order = m.group_2v2 ? ascending_order : name_order;
  for (int o = 0; o < 4; o++)
    if (other[order[o]]) {
      layout.digits[layout.count++] = {order[o], Range(other[order[o]], 64 - placed)};
      placed += other[order[o]];
    }
  // Of 48 pawn squares, the double step takes three and the mover's pawns take theirs. The mover's
  // own remaining pawns also lose the capturer's square, which gives the 44 below.
  if (other[1] > 1) layout.digits[layout.count++] = {-1, Range(other[1] - 1, 45 - mover[1])};
  if (mover[1] > 1) layout.digits[layout.count++] = {-2, Range(mover[1] - 1, 44)};
  // Seven files for a capturer on the h side and seven for one on the a side.
  layout.digits[layout.count++] = {0, 14};
  layout.size = 1;
  for (int i = 0; i < layout.count; i++) layout.size *= layout.digits[i].radix;
  return layout;
}

// Splits value into the layout's digits (most significant first); returns what stays above them.
uint64_t SplitDigits(const Layout& layout, uint64_t value, uint64_t* digits) {
  // Works from the lowest digit up: with radices 5 and 4, value 33 gives 33 % 4 = 1, then 8 % 5 =
  // 3, and returns 1.
  for (int i = layout.count - 1; i >= 0; i--) {
    digits[i] = value % layout.digits[i].radix;
    value /= layout.digits[i].radix;
  }
  return value;
}

}  // namespace

bool PieceAttacks(int kind, int from, int target, uint64_t occupied, int white_pawn) {
  int df = (target & 7) - (from & 7), dr = (target >> 3) - (from >> 3);
  switch (kind) {
    case 1:
      return dr == (white_pawn ? 1 : -1) && (df == 1 || df == -1);
    case 2:
      return (abs(df) == 1 && abs(dr) == 2) || (abs(df) == 2 && abs(dr) == 1);
    default: {
      bool diagonal = abs(df) == abs(dr) && df != 0;
      bool straight = (df == 0) != (dr == 0);
      // Kind 3 is held to diagonals, kind 4 to straight lines, and kind 5 may use both. Equal
      // squares match neither, so no man attacks its own square.
      if (!((kind != 4 && diagonal) || (kind != 3 && straight))) return false;
      // From a1 to c3 the step is 1 + 8 = 9, so b2 is tested. The target itself is not, as it is
      // occupied by the king being attacked.
      int step = (df > 0) - (df < 0) + 8 * ((dr > 0) - (dr < 0));
      for (int s = from + step; s != target; s += step)
        if (occupied & (1ull << s)) return false;
      return true;
    }
  }
}

uint64_t IndexRange(int table, int side) {
  Material m = ReadMaterial(table);
  uint64_t range = OrdinaryLayout(m, side).size;
  // The en passant entries follow the ordinary ones and exist just where both sides have pawns.
  if (m.both_pawns) range += PassantLayout(m, side).k_range * PassantLayout(m, side).size;
  return range;
}

bool DecodeTableIndex(int table, int side, uint64_t index, Placement* placement) {
  Material m = ReadMaterial(table);
  memset(placement, 0, sizeof *placement);
  placement->ep_square = no_ep_square;
  int* mover_list = side ? placement->lists.black : placement->lists.white;
  int* other_list = side ? placement->lists.white : placement->lists.black;
  const int* mover = side ? m.black : m.white;
  const int* other = side ? m.white : m.black;
  uint64_t digits[5];
  Layout layout = OrdinaryLayout(m, side);
  int a = 0, b = 0, kp = 0;
  uint64_t lead = 0;
  // Below the ordinary size there is no en passant square; higher indices go to the second half of
  // the function.
  if (index < layout.size) {
    uint64_t k = SplitDigits(layout, index, digits);
    int mover_men = 0;
    for (int kind = 1; kind <= 5; kind++) mover_men += mover[kind];
    if (!m.pawns) {
      int key = SetKey(mover, 2, 5, 1);
      if (!SplitK(k, key < 0 ? nullptr : GroupOffsets(key), key < 0 ? 0 : GroupTotal(key), 462, &kp, &lead))
        return false;
      PairSquares(kp, false, &a, &b);
      mover_list[15] = a;
      other_list[15] = b;
      if (!PlaceLead(mover, 2, 5, 1, lead, a, b, mover_list)) return false;
      uint64_t placed = AllMen(mover_list, mover) | (1ull << b), by_kind[6] = {};
      for (int i = 0; i < layout.count; i++) by_kind[layout.digits[i].kind] = digits[i];
      int order[4], n = 0;
      // Repeats the order in which OrdinaryLayout shrank the radices, not the order of its digits.
      for (int repeated = 0; repeated < 2; repeated++)
        for (int kind : name_order)
          if (other[kind] && (other[kind] > 1) == (repeated == 1)) order[n++] = kind;
      // Without pawns men[1] is 0, so PlacePieces passes over these filler entries.
      for (; n < 4; n++) order[n] = 1;  // pawns: none here
      return PlacePieces(other, order, by_kind, placed, other_list);
    }
    // Under this condition the lead group was numbered on a board turned by ranks. XOR with 56
    // turns it back, so square 8 (a2) becomes 48 (a7).
    int flip = side == 1 && (mover_men ? mover[1] > 0 : other[1] > 0) ? 56 : 0;
    int key = mover_men ? SetKey(mover, 1, 5, 1) : SetKey(other, 1, 1, 0);
    if (!SplitK(k, key < 0 ? nullptr : PawnGroupOffsets(key), key < 0 ? 0 : PawnGroupTotal(key), 1806, &kp, &lead))
      return false;
    PairSquares(kp, true, &a, &b);
    // Uses a and b before the flip, since the numbering tables belong to that frame; kings and
    // lead men are turned afterwards.
    bool lead_ok = mover_men ? PlaceLead(mover, 1, 5, 1, lead, a, b, mover_list)
                             : PlaceLead(other, 1, 1, 0, lead, a, b, other_list);
    if (!lead_ok) return false;
    mover_list[15] = a ^ flip;
    other_list[15] = b ^ flip;
    if (flip) {
      int* lead_list = mover_men ? mover_list : other_list;
      const int* lead_men = mover_men ? mover : other;
      // When the other side leads, only its pawns have been placed so far, so the slots of its
      // pieces are left alone.
      for (int kind = 1; kind <= 5; kind++)
        for (int i = 0; i < lead_men[kind] && (mover_men || kind == 1); i++) lead_list[(kind - 1) * 3 + i] ^= 56;
    }
    uint64_t by_kind[6] = {};
    for (int i = 0; i < layout.count; i++) by_kind[layout.digits[i].kind] = digits[i];
    // Has to come after the flip, because these pawns are numbered on real board squares around
    // the mover's pawns.
    if (mover_men && other[1] && !PlacePawns(other[1], by_kind[1], SquaresOfKind(mover_list, mover, 1), other_list))
      return false;
    uint64_t placed = AllMen(mover_list, mover) | (1ull << other_list[15]) | SquaresOfKind(other_list, other, 1);
    return PlacePieces(other, m.group_2v2 ? ascending_order : name_order, by_kind, placed, other_list);
  }
  if (!m.both_pawns) return false;
  Layout passant = PassantLayout(m, side);
  uint64_t rest = index - layout.size;
  uint64_t k = SplitDigits(passant, rest % passant.size, digits);
  // K is the quotient; the digits were taken from the remainder.
  k = rest / passant.size;
  int ep_code = static_cast<int>(digits[passant.count - 1]);
  // Codes 0 to 6 are files a to g with the capturer one file toward h. Codes 7 to 13 are files b
  // to h with the capturer toward a, so code 8 is file 2, the c file.
  bool toward_h = ep_code <= 6;
  int file = toward_h ? ep_code : ep_code - 6;
  int e = side ? 16 + file : 40 + file;
  // For side 0 and code 4, e is 44 (e6), the capturer stands on 37 (f5), the pawn that moved on 36
  // (e5), and it started from 52 (e7).
  int capturing = side ? (toward_h ? e + 9 : e + 7) : (toward_h ? e - 7 : e - 9);
  if (toward_h ? file > 6 : file < 1) return false;
  int double_step = side ? e + 8 : e - 8, start = side ? e - 8 : e + 8;
  placement->ep_square = e;
  int key = SetKey(mover, 2, 5, 1);
  if (!SplitK(k, key < 0 ? nullptr : PawnGroupOffsets(key), key < 0 ? 0 : PawnGroupTotal(key), 1806, &kp, &lead))
    return false;
  PairSquares(kp, true, &a, &b);
  mover_list[15] = a;
  other_list[15] = b;
  if (!PlaceLead(mover, 2, 5, 1, lead, a, b, mover_list)) return false;
  uint64_t marks = (1ull << double_step) | (1ull << e) | (1ull << start);
  uint64_t by_kind[6] = {}, other_pawn_digit = 0, mover_pawn_digit = 0;
  // Stops before the last digit, the en passant code, which has been used already.
  for (int i = 0; i < passant.count - 1; i++) {
    int kind = passant.digits[i].kind;
    if (kind == -1)
      other_pawn_digit = digits[i];
    else if (kind == -2)
      mover_pawn_digit = digits[i];
    else
      by_kind[kind] = digits[i];
  }
  Place(mover_list, 1, 0, capturing);
  // The skipped squares must agree with PassantLayout: the capturer and three marks here, then the
  // mover's pawns and the marks for the other side below.
  if (mover[1] > 1 && !PlacePawns(mover[1] - 1, mover_pawn_digit, (1ull << capturing) | marks, mover_list, 1))
    return false;
  Place(other_list, 1, 0, double_step);
  if (other[1] > 1 &&
      !PlacePawns(other[1] - 1, other_pawn_digit, SquaresOfKind(mover_list, mover, 1) | marks, other_list, 1))
    return false;
  // Including the marks keeps pieces off the two squares that the double step passed or left.
  uint64_t placed = AllMen(mover_list, mover) | (1ull << b) | SquaresOfKind(other_list, other, 1) | marks;
  return PlacePieces(other, m.group_2v2 ? ascending_order : name_order, by_kind, placed, other_list);
}

// Checks what decoding leaves open: pawns on the end ranks, shared squares, touching kings, a king
// that could be captured at once, and blocked en passant squares.
bool PlacementIsLegal(int table, int side, const Placement& placement) {
  Material m = ReadMaterial(table);
  const int* lists[2] = {placement.lists.white, placement.lists.black};
  const int* men[2] = {m.white, m.black};
  uint64_t occupied = 0;
  int total = 0;
  for (int colour = 0; colour < 2; colour++) {
    occupied |= 1ull << lists[colour][15];
    total++;
    for (int kind = 1; kind <= 5; kind++)
      for (int i = 0; i < men[colour][kind]; i++) {
        int square = lists[colour][(kind - 1) * 3 + i];
        if (kind == 1 && (square < 8 || square > 55)) return false;
        occupied |= 1ull << square;
        total++;
      }
  }
  // Each man added one to total, so two on one square leave fewer bits than men.
  if (__builtin_popcountll(occupied) != total) return false;
  int wk = lists[0][15], bk = lists[1][15];
  if (abs((wk & 7) - (bk & 7)) <= 1 && abs((wk >> 3) - (bk >> 3)) <= 1) return false;
  // The side that is not to move may not stand in check, so the attackers tried are the mover's
  // men.
  int target = lists[1 - side][15];
  for (int kind = 1; kind <= 5; kind++)
    for (int i = 0; i < men[side][kind]; i++)
      if (PieceAttacks(kind, lists[side][(kind - 1) * 3 + i], target, occupied, side == 0)) return false;
  int e = placement.ep_square;
  if (e != no_ep_square) {
    int start = side ? e - 8 : e + 8;
    if (occupied & ((1ull << e) | (1ull << start))) return false;
  }
  return true;
}

uint64_t CountTableEntries(int table, int side) {
  // A symmetric table holds one side, which answers for both.
  if ((table_descriptors[table].table_flags & symmetric) && side == 1) side = 0;
  IndexFunction function = table_descriptors[table].index_function[side];
  // The test sees the old value and the body the reduced one, so the unsigned index runs from
  // range - 1 down to 0 without wrapping in the body.
  for (uint64_t index = IndexRange(table, side); index-- > 0;) {
    Placement placement;
    if (!DecodeTableIndex(table, side, index, &placement) || !PlacementIsLegal(table, side, placement)) continue;
    // Several indices may decode to equivalent placements, so one counts only if the index
    // function returns it again. The highest such index plus 1 is the entry count: if 7 is the
    // last, the result is 8.
    if (function(placement.lists.white, placement.lists.black, placement.ep_square, 0) == index) return index + 1;
  }
  return 0;
}

bool SamePlacement(int table, const Placement& first, const Placement& second) {
  Material m = ReadMaterial(table);
  if (first.ep_square != second.ep_square) return false;
  const int* men[2] = {m.white, m.black};
  for (int colour = 0; colour < 2; colour++) {
    const int* one = colour ? first.lists.black : first.lists.white;
    const int* two = colour ? second.lists.black : second.lists.white;
    if (one[15] != two[15]) return false;
    // Compares sets of squares, since like men may be listed in a different order: knights on 1
    // and 6 equal knights on 6 and 1.
    for (int kind = 1; kind <= 5; kind++)
      if (SquaresOfKind(one, men[colour], kind) != SquaresOfKind(two, men[colour], kind)) return false;
  }
  return true;
}
