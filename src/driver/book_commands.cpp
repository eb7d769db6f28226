// The book commands of the keyword table: "bookw", "book", "<name> create", "learn" and "show".
#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "driver/commands.h"

int RunBookWeightsCommand(SearchBlock* block) {
  if (token_count < 2) {
    LogPrint(128, "frequency (freq)..............%4.2f\n", book_weight_frequency);
    LogPrint(128, "static evaluation (eval)......%4.2f\n", book_weight_static);
    LogPrint(128, "learning (learn)..............%4.2f\n", book_weight_learned);
    return 1;
  }
  double value = 0;
  // The number is checked before the weight's name is looked at, so a refused number leaves the
  // three weights as they were.
  if (token_count > 2 && !ReadFractionWithin(tokens[2], -1000, 1000, "a book weight", &value)) return 1;
  if (strcmp(tokens[1], "freq") == 0)
    book_weight_frequency = value;
  else if (strcmp(tokens[1], "eval") == 0)
    book_weight_static = value;
  else if (strcmp(tokens[1], "learn") == 0)
    book_weight_learned = value;
  return 1;
}

int RunBookCommand(SearchBlock* block) {
  // Splits the line again because ExecuteCommand may also cut at "=" and "/". That would break a
  // path such as games/a.pgn in two and lose the "=" mark of a mask.
  token_count = SplitLine(command_line, tokens, " \t;");
  // A build replays games on the root block: never inside a search.
  if (token_count > 1 && strcmp(tokens[1], "create") == 0 && EngineIsBusy()) return 2;
  BookCommand(block, token_count, tokens);
  return 1;
}

// Reached when "create" is the second word; the first word then names the book file to write.
int RunBookCreateCommand(SearchBlock* block) { return RunBookCommand(block); }

int RunLearnCommand(SearchBlock* block) {
  if (token_count != 2) return 1;
  // An abbreviation such as "c" is enough here. This test must come before the word is read as a
  // number.
  if (MatchCommandKeyword("clear", tokens[1])) {
    if (!book_bin_handle) return 1;
    if (!book_bin_writable || !ClearLearnedValues(book_bin_handle))
      LogPrint(4095, "ERROR!  the learned values of book.bin could not all be cleared.\n");
    return 1;
  }
  // Bit 1 stands for book learning and bit 2 for result learning: "learn 3" enables both, "learn
  // 2" just the second and "learn 0" neither.
  learning_flags = ReadInteger(tokens[1]);
  LogPrint(128, learning_flags & 1 ? "book learning enabled\n" : "book learning disabled\n");
  LogPrint(128, learning_flags & 2 ? "result learning enabled\n" : "result learning disabled\n");
  return 1;
}

int RunShowCommand(SearchBlock* block) {
  if (token_count < 2) {
    printf("usage:  show book\n");
    return 1;
  }
  if (MatchCommandKeyword("book", tokens[1])) {
    show_book_stats = !show_book_stats;
    LogPrint(128, show_book_stats ? "show book statistics\n" : "don't show book statistics\n");
  }
  return 1;
}
