// "ponder": pondering on or off, or the move to ponder on next.
#include <cstdio>
#include <cstring>

#include "engine/movetext.h"
#include "engine/print.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"

int CommandPonder(SearchBlock* block) {
  if (input.token_count < 2) {
    printf("usage:  ponder off|on|<move>\n");
    return kCommandDone;
  }
  const char* word = input.tokens[1];
  if (!strcmp(word, "on")) {
    settings.ponder = 1;
    LevelPrint(kPrintGeneral, "pondering enabled.\n");
  } else if (!strcmp(word, "off")) {
    settings.ponder = 0;
    LevelPrint(kPrintGeneral, "pondering disabled.\n");
  } else {
    game.ponder_move = ParseMoveText(block, word, 0, game.wtm, 0, 0);
    search.best_line.pathl = 0;
    search.best_line.found_depth = 0;
    // A finished ponder search was for another move: it cannot answer this one.
    return kCommandDropPonder;
  }
  return kCommandDone;
}
