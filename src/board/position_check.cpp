/*
 * Recomputes what a position stores more than once and compares the results. The twelve piece sets
 * serve as the reference: unions, counts, board array and king squares are checked against them,
 * while material and hash keys are compared with a fresh computation. CountRecordFaults logs the
 * mismatches and returns how many it found without changing the position; VerifyPositionRecord
 * ends the program when that number is not 0.
 */
#include <cinttypes>

#include "board/board.h"
#include "driver/driver.h"
#include "search/search.h"

namespace {

constexpr int general = 0x80;

const char* const piece_set_names[2][7] = {{"", "b_pawn", "b_knight", "b_bishop", "b_rook", "b_queen", "b_king"},
                                           {"", "w_pawn", "w_knight", "w_bishop", "w_rook", "w_queen", "w_king"}};

int CheckSetUnion(uint64_t stored, uint64_t computed, const char* message) {
  if (stored == computed) return 0;
  LogPrint(general, "%s", message);
  ShowBitboardPair(computed, stored);
  return 1;
}

int CheckCount(int stored, int computed, const char* name) {
  if (stored == computed) return 0;
  LogPrint(general, "ERROR  %s is wrong, good=%d, bad=%d\n", name, computed, stored);
  return 1;
}

}  // namespace

int CountRecordFaults(SearchBlock* block, const PlyStatus* status) {
  const Position& position = block->position;
  int faults = 0;
  uint64_t white = 0, black = 0, piece_xor = 0;
  for (int type = pawn; type <= king; type++) {
    white |= position.sets[1][type];
    black |= position.sets[0][type];
    // XOR equals OR as long as no square is in two sets. A square in both the white pawn and the
    // black rook set gives 1 ^ 1 = 0 here but 1 in white | black, which the test below catches.
    piece_xor ^= position.sets[1][type] ^ position.sets[0][type];
  }
  faults += CheckSetUnion(position.w_occupied, white, "ERROR white occupied squares is bad!\n");
  faults += CheckSetUnion(position.b_occupied, black, "ERROR black occupied squares is bad!\n");
  faults += CheckSetUnion(position.bishops_queens,
                          position.w_bishop | position.w_queen | position.b_bishop | position.b_queen,
                          "ERROR bishops_queens is bad!\n");
  faults += CheckSetUnion(position.rooks_queens, position.w_rook | position.w_queen | position.b_rook | position.b_queen,
                          "ERROR rooks_queens is bad!\n");
  if (piece_xor != (white | black)) {
    LogPrint(general, "ERROR two pieces on same square\n");
    faults++;
  }
  int material = ComputeMaterialBalance(block);
  if (material != position.material_evaluation) {
    LogPrint(general, "ERROR  material_evaluation is wrong, good=%d, bad=%d\n", material, position.material_evaluation);
    faults++;
  }
  auto count = [&](int side, int type) { return CountSetBits(position.sets[side][type]); };
  // The weights must agree with piece_units, which RebuildBitboards adds up. Pawns and kings are
  // left out, so a full set gives 6 + 6 + 10 + 9 = 31.
  auto units = [&](int side) { return 3 * count(side, knight) + 3 * count(side, bishop) + 5 * count(side, rook) + 9 * count(side, queen); };
  faults += CheckCount(position.white_pieces, units(1), "white_pieces");
  faults += CheckCount(position.TotalKnights[1], count(1, knight), "TotalKnights(white)");
  faults += CheckCount(position.TotalKnights[0], count(0, knight), "TotalKnights(black)");
  faults += CheckCount(position.TotalBishops[1], count(1, bishop), "TotalBishops(white)");
  faults += CheckCount(position.TotalBishops[0], count(0, bishop), "TotalBishops(black)");
  faults += CheckCount(position.TotalRooks[1], count(1, rook), "TotalRooks(white)");
  faults += CheckCount(position.TotalRooks[0], count(0, rook), "TotalRooks(black)");
  faults += CheckCount(position.TotalQueens[1], count(1, queen), "TotalQueens(white)");
  faults += CheckCount(position.TotalQueens[0], count(0, queen), "TotalQueens(black)");
  faults += CheckCount(position.white_pawns, count(1, pawn), "white_pawns");
  faults += CheckCount(position.black_pieces, units(0), "black_pieces");
  faults += CheckCount(position.black_pawns, count(0, pawn), "black_pawns");

  // First direction, from sets to board: a man in a set must have its code on the board. The king
  // field is compared here too, so a side with an empty king set gets no king field check.
  for (int type = pawn; type <= king; type++)
    for (int side = 1; side >= 0; side--) {
      int code = signed_piece_code[side][type];
      for (uint64_t set = position.sets[side][type]; set; set &= set - 1) {
        int square = LowestSetBit(set);
        if (position.board[square] != code) {
          LogPrint(general, "ERROR!  board[%d]=%d, should be %d\n", square, position.board[square], code);
          faults++;
        }
        int king_field = side ? position.white_king : position.black_king;
        if (type == king && king_field != square) {
          LogPrint(general, "ERROR!  %s is %d, should be %d\n", side ? "white_king" : "black_king", king_field, square);
          faults++;
        }
      }
    }
  for (int square = 0; square < 64; square++) {
    int code = position.board[square];
    uint64_t bit = uint64_t{1} << square;
    int side = code > 0, type = code > 0 ? code : -code;
    // Keeps type within the seven entries of sets and piece_set_names; a code beyond king is left
    // to the test below and the loop above.
    bool known_man = code && type <= king;
    if (known_man && !(position.sets[side][type] & bit)) {
      LogPrint(general, "ERROR!  %s/board[%d] don't agree!\n", piece_set_names[side][type], square);
      faults++;
    }
    // A known man missing from all sets fails both tests and counts as two faults, so the result
    // is a number of messages, not of squares.
    if (!((white | black) & bit) && code) {
      LogPrint(general, "ERROR!  board[%d]=%d, should be 0\n", square, code);
      faults++;
    }
  }
  int occupied = CountSetBits(position.w_occupied | position.b_occupied);
  if (occupied != position.TotalAllPieces) {
    LogPrint(general, "ERROR!  TotalAllPieces is wrong, correct=%d  bad=%d\n", occupied, position.TotalAllPieces);
    faults++;
  }
  uint64_t hash_key, pawn_hash_key;
  // The keys are computed from status as well, so it must be the record of the ply at which the
  // position stands.
  ComputePositionKeys(block, status, &hash_key, &pawn_hash_key);
  if (hash_key != position.hash_key) {
    LogPrint(general, "ERROR!  hash_key is bad.\n");
    faults++;
  }
  if (pawn_hash_key != position.pawn_hash_key) {
    LogPrint(general, "ERROR!  pawn_hash_key is bad.\n");
    faults++;
  }
  return faults;
}

// The record of ply 0 is used, so the position must stand at the root when this is called. A
// mismatch ends the program instead of letting the search go on with bad data.
void VerifyPositionRecord(SearchBlock* block, Move move, const char* label) {
  if (!CountRecordFaults(block, &block->ply_status[0])) return;
  LogPrint(4095, "processor id: cpu-%d\n", block->owner_thread);
  LogPrint(4095, "current move:\n");
  ShowMoveFields("move=", move);
  ShowBoard(stdout, block->position);
  LogPrint(4095, "called from %s, ply=%d\n", label, 0);
  LogPrint(4095, "node=%" PRIu64 "\n", block->node_count);
  LogPrint(4095, "active path:\n");
  ExitProgram(1);
}
