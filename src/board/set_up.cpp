/*
 * Sets up a position from FEN fields, the stored start text or the standard array, and derives
 * bitboards, counts and keys from the board array. LoadFenPosition parses the fields, installs the
 * board, has RebuildBitboards derive the rest and asks CheckPositionLegal for a verdict. A
 * rejected text is replaced by the stored start, and a rejected stored start by the standard
 * array, so the recursion ends after one level. The position goes into search_blocks[0], whichever
 * block the caller passes, and wtm is shared state that the legality check reads.
 */
#include <algorithm>
#include <cstring>

#include "board/board.h"
#include "driver/driver.h"
#include "eval/eval.h"
#include "search/search.h"

// FEN text of the start position; while it is empty, SetInitialPosition uses the standard array.
char start_fen[256];

static const int8_t standard_back_rank[8] = {rook, knight, bishop, queen, king, bishop, knight, rook};

// Runs no parser and no legality check, so it can serve as the last fallback of LoadFenPosition.
static void SetStandardArray(SearchBlock* root, PlyStatus* status) {
  Position& position = root->position;
  memset(position.board, 0, sizeof position.board);
  for (int file = 0; file < 8; file++) {
    position.board[file] = standard_back_rank[file];
    // Squares count from a1 = 0 rank by rank, so 8 to 15 is the second rank and 48 to 55 the
    // seventh.
    position.board[8 + file] = pawn;
    position.board[48 + file] = -pawn;
    position.board[56 + file] = static_cast<int8_t>(-standard_back_rank[file]);
  }
  wtm = 1;
  root->repetition_count[0] = root->repetition_count[1] = 0;
  *status = PlyStatus{0, {3, 3}, 0};
  RebuildBitboards(root, status);
}

void SetInitialPosition(SearchBlock* block, PlyStatus* status) {
  SearchBlock* root = engine_state->search_blocks[0];
  if (!start_fen[0]) {
    SetStandardArray(root, status);
    return;
  }
  // strtok writes terminators into the text it splits, so it works on a copy and start_fen stays
  // whole for later calls and the error message. The fields point into this copy, which lives
  // until LoadFenPosition has returned.
  char text[sizeof start_fen];
  CopyBoundedText(text, start_fen, sizeof text);
  const char* fields[16];
  int count = 0;
  for (char* word = strtok(text, " ;"); word && count < 16; word = strtok(nullptr, " ;")) fields[count++] = word;
  LoadFenPosition(root, status, count, fields, 1);
}

// Must run after a direct write to position.board. The status must already hold its castling
// rights and en-passant square, because it is handed to ComputePositionKeys.
void RebuildBitboards(SearchBlock* block, PlyStatus* status) {
  SearchBlock* root = engine_state->search_blocks[0];
  Position& position = root->position;
  // Sets and counters are added to below, so they start from zero; otherwise a second call would
  // count the old men again.
  memset(position.sets, 0, sizeof position.sets);
  position.black_pieces = position.white_pieces = 0;
  position.black_pawns = position.white_pawns = 0;
  for (int side = 0; side < 2; side++)
    position.TotalKnights[side] = position.TotalBishops[side] = position.TotalRooks[side] =
        position.TotalQueens[side] = 0;
  for (int square = 0; square < 64; square++) {
    int code = position.board[square];
    if (!code) continue;
    // Positive codes are white and negative ones black: -4 gives side 0 and type 4, a black rook.
    int side = code > 0, type = code > 0 ? code : -code;
    if (type > king) {
      position.board[square] = 0;  // no man of ours: the square stays empty
      continue;
    }
    position.sets[side][type] |= uint64_t{1} << square;
    int8_t& pieces = side ? position.white_pieces : position.black_pieces;
    // The king's square is stored, not counted. With two kings the higher square wins, and with
    // none the field keeps its former value; CheckPositionLegal rejects both cases.
    switch (type) {
      case pawn: (side ? position.white_pawns : position.black_pawns)++; break;
      case knight: position.TotalKnights[side]++; break;
      case bishop: position.TotalBishops[side]++; break;
      case rook: position.TotalRooks[side]++; break;
      case queen: position.TotalQueens[side]++; break;
      case king: (side ? position.white_king : position.black_king) = square; break;
    }
    if (type != king) pieces = static_cast<int8_t>(pieces + (type == pawn ? 0 : piece_units[type]));
  }
  ComputePositionKeys(root, status, &position.hash_key, &position.pawn_hash_key);
  position.rooks_queens = position.w_rook | position.w_queen | position.b_rook | position.b_queen;
  position.bishops_queens = position.w_bishop | position.w_queen | position.b_bishop | position.b_queen;
  // Index 0 of a side's sets is the union of its six piece types; CheckPositionLegal uses it to
  // pick out the enemy's men.
  for (int side = 0; side < 2; side++)
    for (int type = pawn; type <= king; type++) position.sets[side][0] |= position.sets[side][type];
  position.material_evaluation = ComputeMaterialBalance(root);
  position.TotalAllPieces = static_cast<int8_t>(CountSetBits(position.w_occupied | position.b_occupied));
  if (status == &root->ply_status[0]) root->repetition_count[0] = root->repetition_count[1] = 0;
}

