// The block cache: every table entry a probe reads comes through a shared
// cache of 8192-byte blocks laid out in memory that the front end hands
// over. A miss takes a free block or evicts the least recently used one,
// opens the part file when needed and reads or decodes the block with no
// lock held. Lock order: a bucket lock before the block-list lock; a file
// lock before the decoder-pool lock; a file lock is never held together
// with a bucket or the block-list lock.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/spinlock.h"

constexpr int kCacheBlockBytes = 8192;
constexpr int kCacheBufferBytes = 8192 + 36;
constexpr int kCacheBuckets = 32;
// A byte that cannot be had.
constexpr int kNoTableByte = 32767;

struct CacheBlockDescriptor {
  int32_t table_row;
  int32_t side;
  uint32_t block_number;
  CacheBlockDescriptor* older;
  CacheBlockDescriptor* newer;
  CacheBlockDescriptor* bucket_next;
  CacheBlockDescriptor* bucket_prev;
  uint8_t* data;
};

struct TableCacheBucket {
  SpinLock lock;
  CacheBlockDescriptor* head;
};
static_assert(sizeof(TableCacheBucket) * kCacheBuckets == (sizeof(void*) == 8 ? 512 : 256));

struct BlockCacheRecord {
  uint8_t* cache_memory = nullptr;
  uint32_t cache_block_count = 0;  // 0: the cache is off
  CacheBlockDescriptor* lru_newest = nullptr;
  CacheBlockDescriptor* lru_oldest = nullptr;
  CacheBlockDescriptor* free_blocks = nullptr;
  SpinLock block_list_lock;
};
extern BlockCacheRecord BlockCache;

// Opens a part file for reading without waiting on it: open without
// blocking, then only a regular file is kept (a named pipe, device or
// directory is closed again and *not_regular set). NULL on failure, with
// errno from the open when *not_regular is false.
FILE* OpenPartFile(const char* path, bool* not_regular);

// The bytes one cached block takes: its descriptor and its buffer.
constexpr uint64_t kCacheBytesPerBlock = sizeof(CacheBlockDescriptor) + kCacheBufferBytes;

// Closes the part files and lays the cache out in `memory`; false (and the
// cache off) when the size holds not even one descriptor.
bool AssignCacheMemory(void* memory, uint64_t size);
void ResetBlockCache();
void CloseAllPartFiles();
void ClosePartFilesOfSide(int row, int side);
// The signed byte at `offset` of block `block` of (row, side), or
// kNoTableByte.
int FetchCachedTableByte(int row, int side, uint32_t block, int offset);
