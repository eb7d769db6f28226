#include <cctype>
#include <cstring>

#include "driver/driver.h"

char pgn_line[command_line_size];
int pgn_line_count = 0;
int pgn_line_pending = 0;
int play_count = 0;
int pgn_game_number = 0;
int pgn_game_fen = 0;
int pgn_keep_fen_tag = 0;
int pgn_single_game = 0;
char pgn_fen_tag[command_line_size];

namespace {

const char blanks[] = " \t";
const char move_number_characters[] = "0123456789.";
constexpr int saved_word_size = 64;
constexpr int comment_line_limit = 99;

// Move text has been handed out since the last tag line: the next tag begins a game.
bool game_moves_seen = true;
// A move token of the file has been handed out: a game has begun.
bool file_moves_seen = false;

// A physical line longer than one piece is handed out in pieces: the part of
// a word cut at the end of a piece waits here for the next, and the line goes
// on in the file while line_continues is set.
char carry_text[command_line_size];
bool line_continues = false;
// The tag line just read was longer than a piece: its end was dropped.
bool tag_line_cut = false;

enum PieceRead { piece_end_of_file = 0, piece_new_line = 1, piece_continued = 2 };

bool IsZeroCastling(const char* text) { return strcmp(text, "0-0") == 0 || strcmp(text, "0-0-0") == 0; }

void DropRestOfPhysicalLine(FILE* file) {
  int c;
  while ((c = fgetc(file)) != EOF && c != '\n') {
  }
}

// The rest of the current line goes unread: after a ";" comment or an error.
void DropRestOfLine(FILE* file) {
  pgn_line[0] = 0;
  pgn_line_pending = 0;
  carry_text[0] = 0;
  if (line_continues) DropRestOfPhysicalLine(file);
  line_continues = false;
}

char* LastBlank(char* text) {
  char* last = nullptr;
  for (char* c = text; *c; c++)
    if (*c == ' ' || *c == '\t') last = c;
  return last;
}

// The next piece of at most 511 characters: a whole line, or a part of a
// longer one cut behind its last blank (a word that alone fills a piece is cut
// there and goes on as a word of its own), so no word after it is lost. Where
// tags are looked for, a tag line keeps only what fits. Outside a brace
// comment (escapes set) a line with "%" in its first column is an escape line
// and is skipped.
PieceRead ReadPgnPiece(FILE* file, char* text, bool escapes, bool tags) {
  while (true) {
    size_t used = strlen(carry_text);
    bool continued = line_continues;
    memcpy(text, carry_text, used + 1);
    carry_text[0] = 0;
    line_continues = false;
    if (!fgets(text + used, static_cast<int>(command_line_size - used), file)) {
      if (!continued) return piece_end_of_file;
    } else if (!continued) {
      pgn_line_count++;
    }
    size_t length = strlen(text);
    if (length && text[length - 1] == '\n')
      text[--length] = 0;
    else if (length == command_line_size - 1)
      line_continues = true;
    char* carriage_return = strchr(text, '\r');
    if (carriage_return) *carriage_return = ' ';
    if (!continued && escapes && text[0] == '%') {
      DropRestOfLine(file);
      continue;
    }
    if (!continued && tags && text[strspn(text, blanks)] == '[') {
      tag_line_cut = line_continues;
      if (line_continues) DropRestOfLine(file);
      return piece_new_line;
    }
    if (line_continues) {
      char* first = text + strspn(text, blanks);
      char* blank = LastBlank(text);
      if (blank && blank > first) {
        CopyBoundedText(carry_text, blank + 1, sizeof carry_text);
        *blank = 0;
      }
    }
    return continued ? piece_continued : piece_new_line;
  }
}

// Removes the next word of pgn_line into word (command_line_size bytes); 0 when none is left.
int TakeLineWord(char* word) {
  char* start = pgn_line + strspn(pgn_line, blanks);
  size_t length = strcspn(start, blanks);
  if (length == 0) {
    pgn_line[0] = 0;
    return 0;
  }
  memcpy(word, start, length);
  word[length] = 0;
  memmove(pgn_line, start + length, strlen(start + length) + 1);
  return 1;
}

void KeepLine(const char* text) {
  CopyBoundedText(pgn_line, text, sizeof pgn_line);
  pgn_line_pending = 1;
}

// The value of a tag from behind its opening quote, its escapes read (a
// backslash before a quote or a backslash stands for that character), cut to
// size; false when no closing quote ends it.
bool ReadTagValue(const char* text, char* value, size_t size) {
  size_t length = 0;
  bool closed = false;
  for (; *text; text++) {
    if (*text == '"') {
      closed = true;
      break;
    }
    if (*text == '\\' && (text[1] == '"' || text[1] == '\\')) text++;
    if (length + 1 < size) value[length++] = *text;
  }
  value[length] = 0;
  return closed;
}

// A tag line: 1 when the caller gets it as an item, 0 after a FEN tag.
int ReadTagLine(const char* text) {
  CopyBoundedText(command_line, text, sizeof command_line);
  const char* open = strchr(text, '"');
  if (!open) return 1;
  char value[command_line_size];
  // The end of a line too long to read whole is gone: its value is taken as far as it was read.
  if (!ReadTagValue(open + 1, value, sizeof value) && !tag_line_cut) return 1;
  char name[command_line_size];
  CopyBoundedText(name, text, static_cast<size_t>(open - text) + 1);
  static const struct {
    const char* name;
    char* tag;
  } tags[] = {{"Event", tag_event},       {"Site", tag_site},   {"Round", tag_round},
              {"Date", tag_date},         {"WhiteElo", tag_white_elo}, {"White", tag_white},
              {"BlackElo", tag_black_elo}, {"Black", tag_black}, {"Result", tag_result}};
  for (const auto& entry : tags) {
    if (strstr(name, entry.name)) {
      CopyBoundedText(entry.tag, value, tag_size);
      game_tags_read = true;
      return 1;
    }
  }
  if (strstr(name, "FEN")) pgn_game_fen = 1;
  if (strstr(name, "FEN") && pgn_keep_fen_tag) {
    CopyBoundedText(pgn_fen_tag, value, sizeof pgn_fen_tag);
    return 0;
  }
  if (strstr(name, "FEN")) {
    RunNestedCommand(engine_state->search_blocks[0], "setboard %s", value);
    return 0;
  }
  return 1;
}

// A ";" outside a brace comment makes the rest of its line a comment: the
// word ends there and the line is done. False when nothing of the word is left.
bool CutAtLineComment(FILE* file, char* word) {
  char* semicolon = strchr(word, ';');
  char* brace = strchr(word, '{');
  if (!semicolon || (brace && brace < semicolon)) return true;
  *semicolon = 0;
  DropRestOfLine(file);
  return word[0] != 0;
}

// The next word into word: 0 a word, 1 a tag line was read, -1 the end of the file.
int NextWord(FILE* file, char* word) {
  char text[command_line_size];
  while (true) {
    if (pgn_line_pending && TakeLineWord(word)) {
      if (CutAtLineComment(file, word)) return 0;
      continue;
    }
    pgn_line_pending = 0;
    PieceRead piece = ReadPgnPiece(file, text, true, true);
    if (piece == piece_end_of_file) return -1;
    if (piece == piece_new_line && text[strspn(text, blanks)] == '[') {
      if (game_moves_seen) {
        pgn_game_number++;
        pgn_game_fen = 0;
        game_moves_seen = false;
        if (pgn_single_game && file_moves_seen) return 1;
        // A game's header comes from its own tags: none is left from the game before.
        ResetTagsForGame();
      }
      if (ReadTagLine(text)) return 1;
    } else {
      KeepLine(text);
    }
  }
}

// The first word inside the blanked text that reads as a move, kept with its number prefix.
void SaveMoveLikeWord(const char* text, char* saved) {
  while (!saved[0]) {
    text += strspn(text, blanks);
    size_t length = strcspn(text, blanks);
    if (length == 0) return;
    char word[saved_word_size];
    CopyBoundedText(word, text, length < sizeof word ? length + 1 : sizeof word);
    const char* rest = word + strspn(word, move_number_characters);
    if (isalpha(static_cast<unsigned char>(*rest)) || IsZeroCastling(word)) CopyBoundedText(saved, word, saved_word_size);
    text += length;
  }
}

// Skips a comment, variation or bracketed text that starts in word: -1 the end
// of the file, 2 its first word was put into command_line (mode 1), 0 otherwise.
int SkipCommentary(FILE* file, char* word, int mode) {
  int variation = 0, comment = 0, bracket = 0;
  char saved[saved_word_size] = "";
  int start_line = pgn_line_count;
  char text[command_line_size];
  while (true) {
    for (char* c = word; *c; c++) {
      if (*c == ';' && comment == 0) {
        *c = 0;
        DropRestOfLine(file);
        break;
      }
      switch (*c) {
        case '(': variation += comment == 0; break;
        case ')': variation -= comment == 0 && variation > 0; break;
        case '[': bracket += comment == 0; break;
        case ']': bracket -= comment == 0 && bracket > 0; break;
        case '{': comment++; break;
        case '}': comment -= comment > 0; break;
        default: continue;
      }
      *c = ' ';
    }
    SaveMoveLikeWord(word, saved);
    if (!variation && !comment && !bracket) break;
    while (!(pgn_line_pending && TakeLineWord(word))) {
      if (ReadPgnPiece(file, text, comment == 0, false) == piece_end_of_file) return -1;
      KeepLine(text);
      if (pgn_line_count - start_line > comment_line_limit) {
        LogPrint(4095, "ERROR.  comment spans over 100 lines, starting at line %d\n", start_line);
        variation = comment = bracket = 0;
        break;
      }
    }
    if (!variation && !comment && !bracket) break;
  }
  if (mode == 1 && saved[0]) {
    CopyBoundedText(command_line, saved, sizeof command_line);
    return 2;
  }
  return 0;
}

// A "play N" comment right behind the token gives the book builder its play count.
void ReadPlayComment() {
  const char* rest = pgn_line + strspn(pgn_line, blanks);
  if (!pgn_line_pending || *rest != '{') return;
  const char* end = strchr(rest, '}');
  const char* play = strstr(rest, "play");
  if (!end || !play || play > end) return;
  play += 4;
  play += strspn(play, blanks);
  int value = 0;
  for (int digits = 0; isdigit(static_cast<unsigned char>(*play)) && digits < 9; play++, digits++)
    value = value * 10 + (*play - '0');
  play_count = value;
}

}  // namespace