// Returns 1 for an illegal position. It counts from the bitboards, so RebuildBitboards must have
// run. The counting tests report each failure instead of stopping at the first.
int CheckPositionLegal(SearchBlock* block) {
  SearchBlock* root = engine_state->search_blocks[0];
  const Position& position = root->position;
  int illegal = 0;
  for (int side = 1; side >= 0; side--) {
    const char* name = side ? "white" : "black";
    int pawns = CountSetBits(position.sets[side][pawn]);
    int knights = CountSetBits(position.sets[side][knight]), bishops = CountSetBits(position.sets[side][bishop]);
    int rooks = CountSetBits(position.sets[side][rook]), queens = CountSetBits(position.sets[side][queen]);
    int kings = CountSetBits(position.sets[side][king]);
    // A third knight can only come from a promoted pawn, so pawns and knights together cannot
    // exceed 8 + 2: 7 pawns with 3 knights pass, 8 with 3 make 11 and fail.
    struct {
      bool failed;
      const char* what;
    } const tests[] = {
        {pawns > 8, "too many %s pawns"},
        {pawns + knights > 10, "too many %s knights"},
        {pawns + bishops > 10, "too many %s bishops"},
        {pawns + rooks > 10, "too many %s rooks"},
        {pawns + queens > 10, "too many %s queens"},
        {kings == 0, "no %s king"},
        // The generators and the king fields assume a single king.
        {kings > 1, "too many %s kings"},
        {pawns + knights + bishops + rooks + queens > 15, "too many %s pieces"},
        {(position.sets[side][pawn] & (rank_squares[0] | rank_squares[7])) != 0, "%s pawns on first/eighth rank(s)"},
    };
    for (const auto& test : tests) {
      if (!test.failed) continue;
      char message[96];
      snprintf(message, sizeof message, test.what, name);
      LogPrint(4095, "illegal position, %s\n", message);
      illegal = 1;
    }
  }
  // The tests below rely on the stored king squares, which mean something only when each side has
  // exactly one king.
  if (illegal) return 1;
  int enemy_king = wtm ? position.black_king : position.white_king;
  if (SideAttacksSquare(root, enemy_king, wtm)) {
    LogPrint(4095, "ERROR side not on move is in check!\n");
    return 1;
  }
  // Evasion generation handles at most two checkers.
  int own_king = wtm ? position.white_king : position.black_king;
  uint64_t occupied = position.w_occupied | position.b_occupied;
  if (CountSetBits(AttackersOfSquare(root, own_king, occupied) & position.sets[wtm ^ 1][0]) > 2) {
    LogPrint(4095, "illegal position, more than two pieces giving check\n");
    return 1;
  }
  return 0;
}

// Reads the placement field into work; 1 when a rank holds more than eight squares.
static int ReadPlacement(const char* placement, int8_t* work) {
  // The index carries the meaning: index - 6 is the piece code, from -6 for k to 6 for K, and
  // index - 13 the number of empty squares for a digit. strchr finds the first star, whose code 0
  // is one empty square; the second star just fills place 13, so that digit d sits at 13 + d.
  static const char letters[] = "kqrbnp*PNBRQK*12345678/";
  int rank = 7, count = 0;
  for (const char* c = placement; *c; c++) {
    const char* at = strchr(letters, *c);
    // An unlisted character ends the reading without an error, and squares not reached keep the
    // zeros the caller put into work.
    if (!at) break;
    int index = static_cast<int>(at - letters);
    if (index == 22) {
      if (rank == 0) break;
      rank--;
      count = 0;
      continue;
    }
    int squares = index <= 13 ? 1 : index - 13;
    // Tested before the write, so a ninth man cannot spill into the next rank or past the array.
    if (count + squares > 8) {
      printf("more than 8 squares on one rank\n");
      return 1;
    }
    // Reading starts at a8: a leading r has index 2, so code -4 goes to work[7 * 8 + 0].
    if (index <= 13) work[rank * 8 + count] = static_cast<int8_t>(index - 6);
    count += squares;
  }
  return 0;
}

