// Files the commands write for the user: a file already there is replaced only
// once its new content is complete, and a failed write is reported as such.
#include "book/book.h"
#include "driver/commands.h"

bool CommitUserFile(ReplacementFile* replacement) {
  if (CommitReplacementFile(replacement) == 0) return true;
  printf("unable to write %s.\n", replacement->target_path);
  fflush(stdout);
  return false;
}

FILE* running_test_file = nullptr;
FILE* annotated_games_file = nullptr;

bool RefuseOpenEngineFile(const char* path, bool books) {
  // Replaced, the open file would go on unlinked and all later writes would be lost.
  if (FileIsOpenAt(log_stream, path) || FileIsOpenAt(history_stream, path)) {
    LogPrint(4095, "ERROR!  %s is the open log or game file, nothing written.\n", path);
    return true;
  }
  if (books) {
    for (FILE* book : {book_bin_handle, books_bin_handle, bookc_bin_handle, start_book}) {
      if (!FileIsOpenAt(book, path)) continue;
      LogPrint(4095, "ERROR!  %s is an open book file, nothing written.\n", path);
      return true;
    }
  }
  if (IsCommandFileAt(path) || IsPersonalityFileAt(path) || FileIsOpenAt(running_test_file, path) ||
      FileIsOpenAt(annotated_games_file, path)) {
    LogPrint(4095, "ERROR!  %s is being read, nothing written.\n", path);
    return true;
  }
  return false;
}

bool OpenCommandOutput(CommandOutput* output, const char* name) {
  output->to_file = name && name[0];
  output->file = stdout;
  if (!output->to_file) return true;
  if (RefuseOpenEngineFile(name, true)) {
    output->file = nullptr;
    return false;
  }
  output->file = OpenReplacementFile(&output->replacement, name) == 0 ? output->replacement.file : nullptr;
  if (!output->file) printf("unable to open %s for write.\n", name);
  return output->file != nullptr;
}

bool FinishCommandOutput(CommandOutput* output) {
  if (!output->to_file) return fflush(stdout) == 0;
  return CommitUserFile(&output->replacement);
}
