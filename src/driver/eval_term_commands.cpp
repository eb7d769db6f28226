/*
 * Lets the user list, change, save and load the weights of the evaluation, and print a score
 * broken down by part. The rows of eval_term_table point at the live weights, so a change writes
 * straight into what the search reads; changing and loading therefore return 2 while the engine is
 * busy, and ApplyTermChange follows a store. A personality file is run line by line through
 * ExecuteCommand, so its "evaluation" rows are handled like typed ones, with loading_personality
 * set to silence the old and new values.
 */
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "driver/commands.h"
#include "eval/eval.h"

namespace {

// Personality files may load others; a file that loads itself must not recurse forever.
constexpr int deepest_personality_nesting = 8;
// Counts the used entries of personality_files and is the index of the next free one.
// LoadPersonality raises and lowers it around a load, and IsPersonalityFileAt looks below it.
int personality_nesting = 0;
// The files being loaded, outermost first.
FILE* personality_files[deepest_personality_nesting];

// A count of 0 marks a single value, -64 a square table, and a positive count a plain array. The
// result is 0 for a single value, so callers test count == 0 first.
int TermSize(const EvalTerm& term) { return term.count == -64 ? 64 : term.count; }

// Square tables are typed and written rank 8 first; they are stored a1 first.
int StoredIndex(const EvalTerm& term, int i) { return term.count == -64 ? (7 - i / 8) * 8 + i % 8 : i; }

// Far beyond any sensible weight, yet small enough that the sums and products
// of the evaluation stay in range: the king-danger table multiplies two terms,
// and the bishop pair multiplies two sums of up to fourteen mobility weights.
long TermValueLimit(const EvalTerm& term) {
  // The mobility terms are recognised by the address of their array, not by row number, so rows of
  // the table may move without changing the limit.
  bool mobility = term.values == bishop_mobility_weights || term.values == rook_mobility_weights;
  return mobility ? 1000 : 10000;
}

// A whole decimal word that fits a value of the term.
bool ReadTermValue(const char* word, long limit, int* value) {
  // strtol would turn an empty word into 0 with *end at the terminator, which the test below would
  // accept.
  if (!*word) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would reject
  // a good number.
  errno = 0;
  long number = strtol(word, &end, 10);
  // "12a" stops at the 'a' and is refused; with a limit of 1000, -1000 passes and -1001 does not.
  // The range test also makes the cast to int lossless.
  if (*end || errno == ERANGE || number > limit || number < -limit) return false;
  *value = static_cast<int>(number);
  return true;
}

// The row lines of a term file; with_labels adds the label comment of personality files.
void WriteTermRows(FILE* file, bool with_labels) {
  for (int n = 0; n < eval_term_rows; n++) {
    const EvalTerm& term = eval_term_table[n];
    // Rows with a label but no values are headings, which ListTerms prints; they have nothing to
    // save.
    if (!term.label || !term.values) continue;
    if (term.count == 0) {
      fprintf(file, "evaluation %3d %7d", n, term.values[0]);
    } else {
      fprintf(file, "evaluation %3d ", n);
      // A square table is written in the order it is typed: i = 0 reads stored index (7 - 0) * 8 +
      // 0 = 56, which is a8, and i = 63 reads 7, which is h1. ChangeTerm stores through the same
      // mapping, so a saved row loads back in place.
      for (int i = 0; i < TermSize(term); i++) fprintf(file, "%d ", term.values[StoredIndex(term, i)]);
    }
    if (with_labels) fprintf(file, "  -> %s", term.label);
    fprintf(file, "\n");
  }
}

void ListTerms() {
  for (int n = 0; n < eval_term_rows; n++) {
    const EvalTerm& term = eval_term_table[n];
    if (!term.label) continue;
    if (!term.values) {
      printf("------------%s\n", term.label);
    } else if (term.count == 0) {
      printf("%3d  %s %7d\n", n, term.label, term.values[0]);
    } else {
      printf("%3d  %s\n", n, term.label);
      ShowTermValues(term.values, term.count);
    }
  }
  printf("\n");
}

void SaveTerms(const char* name) {
  char path[token_size + 8];
  snprintf(path, sizeof path, "%s.tpf", name);
  if (RefuseOpenEngineFile(path, true)) return;
  ReplacementFile replacement;
  if (OpenReplacementFile(&replacement, path) != 0) {
    printf("ERROR.  Unable to open %s for writing\n", name);
    return;
  }
  printf("saving to file \"%s\"\n", path);
  WriteTermRows(replacement.file, false);
  fprintf(replacement.file, "exit");
  CommitUserFile(&replacement);
}

// Everything derived from the terms, and the game position's material balance.
void ApplyTermChange(SearchBlock* block) {
  MirrorBlackTables();
  // The balance goes into the first search block, whichever block the caller passed.
  SearchBlock* root = engine_state->search_blocks[0];
  root->position.material_evaluation = ComputeMaterialBalance(root);
}

int ChangeTerm(SearchBlock* block) {
  int n = ReadInteger(tokens[1]);
  // The range is tested first because n indexes the table. Heading rows have no values and are
  // refused like numbers out of range.
  if (n < 0 || n >= eval_term_rows || !eval_term_table[n].values) {
    LogPrint(4095, "ERROR.  evaluation term %d is not defined\n", n);
    return 1;
  }
  const EvalTerm& term = eval_term_table[n];
  // Every value is checked before any is stored, so a bad word changes nothing.
  int given = token_count - 2;
  int values[eval_term_rows];
  // The second bound keeps the writes inside values however many words were typed.
  for (int i = 0; i < given && i < eval_term_rows; i++) {
    long limit = TermValueLimit(term);
    if (!ReadTermValue(tokens[2 + i], limit, &values[i])) {
      printf("ERROR.  \"%s\" is not a value for evaluation term %d (from %ld to %ld)\n", tokens[2 + i], n, -limit,
             limit);
      return 1;
    }
  }
  if (term.count == 0) {
    if (token_count > 3) {
      printf("this eval term requires exactly 1 value.\n");
      return 1;
    }
    // Without a value word the term is set to 0: "evaluation 5" alone has given = 0, and values[0]
    // was never filled.
    int value = given == 1 ? values[0] : 0;
    if (!loading_personality) LogPrint(128, "%s old:%d  new:%d\n", term.label, term.values[0], value);
    term.values[0] = value;
  } else {
    int size = TermSize(term);
    if (given != size) {
      printf("this eval term (%s [%d]) requires exactly %d values.\n", term.label, n, size);
      return 1;
    }
    if (!loading_personality) {
      printf("%2d  %s\n", n, term.label);
      printf("old:\n");
      ShowTermValues(term.values, term.count);
    }
    for (int i = 0; i < size; i++) term.values[StoredIndex(term, i)] = values[i];
    if (!loading_personality) {
      printf("new:\n");
      ShowTermValues(term.values, term.count);
    }
  }
  // Reached only after a store; the refusals above return earlier and leave the derived data as it
  // was.
  ApplyTermChange(block);
  return 1;
}

void SavePersonality(const char* word, const char* path) {
  if (RefuseOpenEngineFile(path, true)) return;
  ReplacementFile replacement;
  if (OpenReplacementFile(&replacement, path) != 0) {
    printf("ERROR.  Unable to open personality file %s for writing\n", word);
    return;
  }
  FILE* file = replacement.file;
  printf("saving personality to file \"%s\"\n", path);
  fprintf(file, "# Tolven v%s personality file\n", version_text);
  // Extensions are held in quarters of the printed unit: a stored 3 is written as 0.75.
  fprintf(file, "extension/onerep      %4.2f\n", extension_onerep * 0.25);
  fprintf(file, "extension/check       %4.2f\n", extension_check * 0.25);
  fprintf(file, "extension/mate        %4.2f\n", extension_mate * 0.25);
  // The stored reduction is four times one more than the written figure: 12 gives 12 / 4 - 1 = 2.
  fprintf(file, "selective             %d %d\n", null_reduction_min / 4 - 1, null_reduction_max / 4 - 1);
  WriteTermRows(file, true);
  CommitUserFile(&replacement);
}

void LoadPersonality(SearchBlock* block, const char* path) {
  LogPrint(128, "Loading personality file %s\n", path);
  // Nested loads 1 to 8 use indexes 0 to 7; a ninth would write past personality_files, so it is
  // refused before its file is opened.
  if (personality_nesting >= deepest_personality_nesting) {
    printf("ERROR.  personality files nested too deeply, %s not loaded\n", path);
    return;
  }
  FILE* file = OpenFileToRead(path);
  if (!file) {
    LogPrint(4095, "ERROR  personality file %s can not be opened\n", path);
    return;
  }
  // Saved rather than reset to fixed values, because a nested load must leave the outer one with
  // loading_personality still set and the shell still barred.
  int was_loading = loading_personality, shell_was_allowed = shell_escape_allowed;
  loading_personality = 1;
  // A personality file sets terms and options; it never runs programs.
  shell_escape_allowed = 0;
  personality_files[personality_nesting++] = file;
  char line[command_line_size];
  while (ReadFileLine(file, line, sizeof line)) {
    // The label that WriteTermRows added is cut off before the line runs, or its words would count
    // as values: "evaluation 3 25  -> label" runs as "evaluation 3 25  ".
    char* comment = strstr(line, "->");
    if (comment) *comment = 0;
    CopyBoundedText(command_line, line, sizeof command_line);
    ExecuteCommand(block);
  }
  if (ferror(file)) LogPrint(4095, "ERROR!  input I/O stream is unreadable.\n");
  // The entry is dropped before fclose, so IsPersonalityFileAt never examines a closed stream.
  personality_files[--personality_nesting] = nullptr;
  shell_escape_allowed = shell_was_allowed;
  loading_personality = was_loading;
  fclose(file);
}

}  // namespace

