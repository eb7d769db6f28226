/*
 * Holds the default values of the tunable terms, the table that exposes them by row number, and
 * the code that derives further tables from them. Only the White halves of colour-dependent tables
 * are written out; the Black halves and king_danger are zero until MirrorBlackTables has run, so
 * it is needed once at start-up as well as after a change. The rows of eval_term_table point
 * straight at the variables, so a write through a row changes the live term but not what was
 * derived from it. ShowTermValues prints the values of a row.
 */
#include <cstdio>

#include "eval/eval.h"

// ScoreMaterialBalance applies this once, in favour of the side with more piece units, however
// large the lead is.
int bad_trade_bonus = 90;
int wtm_bonus = 5;
int center_pawn_blocked = 2;
int pawn_duo = 2;
int pawn_weak[9] = {0, 10, 20, 30, 40, 50, 60, 70, 80};
// Five entries are enough, because eight files can hold at most four separate islands. Up to two
// islands cost nothing by default.
int pawn_islands[5] = {0, 0, 0, 15, 30};
int pawn_can_promote = 525;
int won_kp_ending[8] = {100, 100, 80, 60, 40, 20, 10, 0};
int split_passed_pawn_bonus = 50;
int outside_passed_pawn = 100;
// Square tables are stored a1 first: each line below is one rank, rank 1 on top.
int pawn_square_table[2][64] = {
    {},
    {
        0,   0,   0,   0,   0,   0,   0,   0,  // rank 1
        0,   0,   0, -12, -12,   0,   0,   0,  // rank 2
        1,   1,   1,  10,  10,   1,   1,   1,  // rank 3
        3,   3,   3,  13,  13,   3,   3,   3,  // rank 4
        6,   6,   6,  16,  16,   6,   6,   6,  // rank 5
       10,  10,  10,  30,  30,  10,  10,  10,  // rank 6
       70,  70,  70,  70,  70,  70,  70,  70,  // rank 7
        0,   0,   0,   0,   0,   0,   0,   0,  // rank 8
    }};
// The rank tables start with rank 1 at index 0 and are written from White's side. Both end entries
// are 0, since no pawn stands on the first or last rank.
int connected_passed_pawn[2][8] = {{}, {0, 0, 20, 40, 80, 140, 200, 0}};
int hidden_passed_pawn = 40;
int passed_pawn_value[2][8] = {{}, {0, 12, 20, 48, 72, 120, 150, 0}};
// The defaults are half of passed_pawn_value at each rank, but nothing computes them from it, so a
// change to one table leaves the other as it is.
int blockading_passed_pawn[2][8] = {{}, {0, 6, 10, 24, 36, 60, 75, 0}};
// The value stops growing at n = 4, and the remaining entries repeat 11 so that counts up to 8
// stay inside the array.
int doubled_pawn[9] = {0, 0, 5, 8, 11, 11, 11, 11, 11};
int supported_passed_pawn[2][8] = {{}, {0, 0, 0, 20, 40, 60, 100, 0}};

int knight_king_tropism[8] = {0, 3, 3, 2, 1, 0, 0, 0};
// There is no colour index here, and MirrorBlackTables does not touch this table. The defaults
// read the same from rank 1 up as from rank 8 down; an edit to one half has to be repeated in the
// other to keep that symmetry. The same holds for queen_square_table.
int knight_square_table[64] = {
    -60, -29, -29, -29, -29, -29, -29, -60,  // rank 1
    -30, -24, -10, -10, -10, -10, -24, -30,  // rank 2
    -30,  -6,  -6,  -6,  -6,  -6,  -6, -30,  // rank 3
    -30,  -6,  -2,   0,   0,  -2,  -6, -30,  // rank 4
    -30,  -6,  -2,   0,   0,  -2,  -6, -30,  // rank 5
    -30,  -6,  -6,  -6,  -6,  -6,  -6, -30,  // rank 6
    -30, -24, -10, -10, -10, -10, -24, -30,  // rank 7
    -60, -29, -29, -29, -29, -29, -29, -60,  // rank 8
};
int outpost_table[2][64] = {
    {},
    {
        0,   0,   0,   0,   0,   0,   0,   0,  // rank 1
        0,   0,   0,   0,   0,   0,   0,   0,  // rank 2
        0,   0,   0,   0,   0,   0,   0,   0,  // rank 3
        0,   5,  10,  20,  20,  10,   5,   0,  // rank 4
        0,   5,  10,  24,  24,  10,   5,   0,  // rank 5
        0,   0,  10,  24,  24,  10,   0,   0,  // rank 6
        0,   0,   0,   0,   0,   0,   0,   0,  // rank 7
        0,   0,   0,   0,   0,   0,   0,   0,  // rank 8
    }};

