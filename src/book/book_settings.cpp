// The "book" command: books off and on, acceptance masks, choice mode,
// trigger and width, and building a book file.
#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "driver/driver.h"

int book_random_mode = 1;
int book_mask_accept = -4;
int book_mask_reject = 3;
int book_trigger = 20;
float book_weight_frequency = 1.0f;
float book_weight_learned = 1.0f;
float book_weight_static = 0.1f;
int show_book_stats = 0;

int ParseAnnotationMask(const char* text) {
  int mask = 0;
  for (const char* c = text; *c; c++) {
    if (c[0] == '?' && c[1] == '?') {
      mask |= 0x01;
      c++;
    } else if (c[0] == '!' && c[1] == '!') {
      mask |= 0x10;
      c++;
    } else if (*c == '?') {
      mask |= 0x02;
    } else if (*c == '=') {
      mask |= 0x04;
    } else if (*c == '!') {
      mask |= 0x08;
    }
  }
  return mask;
}

// Two handles may hold the same FILE, as start_book can with books_bin_handle, so each file is
// closed once and not once per handle.
void CloseBookFiles() {
  FILE** handles[] = {&book_bin_handle, &start_book, &books_bin_handle, &bookc_bin_handle};
  for (int i = 0; i < 4; i++) {
    FILE* file = *handles[i];
    if (!file) continue;
    fclose(file);
    // Clears this handle and every later one that shares the file; otherwise a later pass would
    // close it a second time.
    for (int j = i; j < 4; j++)
      if (*handles[j] == file) *handles[j] = nullptr;
  }
}

namespace {

// Does nothing while book.bin is open. A book.bin that fails the version or the wholeness test is
// closed and its handle cleared, so it counts as not opened; books.bin is opened either way.
void OpenBooksAgain() {
  if (book_bin_handle) return;
  if (books_bin_handle) {
    // start_book may be this same file and must not keep pointing at it after the fclose.
    if (start_book == books_bin_handle) start_book = nullptr;
    fclose(books_bin_handle);
  }
  char name[256];
  snprintf(name, sizeof name, "%s/book.bin", book_dir);
  // The mode rb+ allows writing but fails on a file that does not exist, so no empty book is
  // created here.
  book_bin_handle = fopen(name, "rb+");
  if (book_bin_handle && !BookVersionIsUsable(book_bin_handle)) {
    LogPrint(4095, "\nERROR!  book.bin not made by version 20.17 or later\n");
    fclose(book_bin_handle);
    book_bin_handle = nullptr;
  } else if (book_bin_handle && !BookFileIsWhole(book_bin_handle)) {
    fclose(book_bin_handle);
    book_bin_handle = nullptr;
  }
  book_bin_writable = book_bin_handle != nullptr;
  snprintf(name, sizeof name, "%s/books.bin", book_dir);
  books_bin_handle = fopen(name, "rb+");
  UseStartBook(books_bin_handle);
  // Saying the book is on when it could not be opened would mislead.
  if (book_bin_handle)
    LogPrint(4095, "book file enabled.\n");
  else
    LogPrint(4095, "unable to open book file [%s/book.bin].\n", book_dir);
}

// Bits given to one mask are taken from the other, so no mark is both accepted and rejected. From
// the defaults, accepting ? (0x02) makes the accept mask 2 and cuts the reject mask from 3 to 1.
void SetMask(int word_count, char (*words)[128]) {
  bool accept = word_count >= 4 && strcmp(words[2], "accept") == 0;
  bool reject = word_count >= 4 && strcmp(words[2], "reject") == 0;
  if (!accept && !reject) {
    LogPrint(4095, "usage:  book mask accept|reject value\n");
    return;
  }
  int mask = ParseAnnotationMask(words[3]);
  (accept ? book_mask_accept : book_mask_reject) = mask;
  (accept ? book_mask_reject : book_mask_accept) &= ~mask;
}

void ShowCreateUsage() {
  LogPrint(4095, "usage:  <binfile> create <pgn-filename> ");
  LogPrint(4095, "maxply [minplay] [win/lose %%]\n");
}

// Expects the output name in words[0], the games in words[2] and the numbers from words[3] on.
void CreateBook(SearchBlock* block, int word_count, char (*words)[128]) {
  if (word_count < 4) {
    ShowCreateUsage();
    return;
  }
  // A mistyped number would build a different book over the good one.
  for (int i = 3; i < word_count && i < 6; i++) {
    char* end;
    // strtod leaves end at the start of the word when it finds no number there.
    strtod(words[i], &end);
    if (end == words[i]) {
      LogPrint(4095, "ERROR!  %s is not a number.\n", words[i]);
      ShowCreateUsage();
      return;
    }
  }
  // The words are copied first: a FEN tag in the games runs a command of its own.
  char output_name[token_size + 8];
  snprintf(output_name, sizeof output_name, "%s%s", words[0], strstr(words[0], ".bin") ? "" : ".bin");
  char pgn_name[token_size];
  CopyBoundedText(pgn_name, words[2], sizeof pgn_name);
  int maxply = ReadInteger(words[3]);
  int minplay = word_count > 4 ? ReadInteger(words[4]) : 0;
  // The percentage becomes a fraction: 50 gives 0.5.
  double win_lose = word_count > 5 ? strtod(words[5], nullptr) / 100 : 0.0;
  BuildBook(block, output_name, pgn_name, maxply, minplay, win_lose);
}

}  // namespace

void BookCommand(SearchBlock* block, int word_count, char (*words)[128]) {
  const char* option = word_count > 1 ? words[1] : "";
  int value = word_count > 2 ? ReadInteger(words[2]) : 0;
  if (strcmp(option, "create") == 0) {
    CreateBook(block, word_count, words);
  } else if (strcmp(option, "off") == 0) {
    CloseBookFiles();
    LogPrint(4095, "book file disabled.\n");
  } else if (strcmp(option, "on") == 0) {
    OpenBooksAgain();
  } else if (strcmp(option, "mask") == 0) {
    SetMask(word_count, words);
  } else if (strcmp(option, "random") == 0) {
    // Without this test a missing number would be stored as the default value of 0.
    if (word_count < 3) {
      LogPrint(4095, "usage:  book random <n>\n");
      return;
    }
    book_random_mode = value;
    if (value == 0)
      LogPrint(4095, "play best book line after search.\n");
    else if (value == 1)
      LogPrint(4095, "choose from book moves randomly (using weights.)\n");
    else
      LogPrint(4095, "valid options are 0-1.\n");
  } else if (strcmp(option, "trigger") == 0) {
    if (word_count < 3) {
      LogPrint(4095, "usage:  book trigger <n>\n");
      return;
    }
    book_trigger = value;
    LogPrint(4095, "search book moves if the most popular was not played\n");
    LogPrint(4095, "at least %d times.\n", value);
  } else if (strcmp(option, "width") == 0) {
    if (word_count < 3) {
      LogPrint(4095, "usage:  book width <n>\n");
      return;
    }
    book_width = value;
    LogPrint(4095, "choose from %d best moves.\n", value);
  } else {
    LogPrint(4095, "usage:  book [option] [filename] [maxply] [minplay]\n");
  }
}
