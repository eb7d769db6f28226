/*
 * Fills the attack, ray and line tables for all 64 squares. SquareAway does each single step,
 * StepSet gathers one-step attacks for pawns, knights and kings, and BuildAttackTables repeats
 * steps to make rays. The pair tables are then derived from the finished rays. square_bit must be
 * filled before BuildAttackTables runs.
 */
#include "board/board.h"

uint64_t pawn_hits[2][64];
uint64_t knight_hits[64];
uint64_t king_hits[64];
uint64_t ray_mask[8][64];
uint64_t between_set[64][64];
int8_t line_step[64][64];

namespace {

struct Step {
  int file, rank;
};
// Table order of ray_mask: -9, -7, +9, +7, +1, +8, -1, -8.
constexpr Step ray_steps[8] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}};
constexpr Step knight_steps[8] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};

// File and rank are tested apart so that a step cannot wrap round the board edge: one file right
// of h1 gives -1, not a2.
int SquareAway(int square, Step step) {
  int file = FileOf(square) + step.file, rank = RankOf(square) + step.rank;
  return file < 0 || file > 7 || rank < 0 || rank > 7 ? -1 : rank * 8 + file;
}

uint64_t StepSet(int square, const Step* steps, int count) {
  uint64_t set = 0;
  for (int i = 0; i < count; i++) {
    int to = SquareAway(square, steps[i]);
    if (to >= 0) set |= square_bit[to];
  }
  return set;
}

}  // namespace

void BuildAttackTables() {
  for (int s = 0; s < 64; s++) {
    const Step black_pawn[2] = {{-1, -1}, {1, -1}}, white_pawn[2] = {{-1, 1}, {1, 1}};
    pawn_hits[0][s] = StepSet(s, black_pawn, 2);
    pawn_hits[1][s] = StepSet(s, white_pawn, 2);
    knight_hits[s] = StepSet(s, knight_steps, 8);
    king_hits[s] = StepSet(s, ray_steps, 8);
    for (int d = 0; d < 8; d++) {
      ray_mask[d][s] = 0;
      for (int to = SquareAway(s, ray_steps[d]); to >= 0; to = SquareAway(to, ray_steps[d]))
        ray_mask[d][s] |= square_bit[to];
    }
  }
  for (int a = 0; a < 64; a++)
    for (int b = 0; b < 64; b++) {
      // All ones stays for pairs that share no line, and for a square with itself; an empty set
      // means neighbours on a line.
      between_set[a][b] = ~uint64_t{0};
      line_step[a][b] = 0;
    }
  for (int a = 0; a < 64; a++)
    for (int d = 0; d < 8; d++) {
      int step = ray_steps[d].file + 8 * ray_steps[d].rank;
      for (uint64_t ray = ray_mask[d][a]; ray; ray &= ray - 1) {
        int b = LowestSetBit(ray);
        line_step[a][b] = static_cast<int8_t>(step);
        // The ray from the square just before b holds b and all beyond it, so the XOR leaves the
        // squares strictly between. For a1 and d4 the step is 9, the second ray starts from c3,
        // and b2 and c3 remain.
        between_set[a][b] = ray_mask[d][a] ^ ray_mask[d][b - step];
      }
    }
}
