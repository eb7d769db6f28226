// Helpers of the tablebase tests: square lists from text, table numbers by name.
#pragma once
#include <string>
#include <vector>

#include "egtb/egtb.h"

struct SquareLists {
  int white[square_list_size];
  int black[square_list_size];
};

// Men as "Ke1 Ra1 Pe2" (piece letter and square) for each colour.
SquareLists MakeSquareLists(const std::string& white, const std::string& black);
int SquareFromText(const char* text);
int FindTable(const char* name);
// Builds the index tables once.
void PrepareIndexTables();

#include "support/board_fixture.h"

// Bytes of a plain one-byte table: entry i holds a code that depends on i and
// never the not-available code.
int PatternCode(uint64_t index);
std::string PatternBytes(uint64_t count);
// A file of the given length, zero (and sparse) except for bytes at offsets.
void WriteSparseFile(const std::string& path, uint64_t length, uint64_t offset = 0, const std::string& bytes = "");

// Tables in a fresh directory of their own, forgotten again at the end.
class TablebaseFilesTest : public BoardTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Path(const std::string& name) const { return directory + "/" + name; }
  // Registers the directory and sets up a cache of the given size.
  int Register(size_t cache_bytes = 1048576);
  std::string directory;
  std::vector<unsigned char> cache_buffer;
};
