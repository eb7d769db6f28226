/*
 * Translates moves between the engine's move values and text, in short algebraic and coordinate
 * form. Reading turns the text into a MoveFilter, runs it over the generated moves (or the ponder
 * replies) and yields a move when exactly one candidate fits. Writing goes the other way: it
 * builds spellings from short to full and keeps the first one that the parser reads back as the
 * same move. Trial moves are made on the block's own position and taken back, so the block must
 * hold the position that belongs to ply, before the move in question.
 */
#include <cstdlib>
#include <cstring>

#include "driver/driver.h"
#include "search/search.h"

// Nonzero makes MoveToSan write the full form, Ng1f3 instead of Nf3; castling keeps its O-O
// spelling.
std::atomic<int> long_algebraic{0};

namespace {

// Scratch plies: notation makes its trial moves here, never at a searched ply.
constexpr int trial_ply = 65;
// Room for every pseudo-legal move of a position.
constexpr int candidate_room = 512;

// By position, index / 2 is the piece type, either case.
const char input_letters[] = "  PpNnBbRrQqKk";
// As a first character a lower-case b is the b-file.
const char leading_letters[] = "  PpNnBBRrQqKk";

// SanToMove compares these as whole texts, before ReadSanFields could strip a plus sign, so each
// spelling needs a second entry with the plus. A # has been cut off by then and needs none.
const char* const king_side_castling[] = {"o-o", "o-o+", "O-O", "O-O+", "0-0", "0-0+"};
const char* const queen_side_castling[] = {"o-o-o", "o-o-o+", "O-O-O", "O-O-O+", "0-0-0", "0-0-0+"};
const char* const coordinate_king_side[] = {"o-o", "O-O", "0-0"};
const char* const coordinate_queen_side[] = {"o-o-o", "O-O-O", "0-0-0"};

bool IsFile(char c) { return c >= 'a' && c <= 'h'; }
bool IsRank(char c) { return c >= '1' && c <= '8'; }

// Type of a piece letter in table, 0 when it is none.
int LetterType(const char* table, char c) {
  // The test for 0 is needed because strchr also finds the terminator, here at index 14, which
  // would come out as type 7. For 'n' the index is 5, and 5 / 2 gives 2.
  if (c == 0 || c == ' ') return 0;
  const char* at = strchr(table, c);
  return at ? static_cast<int>(at - table) / 2 : 0;
}

template <size_t n>
bool SpellingIsOneOf(const char* text, const char* const (&spellings)[n]) {
  for (const char* spelling : spellings)
    if (strcmp(text, spelling) == 0) return true;
  return false;
}

// What a text says about the move it names; -1 means "not given".
struct MoveFilter {
  int piece = -1;
  int from_file = -1, from_rank = -1, to_file = -1, to_rank = -1;
  int promote = -1;
  bool capture = false;
  bool check = false;
};

// Tests the fields that were given and lets the rest pass, so Nf3 constrains only piece and
// destination. A wanted check is not tested here because it needs the move on the board;
// TrialMoveIsLegal does that.
bool MoveFits(const MoveFilter& filter, Move move) {
  if (filter.piece >= 0 && MovePiece(move) != filter.piece) return false;
  if (filter.from_file >= 0 && FileOf(MoveFrom(move)) != filter.from_file) return false;
  if (filter.capture && MoveCaptured(move) == 0) return false;
  // Zero counts as given: promote 0 accepts only moves without a promotion, while -1 accepts both
  // kinds.
  if (filter.promote >= 0 && MovePromote(move) != filter.promote) return false;
  if (filter.from_rank >= 0 && RankOf(MoveFrom(move)) != filter.from_rank) return false;
  if (filter.to_file >= 0 && FileOf(MoveTo(move)) != filter.to_file) return false;
  if (filter.to_rank >= 0 && RankOf(MoveTo(move)) != filter.to_rank) return false;
  return true;
}

int KingSquare(SearchBlock* block, int side) {
  return side ? block->position.white_king : block->position.black_king;
}

// The move leaves its own king safe (and, when asked, gives check).
bool TrialMoveIsLegal(SearchBlock* block, Move move, int side, bool needs_check) {
  PlayMove(block, trial_ply, move, side);
  // The king square is fetched after PlayMove, because the move may be the king's own.
  bool legal = !SideAttacksSquare(block, KingSquare(block, side), side ^ 1);
  if (legal && needs_check) legal = SideAttacksSquare(block, KingSquare(block, side ^ 1), side);
  TakeBackMove(block, trial_ply, move, side);
  return legal;
}

// 0 no move fits, 1 exactly one (in *found), 2 several.
int FindFittingMove(SearchBlock* block, int ply, int side, int use_ponder_replies, const MoveFilter& filter,
                    Move* found) {
  // The trial move is made at trial_ply, so that ply must first carry the castling rights and
  // en-passant square of the position being read.
  block->ply_status[trial_ply] = block->ply_status[ply];
  Move generated[candidate_room];
  const Move* list = ponder_replies;
  // The count is clamped at both ends before it becomes a pointer, so the loop stays inside
  // ponder_replies.
  int replies = ponder_reply_count < 0 ? 0 : ponder_reply_count;
  const Move* end = ponder_replies + (replies < ponder_reply_capacity ? replies : ponder_reply_capacity);
  if (!use_ponder_replies) {
    // ListQuietMoves continues where the captures ended, so both kinds stand in one array and last
    // marks its end.
    Move* last = ListCaptures(block, trial_ply, side, generated);
    last = ListQuietMoves(block, trial_ply, side, last);
    list = generated;
    end = last;
  }
  int fits = 0;
  for (const Move* candidate = list; candidate < end; candidate++) {
    // A king is never taken: a position that offers it is no game of chess.
    if (*candidate == 0 || MoveCaptured(*candidate) == king || !MoveFits(filter, *candidate)) continue;
    // Ponder replies are matched by their fields alone; no trial move is made for them.
    if (!use_ponder_replies && !TrialMoveIsLegal(block, *candidate, side, filter.check)) continue;
    *found = *candidate;
    // A second fit settles the answer, so the search stops. *found then holds that second move,
    // which is why ReportReading uses it only when the result is 1.
    if (++fits > 1) return 2;
  }
  return fits;
}

void CutAtFirst(char* text, char c) {
  char* at = strchr(text, c);
  if (at) *at = 0;
}

// Reads the piece, origin, capture, promotion and destination of a SAN text (no castling).
bool ReadSanFields(char* work, MoveFilter* filter) {
  // A bishop move typed as bb4 becomes Bb4. A text such as bxc3 is left alone and stays a pawn
  // move.
  if (work[0] == 'b' && work[1] == 'b') work[0] = 'B';
  // Fields are peeled off from the right, each step shortening work so that the next finds its
  // character at the end. Nbxd7+ loses the plus (check), then 7 (to_rank 6) and d (to_file 3); N
  // gives piece 2, x the capture, and the remaining b from_file 1.
  char* plus = strchr(work, '+');
  if (plus) {
    *plus = 0;
    filter->check = true;
  }
  size_t length = strlen(work);
  char* equals = strchr(work, '=');
  if (equals) {
    filter->promote = LetterType(input_letters, equals[1]);
    if (filter->promote == 0) return false;
    *equals = 0;
    length = strlen(work);
  } else if (length > 0 && LetterType(input_letters, work[length - 1])) {
    // A promotion without an equals sign, as in e8Q. It must go before the rank test, which looks
    // at the last character.
    filter->promote = LetterType(input_letters, work[length - 1]);
    work[--length] = 0;
  }
  if (length > 0 && IsRank(work[length - 1])) {
    filter->to_rank = work[length - 1] - '1';
    work[--length] = 0;
  }
  if (length > 0 && IsFile(work[length - 1])) {
    filter->to_file = work[length - 1] - 'a';
    work[--length] = 0;
  }
  filter->piece = pawn;
  char* rest = work;
  // leading_letters has no lower-case b, so in bxa3 the type is 0, the piece stays a pawn and b is
  // read below as the origin file.
  int type = LetterType(leading_letters, rest[0]);
  if (type) {
    filter->piece = type;
    rest++;
  }
  length = strlen(rest);
  if (length > 0 && rest[length - 1] == 'x') {
    filter->capture = true;
    rest[--length] = 0;
  }
  if (length == 0) return true;
  // What remains can only be an origin: a file, a file with its rank, or a rank alone. Any other
  // remainder makes the whole text unreadable.
  if (IsFile(rest[0]) && length <= 2) {
    filter->from_file = rest[0] - 'a';
    if (length == 2) {
      if (!IsRank(rest[1])) return false;
      filter->from_rank = rest[1] - '1';
    }
    return true;
  }
  if (IsRank(rest[0]) && length == 1) {
    filter->from_rank = rest[0] - '1';
    return true;
  }
  return false;
}

// Castling is described as the king's move from the e-file to the g- or c-file on its first rank,
// rank index 0 for white and 7 for black.
void SetCastlingFilter(MoveFilter* filter, int side, bool king_side) {
  filter->piece = king;
  filter->from_file = 4;
  filter->from_rank = filter->to_rank = side ? 0 : 7;
  filter->to_file = king_side ? 6 : 2;
}

// Both 0 and 2 fits give move 0, so the log line is the only place where an illegal text differs
// from an ambiguous one.
Move ReportReading(int fits, Move found, const char* text, int silent, const char* ambiguous_kind) {
  if (fits == 1) return found;
  if (!silent) {
    if (fits == 0)
      LogPrint(4095, "Illegal move: %s\n", text);
    else
      LogPrint(4095, "Illegal move (%s): %s\n", ambiguous_kind, text);
  }
  return 0;
}

// The first of the given texts that reads back as move, else the last one.
const char* FirstReadableForm(SearchBlock* block, Move move, int ply, int side, char (*forms)[12], int count) {
  // The last form is returned untested, as nothing longer could replace it. With knights on g1 and
  // d2 that both reach f3, Nf3 fits two moves and reads as 0, so Ngf3 is chosen.
  for (int i = 0; i < count - 1; i++) {
    char work[12];
    // SanToMove may shorten its argument, so it gets a copy.
    memcpy(work, forms[i], sizeof work);
    if (SanToMove(block, work, ply, side, 1, 0) == move) return forms[i];
  }
  return forms[count - 1];
}

// "+" or "#" when the move checks. The evasion list holds only legal replies,
// so none of them is made: a reply at ply 66 would write past the plies.
const char* CheckMark(SearchBlock* block, Move move, int ply, int side) {
  const char* mark = "";
  block->ply_status[trial_ply] = block->ply_status[ply];
  PlayMove(block, trial_ply, move, side);
  int enemy = side ^ 1;
  if (SideAttacksSquare(block, KingSquare(block, enemy), side)) {
    Move evasions[candidate_room];
    // An end pointer equal to the start means that no reply exists, hence mate. The list is made
    // only when the enemy king is attacked, so stalemate gets no mark.
    mark = ListEvasions(block, trial_ply + 1, enemy, evasions) == evasions ? "#" : "+";
  }
  TakeBackMove(block, trial_ply, move, side);
  return mark;
}

}  // namespace

