// Words an interface sends that are neither commands nor moves.
#include <cstring>

#include "driver/driver.h"

namespace {

bool IsSquare(const char* text) { return text[0] >= 'a' && text[0] <= 'h' && text[1] >= '1' && text[1] <= '8'; }

// A coordinate move, a castling or a SAN move, with or without its marks;
// whether it is legal is no matter here.
bool WordIsMoveShaped(const char* word) {
  char body[token_size];
  CopyBoundedText(body, word, sizeof body);
  size_t length = strlen(body);
  while (length > 0 && strchr("+#!?", body[length - 1])) body[--length] = 0;
  static const char* const castlings[] = {"O-O", "O-O-O", "0-0", "0-0-0", "o-o", "o-o-o"};
  for (const char* castling : castlings)
    if (strcmp(body, castling) == 0) return true;
  // The promotion, as e8=Q, e8Q or e7e8q.
  if (length >= 3 && strchr("NBRQnbrq", body[length - 1])) {
    if (body[length - 2] == '=')
      length -= 2;
    else if (body[length - 2] >= '1' && body[length - 2] <= '8')
      length -= 1;
  }
  if (length < 2 || !IsSquare(body + length - 2)) return false;
  // Before the destination: a piece (a lower-case b is the b-file), the
  // origin's file and rank, and the capture or the dash of a long form.
  const char* at = body;
  const char* end = body + length - 2;
  if (at < end && strchr("KQRBNPkqrnp", *at)) at++;
  if (at < end && *at >= 'a' && *at <= 'h') at++;
  if (at < end && *at >= '1' && *at <= '8') at++;
  if (at < end && strchr("x:-", *at)) at++;
  return at == end;
}

}  // namespace

bool AnswerUnknownWord(const char* word) {
  if (!xboard_mode || WordIsMoveShaped(word)) return false;
  LogPrint(4095, "Error (unknown command): %s\n", word);
  return true;
}
