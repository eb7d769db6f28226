#include <cstdio>
#include <cstring>

#include "driver/driver.h"
#include "eval/eval.h"
#include "search/search.h"
#include "tools/tools.h"

namespace {
constexpr int max_words = 255;

// Splits text in place at blanks and semicolons; returns the number of words.
int SplitWords(char* text, char** words) {
  int count = 0;
  for (char* word = strtok(text, " ;"); word && count < max_words; word = strtok(nullptr, " ;")) words[count++] = word;
  return count;
}

// Reads one line into line (capacity bytes); 0 at the end of the file. A
// longer line is skipped whole and reported, -1.
int ReadTestLine(FILE* file, char* line, int capacity) {
  if (!fgets(line, capacity, file)) return 0;
  if (!strchr(line, '\n') && !feof(file)) {
    int c;
    while ((c = fgetc(file)) != EOF && c != '\n') {
    }
    printf("line too long, skipped\n");
    return -1;
  }
  line[strcspn(line, "\n")] = 0;
  for (char* c = line; *c; c++)
    if (*c == '\r') *c = ' ';
  return 1;
}

int ScoreForTest(SearchBlock* block) {
  RefreshHashBeforeSearch(block);
  block->pawn_entry.key = 0;
  return ScorePosition(block, 0, wtm, -99999, 99999);
}
}  // namespace

void FlipRootBoard(SearchBlock* block) {
  int8_t* board = block->position.board;
  for (int square = 0; square < 32; square++) {
    int8_t low = board[square];
    board[square] = static_cast<int8_t>(-board[square ^ 56]);
    board[square ^ 56] = static_cast<int8_t>(-low);
  }
  wtm ^= 1;
  PlyStatus& status = block->ply_status[0];
  int8_t black_rights = status.castle_status[0];
  status.castle_status[0] = status.castle_status[1];
  status.castle_status[1] = black_rights;
  RebuildBitboards(block, &status);
}

void FlopRootBoard(SearchBlock* block) {
  int8_t* board = block->position.board;
  for (int square = 0; square < 64; square++) {
    if (FileOf(square) >= 4) continue;
    int8_t left = board[square];
    board[square] = board[square ^ 7];
    board[square ^ 7] = left;
  }
  RebuildBitboards(block, &block->ply_status[0]);
}

void RunEvalTest(SearchBlock* block, const char* file_name) {
  FILE* file = fopen(file_name, "rb");
  if (!file) {
    printf("file %s does not exist.\n", file_name);
    return;
  }
  char line[command_line_size];
  char* words[max_words];
  for (;;) {
    int read = ReadTestLine(file, line, sizeof line);
    if (read == 0) break;
    if (read < 0) continue;
    int count = SplitWords(line, words);
    if (count == 0) continue;
    if (strcmp(words[0], "end") == 0) break;
    const char* id = nullptr;
    for (int i = 2; i + 1 < count; i++)
      if (strcmp(words[i], "id") == 0) {
        id = words[i + 1];
        break;
      }
    LoadFenPosition(block, &block->ply_status[0], count, words, 0);
    for (int ply = 0; ply < 2; ply++) block->ply_status[ply].castle_status[0] = block->ply_status[ply].castle_status[1] = 0;
    engine_state->root_side = wtm;

    int scores[4];
    scores[0] = ScoreForTest(block);
    printf("score=%d\n", scores[0]);
    FlopRootBoard(block);
    scores[1] = ScoreForTest(block);
    FlipRootBoard(block);
    scores[2] = ScoreForTest(block);
    FlopRootBoard(block);
    scores[3] = ScoreForTest(block);
    if (scores[0] == scores[1] && scores[0] == scores[2] && scores[0] == scores[3]) continue;
    FlipRootBoard(block);
    printf("FEN = %s\n", words[0]);
    ShowBoard(stdout, block->position);
    if (id) LogPrint(4095, "id=%s  ", id);
    LogPrint(4095, "wtm=%d  score=%d  %d (flop)  %d (flip)  %d (flop)\n", wtm, scores[0], scores[1], scores[2],
             scores[3]);
  }
  fclose(file);
}
