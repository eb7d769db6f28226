/*
 * Finds the exact distance to mate for a king and one piece against a king by working backwards
 * from the mates. A first pass turns each index into a placement and lists the positions its moves
 * lead to, as indexes for the other side. Numbered rounds then pass results back along these lists
 * until nothing changes. The distances are finally written as signed bytes, one string for each
 * side to move.
 */
#include "egtb/table_solver.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "egtb/index_decoder.h"

namespace {

// Compares files and ranks apart, since h1 (7) and a2 (8) have neighbouring numbers but are not
// neighbours. A square is not adjacent to itself.
bool Adjacent(int a, int b) { return abs((a & 7) - (b & 7)) <= 1 && abs((a >> 3) - (b >> 3)) <= 1 && a != b; }

struct SolverPosition {
  bool legal = false;
  bool in_check = false;
  // The black king can take the piece, which leaves bare kings, so the position can never be lost.
  bool drawing_capture = false;
  std::vector<uint32_t> successors;
};

}  // namespace

void SolveKingPieceKing(int table, std::string* white_file, std::string* black_file, int* longest) {
  const TableDescriptor& d = table_descriptors[table];
  int kind = table;  // tables 2..5 are knight, bishop, rook, queen
  // Each kind has three places in the list, with the king at 15: a knight (2) goes to 3 and a
  // queen (5) to 12.
  int slot = (kind - 1) * 3;
  std::vector<SolverPosition> positions[2];
  for (int side = 0; side < 2; side++) {
    positions[side].resize(d.entry_count[side]);
    for (uint64_t i = 0; i < d.entry_count[side]; i++) {
      Placement p;
      if (!DecodeTableIndex(table, side, i, &p) || !PlacementIsLegal(table, side, p)) continue;
      // Several indexes can decode to placements that share one index. Only the index that encodes
      // back to itself is kept; the others stay illegal and end up as 0 in the file.
      if (d.index_function[side](p.lists.white, p.lists.black, no_ep_square, 0) != i) continue;
      SolverPosition& here = positions[side][i];
      here.legal = true;
      int wk = p.lists.white[15], bk = p.lists.black[15], man = p.lists.white[slot];
      uint64_t occupied = (1ull << wk) | (1ull << bk) | (1ull << man);
      auto add = [&](int new_wk, int new_bk, int new_man) {
        Placement next = p;
        next.lists.white[15] = new_wk;
        next.lists.black[15] = new_bk;
        next.lists.white[slot] = new_man;
        here.successors.push_back(
            static_cast<uint32_t>(d.index_function[1 - side](next.lists.white, next.lists.black, no_ep_square, 0)));
      };
      if (side == 0) {
        for (int to = 0; to < 64; to++) {
          if (Adjacent(wk, to) && to != man && !Adjacent(to, bk)) add(to, bk, man);
          if (to != wk && to != bk && to != man && PieceAttacks(kind, man, to, occupied, 1)) add(wk, bk, to);
        }
      } else {
        here.in_check = PieceAttacks(kind, man, bk, occupied, 1);
        for (int to = 0; to < 64; to++) {
          if (!Adjacent(bk, to) || Adjacent(to, wk)) continue;
          // The king has left its old square in this occupancy, so a rook on a8 that checks a king
          // on a4 also covers a3. A captured piece is gone as well.
          uint64_t after = (1ull << wk) | (1ull << to) | (to == man ? 0 : 1ull << man);
          if (to != man && PieceAttacks(kind, man, to, after, 1)) continue;
          if (to == man)
            here.drawing_capture = true;
          else
            add(wk, to, man);
        }
      }
    }
  }
  // Rounds: wins in r moves for white, losses after r moves for black.
  std::vector<int> win(d.entry_count[0], 0), loss(d.entry_count[1], -1);
  for (uint64_t j = 0; j < d.entry_count[1]; j++) {
    const SolverPosition& here = positions[1][j];
    if (here.legal && here.in_check && here.successors.empty() && !here.drawing_capture) loss[j] = 0;
  }
  *longest = 0;
  // White wins in r moves if one move reaches a loss in r - 1. Black loses after r moves if each
  // move runs into a win and the longest takes r. White goes first in a round because black needs
  // its new wins. A round without change ends the search, as the next one could build on nothing.
  for (int round = 1;; round++) {
    bool changed = false;
    for (uint64_t i = 0; i < d.entry_count[0]; i++) {
      if (win[i] || !positions[0][i].legal) continue;
      for (uint32_t j : positions[0][i].successors)
        if (loss[j] == round - 1) {
          win[i] = round;
          changed = true;
          *longest = round;
          break;
        }
    }
    for (uint64_t j = 0; j < d.entry_count[1]; j++) {
      const SolverPosition& here = positions[1][j];
      if (loss[j] >= 0 || !here.legal || here.drawing_capture || here.successors.empty()) continue;
      int worst = 0;
      // A single move to a position not won makes worst -1, and it stays there: wins 3, 0, 5 give
      // 3, -1, -1.
      for (uint32_t i : here.successors) worst = win[i] && worst >= 0 ? std::max(worst, win[i]) : -1;
      if (worst == round) {
        loss[j] = round;
        changed = true;
      }
    }
    if (!changed) break;
  }
  white_file->assign(d.entry_count[0], '\0');
  black_file->assign(d.entry_count[1], '\0');
  // Mate in 1 is stored as 126 and mate in 10 as 117. For black, checkmate is -126 and a loss
  // after one move -125. Draws and unused indexes remain 0.
  for (uint64_t i = 0; i < d.entry_count[0]; i++)
    if (win[i]) (*white_file)[i] = static_cast<char>(127 - win[i]);
  for (uint64_t j = 0; j < d.entry_count[1]; j++)
    if (loss[j] >= 0) (*black_file)[j] = static_cast<char>(loss[j] - 126);
}
