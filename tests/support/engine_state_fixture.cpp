/*
 * Resets the global engine state before each test and redirects standard output into a temporary
 * file for capture. The record and its root block are allocated once and reused, so pointers to
 * them stay valid between tests.
 */
#include "support/engine_state_fixture.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

void EngineStateTest::SetUp() {
  if (!engine_state) {
    engine_state = static_cast<EngineState*>(calloc(1, sizeof(EngineState)));
    engine_state->search_blocks[0] = static_cast<SearchBlock*>(calloc(1, sizeof(SearchBlock)));
  }
  SearchBlock* root = engine_state->search_blocks[0];
  memset(static_cast<void*>(engine_state), 0, sizeof(EngineState));
  memset(root, 0, sizeof(SearchBlock));
  // The memset above wiped this pointer too, so it is put back from the saved copy.
  engine_state->search_blocks[0] = root;
  SetSearchDefaults();
  wtm = 1;
  move_number_offset = 0;
  log_stream = nullptr;
}

void EngineStateTest::TearDown() {
  if (log_stream) fclose(log_stream);
  log_stream = nullptr;
}

StandardOutputCapture::StandardOutputCapture() {
  // Text buffered before the capture must go to the real output, not the file.
  fflush(stdout);
  file_ = tmpfile();
  saved_descriptor_ = dup(1);
  dup2(fileno(file_), 1);
}

std::string StandardOutputCapture::Finish() {
  if (finished_) return {};
  finished_ = true;
  // Flushed before descriptor 1 is restored, or the last captured text would miss the file.
  fflush(stdout);
  dup2(saved_descriptor_, 1);
  close(saved_descriptor_);
  std::string text;
  rewind(file_);
  char chunk[1024];
  size_t count;
  while ((count = fread(chunk, 1, sizeof chunk, file_)) > 0) text.append(chunk, count);
  fclose(file_);
  return text;
}

StandardOutputCapture::~StandardOutputCapture() { Finish(); }
