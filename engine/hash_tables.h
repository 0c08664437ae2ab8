// The transposition and path tables (and, for allocation, the pawn table).
#pragma once

#include "engine/table_state.h"

enum class HashTable : int { kTransposition, kPath, kPawn };

// Allocates the three tables at their start-up sizes.
void AllocateHashTables();
// Empties the transposition, path and pawn tables, sets search_age to 0 and
// derives the bucket and group masks from the entry counts (call it after
// every resize).
void WipeHashTables();
// Gives a table room for `entries` entries (a power of two), derives its
// mask and empties it. When the memory cannot be had the table keeps its
// old size (false), emptied as well. Only between searches.
bool ResizeHashTable(HashTable table, TableSize entries);