int bishop_over_knight_endgame = 36;
int bishop_trapped = 174;
int bishop_king_tropism[8] = {0, 2, 2, 1, 0, 0, 0, 0};
int bishop_mobility_weights[4] = {1, 2, 3, 5};

int rook_on_7th = 24;
int rook_connected_7th = 10;
int rook_trapped = 40;
int rook_behind_passed_pawn = 24;
int rook_half_open_file = 10;
// [number of open files][file of the rook]
int rook_open_file[9][8] = {
    { 0,  0,  0,  0,  0,  0,  0,  0},
    {20, 27, 35, 40, 40, 35, 27, 20},
    {13, 18, 23, 26, 26, 23, 18, 13},
    {10, 13, 17, 20, 20, 17, 13, 10},
    {10, 13, 17, 20, 20, 17, 13, 10},
    {10, 13, 17, 20, 20, 17, 13, 10},
    {10, 13, 17, 20, 20, 17, 13, 10},
    {10, 13, 17, 20, 20, 17, 13, 10},
    {10, 13, 17, 20, 20, 17, 13, 10},
};
int rook_reaches_open_file = 16;
int rook_king_tropism[8] = {0, 4, 3, 2, 1, 1, 1, 1};
int rook_mobility_weights[4] = {1, 2, 3, 4};

int queen_rook_on_7th = 50;
int queen_offside = 30;
int queen_king_tropism[8] = {0, 6, 5, 4, 3, 2, 2, 2};
int queen_square_table[64] = {
    -20, -20,   0,   0,   0,   0, -20, -20,  // rank 1
    -20,   0,   8,   8,   8,   8,   0, -20,  // rank 2
      0,   8,   8,  12,  12,   8,   8,   0,  // rank 3
      0,   8,  12,  16,  16,  12,   8,   0,  // rank 4
      0,   8,  12,  16,  16,  12,   8,   0,  // rank 5
      0,   8,   8,  12,  12,   8,   8,   0,  // rank 6
    -20,   0,   8,   8,   8,   8,   0, -20,  // rank 7
    -20, -20,   0,   0,   0,   0, -20, -20,  // rank 8
};

// ScoreLoneKingMopUp multiplies this by how far the king distance falls below or above 3, so a
// larger value pulls the stronger king towards the lone one more strongly.
int king_king_tropism = 10;
int trojan_horse_threat = 600;
// Unlike the knight and queen tables, this one is not symmetric between the ranks (20 on c3 but 60
// on c6), so Black needs a half of its own.
int king_square_normal[2][64] = {
    {},
    {
      -40, -40, -40, -40, -40, -40, -40, -40,  // rank 1
      -40, -10, -10, -10, -10, -10, -10, -40,  // rank 2
      -40, -10,  20,  20,  20,  20, -10, -40,  // rank 3
      -40, -10,  40,  40,  40,  40, -10, -40,  // rank 4
      -40, -10,  60,  60,  60,  60, -10, -40,  // rank 5
      -40, -10,  60,  60,  60,  60, -10, -40,  // rank 6
      -40, -10, -10, -10, -10, -10, -10, -40,  // rank 7
      -40, -40, -40, -40, -40, -40, -40, -40,  // rank 8
    }};