// The result lies in one static buffer that the next call overwrites; copy it before asking for a
// second move.
const char* MoveToSan(SearchBlock* block, Move move, int ply, int side) {
  static char text[12];
  if (move == 0) return "null";
  int from = MoveFrom(move), to = MoveTo(move), piece = MovePiece(move);
  int captured = MoveCaptured(move), promote = MovePromote(move);
  char body[12];
  // Castling shows as a king move of two squares, while an ordinary king step changes the index by
  // 1, 7, 8 or 9. Destinations 2 and 58 are c1 and c8.
  if (piece == king && abs(to - from) == 2) {
    CopyBoundedText(body, to == 2 || to == 58 ? "O-O-O" : "O-O", sizeof body);
  } else {
    char from_file = static_cast<char>('a' + FileOf(from)), from_rank = static_cast<char>('1' + RankOf(from));
    char to_square[3] = {static_cast<char>('a' + FileOf(to)), static_cast<char>('1' + RankOf(to)), 0};
    char promotion[3] = {0, 0, 0};
    if (promote) {
      promotion[0] = '=';
      promotion[1] = piece_letters[promote];
    }
    const char* x = captured ? "x" : "";
    char letter[2] = {piece == pawn ? '\0' : piece_letters[piece], 0};
    char forms[4][12];
    int count = 0;
    if (piece != pawn) {
      snprintf(forms[count++], 12, "%s%s%s", letter, x, to_square);
      snprintf(forms[count++], 12, "%s%c%s%s", letter, from_file, x, to_square);
      snprintf(forms[count++], 12, "%s%c%s%s", letter, from_rank, x, to_square);
    } else if (captured) {
      snprintf(forms[count++], 12, "%cx%s%s", from_file, to_square, promotion);
    } else {
      snprintf(forms[count++], 12, "%s%s", to_square, promotion);
    }
    // The full form must stay last: long_algebraic picks forms[count - 1], and FirstReadableForm
    // falls back on it.
    snprintf(forms[count++], 12, "%s%c%c%s%s%s", letter, from_file, from_rank, x, to_square, promotion);
    const char* chosen = long_algebraic ? forms[count - 1] : FirstReadableForm(block, move, ply, side, forms, count);
    CopyBoundedText(body, chosen, sizeof body);
  }
  snprintf(text, sizeof text, "%s%s", body, CheckMark(block, move, ply, side));
  return text;
}

