#include <cstdarg>
#include <cstring>

#include "driver/driver.h"
#include "platform/threads.h"
#include "search/search.h"

void AppendText(char* text, size_t capacity, const char* format, ...) {
  size_t length = strnlen(text, capacity);
  if (length + 1 >= capacity) return;
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(text + length, capacity - length, format, arguments);
  va_end(arguments);
}

static const char* const blanks_15 = "               ";

// The head shared by both progress lines.
static void ProgressHead(SearchBlock* text_block, int black_to_move) {
  EngineState& s = *engine_state;
  int elapsed = static_cast<int>(ClockCentiseconds() - s.search_start_time);
  printf("%s%2i   %s%7s%c  ", blanks_15, s.current_iteration, FormatTimeWide(elapsed), text_block->progress_count_text,
         s.engine_pondering ? '?' : '*');
  if ((s.display_mask & 0x20) && (s.display_mask & 0x40)) {
    printf("%d. ", s.search_move_number);
    if (black_to_move) printf("... ");
  }
}

// A progress line is noted while the root locks are held and printed once the
// caller has released them: the console write never stalls the threads that
// wait for a root move or a root value.
constexpr int8_t progress_root_move = 1;
constexpr int8_t progress_timed = 2;

void NoteRootMoveProgress(SearchBlock* text_block, int index, const char* san) {
  snprintf(text_block->progress_count_text, sizeof text_block->progress_count_text, "%d/%d", index + 1,
           engine_state->root_list_count);
  snprintf(text_block->progress_move_text, sizeof text_block->progress_move_text, "%-8s", san);
  text_block->progress_due |= progress_root_move;
}

void NoteTimedProgress(SearchBlock* text_block) { text_block->progress_due |= progress_timed; }

void ShowTimedProgress(SearchBlock* block) {
  EngineState& s = *engine_state;
  TakeSpinLock(&s.output_lock);
  ProgressHead(block, s.root_side != 1);
  printf("%s(%snps)             \r", block->progress_move_text, FormatNodeCount(s.last_nps));
  fflush(stdout);
  ReleaseSpinLock(&s.output_lock);
}

void ShowDueProgress(SearchBlock* block, SearchBlock* text_block, int wtm) {
  int due = text_block->progress_due;
  if (!due) return;
  text_block->progress_due = 0;
  if (due & progress_timed) ShowTimedProgress(block);
  if (!(due & progress_root_move)) return;
  EngineState& s = *engine_state;
  TakeSpinLock(&s.output_lock);
  s.last_check_time = ClockCentiseconds();
  ProgressHead(text_block, !wtm);
  uint32_t elapsed = s.last_check_time - s.search_start_time;
  if (elapsed < 1) elapsed = 1;
  s.last_nps = static_cast<int32_t>(ReadNodeCount(s.search_blocks[0]) * 100 / elapsed);
  printf("%s", text_block->progress_move_text);
  printf("(%snps)             \r", FormatNodeCount(s.last_nps));
  fflush(stdout);
  ReleaseSpinLock(&s.output_lock);
}

// Another thread's pointers may lead into another block's store (a split
// copies the parent's cursor) or be stale; only the block's own are walked.
static bool PointsIntoOwnStore(const SearchBlock* block, const Move* pointer) {
  auto address = reinterpret_cast<uintptr_t>(pointer);
  auto first = reinterpret_cast<uintptr_t>(block->move_store);
  auto last = reinterpret_cast<uintptr_t>(block->move_store + sizeof block->move_store / sizeof(Move));
  return pointer && address >= first && address <= last;
}

// The helpers' blocks are read while they search, without a lock: the
// numbers may be a moment old, and the race checker is told so.
#define READS_RUNNING_SEARCH __attribute__((no_sanitize("thread")))

// One read of a field another thread may be writing.
template <typename T>
READS_RUNNING_SEARCH static T ReadLive(const T& place) {
  return *static_cast<const volatile T*>(&place);
}

READS_RUNNING_SEARCH static int ShowBlockPlies(SearchBlock* block, int first_ply, int indent, int last_ply) {
  EngineState& s = *engine_state;
  char text[2048] = "";
  if (first_ply == 1) {
    int unsearched = 0;
    for (int i = 0; i < s.root_list_count; i++)
      if (!(s.root_list[i].status & root_searched)) unsearched++;
    AppendText(text, sizeof text, "%d:%d/%d  ", 1, unsearched, s.root_list_count);
  } else {
    for (int i = 0; i < indent - 6; i++) AppendText(text, sizeof text, " ");
    AppendText(text, sizeof text, "[p%2d] ", block->owner_thread);
  }
  int column = 0;
  for (int p = first_ply > 2 ? first_ply : 2; p <= last_ply && p <= 64; p++) {
    Move* start = ReadLive(block->move_list_end[p - 1]);
    Move* end = ReadLive(block->move_list_end[p]);
    Move* cursor = ReadLive(block->next_status[p].cursor);
    if (!PointsIntoOwnStore(block, start) || !PointsIntoOwnStore(block, end)) break;
    // A list not yet generated at this node still ends where an earlier one did.
    if (end < start) end = start;
    int left = 0;
    if (PointsIntoOwnStore(block, cursor) && cursor >= start)
      for (Move* m = cursor; m < end; m++)
        if (ReadLive(*m)) left++;
    int generated = static_cast<int>(end - start);
    AppendText(text, sizeof text, "%d:%d/%d  ", p, left, generated);
    if (p % 8 == 0) AppendText(text, sizeof text, "\n");
    const char* line_start = strrchr(text, '\n');
    column = static_cast<int>(strlen(line_start ? line_start + 1 : text));
    // Past its split ply a block's lines are its helpers', shown from their own blocks.
    if (first_ply != 1 || (ReadLive(block->working_threads) > 0 && p == block->split_ply))
      break;
  }
  printf("%s\n", text);
  return column;
}

READS_RUNNING_SEARCH void ShowSearchProgress(SearchBlock* block, int first_ply, int indent, int last_ply) {
  int column = ShowBlockPlies(block, first_ply, indent, last_ply);
  if (first_ply == 1 && ReadLive(block->working_threads) > 0) {
    for (SearchBlock*& slot : block->child_blocks) {
      SearchBlock* child = ReadLive(slot);
      if (child) ShowBlockPlies(child, block->split_ply + 1, column, last_ply);
    }
  }
  fflush(stdout);
}
