// Allocation of the hash tables.
#include "engine/hash_tables.h"

#include "engine/print.h"
#include "frontend/alloc.h"

TableState tables;

void AllocateHashTables() {
  AlignedMalloc(&tables.transposition_base, 64, tables.transposition_entries * kTranspositionEntryBytes);
  AlignedMalloc(&tables.pv_path_base, 64, tables.pv_path_entries * kPvPathEntryBytes);
  AlignedMalloc(&tables.pawn_table_base, 32, tables.pawn_table_entries * kPawnEntryBytes);
  if (!tables.transposition_base) {
    LevelPrint(kPrintGeneral, "AlignedMalloc() failed, not enough memory (primary trans/ref table).\n");
    tables.transposition_entries = 0;
  }
  if (!tables.pv_path_base) {
    LevelPrint(kPrintGeneral, "AlignedMalloc() failed, not enough memory (path table).\n");
    tables.pv_path_entries = 0;
  }
  if (!tables.pawn_table_base) {
    LevelPrint(kPrintGeneral, "AlignedMalloc() failed, not enough memory (pawn hash table).\n");
    tables.pawn_table_entries = 0;
  }
}

// Placeholder until the tables are read and written by the search.
void WipeHashTables() {}
