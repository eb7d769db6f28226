// Developer program: plays random games with the engine's move generator and
// prints a varied set of positions, one FEN per line, for the evaluation
// symmetry test data. Never run by the engine.
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>

#include "standalone_engine.h"
#include "driver/driver.h"
#include "eval/eval.h"
#include "search/search.h"

namespace {
std::mt19937_64 random_words(20261227);

uint64_t NextWord() { return random_words(); }

std::string PositionText(SearchBlock* block, int side) {
  std::string text;
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      int code = block->position.board[rank * 8 + file];
      if (!code) {
        empty++;
        continue;
      }
      if (empty) text += static_cast<char>('0' + empty);
      empty = 0;
      char letter = piece_letters[abs(code)];
      text += code > 0 ? letter : static_cast<char>(letter + 32);
    }
    if (empty) text += static_cast<char>('0' + empty);
    if (rank) text += '/';
  }
  text += side ? " w " : " b ";
  const PlyStatus& status = block->ply_status[1];
  std::string rights;
  if (status.castle_status[1] > 0 && (status.castle_status[1] & 1)) rights += 'K';
  if (status.castle_status[1] > 0 && (status.castle_status[1] & 2)) rights += 'Q';
  if (status.castle_status[0] > 0 && (status.castle_status[0] & 1)) rights += 'k';
  if (status.castle_status[0] > 0 && (status.castle_status[0] & 2)) rights += 'q';
  text += rights.empty() ? "-" : rights;
  return text + " -";
}

// Positions the evaluation scores differently on the two wings on purpose.
bool ScoredOneSided(SearchBlock* block) {
  const Position& p = block->position;
  if (p.TotalBishops[0] >= 3 || p.TotalBishops[1] >= 3) return true;
  for (int side = 0; side < 2; side++) {
    int enemy = side ^ 1;
    int pieces = side ? p.white_pieces : p.black_pieces;
    uint64_t pawns = p.sets[side][pawn];
    if (pawns && !(pawns & files_b_to_g) && pieces == 3 && p.TotalBishops[side] && p.TotalBishops[enemy]) return true;
    int enemy_pieces = enemy ? p.white_pieces : p.black_pieces;
    if (!enemy_pieces && std::popcount(static_cast<unsigned>(block->pawn_entry.passed_files[side])) >= 2) return true;
  }
  // A superset of the pawn pattern that switches the trojan term on.
  const int8_t* b = p.board;
  if ((b[23] == pawn && b[39] == -pawn) || (b[16] == pawn && b[32] == -pawn) || (b[47] == -pawn && b[31] == pawn) ||
      (b[40] == -pawn && b[24] == pawn))
    return true;
  return false;
}
}  // namespace

int main(int argument_count, char** arguments) {
  int wanted = argument_count > 1 ? atoi(arguments[1]) : 300;
  SearchBlock* root = SetUpStandaloneEngine();
  BuildEvalSets();
  BuildPawnRaceSets();
  MirrorBlackTables();
  std::set<std::string> seen;
  int made = 0;
  while (made < wanted) {
    SetInitialPosition(root, &root->ply_status[0]);
    root->ply_status[1] = root->ply_status[0];
    root->move_list_end[0] = root->move_store;
    int side = 1;
    int length = 8 + static_cast<int>(NextWord() % 160);
    for (int half_move = 0; half_move < length; half_move++) {
      Move* start = root->move_store;
      Move* captures_end = ListCaptures(root, 1, side, start);
      Move* end = ListQuietMoves(root, 1, side, captures_end);
      Move legal[256];
      int count = 0, capture_count = 0;
      for (Move* move = start; move < end && count < 256; move++) {
        PlayMove(root, 1, *move, side);
        int king_square = side ? root->position.white_king : root->position.black_king;
        if (!SideAttacksSquare(root, king_square, side ^ 1)) {
          legal[count++] = *move;
          if (move < captures_end) capture_count++;
        }
        TakeBackMove(root, 1, *move, side);
      }
      if (!count) break;
      // Captures first in the list: favour them so that games reach endings.
      bool take = capture_count && NextWord() % 2 == 0;
      Move chosen = legal[take ? NextWord() % capture_count : NextWord() % count];
      PlayMove(root, 1, chosen, side);
      root->ply_status[1] = root->ply_status[2];
      if (root->ply_status[1].castle_status[0] < 0) root->ply_status[1].castle_status[0] = 0;
      if (root->ply_status[1].castle_status[1] < 0) root->ply_status[1].castle_status[1] = 0;
      root->ply_status[1].enpassant_square = 0;
      root->ply_status[0] = root->ply_status[1];
      root->repetition_count[0] = root->repetition_count[1] = 0;
      side ^= 1;
    }
    int king_square = side ? root->position.black_king : root->position.white_king;
    if (SideAttacksSquare(root, king_square, side) || root->position.TotalAllPieces < 4) continue;
    root->pawns_both_sides = root->position.w_pawn | root->position.b_pawn;
    ProbePawnHash(root);
    if (ScoredOneSided(root)) continue;
    std::string text = PositionText(root, side);
    if (!seen.insert(text).second) continue;
    printf("%s\n", text.c_str());
    made++;
  }
  return 0;
}
