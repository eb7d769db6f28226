#include "egtb/egtb_fixture.h"

#include <cstring>
#include <sstream>

int SquareFromText(const char* text) { return (text[0] - 'a') + 8 * (text[1] - '1'); }

SquareLists MakeSquareLists(const std::string& white, const std::string& black) {
  SquareLists lists;
  for (int i = 0; i < square_list_size; i++) lists.white[i] = lists.black[i] = 0;
  auto fill = [](const std::string& text, int* squares) {
    std::istringstream words(text);
    std::string word;
    int used[6] = {};
    while (words >> word) {
      int square = SquareFromText(word.c_str() + 1);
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
  for (int table = 1; table <= table_count; table++)
    if (strcmp(table_descriptors[table].table_name, name) == 0) return table;
  return 0;
}

void PrepareIndexTables() {
  BuildIndexOffsetTables();
  BuildMaterialTrie();
}