// RefuseOpenEngineFile asks this so that a command inside a personality file cannot overwrite a
// file still being read. Outside a load the count is 0 and the answer is false.
bool IsPersonalityFileAt(const char* path) {
  for (int i = 0; i < personality_nesting; i++)
    if (FileIsOpenAt(personality_files[i], path)) return true;
  return false;
}

// Listing and saving only read the terms, so they are handled before the busy test; a change has
// to pass it.
int RunEvaluationCommand(SearchBlock* block) {
  if (token_count == 2 && strcmp(tokens[1], "list") == 0) {
    ListTerms();
    return 1;
  }
  // A file name keeps its slashes.
  if (strcmp(tokens[1], "save") == 0) token_count = SplitLine(command_line, tokens, " \t;=");
  if (token_count == 3 && strcmp(tokens[1], "save") == 0) {
    SaveTerms(tokens[2]);
    return 1;
  }
  // The search reads the terms and the tables built from them.
  if (EngineIsBusy()) return 2;
  return ChangeTerm(block);
}

int RunPersonalityCommand(SearchBlock* block) {
  // A '/' stays in the file name.
  token_count = SplitLine(command_line, tokens, " \t;=");
  if (token_count < 3) {
    printf("usage:  personality load|save <filename>\n");
    return 1;
  }
  const char* word = tokens[2];
  char path[2 * directory_size + token_size];
  if (strchr(word, '/'))
    CopyBoundedText(path, word, sizeof path);
  else
    snprintf(path, sizeof path, "%s/%s", personality_dir, word);
  if (strcmp(tokens[1], "save") == 0) {
    // The bound leaves room for the terminator, which strncat adds beyond the count it is given. A
    // word with ".tpf" anywhere in it keeps its name.
    if (!strstr(word, ".tpf")) strncat(path, ".tpf", sizeof path - strlen(path) - 1);
    SavePersonality(word, path);
  } else if (strcmp(tokens[1], "load") == 0) {
    if (EngineIsBusy()) return 2;
    // What "save" wrote under a name loads by that name.
    if (!strstr(word, ".tpf")) {
      char saved_path[sizeof path + 4];
      snprintf(saved_path, sizeof saved_path, "%s.tpf", path);
      // The exact name wins if it can be read; the name with ".tpf" is taken only when it cannot.
      // If neither is readable, path stays as it was and LoadPersonality reports the failure.
      if (!FileIsReadable(path) && FileIsReadable(saved_path)) CopyBoundedText(path, saved_path, sizeof path);
    }
    LoadPersonality(block, path);
  }
  return 1;
}

