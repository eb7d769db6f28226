// The bodies of make, take back and the attack test, with the side fixed at compile
// time, for the innermost loops (perft) that would otherwise pay a call for each.
// PlayMove, TakeBackMove and SideAttacksSquare are these same bodies.
#pragma once
#include <cstdint>

#include "board/board.h"
#include "eval/eval.h"
#include "search/search.h"

namespace make_move_detail {

inline uint64_t Bit(int square) { return uint64_t{1} << square; }

// Signed material of one man of side: white counts up, black down.
template <int side>
inline int Worth(int type) {
  return side ? piece_values[type] : -piece_values[type];
}

template <int side>
inline int8_t& PawnCount(Position& position) {
  return side ? position.white_pawns : position.black_pawns;
}

template <int side>
inline int8_t& PieceUnits(Position& position) {
  return side ? position.white_pieces : position.black_pieces;
}

// The count of a piece type (knight to queen; a king reads the queens, as it is never taken).
using CountPair = int8_t[2];
inline constexpr CountPair Position::*piece_counts[8] = {
    &Position::TotalQueens, &Position::TotalQueens, &Position::TotalKnights, &Position::TotalBishops,
    &Position::TotalRooks,  &Position::TotalQueens, &Position::TotalQueens,  &Position::TotalQueens};
inline int8_t& PieceCount(Position& position, int type, int side) { return (position.*piece_counts[type])[side]; }

// A full list drops its older half so that it never runs past its end.
void HalveRepetitionList(SearchBlock* block, int side);

inline void AppendRepetition(SearchBlock* block, int side, uint64_t key) {
  if (block->repetition_count[side] >= 128) HalveRepetitionList(block, side);
  block->repetition_list[side][block->repetition_count[side]++] = key;
}

template <int side>
constexpr int8_t Code(int type) {
  return static_cast<int8_t>(side ? type : -type);
}

// All ones for the types that move along diagonals (bishop, queen) or lines (rook, queen):
// a slider set follows its man without a branch on the type.
inline constexpr uint64_t diagonal_type[8] = {0, 0, 0, ~0ull, 0, ~0ull, 0, 0};
inline constexpr uint64_t orthogonal_type[8] = {0, 0, 0, 0, ~0ull, ~0ull, 0, 0};

// The rare parts of a move live out of line so that the common path needs few registers.
// Each returns what it changes in the hash key.

// A rook of owner leaving (or taken on) square: the right of its corner goes.
template <int owner>
[[gnu::noinline]] uint64_t DropCornerRight(int8_t& castle, int square) {
  constexpr int home = owner ? 0 : 56;
  if (square == home && (castle & 2)) {
    castle &= 1;
    return castle_keys[owner][1];
  }
  if (square == home + 7 && (castle & 1)) {
    castle &= 2;
    return castle_keys[owner][0];
  }
  return 0;
}

// The king moves while rights are held: both rights' keys go, and castling moves the rook.
template <int side>
[[gnu::noinline]] uint64_t PlayKingWithRights(Position& position, int8_t& castle, int ply, int from, int to) {
  constexpr int home = side ? 0 : 56;
  uint64_t change = 0;
  if (castle & 2) change ^= castle_keys[side][1];
  if (castle & 1) change ^= castle_keys[side][0];
  if (from - to != 2 && to - from != 2) {
    castle = 0;
    return change;
  }
  castle = static_cast<int8_t>(-ply);
  const int rook_from = to > from ? home + 7 : home, rook_to = to > from ? home + 5 : home + 3;
  const uint64_t rook_bits = Bit(rook_from) | Bit(rook_to);
  position.sets[side][rook] ^= rook_bits;
  position.sets[side][0] ^= rook_bits;
  position.rooks_queens ^= rook_bits;
  position.board[rook_from] = 0;
  position.board[rook_to] = Code<side>(rook);
  return change ^ piece_keys[side][rook][rook_from] ^ piece_keys[side][rook][rook_to];
}

template <int side>
[[gnu::noinline]] uint64_t PlayEnPassantCapture(Position& position, int to) {
  constexpr int enemy = side ^ 1;
  const int victim = side ? to - 8 : to + 8;
  position.sets[enemy][pawn] &= ~Bit(victim);
  position.sets[enemy][0] &= ~Bit(victim);
  position.pawn_hash_key ^= piece_keys[enemy][pawn][victim];
  position.board[victim] = 0;
  position.material_evaluation -= Worth<enemy>(pawn);
  PawnCount<enemy>(position)--;
  position.TotalAllPieces--;
  return piece_keys[enemy][pawn][victim];
}

template <int side>
[[gnu::noinline]] uint64_t PlayPromotion(Position& position, int to, int promote) {
  const uint64_t to_bit = Bit(to);
  PawnCount<side>(position)--;
  position.material_evaluation -= Worth<side>(pawn);
  position.sets[side][pawn] &= ~to_bit;
  position.pawn_hash_key ^= piece_keys[side][pawn][to];
  position.board[to] = Code<side>(promote);
  position.sets[side][promote] |= to_bit;
  position.bishops_queens |= to_bit & diagonal_type[promote];
  position.rooks_queens |= to_bit & orthogonal_type[promote];
  PieceCount(position, promote, side)++;
  PieceUnits<side>(position) = static_cast<int8_t>(PieceUnits<side>(position) + piece_units[promote]);
  position.material_evaluation += Worth<side>(promote);
  return piece_keys[side][pawn][to] ^ piece_keys[side][promote][to];
}

template <int side>
[[gnu::noinline]] void TakeBackEnPassantCapture(Position& position, int to) {
  constexpr int enemy = side ^ 1;
  const int victim = side ? to - 8 : to + 8;
  position.sets[enemy][pawn] |= Bit(victim);
  position.sets[enemy][0] |= Bit(victim);
  position.board[victim] = Code<enemy>(pawn);
  position.TotalAllPieces++;
  PawnCount<enemy>(position)++;
  position.material_evaluation += Worth<enemy>(pawn);
}

// The toggle of the move put to back into the pawn set; the promoted man leaves it.
template <int side>
[[gnu::noinline]] void TakeBackPromotion(Position& position, int to, int promote) {
  const uint64_t to_bit = Bit(to);
  PawnCount<side>(position)++;
  position.sets[side][pawn] &= ~to_bit;
  position.sets[side][0] &= ~to_bit;
  position.sets[side][promote] &= ~to_bit;
  position.bishops_queens &= ~(to_bit & diagonal_type[promote]);
  position.rooks_queens &= ~(to_bit & orthogonal_type[promote]);
  position.material_evaluation += Worth<side>(pawn) - Worth<side>(promote);
  PieceCount(position, promote, side)--;
  PieceUnits<side>(position) = static_cast<int8_t>(PieceUnits<side>(position) - piece_units[promote]);
}

template <int side>
[[gnu::noinline]] void TakeBackCastlingRook(Position& position, int from, int to) {
  constexpr int home = side ? 0 : 56;
  const int rook_from = to > from ? home + 7 : home, rook_to = to > from ? home + 5 : home + 3;
  const uint64_t rook_bits = Bit(rook_from) | Bit(rook_to);
  position.sets[side][rook] ^= rook_bits;
  position.sets[side][0] ^= rook_bits;
  position.rooks_queens ^= rook_bits;
  position.board[rook_to] = 0;
  position.board[rook_from] = Code<side>(rook);
}

}  // namespace make_move_detail

