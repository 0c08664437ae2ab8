// The transposition and path tables (and, for allocation, the pawn table).
#pragma once

#include "engine/types.h"

struct TranspositionEntry;
struct PvPathEntry;
struct PawnStructureEntry;

struct TableState {
  TranspositionEntry* transposition_base = nullptr;
  TableSize transposition_entries = 524288;
  PvPathEntry* pv_path_base = nullptr;
  TableSize pv_path_entries = 32768;
  PawnStructureEntry* pawn_table_base = nullptr;
  TableSize pawn_table_entries = 16384;
};

extern TableState tables;

constexpr uint64_t kTranspositionEntryBytes = 16;
constexpr uint64_t kPvPathEntryBytes = 280;
constexpr uint64_t kPawnEntryBytes = 32;

// Allocates the three tables at their start-up sizes.
void AllocateHashTables();
void WipeHashTables();