// Annotation marks are cut from the caller's own text. The later steps work on a copy, so an error
// message still shows the check and promotion signs.
Move SanToMove(SearchBlock* block, char* text, int ply, int side, int silent, int use_ponder_replies) {
  CutAtFirst(text, '!');
  CutAtFirst(text, '?');
  if (!text[0]) return 0;
  // Texts like g1f3 go to the coordinate parser. The tests stop at the first failure, so a shorter
  // text is not read past its terminator.
  if (IsFile(text[0]) && IsRank(text[1]) && IsFile(text[2]) && IsRank(text[3]))
    return ParseCoordinateMove(block, text, ply, side, silent, use_ponder_replies);
  char work[token_size];
  CopyBoundedText(work, text, sizeof work);
  CutAtFirst(work, '#');
  MoveFilter filter;
  bool readable = true;
  if (SpellingIsOneOf(work, king_side_castling))
    SetCastlingFilter(&filter, side, true);
  else if (SpellingIsOneOf(work, queen_side_castling))
    SetCastlingFilter(&filter, side, false);
  else
    readable = ReadSanFields(work, &filter);
  Move found = 0;
  int fits = readable ? FindFittingMove(block, ply, side, use_ponder_replies, filter, &found) : 0;
  return ReportReading(fits, found, text, silent, "ambiguous");
}

