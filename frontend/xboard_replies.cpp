// Replies that tell an xboard interface what became of a line it sent.
#include "frontend/xboard_replies.h"

#include <regex>

#include "engine/print.h"
#include "frontend/settings.h"

bool LooksLikeMoveText(const char* token) {
  // A piece letter, a square or file or rank to tell two movers apart, a
  // capture or move mark, the target square and a promotion; or castling.
  // Check and annotation marks may follow.
  static const std::regex move_text(
      "(?:[NBRQK]?[a-h]?[1-8]?[x:-]?[a-h][1-8](?:=?[NBRQnbrq])?|[Oo0]-[Oo0](?:-[Oo0])?)[+#!?]*");
  return std::regex_match(token, move_text);
}

bool AnswerUnknownCommand(const char* token) {
  if (!settings.xboard_mode || LooksLikeMoveText(token)) return false;
  LevelPrint(kPrintAlways, "Error (unknown command): %s\n", token);
  return true;
}
