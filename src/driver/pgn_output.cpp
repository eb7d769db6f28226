#include <cstring>

#include "driver/commands.h"
#include "platform/clock.h"

namespace {

// A full movetext line is written once it holds this many characters.
constexpr int movetext_line_length = 60;
constexpr char standard_fen_black_to_move[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1";

// The records that lead to the board: only those that exist, so that the game
// written replays to the engine's position whatever "mn" made of the numbers.
int GameHalfMoves() {
  int half_moves = CurrentHalfMove();
  if (half_moves > RecordedHalfMoves()) half_moves = RecordedHalfMoves();
  return half_moves < 0 ? 0 : half_moves;
}

void WriteTagLines(FILE* output) {
  CalendarTime now = ReadCalendarTime();
  fprintf(output, "[Event \"%s\"]\n", EscapeTagValue(tag_event));
  fprintf(output, "[Site \"%s\"]\n", EscapeTagValue(tag_site));
  fprintf(output, "[Date \"%4d.%02d.%02d\"]\n", now.year, now.month, now.day);
  fprintf(output, "[Round \"%s\"]\n", EscapeTagValue(tag_round));
  fprintf(output, "[White \"%s\"]\n", EscapeTagValue(tag_white));
  fprintf(output, "[WhiteElo \"%s\"]\n", EscapeTagValue(tag_white_elo));
  fprintf(output, "[Black \"%s\"]\n", EscapeTagValue(tag_black));
  fprintf(output, "[BlackElo \"%s\"]\n", EscapeTagValue(tag_black_elo));
  fprintf(output, "[Result \"%s\"]\n", EscapeTagValue(tag_result));
}

// A game set up with black to move begins with a "pass" record.
bool GameStartsWithBlack(int half_moves) {
  if (half_moves < 1) return false;
  char word[token_size];
  return ReadHistoryRecord(0, word, sizeof word) && strcmp(word, "pass") == 0;
}

void WriteMovetext(FILE* output, int half_moves, bool black_first) {
  char line[2 * movetext_line_length];
  size_t length = 0;
  auto append = [&](const char* text) {
    length += static_cast<size_t>(snprintf(line + length, sizeof line - length, "%s", text));
    if (length >= sizeof line) length = sizeof line - 1;
  };
  line[0] = 0;
  // A move number stands before a move: with no move yet the result stands alone.
  if (black_first && half_moves > 1) append("1... ");
  for (int i = black_first ? 1 : 0; i < half_moves; i++) {
    char word[token_size], text[token_size + 8];
    ReadHistoryRecord(i, word, sizeof word);
    if (i % 2 == 0) {
      snprintf(text, sizeof text, "%d. ", i / 2 + 1);
      append(text);
    }
    snprintf(text, sizeof text, "%s ", word);
    append(text);
    if (length >= static_cast<size_t>(movetext_line_length)) {
      fprintf(output, "%s\n", line);
      length = 0;
      line[0] = 0;
    }
  }
  if (length) fprintf(output, "%s", line);
  fprintf(output, "%s\n", tag_result);
}

}  // namespace

const char* EscapeTagValue(const char* value) {
  static char escaped[2 * tag_size];
  size_t length = 0;
  for (; *value && length + 2 < sizeof escaped; value++) {
    if (*value == '"' || *value == '\\') escaped[length++] = '\\';
    escaped[length++] = *value;
  }
  escaped[length] = 0;
  return escaped;
}

void WriteSetUpTags(FILE* file, const char* position_text, int side, const char* line_end) {
  char fen[command_line_size];
  FormatFullFen(position_text, side, fen, sizeof fen);
  // PGN expects the two tags together: SetUp "1" announces that the game starts from the FEN
  // position.
  fprintf(file, "[FEN \"%s\"]%s\n[SetUp \"1\"]%s\n", fen, line_end, line_end);
}

int RunSaveGameCommand(SearchBlock* block) {
  // A file name keeps its slashes.
  token_count = SplitLine(command_line, tokens, " \t=");
  CommandOutput destination;
  if (!OpenCommandOutput(&destination, token_count >= 2 ? tokens[1] : nullptr)) return 1;
  FILE* output = destination.file;
  WriteTagLines(output);
  int half_moves = GameHalfMoves();
  bool black_first = GameStartsWithBlack(half_moves);
  // The tag holds the position before the first recorded move: an opening pass gives the move to black.
  const char* start = start_fen[0] ? start_fen : black_first ? standard_fen_black_to_move : nullptr;
  if (start) WriteSetUpTags(output, start, black_first ? 0 : 1, "");
  // The empty line separates the tag section from the moves, as PGN requires.
  fprintf(output, "\n");
  WriteMovetext(output, half_moves, black_first);
  if (!FinishCommandOutput(&destination)) return 1;
  printf("PGN save complete.\n");
  fflush(stdout);
  return 1;
}

int RunTagsCommand(SearchBlock* block) {
  WriteTagLines(stdout);
  fflush(stdout);
  return 1;
}

int RunHistoryCommand(SearchBlock* block) {
  printf("    white       black\n");
  int half_moves = GameHalfMoves();
  for (int i = 0; i < half_moves; i++) {
    char word[token_size];
    ReadHistoryRecord(i, word, sizeof word);
    if (i % 2 == 0) printf("%3d", i / 2 + 1);
    printf("  %-10s", word);
    if (i % 2 == 1) printf("\n");
  }
  // With black to move the count is odd, so the last row is still open and the dots fill its black
  // column.
  if (!wtm) printf("  ...\n");
  fflush(stdout);
  return 1;
}

int RunPgnTagCommand(SearchBlock* block) {
  if (token_count < 3) {
    printf("usage:  pgn <tag> <value>\n");
    return 1;
  }
  const char* name = tokens[1];
  char* joined_tags[] = {tag_event, tag_site, tag_white, tag_black};
  const char* joined_names[] = {"Event", "Site", "White", "Black"};
  char* single_tags[] = {tag_round, tag_white_elo, tag_black_elo};
  const char* single_names[] = {"Round", "WhiteElo", "BlackElo"};
  for (int t = 0; t < 4; t++) {
    if (strcmp(name, joined_names[t]) != 0) continue;
    // The words joined by single blanks; a value too long for the tag is cut at its size.
    char* value = joined_tags[t];
    size_t length = 0;
    value[0] = 0;
    for (int i = 2; i < token_count && length < tag_size - 1; i++)
      length += static_cast<size_t>(snprintf(value + length, tag_size - length, i > 2 ? " %s" : "%s", tokens[i]));
    length = strlen(value);
    if (length && value[length - 1] == ' ') value[length - 1] = 0;
    return 1;
  }
  for (int t = 0; t < 3; t++)
    if (strcmp(name, single_names[t]) == 0) CopyBoundedText(single_tags[t], tokens[2], tag_size);
  return 1;
}
