// Material to table: ten levels of counts (white pawns .. queens, then black)
// lead to a signed table number, negative when the colours are swapped.
#include <cstddef>

#include "egtb/egtb.h"

namespace {

// Maps the ten counts of a position to a table by walking one node per count. BuildMaterialTrie
// allocates every path in advance, RegisterMaterial parses a table's name and stores its number at
// the leaf, and LookupMaterialKey walks the same path when probing. Each node's max_count is what
// remains of a budget of four men besides the kings, so a walk that exceeds it stops with 0, which
// also means no table.
struct TrieNode {
  int32_t max_count;
  union Entry {
    TrieNode* child;
    int32_t value;
  } entries[5];
};

TrieNode trie_root;
bool trie_built = false;

TrieNode* NewTrieNode(int max_count, int depth) {
  // Room is taken only for max_count + 1 entries, often fewer than the five declared, so an index
  // must be checked against max_count before use.
  size_t bytes = offsetof(TrieNode, entries) + (max_count + 1) * sizeof(TrieNode::Entry);
  TrieNode* node = static_cast<TrieNode*>(AllocOrDie(bytes));
  node->max_count = max_count;
  for (int j = 0; j <= max_count; j++) {
    if (depth == 0)
      node->entries[j].value = 0;
    else
      node->entries[j].child = NewTrieNode(max_count - j, depth - 1);
  }
  return node;
}

}  // namespace

void BuildMaterialTrie() {
  // Registered numbers survive a second initialisation, so a hit here does not prove that the
  // table's files are open to use; the probe asks IsTableAvailable as well.
  if (trie_built) return;
  trie_built = true;
  trie_root.max_count = 4;
  for (int c = 0; c <= 4; c++) {
    size_t bytes = offsetof(TrieNode, entries) + (4 - c + 1) * sizeof(TrieNode::Entry);
    TrieNode* knights = static_cast<TrieNode*>(AllocOrDie(bytes));
    knights->max_count = 4 - c;
    for (int j = 0; j <= 4 - c; j++) knights->entries[j].child = NewTrieNode(4 - c - j, 7);
    trie_root.entries[c].child = knights;
  }
}

int CountPieceLetters(int* counts, const char* text) {
  for (int i = 0; i < 5; i++) counts[i] = 0;
  int position = 0;
  for (; text[position] && text[position] != 'k'; position++) {
    switch (text[position]) {
      case 'n': counts[1]++; break;
      case 'b': counts[2]++; break;
      case 'r': counts[3]++; break;
      case 'q': counts[4]++; break;
      default: counts[0]++; break;
    }
  }
  return position;
}

// For "kqkr" the first k is skipped, the count stops at the second after one letter, and "r" is
// left for black: counts[4] and counts[8] become 1. Letters must be lower case, as any other
// letter counts as a pawn.
void ParseMaterialName(int* counts, const char* name) {
  const char* white = name[0] == 'k' ? name + 1 : name;
  int end = CountPieceLetters(counts, white);
  const char* black = white[end] == 'k' ? white + end + 1 : white + end;
  CountPieceLetters(counts + 5, black);
}

int StoreMaterialKey(int value, const int* counts) {
  TrieNode* node = &trie_root;
  for (int level = 0; level < 10; level++) {
    if (counts[level] < 0 || counts[level] > node->max_count) return 0;
    if (level == 9)
      node->entries[counts[level]].value = value;
    else
      node = node->entries[counts[level]].child;
  }
  return 1;
}

int RegisterMaterial(const TableDescriptor* descriptor) {
  int counts[10];
  ParseMaterialName(counts, descriptor->table_name);
  if (!StoreMaterialKey(descriptor->table_number, counts)) return 0;
  // With equal sides the swapped key is the same leaf, and storing the negative number would
  // overwrite the positive one.
  if (descriptor->table_flags & symmetric) return 1;
  int swapped[10];
  for (int i = 0; i < 5; i++) {
    swapped[i] = counts[i + 5];
    swapped[i + 5] = counts[i];
  }
  return StoreMaterialKey(-descriptor->table_number, swapped);
}

int LookupMaterialKey(const int* counts) {
  // Before the build the root's max_count is 0 and its children are null, so a count of 0 would
  // pass the check and follow a null pointer.
  if (!trie_built) return 0;
  const TrieNode* node = &trie_root;
  for (int level = 0; level < 10; level++) {
    if (counts[level] < 0 || counts[level] > node->max_count) return 0;
    if (level == 9) return node->entries[counts[level]].value;
    node = node->entries[counts[level]].child;
  }
  return 0;
}
