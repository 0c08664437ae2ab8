// The command interpreter. Result codes: 1 done, 0 not a command (try the
// line as a move), 2 refused while a search runs, 3 done and a finished
// ponder search is dropped, -1 search now.
#pragma once

#include "engine/search_block.h"

enum CommandResult : int {
  kCommandSearch = -1,
  kCommandNotCommand = 0,
  kCommandDone = 1,
  kCommandBusy = 2,
  kCommandDropPonder = 3
};

// Interprets the line in the command buffer.
int InterpretCommand(SearchBlock* block);
