// Allocation, resizing and wiping of the hash tables.
#include "engine/hash_tables.h"

#include "engine/alloc.h"
#include "engine/print.h"
#include "engine/tt.h"
#include "eval/eval.h"
#include "eval/pawn_entry.h"

namespace {

// Walks transposition_entries slots from the base, so the count must never exceed the block it
// describes. An absent table is skipped.
void WipeTranspositionTable() {
  if (!tables.transposition_base) return;
  for (TableSize i = 0; i < tables.transposition_entries; i++) {
    tables.transposition_base[i].data_word.store(0, std::memory_order_relaxed);
    tables.transposition_base[i].key_xor.store(0, std::memory_order_relaxed);
  }
}

// Marks entries as unused by age alone: -1 differs from the 0 that WipeHashTables gives
// search_age. The other fields keep whatever the memory held, so they mean nothing until an entry
// is written.
void WipePathTable() {
  if (!tables.pv_path_base) return;
  for (TableSize i = 0; i < tables.pv_path_entries; i++)
    tables.pv_path_base[i].age.store(-1, std::memory_order_relaxed);
}

// A table too small for one bucket (or one path group) is treated as absent:
// its mask is 0 and its base is left alone, and the probes test the count.
void DeriveMasks() {
  // Four entries make a bucket: 1024 entries give 256 buckets and mask 255. The mask reaches every
  // bucket only when the count is a power of two.
  tables.transposition_bucket_mask =
      tables.transposition_entries >= 4 ? tables.transposition_entries / 4 - 1 : 0;
  // Sixteen entries make a group, so 1024 entries give mask 63. Exactly 16 give mask 0, the same
  // as a table too small to use, which is why the mask alone cannot tell the two apart.
  tables.pv_path_group_mask = tables.pv_path_entries >= 16 ? tables.pv_path_entries / 16 - 1 : 0;
}

// Resizes one table's memory; on failure it keeps its old block and count.
template <typename Entry>
bool ResizeTableMemory(Entry** base, TableSize* entries, TableSize new_entries, uint64_t entry_bytes,
                       uint32_t alignment) {
  // The product is taken in 64 bits, whatever the width of TableSize. The count changes only after
  // success, so base and count keep describing the same block.
  bool resized = AlignedResize(base, alignment, uint64_t(new_entries) * entry_bytes);
  if (resized) *entries = new_entries;
  return resized;
}

}  // namespace

void AllocateHashTables() {
  // From here on ResizeHashTable works on real memory instead of just noting a count.
  tables.allocated = true;
  AlignedMalloc(&tables.transposition_base, 64, tables.transposition_entries * kTranspositionEntryBytes);
  AlignedMalloc(&tables.pv_path_base, 64, tables.pv_path_entries * kPvPathEntryBytes);
  AlignedMalloc(&tables.pawn_table_base, 32, tables.pawn_table_entries * kPawnEntryBytes);
  // A table without memory gets count 0, which makes its mask 0 in the wipe below; the other
  // tables stay usable.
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
  // Must follow the corrections above, since the masks come from the final counts.
  WipeHashTables();
}

void WipeHashTables() {
  tables.search_age = 0;
  DeriveMasks();
  WipeTranspositionTable();
  WipePathTable();
  WipePawnTable();
}

bool ResizeHashTable(HashTable table, TableSize entries) {
  // Before allocation only the wanted count is stored, for AllocateHashTables to use; true here
  // does not promise that the memory can be had.
  if (!tables.allocated) {
    TableSize* count = table == HashTable::kTransposition ? &tables.transposition_entries
                       : table == HashTable::kPath        ? &tables.pv_path_entries
                                                          : &tables.pawn_table_entries;
    *count = entries;
    return true;
  }
  bool resized = false;
  switch (table) {
    case HashTable::kTransposition:
      resized = ResizeTableMemory(&tables.transposition_base, &tables.transposition_entries, entries,
                                  kTranspositionEntryBytes, 64);
      break;
    case HashTable::kPath:
      resized =
          ResizeTableMemory(&tables.pv_path_base, &tables.pv_path_entries, entries, kPvPathEntryBytes, 64);
      break;
    case HashTable::kPawn:
      resized = ResizeTableMemory(&tables.pawn_table_base, &tables.pawn_table_entries, entries,
                                  kPawnEntryBytes, 32);
      break;
  }
  // Runs after a failed resize too, where the unchanged count yields the same mask again.
  DeriveMasks();
  // New memory holds anything; memory kept in place is emptied too, as a
  // resize promises.
  switch (table) {
    case HashTable::kTransposition:
      WipeTranspositionTable();
      tables.search_age = 0;
      break;
    case HashTable::kPath:
      WipePathTable();
      break;
    case HashTable::kPawn:
      WipePawnTable();
      break;
  }
  return resized;
}
