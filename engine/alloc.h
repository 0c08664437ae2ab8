// Aligned allocation for the large tables. Every allocation is recorded so
// that a table can later be reallocated in place by AlignedRemalloc.
#pragma once

#include <cstdint>

// Stores in *place an address aligned to `alignment` (a power of two) with
// room for `size` bytes, or null when the system allocator fails.
void AlignedMalloc(void** place, uint32_t alignment, uint64_t size);
// Frees the block *place came from and allocates a new one; the contents
// are not kept. A pointer AlignedMalloc never gave out is fatal.
void AlignedRemalloc(void** place, uint32_t alignment, uint64_t size);

// Replaces the block *place came from (or a null *place) by one of `size`
// bytes; the contents are not kept. The new block is taken before the old
// one is let go, so that a size the system cannot give leaves *place and
// its block as they were (false).
bool AlignedResize(void** place, uint32_t alignment, uint64_t size);

template <typename T>
void AlignedMalloc(T** place, uint32_t alignment, uint64_t size) {
  void* p = nullptr;
  AlignedMalloc(&p, alignment, size);
  *place = static_cast<T*>(p);
}

template <typename T>
void AlignedRemalloc(T** place, uint32_t alignment, uint64_t size) {
  void* p = *place;
  AlignedRemalloc(&p, alignment, size);
  *place = static_cast<T*>(p);
}

template <typename T>
bool AlignedResize(T** place, uint32_t alignment, uint64_t size) {
  void* p = *place;
  bool resized = AlignedResize(&p, alignment, size);
  *place = static_cast<T*>(p);
  return resized;
}
