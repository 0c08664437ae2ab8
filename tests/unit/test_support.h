// Shared set-up for unit tests: the engine's tables built once, and a root
// search block with positions set up from FEN text.
#pragma once

#include <string>

#include "engine/search_block.h"

// Builds the bit, slider and key tables (idempotent).
void BuildEngineTablesForTests();

// Path of a file under the test data folder.
std::string TestDataPath(const std::string& relative);

// The root search block, cleared and set to the normal initial position
// (tables built, game.start_fen emptied). Every call returns the same block.
SearchBlock* FreshRootBlock();

// Sets `block` from FEN text (fields separated by blanks or ';'); returns
// the status of ParseFen (0 accepted). Messages are printed as usual.
int SetUpFen(SearchBlock* block, const char* fen);

// Everything a whole search needs besides the position: the root block
// (as FreshRootBlock), the hash tables, thread 0's split blocks and the
// king-safety table, as start-up leaves them, without log files or books.
// Returns the root block.
SearchBlock* PrepareSearchForTests();

// Sets the root block to `fen` for a search of its own: empty hash tables,
// no killers, no line or mate score kept from an earlier search. Returns
// the status of ParseFen.
int SetUpSearchPosition(SearchBlock* root, const char* fen);

// Searches the root position, `wtm` to move, to `depth` plies.
int SearchRootToDepth(int wtm, int depth);
