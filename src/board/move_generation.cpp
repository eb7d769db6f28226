/*
 * Lists moves from bitboards in three ways: captures with queen promotions, quiet moves with the
 * under-promotions, and answers to a check. The first two complement each other and do not test
 * whether the mover's king is left attacked, except that castling checks the king's path; evasions
 * filter out pinned men and attacked king squares. Each public function picks the template for its
 * side, which writes packed moves from the given pointer and returns the position after the last
 * one. Nothing here changes the board.
 */
#include <cassert>

#include "board/board.h"
#include "search/search.h"

namespace {

inline uint64_t Bit(int square) { return uint64_t{1} << square; }

template <int offset>
inline uint64_t Shift(uint64_t set) {
  // Shifting by a negative count is undefined, so black's negative offsets become right shifts.
  // Bits pushed past either end vanish, but file wrapping is not handled here: callers remove the
  // edge file first.
  return offset > 0 ? set << offset : set >> -offset;
}

// The board stores white men as positive codes and black men as negative ones. An empty square
// yields 0, which in a packed move means no capture.
inline int TypeOn(const Position& position, int square) {
  int code = position.board[square];
  return code < 0 ? -code : code;
}

// With onto_empty the targets are empty squares, so nothing is captured.
template <int side, bool onto_empty = false>
inline Move* AddTargets(const Position& position, Move* list, int from, int type, uint64_t targets) {
  // A move packs from in bits 0 to 5, to from bit 6, the type from bit 12, the captured type from
  // bit 15 and the promotion from bit 18. For b1 to c3 the squares alone give 1 | 18 << 6 = 1153.
  const Move base = static_cast<Move>(from | type << 12);
  while (targets) {
    int to = ScanSquare<side>(targets);
    targets ^= Bit(to);
    *list++ = onto_empty ? base | to << 6 : base | to << 6 | TypeOn(position, to) << 15;
  }
  return list;
}

// Slider sets include the first man met, of either side, so callers must intersect the result with
// the squares they allow. Pawns must not be passed: they would fall through to the king's squares.
inline uint64_t Reach(int type, int square, uint64_t occupied) {
  switch (type) {
    case knight: return knight_hits[square];
    case bishop: return BishopAttacks(square, occupied);
    case rook: return RookAttacks(square, occupied);
    case queen: return QueenAttacks(square, occupied);
    default: return king_hits[square];
  }
}

template <int side, bool onto_empty = false>
inline Move* AddPieceMoves(const Position& position, Move* list, int type, uint64_t allowed, uint64_t occupied) {
  for (uint64_t men = position.sets[side][type]; men;) {
    int from = ScanSquare<side>(men);
    men ^= Bit(from);
    list = AddTargets<side, onto_empty>(position, list, from, type, Reach(type, from, occupied) & allowed);
  }
  return list;
}

// Knights, bishops, rooks, queens, king, in that order; each type written out so that
// its reach needs no choice per man.
template <int side, bool onto_empty>
inline Move* AddAllPieceMoves(const Position& position, Move* list, uint64_t allowed, uint64_t occupied) {
  list = AddPieceMoves<side, onto_empty>(position, list, knight, allowed, occupied);
  list = AddPieceMoves<side, onto_empty>(position, list, bishop, allowed, occupied);
  list = AddPieceMoves<side, onto_empty>(position, list, rook, allowed, occupied);
  list = AddPieceMoves<side, onto_empty>(position, list, queen, allowed, occupied);
  return AddPieceMoves<side, onto_empty>(position, list, king, allowed, occupied);
}

// Captures use the queen alone and quiet moves the other three, so that the two lists together
// hold each promotion once. Evasions come as a single list and need all four.
constexpr int queen_only[1] = {queen};
constexpr int under_promotions[3] = {rook, bishop, knight};
constexpr int all_promotions[4] = {queen, rook, bishop, knight};

// Pawn moves onto targets from target - offset; targets on the last rank give one
// entry per promotion; an empty target in ep_bit is an en-passant capture.
template <int side>
inline Move* AddPawnTargets(const Position& position, Move* list, uint64_t targets, int offset, uint64_t ep_bit,
                            const int* promotions, int promotion_count) {
  constexpr uint64_t last_rank = side ? 0xff00000000000000ull : 0xffull;
  while (targets) {
    int to = ScanSquare<side>(targets);
    targets ^= Bit(to);
    int captured = TypeOn(position, to);
    // The en-passant target is empty, so the board cannot supply the victim. PlayMoveAs recognises
    // the capture by exactly this pairing of a captured pawn with an empty target.
    if (!captured && (ep_bit & Bit(to))) captured = pawn;
    // The offset leads back to the origin: a white capture toward the a file onto a6 (40) with
    // offset 7 came from b5 (33).
    Move move = static_cast<Move>((to - offset) | to << 6 | pawn << 12 | captured << 15);
    // With a promotion count of 0, a target on the last rank would produce no move at all.
    if (Bit(to) & last_rank)
      for (int k = 0; k < promotion_count; k++) *list++ = move | promotions[k] << 18;
    else
      *list++ = move;
  }
  return list;
}

// Pawn steps onto empty squares short of the last rank: one plain entry each.
template <int side>
inline Move* AddPawnSteps(Move* list, uint64_t targets, int offset) {
  while (targets) {
    int to = ScanSquare<side>(targets);
    targets ^= Bit(to);
    *list++ = static_cast<Move>((to - offset) | to << 6 | pawn << 12);
  }
  return list;
}

// Directions are named by board side, not by the mover's view: toward_a takes a white pawn from b2
// (9) to a3 (16) and a black one from b7 (49) to a6 (40). Without the file masks a white pawn on
// a2 (8) would seem to capture on h2 (15).
template <int side>
struct PawnSteps {
  static constexpr int forward = side ? 8 : -8;
  static constexpr int toward_a = side ? 7 : -9;
  static constexpr int toward_h = side ? 9 : -7;
  static constexpr uint64_t last_rank = side ? 0xff00000000000000ull : 0xffull;
  // The rank a pawn reaches by one step from its starting rank, so a single step landing here may
  // be extended to a double one.
  static constexpr uint64_t third_rank = side ? 0x0000000000ff0000ull : 0x0000ff0000000000ull;
  static constexpr uint64_t file_a = 0x0101010101010101ull;
  static constexpr uint64_t file_h = 0x8080808080808080ull;
};

template <int side>
Move* ListCapturesFor(SearchBlock* block, int ply, Move* list) {
  using Steps = PawnSteps<side>;
  const Position& position = block->position;
  const uint64_t enemy = position.sets[side ^ 1][0];
  const uint64_t occupied = position.w_occupied | position.b_occupied;
  list = AddAllPieceMoves<side, false>(position, list, enemy, occupied);
  const uint64_t pawns = position.sets[side][pawn];
  // Square 0 is a1, which can never be an en-passant target, so 0 is free to mean none.
  const int ep = block->ply_status[ply].enpassant_square;
  const uint64_t ep_bit = ep ? Bit(ep) : 0;
  // A push to the last rank captures nothing, but it is listed here for the queen it gains.
  list = AddPawnTargets<side>(position, list, Shift<Steps::forward>(pawns) & ~occupied & Steps::last_rank,
                              Steps::forward, 0, queen_only, 1);
  list = AddPawnTargets<side>(position, list, Shift<Steps::toward_a>(pawns & ~Steps::file_a) & (enemy | ep_bit),
                              Steps::toward_a, ep_bit, queen_only, 1);
  list = AddPawnTargets<side>(position, list, Shift<Steps::toward_h>(pawns & ~Steps::file_h) & (enemy | ep_bit),
                              Steps::toward_h, ep_bit, queen_only, 1);
  return list;
}

template <int side>
Move* ListQuietMovesFor(SearchBlock* block, int ply, Move* list) {
  using Steps = PawnSteps<side>;
  const Position& position = block->position;
  const uint64_t enemy = position.sets[side ^ 1][0];
  const uint64_t occupied = position.w_occupied | position.b_occupied;
  const uint64_t empty = ~occupied;
  const int castle = block->ply_status[ply].castle_status[side];
  constexpr int king_home = side ? 4 : 60;
  // The sign must be tested before the bits: castling stores minus the ply here, and a negative
  // value can have the low bits set, as -3 & 1 is 1.
  if (castle > 0) {
    // Castling is written as a king move of two squares, the distance by which make and take back
    // know to move the rook.
    if ((castle & 1) && CastlingSquaresAllow(block, side, 0)) *list++ = BuildMove(king_home, king_home + 2, king);
    if ((castle & 2) && CastlingSquaresAllow(block, side, 1)) *list++ = BuildMove(king_home, king_home - 2, king);
  }
  list = AddAllPieceMoves<side, true>(position, list, empty, occupied);
  const uint64_t pawns = position.sets[side][pawn];
  const uint64_t single = Shift<Steps::forward>(pawns) & empty;
  // Extending only steps that already landed on an empty square keeps a pawn from jumping a man.
  // From e2 (12) the step to e3 (20) extends to e4 (28), and 28 - 16 recovers the origin.
  list = AddPawnSteps<side>(list, Shift<Steps::forward>(single & Steps::third_rank) & empty, 2 * Steps::forward);
  // The last rank comes first in either side's scan order, so the promotions lead as before.
  list = AddPawnTargets<side>(position, list, single & Steps::last_rank, Steps::forward, 0, under_promotions, 3);
  list = AddPawnSteps<side>(list, single & ~Steps::last_rank, Steps::forward);
  // These are captures, but ListCapturesFor gave only their queen promotions.
  list = AddPawnTargets<side>(position, list,
                              Shift<Steps::toward_a>(pawns & ~Steps::file_a) & enemy & Steps::last_rank,
                              Steps::toward_a, 0, under_promotions, 3);
  list = AddPawnTargets<side>(position, list,
                              Shift<Steps::toward_h>(pawns & ~Steps::file_h) & enemy & Steps::last_rank,
                              Steps::toward_h, 0, under_promotions, 3);
  return list;
}

// 1 when an en-passant capture from from onto ep would leave side's king on an open slider line.
template <int side>
bool EnPassantExposesKing(const Position& position, int from, int ep, int king_square) {
  const int victim = side ? ep - 8 : ep + 8;
  // Both pawns leave at once, which a pin test on one man cannot see. With a white king on a5,
  // pawns on b5 and c5 and a black rook on h5, neither pawn alone is pinned, yet the capture opens
  // the whole rank.
  const uint64_t occupied = ((position.w_occupied | position.b_occupied) ^ Bit(from) ^ Bit(victim)) | Bit(ep);
  const uint64_t enemy = position.sets[side ^ 1][0];
  return ((RookAttacks(king_square, occupied) & position.rooks_queens) |
          (BishopAttacks(king_square, occupied) & position.bishops_queens)) &
         enemy;
}

template <int side>
Move* ListEvasionsFor(SearchBlock* block, int ply, Move* list) {
  using Steps = PawnSteps<side>;
  constexpr int enemy_side = side ^ 1;
  const Position& position = block->position;
  const int king_square = side ? position.white_king : position.black_king;
  const uint64_t occupied = position.w_occupied | position.b_occupied;
  const uint64_t enemy = position.sets[enemy_side][0];
  const uint64_t checkers = AttackersOfSquare(block, king_square, occupied) & enemy;
  // The square beyond the king on each checking slider's line stays covered once the king steps there.
  uint64_t covered_beyond = 0;
  for (uint64_t rest = checkers; rest; rest &= rest - 1) {
    int checker = __builtin_ctzll(rest);
    int type = TypeOn(position, checker);
    // Only sliders reach through the square the king leaves.
    if (type < bishop || type > queen) continue;
    // The attack test below still sees the king on its old square, shielding what lies behind it.
    // With a rook on e8 checking a king on e4, the step is -8 and e3 (20) must be excluded here.
    int step = line_step[checker][king_square], beyond = king_square + step;
    // The second step test rejects wrapping: for a rook on a1 and a king on h1, beyond would be
    // a2, which is not on that line.
    if (beyond >= 0 && beyond < 64 && line_step[king_square][beyond] == step) covered_beyond |= Bit(beyond);
  }
  uint64_t king_targets = king_hits[king_square] & ~position.sets[side][0] & ~covered_beyond;
  while (king_targets) {
    int to = ScanSquare<side>(king_targets);
    king_targets ^= Bit(to);
    if (!SideAttacksSquare(block, to, enemy_side))
      *list++ = static_cast<Move>(king_square | to << 6 | king << 12 | TypeOn(position, to) << 15);
  }
  // Against two checkers only a king move helps. Without a checker the list also ends here, so the
  // caller must use it only when in check.
  if (CountSetBits(checkers) != 1) return list;

  const int checker = __builtin_ctzll(checkers);
  const int checker_type = TypeOn(position, checker);
  // Taking the checker answers the check. The enemy king's square is also a target, so a move that
  // takes that king is listed.
  uint64_t targets = checkers | position.sets[enemy_side][king];
  // Only a slider's check can be blocked; knights and pawns leave nothing to step between.
  if (checker_type >= bishop && checker_type <= queen) targets |= between_set[checker][king_square];
  for (int type = knight; type <= queen; type++)
    for (uint64_t men = position.sets[side][type]; men;) {
      int from = ScanSquare<side>(men);
      men ^= Bit(from);
      // A pinned man cannot help against a single check: its pin line and the checker's line meet
      // only at the king.
      if (PieceIsPinned(block, side, from)) continue;
      list = AddTargets<side>(position, list, from, type, Reach(type, from, occupied) & targets);
    }

  uint64_t pawns = 0;
  for (uint64_t rest = position.sets[side][pawn]; rest; rest &= rest - 1) {
    int from = __builtin_ctzll(rest);
    if (!PieceIsPinned(block, side, from)) pawns |= Bit(from);
  }
  // Pushes block only on empty squares.
  const uint64_t empty_targets = targets & ~occupied;
  // The square passed over must be empty but need not block the check: against a rook on a4 and a
  // king on h4, e2 to e4 blocks although e3 does not.
  const uint64_t single = Shift<Steps::forward>(pawns) & ~occupied;
  list = AddPawnTargets<side>(position, list, Shift<Steps::forward>(single & Steps::third_rank) & empty_targets,
                              2 * Steps::forward, 0, nullptr, 0);
  list = AddPawnTargets<side>(position, list, single & empty_targets, Steps::forward, 0, all_promotions, 4);

  const int ep = block->ply_status[ply].enpassant_square;
  uint64_t ep_bit = 0;
  // En passant helps if the pawn lands on a target or if the pawn it removes is the checker. For
  // white and ep d6 (43), that victim stands on d5 (35).
  if (ep && ((Bit(ep) & targets) || checker == (side ? ep - 8 : ep + 8))) ep_bit = Bit(ep);
  const uint64_t capture_targets = targets & enemy;
  // Kept per direction, because one capturing pawn may expose the king while the other does not.
  uint64_t ep_toward_a = ep_bit, ep_toward_h = ep_bit;
  if (ep_bit) {
    // These origins may be meaningless until the shift test proves that a pawn comes from there.
    // For white and ep a6 (40), from_h is 31, or h4; the test fails and the exposure check is
    // skipped.
    int from_a = ep - Steps::toward_a, from_h = ep - Steps::toward_h;
    if (!(Shift<Steps::toward_a>(pawns & ~Steps::file_a) & ep_bit) ||
        EnPassantExposesKing<side>(position, from_a, ep, king_square))
      ep_toward_a = 0;
    if (!(Shift<Steps::toward_h>(pawns & ~Steps::file_h) & ep_bit) ||
        EnPassantExposesKing<side>(position, from_h, ep, king_square))
      ep_toward_h = 0;
  }
  list = AddPawnTargets<side>(position, list,
                              Shift<Steps::toward_a>(pawns & ~Steps::file_a) & (capture_targets | ep_toward_a),
                              Steps::toward_a, ep_toward_a, all_promotions, 4);
  list = AddPawnTargets<side>(position, list,
                              Shift<Steps::toward_h>(pawns & ~Steps::file_h) & (capture_targets | ep_toward_h),
                              Steps::toward_h, ep_toward_h, all_promotions, 4);
  return list;
}

// A list written into the shared move store must end inside it.
inline void CheckMoveStoreRoom(SearchBlock* block, const Move* start, const Move* end) {
  // Lists that start outside the store pass unchecked. Under NDEBUG the assert disappears and the
  // casts below keep the parameters from being reported as unused.
  assert(start < block->move_store || start > block->move_store + 5120 || end <= block->move_store + 5120);
  (void)block, (void)start, (void)end;
}

}  // namespace

