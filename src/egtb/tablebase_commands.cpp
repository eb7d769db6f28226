// The "egtb" and "cache" commands: opening the tables, the tablebase line,
// the piece limit and the size of the block cache.
#include <cstdlib>

#include "driver/commands.h"
#include "egtb/egtb.h"

int tb_ready = 0;
uint64_t tb_cache_bytes = 1048576;
void* tb_cache_buffer = nullptr;

namespace {

constexpr uint64_t default_cache_bytes = 1048576;

void ReportCacheSize() { LogPrint(128, "EGTB cache memory = %s bytes.\n", FormatSize(tb_cache_bytes, 1)); }

}  // namespace

// Replacing the buffer or registering files under search threads that read them
// is unsafe, so both wait for an idle engine; showing the size needs no wait.
int RunCacheCommand(SearchBlock* block) {
  if (token_count < 2) {
    ReportCacheSize();
    return 1;
  }
  if (EngineIsBusy()) return 2;
  tb_cache_bytes = ReadSize(tokens[1]);
  free(tb_cache_buffer);
  tb_cache_buffer = malloc(tb_cache_bytes ? tb_cache_bytes : 1);
  if (!tb_cache_buffer) {
    LogPrint(2095, "ERROR:  unable to malloc specified cache size, using default\n");
    tb_cache_bytes = default_cache_bytes;
    tb_cache_buffer = malloc(tb_cache_bytes);
  }
  ReportCacheSize();
  SetCacheMemory(tb_cache_buffer, tb_cache_buffer ? tb_cache_bytes : 0);
  return 1;
}

int RunEgtbCommand(SearchBlock* block) {
  if (!tb_ready) {
    if (EngineIsBusy()) return 2;
    LogPrint(128, "EGTB access enabled\n");
    LogPrint(128, "using tbpath=%s\n", tb_dirs);
    tb_max_pieces = InitTablebases(tb_dirs);
    LogPrint(128, "%d piece tablebase files found\n", tb_max_pieces);
    if (tb_index_bytes != 0)
      LogPrint(128, "%dkb of RAM used for TB indices and decompression tables\n", (tb_index_bytes + 1023) / 1024);
    if (tb_max_pieces != 0) {
      if (!tb_cache_buffer) tb_cache_buffer = malloc(tb_cache_bytes);
      if (!tb_cache_buffer)
        LogPrint(128, "ERROR  EGTB cache malloc failed\n");
      else
        SetCacheMemory(tb_cache_buffer, tb_cache_bytes);
      tb_ready = 1;
    }
    return 1;
  }
  if (token_count == 1) {
    // The line is played on the root block, which a running search owns.
    if (EngineIsBusy()) return 2;
    ShowTablebaseLine(block, wtm);
  } else if (token_count == 2) {
    int pieces = ReadInteger(tokens[1]);
    tb_max_pieces = pieces < 5 ? pieces : 5;
  }
  return 1;
}
