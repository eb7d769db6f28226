// Files the commands write for the user: a file already there is replaced only
// once its new content is complete, and a failed write is reported as such.
#include "driver/commands.h"

bool CommitUserFile(ReplacementFile* replacement) {
  if (CommitReplacementFile(replacement) == 0) return true;
  printf("unable to write %s.\n", replacement->target_path);
  fflush(stdout);
  return false;
}

bool OpenCommandOutput(CommandOutput* output, const char* name) {
  output->to_file = name && name[0];
  output->file = stdout;
  if (!output->to_file) return true;
  output->file = OpenReplacementFile(&output->replacement, name) == 0 ? output->replacement.file : nullptr;
  if (!output->file) printf("unable to open %s for write.\n", name);
  return output->file != nullptr;
}

bool FinishCommandOutput(CommandOutput* output) {
  if (!output->to_file) return fflush(stdout) == 0;
  return CommitUserFile(&output->replacement);
}