// Looks only at empty and attacked squares; the caller must already have checked the castling
// right. Wing 0 is toward the h file, any other value toward the a file.
int CastlingSquaresAllow(SearchBlock* block, int side, int wing) {
  const uint64_t occupied = block->position.w_occupied | block->position.b_occupied;
  const int home = side ? 4 : 60;
  const uint64_t must_be_empty = wing ? Bit(home - 1) | Bit(home - 2) | Bit(home - 3) : Bit(home + 1) | Bit(home + 2);
  if (occupied & must_be_empty) return 0;
  const int step = wing ? -1 : 1;
  // Covers the king's start, crossing and landing squares, so castling out of check is refused
  // too. On the a side the b-file square must be empty but may be attacked.
  for (int k = 0; k < 3; k++)
    if (SideAttacksSquare(block, home + k * step, side ^ 1)) return 0;
  return 1;
}

Move* ListCaptures(SearchBlock* block, int ply, int side, Move* list) {
  Move* end = side ? ListCapturesFor<1>(block, ply, list) : ListCapturesFor<0>(block, ply, list);
  CheckMoveStoreRoom(block, list, end);
  return end;
}

Move* ListQuietMoves(SearchBlock* block, int ply, int side, Move* list) {
  Move* end = side ? ListQuietMovesFor<1>(block, ply, list) : ListQuietMovesFor<0>(block, ply, list);
  CheckMoveStoreRoom(block, list, end);
  return end;
}

