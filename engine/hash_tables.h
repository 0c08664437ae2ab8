// The transposition and path tables (and, for allocation, the pawn table).
#pragma once

#include "engine/types.h"

struct TranspositionEntry;
struct PvPathEntry;
struct PawnStructureEntry;

struct TableState {
  TranspositionEntry* transposition_base = nullptr;
  TableSize transposition_entries = 524288;
  TableSize transposition_bucket_mask = 131071;  // entries / 4 - 1
  PvPathEntry* pv_path_base = nullptr;
  TableSize pv_path_entries = 32768;
  TableSize pv_path_group_mask = 2047;  // entries / 16 - 1
  PawnStructureEntry* pawn_table_base = nullptr;
  TableSize pawn_table_entries = 16384;
  // Age of the current search, 0..511: advanced by the driver at the start
  // of every search, 0 after WipeHashTables.
  int32_t search_age = 0;
  // Set once AllocateHashTables has run; a resize before it only sets the
  // size that the allocation will use.
  bool allocated = false;
};

extern TableState tables;

constexpr uint64_t kTranspositionEntryBytes = 16;
constexpr uint64_t kPvPathEntryBytes = 280;
constexpr uint64_t kPawnEntryBytes = 32;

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
