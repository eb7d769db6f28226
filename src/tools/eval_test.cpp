/*
 * Checks that the evaluation gives a position and its mirror images the same score. Each line of
 * the file is loaded as a FEN and scored four times while the board is mirrored step by step; the
 * position is shown only when the scores differ. The game's own board is kept before the first
 * load and put back after the last.
 */
#include <cstdio>
#include <cstring>

#include "driver/commands.h"
#include "driver/driver.h"
#include "eval/eval.h"
#include "search/search.h"
#include "tools/tools.h"

// Returns 1 for a line, 0 at the end of the file and -1 for a line that did not fit, which callers
// must skip.
int ReadTestLine(FILE* file, char* line, int capacity) {
  if (!fgets(line, capacity, file)) return 0;
  if (!strchr(line, '\n') && !feof(file)) {
    int c;
    // Without this the next call would return the tail as a line of its own.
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

namespace {
int ScoreForTest(SearchBlock* block) {
  RefreshHashBeforeSearch(block);
  block->pawn_entry.key = 0;
  return ScorePosition(block, 0, wtm, -99999, 99999);
}
}  // namespace

void RunEvalTest(SearchBlock* block, const char* file_name) {
  FILE* file = OpenFileToRead(file_name);
  if (!file) {
    printf("file %s does not exist.\n", file_name);
    return;
  }
  if (RefuseUnreadableFile(file)) return;
  GameBoard game;
  KeepGameBoard(block, &game);
  // A bad FEN falls back on the normal start, not on the start of the game set up before.
  start_fen[0] = 0;
  char line[command_line_size];
  static char words[token_buffers][token_size];
  const char* fields[token_buffers];
  for (;;) {
    int read = ReadTestLine(file, line, sizeof line);
    if (read == 0) break;
    if (read < 0) continue;
    int count = SplitLine(line, words, " ;");
    if (count == 0) continue;
    if (strcmp(words[0], "end") == 0) break;
    const char* id = nullptr;
    // The value must exist: with four words, "id" at index 2 gives words[3], while a final "id" is
    // ignored.
    for (int i = 2; i + 1 < count && !id; i++)
      if (strcmp(words[i], "id") == 0) id = words[i + 1];
    for (int i = 0; i < count; i++) fields[i] = words[i];
    LoadFenPosition(block, &block->ply_status[0], count, fields, 0);
    // Castling has no mirror image across the files: a king on e1 lands on d1.
    for (int ply = 0; ply < 2; ply++) block->ply_status[ply].castle_status[0] = block->ply_status[ply].castle_status[1] = 0;
    engine_state->root_side = wtm;

    int scores[4];
    scores[0] = ScoreForTest(block);
    printf("score=%d\n", scores[0]);
    MirrorBoardFiles(block);
    scores[1] = ScoreForTest(block);
    MirrorBoardRanks(block);
    scores[2] = ScoreForTest(block);
    // The second file mirror cancels the first, leaving only the ranks mirrored.
    MirrorBoardFiles(block);
    scores[3] = ScoreForTest(block);
    if (scores[0] == scores[1] && scores[0] == scores[2] && scores[0] == scores[3]) continue;
    // Undoes the remaining mirror, so the board shown is the one read.
    MirrorBoardRanks(block);
    printf("FEN = %s\n", words[0]);
    ShowBoard(stdout, block->position);
    if (id) LogPrint(4095, "id=%s  ", id);
    LogPrint(4095, "wtm=%d  score=%d  %d (flop)  %d (flip)  %d (flop)\n", wtm, scores[0], scores[1], scores[2],
             scores[3]);
  }
  ReportReadFailure(file);
  fclose(file);
  RestoreGameBoard(block, game);
}

int RunEvtestCommand(SearchBlock* block) {
  // Split again without '/', so that the file name may hold a directory.
  token_count = SplitLine(command_line, tokens, " \t;=");
  if (token_count < 2) {
    printf("usage:  evtest <filename>\n");
    return 1;
  }
  RunEvalTest(block, tokens[1]);
  ForgetPrediction();
  return 1;
}