Move* ListEvasions(SearchBlock* block, int ply, int side, Move* list) {
  Move* end = side ? ListEvasionsFor<1>(block, ply, list) : ListEvasionsFor<0>(block, ply, list);
  CheckMoveStoreRoom(block, list, end);
  return end;
}

int PieceIsPinned(SearchBlock* block, int side, int square) {
  const Position& position = block->position;
  const int king_square = side ? position.white_king : position.black_king;
  // The size of the step tells the line: 1 a rank, 8 a file, 7 or 9 a diagonal. A step of 0 means
  // no shared line with the king, hence no pin.
  const int step = line_step[square][king_square];
  if (!step) return 0;
  const uint64_t occupied = position.w_occupied | position.b_occupied;
  uint64_t line, sliders;
  switch (step < 0 ? -step : step) {
    case 1:
      // Attacks from the man's own square reach the first man on each side of it, so a single
      // lookup finds both the king and a possible pinner.
      line = RookAttacks(square, occupied) & rank_squares[RankOf(square)];
      sliders = position.rooks_queens;
      break;
    case 8:
      line = RookAttacks(square, occupied) & file_squares[FileOf(square)];
      sliders = position.rooks_queens;
      break;
    case 7:
      line = BishopAttacks(square, occupied) & (ray_mask[1][square] | ray_mask[3][square]);
      sliders = position.bishops_queens;
      break;
    default:
      line = BishopAttacks(square, occupied) & (ray_mask[0][square] | ray_mask[2][square]);
      sliders = position.bishops_queens;
      break;
  }
  // The line ends at most at two men; if one is the king, an enemy slider on it must be the other.
  // For a king on e1, a man on e4 and a rook on e8, both ends match and the result is 1.
  return (line & position.sets[side][king]) && (line & sliders & position.sets[side ^ 1][0]);
}