// Piece stays -1 for a pair of squares, so whatever stands on the origin square fits.
Move ParseCoordinateMove(SearchBlock* block, char* text, int ply, int side, int silent, int use_ponder_replies) {
  CutAtFirst(text, '!');
  CutAtFirst(text, '?');
  if (!text[0]) return 0;
  MoveFilter filter;
  bool castling = true;
  bool readable = true;
  if (SpellingIsOneOf(text, coordinate_king_side)) {
    SetCastlingFilter(&filter, side, true);
  } else if (SpellingIsOneOf(text, coordinate_queen_side)) {
    SetCastlingFilter(&filter, side, false);
  } else {
    castling = false;
    readable = IsFile(text[0]) && IsRank(text[1]) && IsFile(text[2]) && IsRank(text[3]);
    if (readable) {
      filter.from_file = text[0] - 'a';
      filter.from_rank = text[1] - '1';
      filter.to_file = text[2] - 'a';
      filter.to_rank = text[3] - '1';
      // Both e7e8q and e7e8=q are accepted and give promote 5.
      char letter = text[4] == '=' ? text[5] : text[4];
      // A pawn reaching the last rank must name its piece.
      filter.promote = 0;
      if (letter != 0 && letter != ' ') {
        filter.promote = LetterType(input_letters, letter);
        readable = filter.promote != 0;
      }
    }
  }
  Move found = 0;
  int fits = readable ? FindFittingMove(block, ply, side, use_ponder_replies, filter, &found) : 0;
  return ReportReading(fits, found, text, silent, castling ? "ambiguous" : "unrecognizable");
}

int SanMovePiece(SearchBlock* block, char* text, int ply, int side) {
  return MovePiece(SanToMove(block, text, ply, side, 1, 0));
}
