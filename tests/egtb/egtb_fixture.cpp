/*
 * Builds test data for the tablebase tests and brings the tablebase state up and down. Square
 * lists hold three slots per kind from pawn to queen and the king in slot 15. TablebaseFilesTest
 * makes a directory, the test fills it, Register points the tablebases and cache at it, and
 * TearDown undoes that before the files go.
 */
#include "egtb/egtb_fixture.h"

#include <cstring>
#include <sstream>

int SquareFromText(const char* text) { return (text[0] - 'a') + 8 * (text[1] - '1'); }

SquareLists MakeSquareLists(const std::string& white, const std::string& black) {
  SquareLists lists;
  // Zero is also the square a1, so unused slots cannot be told from the list; readers need the
  // piece counts.
  for (int i = 0; i < square_list_size; i++) lists.white[i] = lists.black[i] = 0;
  auto fill = [](const std::string& text, int* squares) {
    std::istringstream words(text);
    std::string word;
    int used[6] = {};
    while (words >> word) {
      int square = SquareFromText(word.c_str() + 1);
      // The leading space makes the position in the string the kind: P is 1, K is 6. "Ra1" is kind
      // 4 and goes to slot 9. Letters outside the set and a fourth man of one kind are not
      // handled.
      int kind = static_cast<int>(strchr(" PNBRQK", word[0]) - " PNBRQK");
      if (kind == 6)
        squares[15] = square;
      else
        squares[(kind - 1) * 3 + used[kind]++] = square;
    }
  };
  fill(white, lists.white);
  fill(black, lists.black);
  return lists;
}

int FindTable(const char* name) {
  // Table numbers start at 1, which leaves 0 to mean not found.
  for (int table = 1; table <= table_count; table++)
    if (strcmp(table_descriptors[table].table_name, name) == 0) return table;
  return 0;
}

void PrepareIndexTables() {
  BuildIndexOffsetTables();
  BuildMaterialTrie();
}

#include <filesystem>

#include "support/engine_run.h"

// Gives -125 to 125. The block number enters the sum so that the same offset differs from one
// block to the next, by 117 modulo 251.
int PatternCode(uint64_t index) { return static_cast<int>((index * 7 + index / 8192) % 251) - 125; }

std::string PatternBytes(uint64_t count) {
  std::string bytes(count, '\0');
  for (uint64_t i = 0; i < count; i++) bytes[i] = static_cast<char>(PatternCode(i));
  return bytes;
}

void WriteSparseFile(const std::string& path, uint64_t length, uint64_t offset, const std::string& bytes) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!bytes.empty()) {
    fseeko(file, static_cast<off_t>(offset), SEEK_SET);
    fwrite(bytes.data(), 1, bytes.size(), file);
  }
  fclose(file);
  // Extends the file with zeros after the data is flushed by fclose. The length must cover offset
  // plus bytes, or the end is cut off.
  std::filesystem::resize_file(path, length);
}

void TablebaseFilesTest::SetUp() {
  BoardTest::SetUp();
  directory = MakeTemporaryDirectory();
}

void TablebaseFilesTest::TearDown() {
  // The tables and the cache are detached while the directory and cache_buffer still exist.
  InitTablebases(nullptr);
  SetCacheMemory(nullptr, 0);
  tb_ready = 0;
  std::filesystem::remove_all(directory);
  BoardTest::TearDown();
}

int TablebaseFilesTest::Register(size_t cache_bytes) {
  int pieces = InitTablebases(directory.c_str());
  // Assigning may move the buffer, so the cache gets its address afterwards.
  cache_buffer.assign(cache_bytes, 0);
  SetCacheMemory(cache_buffer.data(), cache_bytes);
  return pieces;
}
