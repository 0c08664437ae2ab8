// Allocation and wiping of the hash tables.
#include "engine/hash_tables.h"

#include "engine/print.h"
#include "engine/tt.h"
#include "eval/eval.h"
#include "eval/pawn_entry.h"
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
  WipeHashTables();
}

// A table too small for one bucket (or one path group) is treated as absent:
// its mask is 0 and its base is left alone, and the probes test the count.
void WipeHashTables() {
  tables.search_age = 0;
  tables.transposition_bucket_mask =
      tables.transposition_entries >= 4 ? tables.transposition_entries / 4 - 1 : 0;
  tables.pv_path_group_mask = tables.pv_path_entries >= 16 ? tables.pv_path_entries / 16 - 1 : 0;
  if (!tables.transposition_base) return;
  for (TableSize i = 0; i < tables.transposition_entries; i++) {
    tables.transposition_base[i].data_word.store(0, std::memory_order_relaxed);
    tables.transposition_base[i].key_xor.store(0, std::memory_order_relaxed);
  }
  if (tables.pv_path_base) {
    for (TableSize i = 0; i < tables.pv_path_entries; i++)
      tables.pv_path_base[i].age.store(-1, std::memory_order_relaxed);
  }
  WipePawnTable();
}
