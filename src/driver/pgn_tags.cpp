/*
 * Holds the PGN tag values, preset to placeholders and the engine's name, plus the text for book
 * replies.
 */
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
