/*
 * Decides whether an arbitrary move word fits the current position, returning nonzero when it
 * does. Range and mover are checked first, then the movement rule of the piece, then the captured
 * man against the board. A nonzero result does not promise that the mover's own king stays out of
 * attack.
 */
#include "board/board.h"
#include "search/search.h"

// Moves reach here from the transposition table, the killers, the ponder move and
// the previous line, so any word is possible: only moves the generators would
// produce for this position pass.
int MoveIsPlayable(SearchBlock* block, int ply, int side, Move move) {
  if (move >> 21) return 0;
  const Position& position = block->position;
  const int from = MoveFrom(move), to = MoveTo(move), piece = MovePiece(move);
  const int captured = MoveCaptured(move), promote = MovePromote(move);
  if (piece < pawn || piece > king || from == to) return 0;
  if (position.board[from] != signed_piece_code[side][piece]) return 0;
  // A king cannot be captured; the test also keeps captured within the seven columns of
  // signed_piece_code.
  if (captured >= king) return 0;
  const int enemy = side ^ 1;
  const int home = side ? 0 : 56;
  const int step = line_step[from][to];
  const int size = step < 0 ? -step : step;
  const bool path_clear = !(between_set[from][to] & (position.w_occupied | position.b_occupied));
  if (piece != pawn && promote) return 0;
  switch (piece) {
    case pawn: {
      const int forward = side ? 8 : -8;
      const bool last_rank = RankOf(to) == (side ? 7 : 0);
      // A pawn reaching the last rank must promote to knight through queen, and elsewhere the
      // field must be 0.
      if (last_rank ? promote < knight || promote > queen : promote != 0) return 0;
      const int difference = to - from;
      const int file_change = FileOf(to) - FileOf(from);
      if (difference == forward) return captured == 0 && position.board[to] == 0;
      if (difference == 2 * forward)
        return captured == 0 && RankOf(from) == (side ? 1 : 6) && position.board[to] == 0 &&
               position.board[from + forward] == 0;
      if (difference != forward - 1 && difference != forward + 1) return 0;
      // Stops a wrap round the board edge: from h2 (15), +9 gives a4 (24), a file change of -7.
      if (file_change != 1 && file_change != -1) return 0;
      if (!captured) return 0;
      if (position.board[to] == 0)
        return captured == pawn && to == block->ply_status[ply].enpassant_square &&
               position.board[to - forward] == signed_piece_code[enemy][pawn];
      break;
    }
    case knight:
      if (!(knight_hits[from] & (uint64_t{1} << to))) return 0;
      break;
    case bishop:
      if ((size != 7 && size != 9) || !path_clear) return 0;
      break;
    case rook:
      if ((size != 1 && size != 8) || !path_clear) return 0;
      break;
    case queen:
      if (!step || !path_clear) return 0;
      break;
    case king: {
      if (to - from == 2 || from - to == 2) {
        const int castle = block->ply_status[ply].castle_status[side];
        const int wing = to < from;
        // castle <= 0 comes before the mask because a negative status has bits set too: -1 & 2 is
        // 2.
        if (from != home + 4 || captured || castle <= 0 || !(castle & (wing ? 2 : 1))) return 0;
        if (position.board[wing ? home : home + 7] != signed_piece_code[side][rook]) return 0;
        return CastlingSquaresAllow(block, side, wing);
      }
      if (!(king_hits[from] & (uint64_t{1} << to))) return 0;
      break;
    }
  }
  // A quiet move needs an empty target, and a capture needs exactly the enemy man it names, so a
  // white move capturing a knight needs -2 here.
  return position.board[to] == (captured ? signed_piece_code[enemy][captured] : 0);
}
