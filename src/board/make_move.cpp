#include <cstring>

#include "board/board.h"
#include "eval/eval.h"
#include "search/search.h"

namespace {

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

inline int8_t& PieceCount(Position& position, int type, int side) {
  switch (type) {
    case knight: return position.TotalKnights[side];
    case bishop: return position.TotalBishops[side];
    case rook: return position.TotalRooks[side];
    default: return position.TotalQueens[side];
  }
}

inline void AddToSliderSets(Position& position, int type, uint64_t bit) {
  if (type == bishop || type == queen) position.bishops_queens |= bit;
  if (type == rook || type == queen) position.rooks_queens |= bit;
}

// A full list drops its older half so that it never runs past its end.
inline void AppendRepetition(SearchBlock* block, int side, uint64_t key) {
  int& count = block->repetition_count[side];
  if (count >= 128) {
    memmove(block->repetition_list[side], block->repetition_list[side] + 64, 64 * sizeof(uint64_t));
    count = 64;
  }
  block->repetition_list[side][count++] = key;
}

template <int side>
void PlayMoveFor(SearchBlock* block, int ply, Move move) {
  constexpr int enemy = side ^ 1;
  constexpr int home = side ? 0 : 56;
  Position& position = block->position;
  const int from = MoveFrom(move), to = MoveTo(move), piece = MovePiece(move);
  const int captured = MoveCaptured(move), promote = MovePromote(move);
  AppendRepetition(block, side, position.hash_key);
  PlyStatus& status = block->ply_status[ply + 1];
  status = block->ply_status[ply];
  block->key_before_move[ply] = position.hash_key;
  block->pawn_key_before_move[ply] = position.pawn_hash_key;
  if (status.enpassant_square) {
    position.hash_key ^= ep_keys[status.enpassant_square];
    status.enpassant_square = 0;
  }
  if (status.rule50_count < 255) status.rule50_count++;  // long games must not wrap to a fresh count
  const bool to_was_empty = position.board[to] == 0;
  const uint64_t from_to = Bit(from) | Bit(to);
  position.sets[side][piece] ^= from_to;
  position.sets[side][0] ^= from_to;
  position.hash_key ^= piece_keys[side][piece][from] ^ piece_keys[side][piece][to];
  position.board[from] = 0;
  position.board[to] = static_cast<int8_t>(signed_piece_code[side][piece]);
  int8_t& castle = status.castle_status[side];
  int standing = piece;  // the type now on to
  switch (piece) {
    case pawn:
      position.pawn_hash_key ^= piece_keys[side][pawn][from] ^ piece_keys[side][pawn][to];
      status.rule50_count = 0;
      if (captured == pawn && to_was_empty) {
        const int victim = side ? to - 8 : to + 8;
        position.sets[enemy][pawn] &= ~Bit(victim);
        position.sets[enemy][0] &= ~Bit(victim);
        position.hash_key ^= piece_keys[enemy][pawn][victim];
        position.pawn_hash_key ^= piece_keys[enemy][pawn][victim];
        position.board[victim] = 0;
        position.material_evaluation -= Worth<enemy>(pawn);
        PawnCount<enemy>(position)--;
        position.TotalAllPieces--;
        return;
      }
      if (!promote) {
        if ((from ^ to) == 16 && (beside_squares[to] & position.sets[enemy][pawn])) {
          status.enpassant_square = static_cast<uint8_t>(side ? to - 8 : to + 8);
          position.hash_key ^= ep_keys[status.enpassant_square];
        }
      } else {
        PawnCount<side>(position)--;
        position.material_evaluation -= Worth<side>(pawn);
        position.sets[side][pawn] &= ~Bit(to);
        position.hash_key ^= piece_keys[side][pawn][to];
        position.pawn_hash_key ^= piece_keys[side][pawn][to];
        position.hash_key ^= piece_keys[side][promote][to];
        position.board[to] = static_cast<int8_t>(signed_piece_code[side][promote]);
        position.sets[side][promote] |= Bit(to);
        AddToSliderSets(position, promote, Bit(to));
        PieceCount(position, promote, side)++;
        PieceUnits<side>(position) = static_cast<int8_t>(PieceUnits<side>(position) + piece_units[promote]);
        position.material_evaluation += Worth<side>(promote);
        standing = promote;
      }
      break;
    case knight:
      break;
    case bishop:
      position.bishops_queens = (position.bishops_queens & ~Bit(from)) | Bit(to);
      break;
    case rook:
      position.rooks_queens = (position.rooks_queens & ~Bit(from)) | Bit(to);
      if (castle > 0) {
        if (from == home && (castle & 2)) {
          castle &= 1;
          position.hash_key ^= castle_keys[side][1];
        } else if (from == home + 7 && (castle & 1)) {
          castle &= 2;
          position.hash_key ^= castle_keys[side][0];
        }
      }
      break;
    case queen:
      position.bishops_queens = (position.bishops_queens & ~Bit(from)) | Bit(to);
      position.rooks_queens = (position.rooks_queens & ~Bit(from)) | Bit(to);
      break;
    case king:
      (side ? position.white_king : position.black_king) = to;
      if (castle > 0) {
        if (castle & 2) position.hash_key ^= castle_keys[side][1];
        if (castle & 1) position.hash_key ^= castle_keys[side][0];
        if (from - to == 2 || to - from == 2) {
          castle = static_cast<int8_t>(-ply);
          const int rook_from = to > from ? home + 7 : home, rook_to = to > from ? home + 5 : home + 3;
          const uint64_t rook_bits = Bit(rook_from) | Bit(rook_to);
          position.sets[side][rook] ^= rook_bits;
          position.sets[side][0] ^= rook_bits;
          position.rooks_queens ^= rook_bits;
          position.board[rook_from] = 0;
          position.board[rook_to] = static_cast<int8_t>(signed_piece_code[side][rook]);
          position.hash_key ^= piece_keys[side][rook][rook_from] ^ piece_keys[side][rook][rook_to];
        } else {
          castle = 0;
        }
      }
      break;
  }
  if (!captured) return;
  status.rule50_count = 0;
  position.TotalAllPieces--;
  position.hash_key ^= piece_keys[enemy][captured][to];
  position.sets[enemy][captured] &= ~Bit(to);
  position.sets[enemy][0] &= ~Bit(to);
  const bool diagonal_now = standing == bishop || standing == queen;
  const bool orthogonal_now = standing == rook || standing == queen;
  switch (captured) {
    case pawn:
      position.pawn_hash_key ^= piece_keys[enemy][pawn][to];
      PawnCount<enemy>(position)--;
      break;
    case knight:
    case bishop:
    case queen:
      if (captured != knight && !diagonal_now) position.bishops_queens &= ~Bit(to);
      if (captured == queen && !orthogonal_now) position.rooks_queens &= ~Bit(to);
      break;
    case rook: {
      if (!orthogonal_now) position.rooks_queens &= ~Bit(to);
      int8_t& enemy_castle = status.castle_status[enemy];
      constexpr int enemy_home = enemy ? 0 : 56;
      if (enemy_castle > 0) {
        if (to == enemy_home && (enemy_castle & 2)) {
          enemy_castle &= 1;
          position.hash_key ^= castle_keys[enemy][1];
        } else if (to == enemy_home + 7 && (enemy_castle & 1)) {
          enemy_castle &= 2;
          position.hash_key ^= castle_keys[enemy][0];
        }
      }
      break;
    }
  }
  if (captured != pawn) {
    PieceCount(position, captured, enemy)--;
    PieceUnits<enemy>(position) = static_cast<int8_t>(PieceUnits<enemy>(position) - piece_units[captured]);
  }
  position.material_evaluation -= Worth<enemy>(captured);
}

template <int side>
void TakeBackMoveFor(SearchBlock* block, int ply, Move move) {
  constexpr int enemy = side ^ 1;
  constexpr int home = side ? 0 : 56;
  Position& position = block->position;
  const int from = MoveFrom(move), to = MoveTo(move), piece = MovePiece(move);
  const int captured = MoveCaptured(move), promote = MovePromote(move);
  position.hash_key = block->key_before_move[ply];
  position.pawn_hash_key = block->pawn_key_before_move[ply];
  if (block->repetition_count[side] > 0) block->repetition_count[side]--;
  const uint64_t from_to = Bit(from) | Bit(to);
  position.sets[side][piece] ^= from_to;
  position.sets[side][0] ^= from_to;
  position.board[to] = 0;
  position.board[from] = static_cast<int8_t>(signed_piece_code[side][piece]);
  switch (piece) {
    case pawn:
      if (captured == pawn && to == block->ply_status[ply].enpassant_square) {
        const int victim = side ? to - 8 : to + 8;
        position.sets[enemy][pawn] |= Bit(victim);
        position.sets[enemy][0] |= Bit(victim);
        position.board[victim] = static_cast<int8_t>(signed_piece_code[enemy][pawn]);
        position.TotalAllPieces++;
        PawnCount<enemy>(position)++;
        position.material_evaluation += Worth<enemy>(pawn);
        return;
      }
      if (promote) {
        // The toggle above put to back into the pawn set; the promoted man leaves it.
        PawnCount<side>(position)++;
        position.sets[side][pawn] &= ~Bit(to);
        position.sets[side][0] &= ~Bit(to);
        position.sets[side][promote] &= ~Bit(to);
        if (promote == bishop || promote == queen) position.bishops_queens &= ~Bit(to);
        if (promote == rook || promote == queen) position.rooks_queens &= ~Bit(to);
        position.material_evaluation += Worth<side>(pawn) - Worth<side>(promote);
        PieceCount(position, promote, side)--;
        PieceUnits<side>(position) = static_cast<int8_t>(PieceUnits<side>(position) - piece_units[promote]);
      }
      break;
    case bishop:
      position.bishops_queens = (position.bishops_queens & ~Bit(to)) | Bit(from);
      break;
    case rook:
      position.rooks_queens = (position.rooks_queens & ~Bit(to)) | Bit(from);
      break;
    case queen:
      position.bishops_queens = (position.bishops_queens & ~Bit(to)) | Bit(from);
      position.rooks_queens = (position.rooks_queens & ~Bit(to)) | Bit(from);
      break;
    case king:
      (side ? position.white_king : position.black_king) = from;
      if (from - to == 2 || to - from == 2) {
        const int rook_from = to > from ? home + 7 : home, rook_to = to > from ? home + 5 : home + 3;
        const uint64_t rook_bits = Bit(rook_from) | Bit(rook_to);
        position.sets[side][rook] ^= rook_bits;
        position.sets[side][0] ^= rook_bits;
        position.rooks_queens ^= rook_bits;
        position.board[rook_to] = 0;
        position.board[rook_from] = static_cast<int8_t>(signed_piece_code[side][rook]);
      }
      break;
  }
  if (!captured) return;
  position.TotalAllPieces++;
  position.sets[enemy][captured] |= Bit(to);
  position.sets[enemy][0] |= Bit(to);
  position.board[to] = static_cast<int8_t>(signed_piece_code[enemy][captured]);
  position.material_evaluation += Worth<enemy>(captured);
  if (captured == pawn) {
    PawnCount<enemy>(position)++;
  } else {
    PieceCount(position, captured, enemy)++;
    PieceUnits<enemy>(position) = static_cast<int8_t>(PieceUnits<enemy>(position) + piece_units[captured]);
    AddToSliderSets(position, captured, Bit(to));
  }
}

}  // namespace

void PlayMove(SearchBlock* block, int ply, Move move, int side) {
  if (side)
    PlayMoveFor<1>(block, ply, move);
  else
    PlayMoveFor<0>(block, ply, move);
}

void TakeBackMove(SearchBlock* block, int ply, Move move, int side) {
  if (side)
    TakeBackMoveFor<1>(block, ply, move);
  else
    TakeBackMoveFor<0>(block, ply, move);
}
