/*
 * Opens the book files under book_dir and keeps their handles in globals that the rest of the
 * engine reads. start_book is normally a second name for books_bin_handle, but a player's own file
 * can take its place; only such a file is closed when another start book is chosen. OpenBookFiles
 * then drops a book.bin whose version or length fails the checks, leaving null handles to mean no
 * book.
 */
#include "book/book.h"

#include "driver/driver.h"
#include "platform/files.h"

FILE* book_bin_handle = nullptr;
FILE* books_bin_handle = nullptr;
FILE* start_book = nullptr;
FILE* bookc_bin_handle = nullptr;
int book_bin_writable = 0;

// A start book that is none of the book directory's own was opened for a
// special player: nothing else holds it.
static bool IsPlayerBook(FILE* book) {
  return book && book != book_bin_handle && book != books_bin_handle && book != bookc_bin_handle;
}

// Passing the current handle again is harmless, and null leaves no start book.
void UseStartBook(FILE* book) {
  // Every game may bring another player: each book left behind would keep a descriptor.
  if (start_book != book && IsPlayerBook(start_book)) fclose(start_book);
  start_book = book;
}

int OpenPlayerBook(const char* path) {
  // The same player book stays open, so its handle remains valid.
  if (IsPlayerBook(start_book) && FileIsOpenAt(start_book, path)) return 1;
  FILE* book = OpenFileToRead(path);
  if (!book) return 0;
  UseStartBook(book);
  return 1;
}

int BookVersionIsUsable(FILE* book) {
  // A file shorter than its 4-byte trailer holds no version at all.
  if (fseek(book, 0, SEEK_END) != 0) return 0;
  long size = ftell(book);
  if (size < 4 || fseek(book, size - 4, SEEK_SET) != 0) return 0;
  unsigned char trailer[4];
  if (fread(trailer, 1, 4, book) != 4) return 0;
  int32_t version = static_cast<int32_t>(UnpackLe32(trailer));
  int major = version >> 16;
  int minor = version & 0xffff;
  // The high 16 bits hold the major number: 20.17 is stored as 20 * 65536 + 17 = 1310737 and
  // passes, while 20.16 fails.
  return major > 20 || (major == 20 && minor >= 17);
}

int BookFileIsWhole(FILE* book) {
  if (fseek(book, 0, SEEK_END) != 0) return 0;
  long size = ftell(book);
  if (size >= book_first_cluster + 4) return 1;
  LogPrint(4095, "\nERROR!  book.bin is cut short (%ld bytes), it is not used\n", size);
  return 0;
}

void OpenBookFiles() {
  char name[256];
  snprintf(name, sizeof name, "%s/book.bin", book_dir);
  // Mode "rb+" never creates a missing file, so failure means absent or not writable, and the
  // read-only attempt tells which.
  book_bin_handle = fopen(name, "rb+");
  book_bin_writable = book_bin_handle != nullptr;
  if (!book_bin_handle) {
    book_bin_handle = OpenFileToRead(name);
    if (book_bin_handle) {
      LogPrint(128, "unable to open book file [%s/book.bin] for \"write\".\n", book_dir);
      LogPrint(128, "learning is disabled\n");
    } else {
      LogPrint(128, "unable to open book file [%s/book.bin].\n", book_dir);
      LogPrint(128, "book is disabled\n");
    }
  }
  snprintf(name, sizeof name, "%s/books.bin", book_dir);
  books_bin_handle = OpenFileToRead(name);
  start_book = books_bin_handle;
  if (!books_bin_handle) LogPrint(128, "unable to open book file [%s/books.bin].\n", book_dir);
  snprintf(name, sizeof name, "%s/bookc.bin", book_dir);
  bookc_bin_handle = OpenFileToRead(name);
  if (bookc_bin_handle) LogPrint(128, "found computer opening book file [%s/bookc.bin].\n", book_dir);
  if (book_bin_handle && !BookVersionIsUsable(book_bin_handle)) {
    LogPrint(4095, "\nERROR!  book.bin not made by version 20.17 or later\n");
    fclose(book_bin_handle);
    if (books_bin_handle) fclose(books_bin_handle);
    // start_book still aliases the handle just closed, so it must be cleared too; bookc.bin stays
    // open.
    book_bin_handle = books_bin_handle = start_book = nullptr;
    book_bin_writable = 0;
  }
  if (book_bin_handle && !BookFileIsWhole(book_bin_handle)) {
    fclose(book_bin_handle);
    book_bin_handle = nullptr;
    book_bin_writable = 0;
  }
}