// rights is indexed by side, with bit value 1 for the king side and 2 for the queen side: Kq gives
// rights[1] = 1 and rights[0] = 2. A missing field means no rights and is no error.
static int ReadCastling(const char* field, int8_t* rights) {
  int error = 0;
  rights[0] = rights[1] = 0;
  if (!field || !field[0] || strcmp(field, "-") == 0) return 0;
  for (const char* c = field; *c; c++) {
    switch (*c) {
      case 'K': rights[1] |= 1; break;
      case 'Q': rights[1] |= 2; break;
      case 'k': rights[0] |= 1; break;
      case 'q': rights[0] |= 2; break;
      default:
        if (field[0] != '-') {
          printf("castling status is bad.\n");
          error = 1;
        }
    }
  }
  return error;
}

// Square 0 stands for "none"; that is a1, which can never be an en-passant target.
static int ReadEnPassant(const char* field, int* square) {
  *square = 0;
  // A field that starts with a digit is the fifty-move counter of a FEN
  // written without its en-passant field.
  if (!field || !field[0] || field[0] == '-' || (field[0] >= '0' && field[0] <= '9')) return 0;
  // e3 gives 4 + 8 * 2 = 20. Whether the rank suits the side to move is left to LoadFenPosition.
  if (field[0] >= 'a' && field[0] <= 'h' && field[1] >= '1' && field[1] <= '8') {
    *square = (field[0] - 'a') + 8 * (field[1] - '1');
    return 0;
  }
  printf("enpassant status is bad.\n");
  return 1;
}

// The half-move counter: a field of decimal digits, read up to the largest
// count a status holds. Anything else (a sign, an EPD operation) counts as no
// counter, as a FEN without counters starts at 0.
static uint8_t ReadFiftyMoveCounter(const char* field) {
  if (!field || !field[0]) return 0;
  int count = 0;
  for (const char* c = field; *c; c++) {
    if (*c < '0' || *c > '9') return 0;
    // Clamping at each digit keeps the sum from overflowing however long the field is: 300 runs
    // through 3, 30 and 255.
    count = std::min(255, count * 10 + (*c - '0'));
  }
  return static_cast<uint8_t>(count);
}

// A pawn of side stands on the square file_step files and rank_step ranks from square.
static bool PawnAt(const int8_t* board, int square, int file_step, int rank_step, int side) {
  int file = FileOf(square) + file_step, rank = RankOf(square) + rank_step;
  // The file needs its own test, because one step left of the a-file would otherwise land on the
  // h-file of another rank.
  if (file < 0 || file > 7 || rank < 0 || rank > 7) return false;
  return board[rank * 8 + file] == signed_piece_code[side][pawn];
}

static int CastlingMatchesBoard(const int8_t* board, const int8_t* rights) {
  bool matches = true;
  for (int side = 0; side < 2; side++) {
    // home is the a-file corner, so home + 4 is e1 or e8 and home + 7 is h1 or h8.
    int home = side ? 0 : 56;
    if (rights[side] && board[home + 4] != signed_piece_code[side][king]) matches = false;
    if ((rights[side] & 1) && board[home + 7] != signed_piece_code[side][rook]) matches = false;
    if ((rights[side] & 2) && board[home] != signed_piece_code[side][rook]) matches = false;
  }
  return matches;
}

// Two characters that name a square.
static bool NamesSquare(const char* field) {
  // The letters K, Q, k and q lie outside a to h, so a castling field is not mistaken for a
  // square.
  return field && field[0] >= 'a' && field[0] <= 'h' && field[1] >= '1' && field[1] <= '8' && !field[2];
}

