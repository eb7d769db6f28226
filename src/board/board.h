// Board, moves and notation: the position record, the move word, the per-ply
// status, and the print routine with its text helpers.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct SearchBlock;

// ---- Conventions -------------------------------------------------------
// Side index: 0 black, 1 white. Squares a1 = 0 .. h8 = 63.
enum PieceType { none = 0, pawn = 1, knight = 2, bishop = 3, rook = 4, queen = 5, king = 6 };

extern const int signed_piece_code[2][7];
extern const int piece_units[7];
extern const char piece_letters[8];  // " PNBRQK"

inline int FileOf(int square) { return square & 7; }
inline int RankOf(int square) { return square >> 3; }

// ---- Move word ---------------------------------------------------------
using Move = uint32_t;

inline int MoveFrom(Move move) { return static_cast<int>(move & 63); }
inline int MoveTo(Move move) { return static_cast<int>((move >> 6) & 63); }
inline int MovePiece(Move move) { return static_cast<int>((move >> 12) & 7); }
inline int MoveCaptured(Move move) { return static_cast<int>((move >> 15) & 7); }
inline int MovePromote(Move move) { return static_cast<int>((move >> 18) & 7); }
inline bool MoveIsTactical(Move move) { return (move & 0x1f8000u) != 0; }
inline Move BuildMove(int from, int to, int piece, int captured = 0, int promote = 0) {
  return static_cast<Move>(from | to << 6 | piece << 12 | captured << 15 | promote << 18);
}

// ---- Position ----------------------------------------------------------
// The fourteen piece sets are one [side][type] array; type 0 is the side's
// occupied set. The named fields alias it for readability.
struct Position {
  union {
    uint64_t sets[2][7];
    struct {
      uint64_t b_occupied, b_pawn, b_knight, b_bishop, b_rook, b_queen, b_king;
      uint64_t w_occupied, w_pawn, w_knight, w_bishop, w_rook, w_queen, w_king;
    };
  };
  uint64_t rooks_queens;
  uint64_t bishops_queens;
  uint64_t hash_key;
  uint64_t pawn_hash_key;
  int32_t material_evaluation;
  int32_t black_king;
  int32_t white_king;
  int8_t board[64];
  int8_t black_pieces;
  int8_t white_pieces;
  int8_t black_pawns;
  int8_t white_pawns;
  int8_t TotalAllPieces;
  int8_t TotalKnights[2];
  int8_t TotalBishops[2];
  int8_t TotalRooks[2];
  int8_t TotalQueens[2];
};

// ---- Ply status --------------------------------------------------------
struct PlyStatus {
  uint8_t enpassant_square;  // 0 = none
  int8_t castle_status[2];   // >0 rights (bit 0 king side, bit 1 queen side), <0 castled at ply -value
  uint8_t rule50_count;
};
static_assert(sizeof(PlyStatus) == 4);

// ---- Print routine and text helpers ------------------------------------
extern FILE* log_stream;

// Shows the message when its categories meet the display mask and copies it
// to the log file under the log copy rule.
void LogPrint(int categories, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Score, time and count texts. Each returns its own static buffer.
const char* FormatScoreWide(int score, int sign);
const char* FormatScoreCompact(int score, int sign);
const char* FormatTimeWide(uint32_t centiseconds);
const char* FormatTimeCompact(uint32_t centiseconds);
const char* FormatNodeCount(uint64_t count);

// The time base of every clock, limit and statistic, in centiseconds.
uint32_t ClockCentiseconds();

// Copies at most capacity - 1 characters and always terminates.
void CopyBoundedText(char* destination, const char* source, size_t capacity);

// ---- Start-up tables and set-up ----------------------------------------
void BuildBitTables();
void BuildMagicAttacks();
void BuildSquareSets();
void DrawHashKeys();
void BuildAttackTables();
// Sets up the game's starting position in the (root) block with status.
void SetInitialPosition(SearchBlock* block, PlyStatus* status);