// The hash key lives in a local until the end: the board is a byte array, and every
// byte store would otherwise force it back to memory.
template <int side>
[[gnu::always_inline]] inline void PlayMoveAs(SearchBlock* block, int ply, Move move) {
  using namespace make_move_detail;
  constexpr int enemy = side ^ 1;
  Position& position = block->position;
  const int from = MoveFrom(move), to = MoveTo(move), piece = MovePiece(move);
  uint64_t hash_key = position.hash_key;
  AppendRepetition(block, side, hash_key);
  PlyStatus& status = block->ply_status[ply + 1];
  status = block->ply_status[ply];
  block->key_before_move[ply] = hash_key;
  block->pawn_key_before_move[ply] = position.pawn_hash_key;
  if (status.enpassant_square) {
    hash_key ^= ep_keys[status.enpassant_square];
    status.enpassant_square = 0;
  }
  if (status.rule50_count < 255) status.rule50_count++;  // long games must not wrap to a fresh count
  const uint64_t from_bit = Bit(from), to_bit = Bit(to), from_to = from_bit | to_bit;
  // The mover's own men never stand on to: it was empty unless an enemy man stood there.
  const bool to_was_empty = !(position.sets[enemy][0] & to_bit);
  position.sets[side][piece] ^= from_to;
  position.sets[side][0] ^= from_to;
  hash_key ^= piece_keys[side][piece][from] ^ piece_keys[side][piece][to];
  position.board[from] = 0;
  position.board[to] = Code<side>(piece);
  const int captured = MoveCaptured(move);
  int standing = piece;  // the type now on to
  if (piece == pawn) {
    position.pawn_hash_key ^= piece_keys[side][pawn][from] ^ piece_keys[side][pawn][to];
    status.rule50_count = 0;
    if (captured == pawn && to_was_empty) {
      position.hash_key = hash_key ^ PlayEnPassantCapture<side>(position, to);
      return;
    }
    const int promote = MovePromote(move);
    if (promote) {
      hash_key ^= PlayPromotion<side>(position, to, promote);
      standing = promote;
    } else if ((from ^ to) == 16 && (beside_squares[to] & position.sets[enemy][pawn])) {
      status.enpassant_square = static_cast<uint8_t>(side ? to - 8 : to + 8);
      hash_key ^= ep_keys[status.enpassant_square];
    }
  } else if (piece == king) {
    (side ? position.white_king : position.black_king) = to;
    if (status.castle_status[side] > 0)
      hash_key ^= PlayKingWithRights<side>(position, status.castle_status[side], ply, from, to);
  } else {
    const uint64_t diagonal = diagonal_type[piece], orthogonal = orthogonal_type[piece];
    position.bishops_queens = (position.bishops_queens & ~(from_bit & diagonal)) | (to_bit & diagonal);
    position.rooks_queens = (position.rooks_queens & ~(from_bit & orthogonal)) | (to_bit & orthogonal);
    if (piece == rook && status.castle_status[side] > 0)
      hash_key ^= DropCornerRight<side>(status.castle_status[side], from);
  }
  if (captured) {
    status.rule50_count = 0;
    position.TotalAllPieces--;
    hash_key ^= piece_keys[enemy][captured][to];
    position.sets[enemy][captured] &= ~to_bit;
    position.sets[enemy][0] &= ~to_bit;
    if (captured == pawn) {
      position.pawn_hash_key ^= piece_keys[enemy][pawn][to];
      PawnCount<enemy>(position)--;
    } else {
      // A slider set keeps to when the man now standing there moves the same way.
      position.bishops_queens &= ~(to_bit & diagonal_type[captured] & ~diagonal_type[standing]);
      position.rooks_queens &= ~(to_bit & orthogonal_type[captured] & ~orthogonal_type[standing]);
      if (captured == rook && status.castle_status[enemy] > 0)
        hash_key ^= DropCornerRight<enemy>(status.castle_status[enemy], to);
      PieceCount(position, captured, enemy)--;
      PieceUnits<enemy>(position) = static_cast<int8_t>(PieceUnits<enemy>(position) - piece_units[captured]);
    }
    position.material_evaluation -= Worth<enemy>(captured);
  }
  position.hash_key = hash_key;
}

