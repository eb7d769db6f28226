/*
 * Holds the header texts of the current game and moves them as a set: back to their startup
 * values, out to a caller's GameTags, or in again from one. The functions share one pointer table,
 * so a tag takes part in all three only if it is listed there.
 */
#include <cstring>

#include "driver/driver.h"

char tag_event[tag_size] = "?";
char tag_site[tag_size] = "?";
char tag_round[tag_size] = "?";
char tag_date[tag_size] = "????.??.??";
char tag_white[tag_size] = "unknown";
char tag_white_elo[tag_size] = "";
char tag_black[tag_size] = "Tolven 22.0";
char tag_black_elo[tag_size] = "";
char tag_result[tag_size] = "*";
char book_reply_text[512] = "";

namespace {
// Each entry must point to an array of tag_size bytes, since the copies below move that many
// whatever the text length.
char* const game_tags[] = {tag_event,     tag_site,  tag_round,     tag_date,  tag_white,
                           tag_white_elo, tag_black, tag_black_elo, tag_result};
constexpr int game_tag_count = sizeof game_tags / sizeof game_tags[0];
// The values above, taken before anything can change them.
char game_tag_defaults[game_tag_count][tag_size];
// The tag arrays have constant initializers, so they are filled before this lambda runs.
[[maybe_unused]] const bool game_tag_defaults_taken = [] {
  for (int i = 0; i < game_tag_count; i++) memcpy(game_tag_defaults[i], game_tags[i], tag_size);
  return true;
}();
}  // namespace

// Set by ReadTagLine when it stores a tag; a FEN tag leaves it alone.
bool game_tags_read = false;

void ResetTagsForGame() {
  for (int i = 0; i < game_tag_count; i++) memcpy(game_tags[i], game_tag_defaults[i], tag_size);
  game_tags_read = false;
}

void KeepGameTags(GameTags* kept) {
  static_assert(sizeof kept->values / sizeof kept->values[0] == game_tag_count);
  for (int i = 0; i < game_tag_count; i++) memcpy(kept->values[i], game_tags[i], tag_size);
  kept->read = game_tags_read;
}

void PutBackGameTags(const GameTags& kept) {
  for (int i = 0; i < game_tag_count; i++) memcpy(game_tags[i], kept.values[i], tag_size);
  game_tags_read = kept.read;
}

static bool NamesEngine(const char* tag) { return strncmp(tag, "Tolven", 6) == 0; }

void NameEngineSide(int side) {
  char* engine_tag = side ? tag_white : tag_black;
  char* other_tag = side ? tag_black : tag_white;
  // With the startup names and side 1, "Tolven 22.0" moves from black to white; a second call
  // changes nothing.
  if (NamesEngine(engine_tag) || !NamesEngine(other_tag)) return;
  char swap[tag_size];
  memcpy(swap, engine_tag, tag_size);
  memcpy(engine_tag, other_tag, tag_size);
  memcpy(other_tag, swap, tag_size);
}