int king_square_kside[2][64] = {
    {},
    {
      -60, -40, -20, -20, -20, -20, -20, -20,  // rank 1
      -60, -40, -20,   0,   0,   0,   0,   0,  // rank 2
      -60, -40, -20,  20,  20,  20,  20,  20,  // rank 3
      -60, -40, -20,  20,  40,  40,  40,  40,  // rank 4
      -60, -40, -20,  20,  60,  60,  60,  40,  // rank 5
      -60, -40, -20,  20,  60,  60,  60,  40,  // rank 6
      -60, -40, -20,  20,  40,  40,  40,  40,  // rank 7
      -60, -40, -20, -20, -20, -20, -20, -20,  // rank 8
    }};
// The defaults are king_square_kside reflected from file a to file h. Nothing keeps the two in
// step: mirroring for Black flips ranks only, so each table is tuned separately.
int king_square_qside[2][64] = {
    {},
    {
      -20, -20, -20, -20, -20, -20, -40, -60,  // rank 1
        0,   0,   0,   0,   0, -20, -40, -60,  // rank 2
       20,  20,  20,  20,  20, -20, -40, -60,  // rank 3
       40,  40,  40,  40,  20, -20, -40, -60,  // rank 4
       40,  60,  60,  60,  20, -20, -40, -60,  // rank 5
       40,  60,  60,  60,  20, -20, -40, -60,  // rank 6
       40,  40,  40,  40,  20, -20, -40, -60,  // rank 7
      -20, -20, -20, -20, -20, -20, -40, -60,  // rank 8
    }};
int king_safe_open_file[8] = {6, 5, 4, 4, 4, 4, 5, 6};
int king_safe_half_open_file[8] = {4, 4, 3, 3, 3, 3, 4, 4};
// This vector and king_tropism_vector take effect in king_danger only when BuildKingDangerTable
// runs. This one rises evenly by 7, while the other climbs slowly to 5 and then ever faster.
int king_shield_vector[16] = {0, 7, 14, 21, 28, 35, 42, 49, 56, 63, 70, 77, 84, 91, 98, 105};
int king_tropism_vector[16] = {0, 1, 2, 3, 4, 5, 11, 20, 32, 47, 65, 86, 110, 137, 167, 200};

int development_thematic = 12;
int development_blocked_centre = 12;
int development_losing_castle = 20;
int development_not_castled = 20;

// The first index selects from king_shield_vector and the second from king_tropism_vector. Both
// must stay within 0 to 15, so larger counts have to be capped before the lookup.
int king_danger[16][16];