template <int side>
[[gnu::always_inline]] inline void TakeBackMoveAs(SearchBlock* block, int ply, Move move) {
  using namespace make_move_detail;
  constexpr int enemy = side ^ 1;
  Position& position = block->position;
  const int from = MoveFrom(move), to = MoveTo(move), piece = MovePiece(move);
  position.hash_key = block->key_before_move[ply];
  position.pawn_hash_key = block->pawn_key_before_move[ply];
  if (block->repetition_count[side] > 0) block->repetition_count[side]--;
  const uint64_t from_bit = Bit(from), to_bit = Bit(to), from_to = from_bit | to_bit;
  position.sets[side][piece] ^= from_to;
  position.sets[side][0] ^= from_to;
  position.board[to] = 0;
  position.board[from] = Code<side>(piece);
  const int captured = MoveCaptured(move);
  if (piece == pawn) {
    if (captured == pawn && to == block->ply_status[ply].enpassant_square) {
      TakeBackEnPassantCapture<side>(position, to);
      return;
    }
    if (MovePromote(move)) TakeBackPromotion<side>(position, to, MovePromote(move));
  } else if (piece == king) {
    (side ? position.white_king : position.black_king) = from;
    if (from - to == 2 || to - from == 2) TakeBackCastlingRook<side>(position, from, to);
  } else {
    const uint64_t diagonal = diagonal_type[piece], orthogonal = orthogonal_type[piece];
    position.bishops_queens = (position.bishops_queens & ~(to_bit & diagonal)) | (from_bit & diagonal);
    position.rooks_queens = (position.rooks_queens & ~(to_bit & orthogonal)) | (from_bit & orthogonal);
  }
  if (!captured) return;
  position.TotalAllPieces++;
  position.sets[enemy][captured] |= to_bit;
  position.sets[enemy][0] |= to_bit;
  position.board[to] = Code<enemy>(captured);
  position.material_evaluation += Worth<enemy>(captured);
  if (captured == pawn) {
    PawnCount<enemy>(position)++;
  } else {
    PieceCount(position, captured, enemy)++;
    PieceUnits<enemy>(position) = static_cast<int8_t>(PieceUnits<enemy>(position) + piece_units[captured]);
    position.bishops_queens |= to_bit & diagonal_type[captured];
    position.rooks_queens |= to_bit & orthogonal_type[captured];
  }
}

// SideAttacksSquare on a position.
inline int PositionAttacksSquare(const Position& position, int square, int side) {
  const uint64_t* men = position.sets[side];
  if (pawn_hits[side ^ 1][square] & men[pawn]) return 1;
  if (knight_hits[square] & men[knight]) return 1;
  const uint64_t occupied = position.w_occupied | position.b_occupied;
  // A slider on none of the square's lines (its attacks on an empty board) cannot reach
  // it: the occupancy lookup is needed only when one is.
  const uint64_t diagonal_men = position.bishops_queens & men[0];
  const SliderLookup& diagonals = bishop_lookup[square];
  if ((diagonals.attacks[0] & diagonal_men) && (SliderLookupAttacks(diagonals, occupied) & diagonal_men)) return 1;
  const uint64_t orthogonal_men = position.rooks_queens & men[0];
  const SliderLookup& lines = rook_lookup[square];
  if ((lines.attacks[0] & orthogonal_men) && (SliderLookupAttacks(lines, occupied) & orthogonal_men)) return 1;
  return (king_hits[square] & men[king]) != 0;
}