// Takes the total from ScorePosition, then calls the part scorers again to show their shares.
// Parts scored per side are taken as white minus black, so a positive number favours white.
int RunScoreCommand(SearchBlock* block) {
  if (EngineIsBusy()) return 2;
  engine_state->root_side = wtm ^ 1;
  // ScorePosition and the king safety calls below work at ply 1, which therefore needs a copy of
  // the current status.
  block->ply_status[1] = block->ply_status[0];
  RefreshHashBeforeSearch(block);
  int total = ScorePosition(block, 1, wtm, -99999, 99999);
  // The score is for the side to move; with black to move, 50 becomes -50 in the white view
  // printed below.
  if (!wtm) total = -total;
  const Position& position = block->position;

  int material = ScoreMaterialBalance(position);
  int development = 0;
  if (block->ply_status[1].castle_status[1]) development += ScoreCastlingDevelopment(block, 1, 1);
  if (block->ply_status[1].castle_status[0]) development -= ScoreCastlingDevelopment(block, 1, 0);
  int passers = 0, races = 0;
  const PawnTableEntry& entry = block->pawn_entry;
  // Without pawns, or with no passed or candidate file on either side, both parts stay 0.
  if ((position.w_pawn | position.b_pawn) && (entry.passed_files[0] || entry.passed_files[1] ||
                                               entry.candidate_files[0] || entry.candidate_files[1])) {
    passers = ScorePassers(block, 1) - ScorePassers(block, 0);
    races = ScorePawnRaces(block, wtm);
  }
  int mobility = ScoreSliderMobility(block, 1) - ScoreSliderMobility(block, 0);
  // Cleared so that nothing the full scoring left here carries over into the separate scores
  // below.
  block->king_pressure[0] = block->king_pressure[1] = 0;
  int combined = ScoreMinorDevelopment(block, 1) - ScoreMinorDevelopment(block, 0);
  int knights = ScoreKnights(block, 1) - ScoreKnights(block, 0);
  int bishops = ScoreBishops(block, 1) - ScoreBishops(block, 0);
  int rooks = ScoreRooks(block, 1) - ScoreRooks(block, 0);
  int queens = ScoreQueens(block, 1) - ScoreQueens(block, 0);
  int king = ScoreKingSafety(block, 1, 1) - ScoreKingSafety(block, 1, 0);

  int units = position.white_pieces + position.black_pieces;
  // Passed pawns weigh more as pieces go: passers = 86 gives 62 with no units, 86 * (62 - 30) / 86
  // = 32 with 30, and 20 from 42 units up. The cap at 42 keeps the factor positive.
  int scaled_passers = passers * (62 - (units < 42 ? units : 42)) / 86;
  LogPrint(128, "note: scores are for the white side\n");
  LogPrint(128, "material evaluation.................%s\n", FormatScoreWide(material, 1));
  LogPrint(128, "development.........................%s\n", FormatScoreWide(development, 1));
  LogPrint(128, "passed pawn evaluation..............%s", FormatScoreWide(scaled_passers, 1));
  // The unscaled sum, in hundredths, follows the scaled one on the same printed line.
  LogPrint(128, " (%.2f)\n", passers / 100.0);
  LogPrint(128, "passed pawn race evaluation.........%s\n", FormatScoreWide(races, 1));
  LogPrint(128, "knight evaluation...................%s\n", FormatScoreWide(knights, 1));
  LogPrint(128, "bishop evaluation...................%s\n", FormatScoreWide(bishops, 1));
  LogPrint(128, "rook evaluation.....................%s\n", FormatScoreWide(rooks, 1));
  LogPrint(128, "queen evaluation....................%s\n", FormatScoreWide(queens, 1));
  LogPrint(128, "king evaluation.....................%s\n", FormatScoreWide(king, 1));
  LogPrint(128, "mobility evaluation.................%s\n", FormatScoreWide(mobility, 1));
  LogPrint(128, "combined evaluation.................%s\n", FormatScoreWide(combined, 1));
  LogPrint(128, "total evaluation....................%s\n", FormatScoreWide(total, 1));
  return 1;
}