namespace {
// Carrying the row number with the term lets the list below leave gaps between groups without
// spelling out the empty rows.
struct NumberedTerm {
  int row;
  EvalTerm term;
};

// Labels are 32 characters: terms filled with blanks, group headers with dashes.
constexpr NumberedTerm filled_rows[] = {
    {0, {"raw piece values----------------", 0, nullptr}},
    {1, {"pawn value                      ", 0, &piece_values[1]}},
    {2, {"knight value                    ", 0, &piece_values[2]}},
    {3, {"bishop value                    ", 0, &piece_values[3]}},
    {4, {"rook value                      ", 0, &piece_values[4]}},
    {5, {"queen value                     ", 0, &piece_values[5]}},
    {6, {"bad trade bonus/penalty         ", 0, &bad_trade_bonus}},
    {7, {"wtm bonus                       ", 0, &wtm_bonus}},
    {10, {"pawn evaluation-----------------", 0, nullptr}},
    {11, {"center pawn blocked             ", 0, &center_pawn_blocked}},
    {12, {"pawn duo                        ", 0, &pawn_duo}},
    {13, {"pawn weak [n]                   ", 9, pawn_weak}},
    {14, {"pawn islands [0-4]              ", 5, pawn_islands}},
    {15, {"pawn can promote                ", 0, &pawn_can_promote}},
    {16, {"won kp ending                   ", 8, won_kp_ending}},
    {17, {"split passed pawn bonus         ", 0, &split_passed_pawn_bonus}},
    {18, {"outside passed pawn             ", 0, &outside_passed_pawn}},
    {19, {"pawn piece/square table         ", -64, pawn_square_table[1]}},
    {20, {"connected passed pawn [rank]    ", 8, connected_passed_pawn[1]}},
    {21, {"hidden passed pawn [rank]       ", 0, &hidden_passed_pawn}},
    {22, {"passed pawn [rank]              ", 8, passed_pawn_value[1]}},
    {23, {"blockading a passed pawn [rank] ", 8, blockading_passed_pawn[1]}},
    {24, {"doubled pawn [n]                ", 9, doubled_pawn}},
    {25, {"supported passed pawn [rank]    ", 8, supported_passed_pawn[1]}},
    {30, {"knight scoring------------------", 0, nullptr}},
    {31, {"king tropism [distance]         ", 8, knight_king_tropism}},
    {32, {"knight piece/square table       ", -64, knight_square_table}},
    {33, {"outpost [square]                ", -64, outpost_table[1]}},
    {40, {"bishop scoring------------------", 0, nullptr}},
    {41, {"bishop over knight endgame      ", 0, &bishop_over_knight_endgame}},
    {42, {"bishop trapped                  ", 0, &bishop_trapped}},
    {43, {"king tropism [distance]         ", 8, bishop_king_tropism}},
    {44, {"bishop mobility/square table    ", 4, bishop_mobility_weights}},
    {50, {"rook scoring--------------------", 0, nullptr}},
    {51, {"rook on 7th                     ", 0, &rook_on_7th}},
    {52, {"rook connected 7th rank         ", 0, &rook_connected_7th}},
    {53, {"rook trapped                    ", 0, &rook_trapped}},
    {54, {"rook behind passed pawn         ", 0, &rook_behind_passed_pawn}},
    {55, {"rook half open file             ", 0, &rook_half_open_file}},
    {56, {"rook open file [9][8]           ", 72, rook_open_file[0]}},
    {57, {"rook reaches open file          ", 0, &rook_reaches_open_file}},
    {58, {"king tropism [distance]         ", 8, rook_king_tropism}},
    {59, {"rook mobility/square table      ", 4, rook_mobility_weights}},
    {60, {"queen scoring-------------------", 0, nullptr}},
    {61, {"queen rook on 7th rank          ", 0, &queen_rook_on_7th}},
    {62, {"queen offside                   ", 0, &queen_offside}},
    {63, {"king tropism [distance]         ", 8, queen_king_tropism}},
    {64, {"queen piece/square table        ", -64, queen_square_table}},
    {70, {"king scoring--------------------", 0, nullptr}},
    {71, {"king king tropism (endgame)     ", 0, &king_king_tropism}},
    {72, {"king safety trojan horse threat ", 0, &trojan_horse_threat}},
    {73, {"king piece/square normal        ", -64, king_square_normal[1]}},
    {74, {"king piece/square kside pawns   ", -64, king_square_kside[1]}},
    {75, {"king piece/square qside pawns   ", -64, king_square_qside[1]}},
    {76, {"king safe open file [file]      ", 8, king_safe_open_file}},
    {77, {"king safe half-open file [file] ", 8, king_safe_half_open_file}},
    {78, {"king safety pawn-shield vector  ", 16, king_shield_vector}},
    {79, {"king safety tropism vector      ", 16, king_tropism_vector}},
    {80, {"development scoring-------------", 0, nullptr}},
    {81, {"development thematic            ", 0, &development_thematic}},
    {82, {"development blocked center pawn ", 0, &development_blocked_centre}},
    {83, {"development losing castle rights", 0, &development_losing_castle}},
    {84, {"development not castled         ", 0, &development_not_castled}},
};

constexpr std::array<EvalTerm, eval_term_rows> LayOutTermTable() {
  std::array<EvalTerm, eval_term_rows> table{};
  // Rows that are not listed keep a null label, a count of 0 and null values, so a null label is
  // what tells a gap from a group header. If two entries carried the same number, the later one
  // would silently win; a number outside the table would stop the build, because this runs at
  // compile time.
  for (const NumberedTerm& filled : filled_rows) table[filled.row] = filled.term;
  return table;
}
}  // namespace