// Returns 0 when the position was accepted and 1 when a fallback replaced it. Errors are
// collected, so one call can report several, and the root board is overwritten even by a text that
// fails. stored_start marks a call for start_fen itself, which decides the fallback.
int LoadFenPosition(SearchBlock* block, PlyStatus* status, int field_count, const char* const* fields,
                    int stored_start) {
  SearchBlock* root = engine_state->search_blocks[0];
  // Fields past field_count and null entries both read as missing, so a short FEN needs no length
  // tests below.
  auto field = [&](int k) -> const char* { return k < field_count && fields[k] ? fields[k] : nullptr; };
  const char* placement = field(0) ? field(0) : "";
  int8_t work[64] = {};
  int error = ReadPlacement(placement, work);

  int side = 0;
  if (field(1) && field(1)[0] == 'w')
    side = 1;
  else if (!field(1) || field(1)[0] != 'b') {
    printf("side to move is bad\n");
    error = 1;
  }
  // A variant without castling has no castling field: a square there is the
  // en-passant field, a number the first counter.
  int enpassant_index = 3;
  // With the fields "w e3 0" after the placement, e3 stands where castling would, so the
  // en-passant index becomes 2 and the counter is read from field 3.
  const char* castling = field(2);
  if (NamesSquare(castling) || (castling && castling[0] >= '0' && castling[0] <= '9')) {
    enpassant_index = 2;
    castling = nullptr;
  }
  const char* enpassant_field = field(enpassant_index);
  // Without its en-passant field the FEN's first counter takes that place.
  bool counter_in_place = enpassant_field && enpassant_field[0] >= '0' && enpassant_field[0] <= '9';
  // With "w KQkq 0 1", field 3 is already the counter; in a full FEN it is field 4.
  uint8_t fifty_count = ReadFiftyMoveCounter(field(counter_in_place ? enpassant_index : enpassant_index + 1));
  int8_t rights[2];
  error |= ReadCastling(castling, rights);
  int enpassant;
  error |= ReadEnPassant(enpassant_field, &enpassant);

  memcpy(root->position.board, work, sizeof work);
  *status = PlyStatus{0, {rights[0], rights[1]}, 0};
  // The target lies just behind a pawn that moved two squares: with white to move, d6 (rank index
  // 5) needs a black pawn on d5.
  if (enpassant) {
    // The square must also be empty: a capture onto an occupied one would corrupt the record.
    bool valid = side ? RankOf(enpassant) == 5 && PawnAt(work, enpassant, 0, -1, 0)
                      : RankOf(enpassant) == 2 && PawnAt(work, enpassant, 0, 1, 1);
    if (valid && !work[enpassant]) {
      status->enpassant_square = static_cast<uint8_t>(enpassant);
    } else {
      printf("enpassant status is bad (must be on 3rd/6th rank only.\n");
      error = 1;
    }
  }
  if (!CastlingMatchesBoard(work, rights)) {
    printf("ERROR-- castling status does not match board position\n");
    error = 1;
  }
  // A target that no pawn attacks is dropped: d6 stays only with a white pawn on c5 or e5. This
  // precedes RebuildBitboards, so the keys are computed from the final status.
  if (status->enpassant_square) {
    int behind = side ? -1 : 1;
    if (!PawnAt(work, enpassant, -1, behind, side) && !PawnAt(work, enpassant, 1, behind, side))
      status->enpassant_square = 0;
  }
  RebuildBitboards(root, status);
  // CheckPositionLegal uses wtm to decide which king must not be attacked, so it is set first.
  wtm = side;
  int illegal = CheckPositionLegal(root);
  if (error || illegal) {
    LogPrint(4095, "bad string = \"%s\"\n", stored_start ? start_fen : placement);
    // A stored start that fails falls back on the standard array, never on itself.
    if (stored_start)
      SetStandardArray(root, &root->ply_status[0]);
    else
      SetInitialPosition(root, &root->ply_status[0]);
    // The fallback filled the status of ply 0; a caller who passed another one gets a copy, so
    // that its status matches the board.
    if (status != &root->ply_status[0]) *status = root->ply_status[0];
    LogPrint(4095, "Illegal position, using normal initial chess position\n");
    return 1;
  }
  if (log_stream) ShowBoard(log_stream, root->position);
  root->repetition_count[0] = root->repetition_count[1] = 0;
  status->rule50_count = fifty_count;
  // The resets below drop what the search kept from the previous position; a stored start returns
  // before them.
  if (stored_start) return 0;
  last_mate_value = 0;
  ResetKillersAndRepeats();
  previous_pv.pathl = previous_pv.path_depth = 0;
  root->pv_lines[0].pathl = root->pv_lines[0].path_depth = 0;
  engine_state->moves_since_book = 0;
  return 0;
}
