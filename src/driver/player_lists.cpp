/*
 * Keeps the named player lists and runs the list command that shows and edits them. Names sit in
 * fixed slots where a null pointer means free, so removals leave gaps that later additions fill.
 * Entries of the special list can also own a book path and a personality path, stored under the
 * same slot number. All these strings are heap copies owned by the arrays.
 */
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "driver/commands.h"

char* player_lists[player_list_count][player_list_size];
char* special_book_paths[player_list_size];
char* special_personality_paths[player_list_size];
const char* const player_list_keys[player_list_count] = {"AK", "B", "C", "GM", "IM", "SP"};

namespace {

// Index of "SP" in player_list_keys; the two must stay in step.
constexpr int special_list = 5;

// Takes the pointer by reference so that the array element itself becomes null, which is what
// marks a slot as free. An already empty slot is harmless, as free accepts null.
void ReleaseText(char*& text) {
  free(text);
  text = nullptr;
}

void ReleaseEntry(int list, int slot) {
  ReleaseText(player_lists[list][slot]);
  // A special player's files go with the name, so the slot's next player starts without them.
  if (list == special_list) {
    ReleaseText(special_book_paths[slot]);
    ReleaseText(special_personality_paths[slot]);
  }
}

void ShowList(int list) {
  LogPrint(128, "%s List:\n", player_list_keys[list]);
  for (int slot = 0; slot < player_list_size; slot++) {
    if (!player_lists[list][slot]) continue;
    LogPrint(128, "%s", player_lists[list][slot]);
    if (list == special_list) {
      if (special_book_paths[slot]) LogPrint(128, "  book=%s", special_book_paths[slot]);
      if (special_personality_paths[slot]) LogPrint(128, "  personality=%s", special_personality_paths[slot]);
    }
    LogPrint(128, "\n");
  }
}

// Interfaces and servers send a player's name in whatever case it was registered.
bool SameName(const char* a, const char* b) {
  for (; *a && *b; a++, b++)
    if (tolower(static_cast<unsigned char>(*a)) != tolower(static_cast<unsigned char>(*b))) return false;
  // True only when both names ended together: "Bob" against "Bobby" stops with a terminator facing
  // 'b' and fails.
  return *a == *b;
}

void RemoveName(int list, const char* name) {
  int slot = FindListedPlayer(list, name);
  if (slot < 0) return;
  ReleaseEntry(list, slot);
  LogPrint(128, "%s removed from %s list.\n", name, player_list_keys[list]);
}

// Returns the slot the name went to, -1 when the list is full.
int AddName(int list, const char* name) {
  const char* key = player_list_keys[list];
  if (FindListedPlayer(list, name) >= 0) LogPrint(128, "Warning: %s is already in %s list.\n", name, key);
  // Takes the lowest free slot, so a name can land ahead of older ones.
  for (int slot = 0; slot < player_list_size; slot++) {
    if (player_lists[list][slot]) continue;
    player_lists[list][slot] = strdup(name);
    LogPrint(128, "%s added to %s list.\n", name, key);
    return slot;
  }
  LogPrint(128, "ERROR!  %s list is full at 128 entries\n", key);
  return -1;
}

// The path of a special player's file; false (with the message) when it does not open.
bool FindPlayerFile(const char* directory, const char* word, const char* extension, const char* kind,
                    char* path, size_t size) {
  // The extension is added only when the word does not contain it: with ".bin", both "kasp" and
  // "kasp.bin" give "kasp.bin" in the directory.
  snprintf(path, size, "%s/%s%s", directory, word, strstr(word, extension) ? "" : extension);
  // Opened only to prove that it can be read; the caller stores the path, not the file.
  FILE* file = OpenFileToRead(path);
  if (!file) {
    LogPrint(4095, "ERROR  %s file %s can not be opened\n", kind, path);
    return false;
  }
  fclose(file);
  return true;
}

}  // namespace

int FindListedPlayer(int list, const char* name) {
  for (int slot = 0; slot < player_list_size; slot++)
    if (player_lists[list][slot] && SameName(player_lists[list][slot], name)) return slot;
  return -1;
}

int RunListCommand(SearchBlock* block) {
  int list = -1;
  // The token count is part of the loop condition, so a bare "list" never reads tokens[1] and
  // falls through to the usage text. Keys match in upper case only.
  for (int i = 0; i < player_list_count && token_count >= 2; i++)
    if (strcmp(tokens[1], player_list_keys[i]) == 0) list = i;
  if (list < 0) {
    printf("usage:  list AK|B|C|GM|IM|SP +name1 -name2 etc\n");
    return 1;
  }
  if (token_count == 2) {
    ShowList(list);
    return 1;
  }
  // Slot of the latest "+name" on the special list, which a following "book" or "personality" word
  // applies to. It is -1 before any name, after "clear" and when the list was full. In "list SP
  // +Bob book kasp personality calm" both files go to Bob's slot.
  int remembered = -1;
  for (int i = 2; i < token_count; i++) {
    const char* word = tokens[i];
    bool special_file = list == special_list && remembered >= 0 &&
                        (strcmp(word, "book") == 0 || strcmp(word, "personality") == 0);
    // A lone "+" or "-" carries no name and ends in the error message below.
    if ((word[0] == '-' || word[0] == '+') && word[1]) {
      if (word[0] == '-') {
        RemoveName(list, word + 1);
      } else {
        int slot = AddName(list, word + 1);
        if (list == special_list) remembered = slot;
      }
    } else if (strcmp(word, "clear") == 0) {
      for (int slot = 0; slot < player_list_size; slot++) ReleaseEntry(list, slot);
      remembered = -1;
    } else if (special_file) {
      // The file word must be there: the words given are never read past.
      if (++i >= token_count) break;
      // special_file admits only "book" and "personality", so the first letter tells them apart.
      bool book = word[0] == 'b';
      char path[2 * directory_size + token_size];
      if (!FindPlayerFile(book ? book_dir : personality_dir, tokens[i], book ? ".bin" : ".tpf",
                          book ? "book" : "personality", path, sizeof path))
        return 1;
      char*& stored = book ? special_book_paths[remembered] : special_personality_paths[remembered];
      // The old path is released only after the new file has opened, so a failed attempt leaves
      // the earlier one in place.
      free(stored);
      stored = strdup(path);
    } else {
      // File words also end up here on other lists or when no slot is remembered; the loop then
      // goes on with the next word.
      printf("error, name must be preceeded by +/- flag.\n");
    }
  }
  return 1;
}
