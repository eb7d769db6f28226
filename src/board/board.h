// Board, moves and notation: the position record, the move word, the per-ply
// status, and the print routine with its text helpers.
#pragma once
#include <atomic>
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

constexpr int FileOf(int square) { return square & 7; }
constexpr int RankOf(int square) { return square >> 3; }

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

// ---- Bit helpers and start-up tables -----------------------------------
int HighestSetBit(uint64_t set);  // 16 for an empty set
int LowestSetBit(uint64_t set);   // 64 for an empty set
int CountSetBits(uint64_t set);

extern uint8_t msb_table16[65536];
extern uint8_t lsb_table16[65536];
extern uint8_t msb_table8[256];
extern uint8_t lsb_table8[256];
extern uint8_t popcount8[256];
extern uint8_t first_pair8[256];
extern uint8_t inner_gap8[256];
extern uint8_t wing_outside[256][256];
extern uint8_t wing_reach[256][256];

extern uint64_t square_bit[65];
extern uint64_t square_clear[65];
extern uint64_t rank_squares[8];
extern uint64_t file_squares[8];
extern uint64_t beside_squares[64];
extern uint64_t pawn_support[2][64];
extern uint64_t files_fgh, files_efgh, files_abc, files_abcd;
extern uint64_t centre_pawn_start;
extern uint64_t kingside_rook_trap[2][3];
extern uint64_t queenside_rook_trap[2][3];
extern uint64_t hash_soft_clear_mask;

extern uint64_t pawn_hits[2][64];
extern uint64_t knight_hits[64];
extern uint64_t king_hits[64];
// Directions in table order: -9, -7, +9, +7, +1, +8, -1, -8.
extern uint64_t ray_mask[8][64];
extern uint64_t between_set[64][64];
extern int8_t line_step[64][64];

extern uint64_t bishop_mask[64], rook_mask[64];
extern const int bishop_shift[64], rook_shift[64];
extern const uint64_t bishop_magic[64], rook_magic[64];
extern uint64_t* bishop_attack_base[64];
extern uint64_t* rook_attack_base[64];

// The four values of one square's lookup side by side, so that a lookup reads one line.
struct SliderLookup {
  const uint64_t* attacks;
  uint64_t mask;
  uint64_t magic;
  int shift;
};
extern SliderLookup bishop_lookup[64], rook_lookup[64];

inline uint64_t SliderLookupAttacks(const SliderLookup& lookup, uint64_t occupied) {
  return lookup.attacks[((occupied & lookup.mask) * lookup.magic) >> lookup.shift];
}
inline uint64_t BishopAttacks(int square, uint64_t occupied) { return SliderLookupAttacks(bishop_lookup[square], occupied); }
inline uint64_t RookAttacks(int square, uint64_t occupied) { return SliderLookupAttacks(rook_lookup[square], occupied); }
inline uint64_t QueenAttacks(int square, uint64_t occupied) {
  return BishopAttacks(square, occupied) | RookAttacks(square, occupied);
}

// The relevant occupancy of a slider on square, and its attacks found by walking the rays
// (orthogonal 1 rook, 0 bishop). They build the magic tables; lookups use the inline forms above.
uint64_t SliderRelevantMask(int square, int orthogonal);
uint64_t SliderRayAttacks(int square, uint64_t occupied, int orthogonal);

void BuildBitTables();
void BuildMagicAttacks();
void BuildSquareSets();
void BuildAttackTables();

// ---- Hash keys and random generator ------------------------------------
extern uint64_t piece_keys[2][7][64];
extern uint64_t castle_keys[2][2];
extern uint64_t ep_keys[65];
extern uint64_t book_side_keys[2];

// The generator: 55 words and two lag indices, seeded by the first draw.
extern uint32_t random_state[55];
extern int random_index_i, random_index_j;
extern int random_unseeded;

void DrawHashKeys();
uint32_t NextRandom();
// The keys of the block's board with the given ply fields, computed from scratch.
void ComputePositionKeys(SearchBlock* block, const PlyStatus* status, uint64_t* hash_key, uint64_t* pawn_hash_key);
// White's material minus black's from the piece sets, at the current piece values.
int ComputeMaterialBalance(SearchBlock* block);

// ---- Position set-up ---------------------------------------------------
// All three work on the root block; status receives the ply fields.
extern char start_fen[256];
void SetInitialPosition(SearchBlock* block, PlyStatus* status);
void RebuildBitboards(SearchBlock* block, PlyStatus* status);
// 1 when the position was refused (the initial position is set up instead).
int LoadFenPosition(SearchBlock* block, PlyStatus* status, int field_count, const char* const* fields,
                    int stored_start);
// 1 when the root position is illegal (with a message for every fault).
int CheckPositionLegal(SearchBlock* block);

// ---- Make and take back ------------------------------------------------
void PlayMove(SearchBlock* block, int ply, Move move, int side);
void TakeBackMove(SearchBlock* block, int ply, Move move, int side);

// ---- Move generation ---------------------------------------------------
// Scan order: white takes a set's highest square first, black its lowest.
template <int side>
inline int ScanSquare(uint64_t set) {
  return side ? 63 - __builtin_clzll(set) : __builtin_ctzll(set);
}
// Largest number of pseudo-legal moves one position can give, with room to spare.
constexpr int max_moves_per_ply = 256;
// 1 when side may castle on the wing (0 king side, 1 queen side) as far as the
// squares go: those between king and rook empty, the king's three squares not attacked.
int CastlingSquaresAllow(SearchBlock* block, int side, int wing);
// Each appends to list and returns the end of the list.
Move* ListCaptures(SearchBlock* block, int ply, int side, Move* list);
Move* ListQuietMoves(SearchBlock* block, int ply, int side, Move* list);
Move* ListEvasions(SearchBlock* block, int ply, int side, Move* list);
int PieceIsPinned(SearchBlock* block, int side, int square);
int MoveIsPlayable(SearchBlock* block, int ply, int side, Move move);

// ---- Attacks and exchange ----------------------------------------------
extern const int swap_value[8];
int SideAttacksSquare(SearchBlock* block, int square, int side);
// Men of both colours that attack square, sliders seen through the given occupancy.
uint64_t AttackersOfSquare(SearchBlock* block, int square, uint64_t occupied);
int ExchangeScore(SearchBlock* block, int from, int to, int side);

// ---- Move notation -----------------------------------------------------
// Moves are written in the long form (Ng1f3, e2e4) when set.
extern std::atomic<int> long_algebraic;  // "output" may come during a search that writes moves
const char* MoveToSan(SearchBlock* block, Move move, int ply, int side);
// Both cut text at its first '!' and '?'; 0 when it names no move or several.
Move SanToMove(SearchBlock* block, char* text, int ply, int side, int silent, int use_ponder_replies);
Move ParseCoordinateMove(SearchBlock* block, char* text, int ply, int side, int silent, int use_ponder_replies);
int SanMovePiece(SearchBlock* block, char* text, int ply, int side);

// ---- Board display and consistency check -------------------------------
void ShowBoard(FILE* stream, Position position);
void ShowMoveFields(const char* label, Move move);
void ShowBitboardPair(uint64_t first, uint64_t second);
// Runs every test of the consistency check on the block's position against the given ply
// fields, reporting each failure (general category), and returns the number that failed.
int CountRecordFaults(SearchBlock* block, const PlyStatus* status);
// Returns only when the record agrees with itself; otherwise reports and ends the program.
void VerifyPositionRecord(SearchBlock* block, Move move, const char* label);