// Compile-time initialization means the table is complete before any start-up code runs, whatever
// the order of the source files. The rows themselves are constant, but their pointers are not to
// constant data, so terms can still be changed through them.
constinit const std::array<EvalTerm, eval_term_rows> eval_term_table = LayOutTermTable();

// Treats both vectors as percentages on top of 100 and multiplies them, so that two dangers
// together weigh more than their sum. Shield 4 and tropism 8 give 128 * 132 / 100 - 100 = 68,
// where 28 + 32 would be 60. With either index at 0 the result is the other vector's value. The
// product is taken before the division so that rounding happens only once.
void BuildKingDangerTable() {
  for (int i = 0; i < 16; i++)
    for (int j = 0; j < 16; j++)
      king_danger[i][j] = (king_shield_vector[i] + 100) * (king_tropism_vector[j] + 100) / 100 - 100;
}

// Copies in one direction only, from White to Black, so a value written into a Black half is lost
// at the next call. That is why the term table points at the White halves. A new colour-dependent
// term has to be added to one of the two loops, or its Black half stays zero.
void MirrorBlackTables() {
  for (int square = 0; square < 64; square++) {
    // Flipping the three rank bits with 56 keeps the file and reverses the rank: e5 is 36 and 36 ^
    // 56 is 28, so Black's e5 takes White's e4 value, 13 by default.
    pawn_square_table[0][square] = pawn_square_table[1][square ^ 56];
    outpost_table[0][square] = outpost_table[1][square ^ 56];
    king_square_normal[0][square] = king_square_normal[1][square ^ 56];
    king_square_kside[0][square] = king_square_kside[1][square ^ 56];
    king_square_qside[0][square] = king_square_qside[1][square ^ 56];
  }
  for (int rank = 0; rank < 8; rank++) {
    // Black's index 1 is rank 2, one step from promotion, and so takes White's entry 6, which is
    // 150 by default.
    passed_pawn_value[0][rank] = passed_pawn_value[1][7 - rank];
    blockading_passed_pawn[0][rank] = blockading_passed_pawn[1][7 - rank];
    supported_passed_pawn[0][rank] = supported_passed_pawn[1][7 - rank];
    connected_passed_pawn[0][rank] = connected_passed_pawn[1][7 - rank];
  }
  BuildKingDangerTable();
  // Pawn entries hold scores made with the old terms.
  ClearPawnHash();
}

// A count of -64 selects the board layout, and a positive count the wrapped list. The caller must
// supply at least that many values, since nothing here can check it.
void ShowTermValues(const int* values, int count) {
  if (count == -64) {
    // The values are stored a1 first, but rank 8 is printed first so that the board appears from
    // White's side.
    for (int rank = 7; rank >= 0; rank--) {
      printf("    ");
      for (int file = 0; file < 8; file++) printf("%3d ", values[rank * 8 + file]);
      printf(" | %d\n", rank + 1);
    }
    printf("    ---------------------------------\n");
    printf("      a   b   c   d   e   f   g   h\n");
    return;
  }
  // A count of 0 prints nothing, so a row holding a single value has to be passed with a count of
  // 1.
  if (count <= 0) return;
  // The line length is chosen to end on a full line where possible: 72 values fail the test for
  // 10, divide by 8 but not by 16, and so print as nine lines of 8, one for each row of
  // rook_open_file. A count of 9 or 5 fits neither pattern and stays on one line of up to 16.
  int per_line = 16;
  if (count % 10 == 0)
    per_line = 10;
  else if (count % 8 == 0)
    per_line = count % 16 == 0 ? 16 : 8;
  printf("    ");
  for (int i = 0; i < count; i++) {
    printf("%3d ", values[i]);
    if ((i + 1) % per_line == 0) {
      printf("\n");
      // The indent belongs to the next line, so it is skipped after the last value.
      if (i + 1 < count) printf("    ");
    }
  }
  // A full last line has already been ended inside the loop; only a partial one still needs its
  // newline.
  if (count % per_line != 0) printf("\n");
}
