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

// The number the chain gives the test of a first token with more than
// three '/' (a FEN line), which stands between tests 110 and 111.
constexpr int kFenTestNumber = 1110;
// Lines that commands build and run again nest at most this deep.
constexpr int kMaxCommandNesting = 8;

// Interprets the line in the command buffer.
int InterpretCommand(SearchBlock* block);
// Copies `line` into the command buffer and interprets it.
int InterpretLine(SearchBlock* block, const char* line);
// The number of the chain test that the split tokens select, 0 for none.
int CommandChainNumber(int token_count, char** tokens);
// A search or a ponder search is running.
bool SearchIsBusy();
// The command word of the chain's test `index` (0 first; the FEN test has
// an empty word), or null past the last test.
const char* CommandChainWord(int index);
