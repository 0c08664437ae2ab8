// Where the transposition, path and pawn tables lie and how large they are.
// The record lives apart from the code that allocates and wipes the tables,
// so that a reader of the pawn table (the evaluation) depends on none of it.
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
