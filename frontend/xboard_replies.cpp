// Replies that tell an xboard interface what became of a line it sent.
#include "frontend/xboard_replies.h"

#include <cstring>

#include "engine/print.h"
#include "engine/settings.h"

namespace {

inline bool InSet(char c, const char* set) { return c != '\0' && strchr(set, c) != nullptr; }

// Castling: O-O or O-O-O, with O, o or 0.
bool IsCastlingText(const char* text, size_t length) {
  if (length != 3 && length != 5) return false;
  for (size_t i = 0; i < length; i++)
    if (!(i % 2 ? text[i] == '-' : InSet(text[i], "Oo0"))) return false;
  return true;
}

}  // namespace

bool LooksLikeMoveText(const char* token) {
  // A piece letter, a square or file or rank to tell two movers apart, a
  // capture or move mark, the target square and a promotion; or castling.
  // Check and annotation marks may follow.
  size_t length = strlen(token);
  while (length > 0 && InSet(token[length - 1], "+#!?")) length--;
  if (IsCastlingText(token, length)) return true;
  // From the end: the promotion (a letter after the target square, perhaps
  // after '='), then the target square.
  if (length > 0 && InSet(token[length - 1], "NBRQnbrq")) {
    length--;
    if (length > 0 && token[length - 1] == '=') length--;
  }
  if (length < 2 || !InSet(token[length - 2], "abcdefgh") || !InSet(token[length - 1], "12345678"))
    return false;
  length -= 2;
  // What comes before, each part at most once and in this order; the parts'
  // letters differ, so taking each one when it is there decides.
  static const char* const kPrefixParts[] = {"NBRQK", "abcdefgh", "12345678", "x:-"};
  size_t i = 0;
  for (const char* part : kPrefixParts)
    if (i < length && InSet(token[i], part)) i++;
  return i == length;
}

bool AnswerUnknownCommand(const char* token) {
  if (!settings.xboard_mode || LooksLikeMoveText(token)) return false;
  LevelPrint(kPrintAlways, "Error (unknown command): %s\n", token);
  return true;
}
