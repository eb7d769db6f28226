// Files the commands write for the user: a file already there is replaced only
// once its new content is complete, and a failed write is reported as such.
#include "driver/commands.h"

bool CommitUserFile(ReplacementFile* replacement) {
  if (CommitReplacementFile(replacement) == 0) return true;
  printf("unable to write %s.\n", replacement->target_path);
  fflush(stdout);
  return false;
}

bool OpenCommandOutput(CommandOutput* output) {
  output->to_file = token_count >= 2;
  output->file = stdout;
  if (!output->to_file) return true;
  output->file = OpenReplacementFile(&output->replacement, tokens[1]) == 0 ? output->replacement.file : nullptr;
  if (!output->file) printf("unable to open %s for write.\n", tokens[1]);
  return output->file != nullptr;
}

bool FinishCommandOutput(CommandOutput* output) {
  if (!output->to_file) return fflush(stdout) == 0;
  return CommitUserFile(&output->replacement);
}
