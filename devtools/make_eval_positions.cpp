// Developer program: prints a varied set of legal positions, one FEN per
// line, for the evaluation symmetry test ("evtest") and its test data: from
// random games played with the engine's move generator, and men placed at
// random for few-men endings and for three or more men of one kind. Never
// run by the engine.
#include <algorithm>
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

// A position from a random game: captures are favoured so that games reach endings.
bool PlayRandomGame(SearchBlock* root, int* side_out) {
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
  *side_out = side;
  return !SideAttacksSquare(root, king_square, side) && root->position.TotalAllPieces >= 4;
}

// Men that promotions alone can bring, or few men: placed at random on an
// empty board, kept when the material can arise in a game and neither king
// is in check.
bool PlaceRandomMen(SearchBlock* root, bool crowd, int* side_out) {
  int counts[2][7] = {};
  int extras = crowd ? static_cast<int>(NextWord() % 7) : 1 + static_cast<int>(NextWord() % 4);
  if (crowd) {
    int side = static_cast<int>(NextWord() % 2);
    counts[side][knight + NextWord() % 4] = 3 + static_cast<int>(NextWord() % 2);
    if (NextWord() % 3 == 0) counts[side ^ 1][knight + NextWord() % 4] += 3;
  }
  for (int i = 0; i < extras; i++) counts[NextWord() % 2][pawn + NextWord() % 5]++;
  for (int side = 0; side < 2; side++) {
    int promoted = std::max(0, counts[side][knight] - 2) + std::max(0, counts[side][bishop] - 2) +
                   std::max(0, counts[side][rook] - 2) + std::max(0, counts[side][queen] - 1);
    if (counts[side][pawn] + promoted > 8) return false;
  }
  Position& position = root->position;
  memset(position.board, 0, sizeof position.board);
  int white_king = static_cast<int>(NextWord() % 64), black_king;
  do black_king = static_cast<int>(NextWord() % 64);
  while (king_hits[white_king] & square_bit[black_king] || black_king == white_king);
  position.board[white_king] = king;
  position.board[black_king] = -king;
  for (int side = 0; side < 2; side++)
    for (int type = pawn; type <= queen; type++)
      for (int n = 0; n < counts[side][type]; n++) {
        int square;
        do square = static_cast<int>(NextWord() % 64);
        while (position.board[square] || (type == pawn && (RankOf(square) == 0 || RankOf(square) == 7)));
        position.board[square] = static_cast<int8_t>(signed_piece_code[side][type]);
      }
  memset(&root->ply_status[0], 0, 2 * sizeof(PlyStatus));
  RebuildBitboards(root, &root->ply_status[0]);
  int side = static_cast<int>(NextWord() % 2);
  *side_out = side;
  return !SideAttacksSquare(root, side ? position.black_king : position.white_king, side) &&
         !SideAttacksSquare(root, side ? position.white_king : position.black_king, side ^ 1);
}
}  // namespace

int main(int argument_count, char** arguments) {
  int wanted = argument_count > 1 ? atoi(arguments[1]) : 300;
  SearchBlock* root = SetUpStandaloneEngine();
  std::set<std::string> seen;
  int made = 0;
  while (made < wanted) {
    // Half from games, a quarter few-men endings, a quarter crowds of one kind.
    int kind = made % 4, side = 1;
    bool found = kind < 2 ? PlayRandomGame(root, &side) : PlaceRandomMen(root, kind == 3, &side);
    if (!found) continue;
    std::string text = PositionText(root, side);
    if (!seen.insert(text).second) continue;
    printf("%s\n", text.c_str());
    made++;
  }
  return 0;
}
