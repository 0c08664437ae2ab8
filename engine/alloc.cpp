// The aligned allocator and its table of allocations.
#include "engine/alloc.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>

#include "engine/print.h"
#include "engine/types.h"

namespace {

struct AlignedBlock {
  void* raw;
  void* aligned;
};

// Root block, three hash tables and 64 split blocks per possible thread,
// with room to spare.
constexpr int kAlignedBlockMax = 64 * kThreadMax + 64;

struct AlignedTable {
  AlignedBlock aligned_blocks[kAlignedBlockMax];
  int aligned_block_count = 0;
};

AlignedTable aligned_table;

// No block can be larger than a process's address space (128 TiB on
// x86-64 Linux); larger requests fail without asking the system.
constexpr uint64_t kLargestBlock = sizeof(void*) == 8 ? uint64_t(1) << 47 : uint64_t(SIZE_MAX);

// Blocks of this size or more (the hash tables) are placed on whole huge
// pages where the system offers them: their probes jump across the whole
// block, and small pages would cost a page-table walk on nearly every one.
constexpr uint64_t kHugePage = uint64_t(2) << 20;

void AdviseHugePages(void* aligned, uint64_t size) {
#ifdef MADV_HUGEPAGE
  if (size >= kHugePage) madvise(aligned, size_t(size & ~(kHugePage - 1)), MADV_HUGEPAGE);
#else
  (void)aligned;
  (void)size;
#endif
}

void* Allocate(uint32_t alignment, uint64_t size, void** raw) {
  if (size >= kHugePage && alignment < kHugePage) alignment = uint32_t(kHugePage);
  uint64_t total = size + alignment - 1;
  if (size == 0 || total < size || total > kLargestBlock) {
    *raw = nullptr;
    return nullptr;
  }
  *raw = malloc(size_t(total));
  if (!*raw) return nullptr;
  uintptr_t address = reinterpret_cast<uintptr_t>(*raw);
  address = (address + alignment - 1) & ~uintptr_t(alignment - 1);
  void* aligned = reinterpret_cast<void*>(address);
  AdviseHugePages(aligned, size);
  return aligned;
}

}  // namespace

void AlignedMalloc(void** place, uint32_t alignment, uint64_t size) {
  if (aligned_table.aligned_block_count >= kAlignedBlockMax) {
    LevelPrint(kPrintAlways, "ERROR  AlignedMalloc() table of allocations is full\n");
    *place = nullptr;
    return;
  }
  AlignedBlock& entry = aligned_table.aligned_blocks[aligned_table.aligned_block_count++];
  entry.aligned = Allocate(alignment, size, &entry.raw);
  *place = entry.aligned;
}

void AlignedRemalloc(void** place, uint32_t alignment, uint64_t size) {
  for (int i = 0; i < aligned_table.aligned_block_count; i++) {
    AlignedBlock& entry = aligned_table.aligned_blocks[i];
    if (entry.aligned != *place) continue;
    free(entry.raw);
    entry.aligned = Allocate(alignment, size, &entry.raw);
    *place = entry.aligned;
    return;
  }
  LevelPrint(kPrintAlways, "ERROR  AlignedRemalloc() given an invalid pointer\n");
  exit(1);
}

bool AlignedResize(void** place, uint32_t alignment, uint64_t size) {
  AlignedBlock* entry = nullptr;
  for (int i = 0; i < aligned_table.aligned_block_count && !entry; i++)
    if (aligned_table.aligned_blocks[i].aligned == *place) entry = &aligned_table.aligned_blocks[i];
  if (!entry) {
    if (*place) {
      LevelPrint(kPrintAlways, "ERROR  AlignedRemalloc() given an invalid pointer\n");
      exit(1);
    }
    // A table that never got memory: a fresh entry.
    AlignedMalloc(place, alignment, size);
    return *place != nullptr;
  }
  void* raw = nullptr;
  void* aligned = Allocate(alignment, size, &raw);
  if (!aligned) return false;
  free(entry->raw);
  entry->raw = raw;
  entry->aligned = aligned;
  *place = aligned;
  return true;
}