int ReadPgnItem(FILE* file, int mode) {
  play_count = 0;
  if (!file) {
    pgn_line_count = 0;
    pgn_line_pending = 0;
    pgn_line[0] = 0;
    carry_text[0] = 0;
    line_continues = false;
    pgn_game_number = 0;
    pgn_game_fen = 0;
    game_moves_seen = true;
    file_moves_seen = false;
    return 0;
  }
  if (mode == -2) return pgn_line_count;
  if (mode == -1) DropRestOfLine(file);
  char word[command_line_size];
  while (true) {
    int got = NextWord(file, word);
    if (got != 0) return got;
    if (strpbrk(word, "{(")) {
      int skipped = SkipCommentary(file, word, mode);
      if (skipped == 2) game_moves_seen = true;
      if (skipped != 0) return skipped;
      continue;
    }
    const char* token = IsZeroCastling(word) ? word : word + strspn(word, move_number_characters);
    // "*" ends a game as the other results do, even a game without moves.
    if (isalpha(static_cast<unsigned char>(*token)) || strchr(token, '-') || strcmp(token, "*") == 0) {
      CopyBoundedText(command_line, token, sizeof command_line);
      ReadPlayComment();
      game_moves_seen = true;
      file_moves_seen = true;
      return 0;
    }
  }
}

int ReadMoveToken(SearchBlock* block, const char* text, int ply, int side) {
  const char* start = IsZeroCastling(text) ? text : text + strspn(text, "0123456789./-");
  if (!isalpha(static_cast<unsigned char>(*start)) && !IsZeroCastling(start)) return 0;
  if (strcmp(start, "exit") == 0) return -1;
  char work[token_size];
  CopyBoundedText(work, start, sizeof work);
  return static_cast<int>(SanToMove(block, work, ply, side, 1, 0));
}

bool PlayPassToken(SearchBlock* block, const char* text, int ply, int side) {
  if (strcmp(text, "pass") != 0 || !PassIsLegal(block, side)) return false;
  DropEnPassantOfNoUse(block, ply, side ^ 1);
  return true;
}
