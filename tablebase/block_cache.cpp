// The block cache: descriptors and buffers in the front end's memory, a
// recency list, a free list and per-side buckets of 32 chains.
#include "tablebase/block_cache.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/print.h"
#include "engine/regular_file.h"
#include "tablebase/catalog.h"
#include "tablebase/compressed_format.h"

// Until AssignCacheMemory is given memory the block count is 0, and FetchCachedTableByte answers
// kNoTableByte to every request.
BlockCacheRecord BlockCache;

namespace {

// kPassing leaves the part in place, so a later probe tries again. kPartBroken makes
// FetchCachedTableByte clear the part's path, and no block of it is loaded while that path stays
// null.
enum class LoadResult { kLoaded, kPassing, kPartBroken };

// Why a part was dropped: a reason, and the block and error code of a
// block that could not be read or decoded (-1 when no block was reached).
struct DropReason {
  const char* what = "";
  int64_t block = -1;
  int error = 0;       // the decoder's code, when it names no plainer reason
  int open_error = 0;  // errno of an open that failed
};

// An open that failed for a passing reason (too many open files, say) has
// been said since the cache was last laid out.
std::atomic<bool> passing_open_failure_said{false};

// Recency list, with block_list_lock held.
void PushNewest(CacheBlockDescriptor* d) {
  d->newer = nullptr;
  d->older = BlockCache.lru_newest;
  if (BlockCache.lru_newest)
    BlockCache.lru_newest->newer = d;
  else
    BlockCache.lru_oldest = d;
  BlockCache.lru_newest = d;
}

// The descriptor must be on the list. With both links null it is taken for the sole member, and
// both ends of the list become null.
void UnlinkRecency(CacheBlockDescriptor* d) {
  if (d->older)
    d->older->newer = d->newer;
  else
    BlockCache.lru_oldest = d->newer;
  if (d->newer)
    d->newer->older = d->older;
  else
    BlockCache.lru_newest = d->older;
  d->older = d->newer = nullptr;
}

// Bucket chains, with the bucket's lock held.
void UnlinkChain(TableCacheBucket& bucket, CacheBlockDescriptor* d) {
  if (d->bucket_prev)
    d->bucket_prev->bucket_next = d->bucket_next;
  else
    bucket.head = d->bucket_next;
  if (d->bucket_next) d->bucket_next->bucket_prev = d->bucket_prev;
  d->bucket_next = d->bucket_prev = nullptr;
}

void PushChain(TableCacheBucket& bucket, CacheBlockDescriptor* d) {
  d->bucket_prev = nullptr;
  d->bucket_next = bucket.head;
  if (bucket.head) bucket.head->bucket_prev = d;
  bucket.head = d;
}

// A free descriptor, or the least recently used one taken out of its
// chain; NULL when every block is being loaded by other threads.
CacheBlockDescriptor* TakeDescriptor() {
  SpinLockAcquire(BlockCache.block_list_lock);
  if (CacheBlockDescriptor* d = BlockCache.free_blocks) {
    BlockCache.free_blocks = d->older;
    SpinLockRelease(BlockCache.block_list_lock);
    d->older = d->newer = nullptr;
    return d;
  }
  for (;;) {
    CacheBlockDescriptor* victim = BlockCache.lru_oldest;
    if (!victim) {
      SpinLockRelease(BlockCache.block_list_lock);
      return nullptr;
    }
    // The bucket lock has to come before the list lock, yet the victim is known only from the
    // list. So its place is noted, the list lock given up, and both locks taken in the right
    // order.
    const int32_t row = victim->table_row, side = victim->side;
    const uint32_t bucket_number = victim->block_number & (kCacheBuckets - 1);
    SpinLockRelease(BlockCache.block_list_lock);
    TableCacheBucket& bucket = TablebaseCatalog[row].buckets[side][bucket_number];
    SpinLockAcquire(bucket.lock);
    SpinLockAcquire(BlockCache.block_list_lock);
    // Another thread may have used, evicted or reloaded the victim while no lock was held, so it
    // must still be the oldest and belong to this bucket. Otherwise the loop goes round with the
    // list lock held, as its top expects.
    if (BlockCache.lru_oldest == victim && victim->table_row == row && victim->side == side &&
        (victim->block_number & (kCacheBuckets - 1)) == bucket_number) {
      UnlinkRecency(victim);
      SpinLockRelease(BlockCache.block_list_lock);
      UnlinkChain(bucket, victim);
      SpinLockRelease(bucket.lock);
      return victim;
    }
    SpinLockRelease(bucket.lock);
  }
}

// The rest of a block that a read or the last block did not fill reads as
// "no information": 127 for one-byte entries, 0x7FFF for two-byte ones.
void FillNoInformation(uint8_t* data, size_t filled, bool two_byte) {
  if (!two_byte) {
    std::memset(data + filled, 127, kCacheBlockBytes - filled);
    return;
  }
  // Starts at the entry that was cut in half: with 5 bytes filled, i begins at 4 and the lone byte
  // is overwritten. The low byte comes first, so FF 7F is 0x7FFF.
  for (size_t i = filled & ~size_t(1); i < size_t(kCacheBlockBytes); i += 2)
    data[i] = 0xFF, data[i + 1] = 0x7F;
}

bool PassingOpenError(int error) {
  return error == EMFILE || error == ENFILE || error == ENOMEM || error == EINTR;
}

// Opens (if needed) and reads or decodes one block into d->data. Takes and
// releases the side's file lock.
LoadResult LoadBlock(TablebaseCatalogRow& r, int side, int part, uint32_t block, CacheBlockDescriptor* d,
                     DropReason& why) {
  SpinLock& file_lock = r.file_lock[side];
  SpinLockAcquire(file_lock);
  FILE* file = r.part_file[side][part];
  if (!file) {
    const char* path = r.part_path[side][part].load(std::memory_order_acquire);
    if (!path) {
      SpinLockRelease(file_lock);
      return LoadResult::kPassing;  // dropped meanwhile
    }
    bool not_regular = false;
    file = OpenPartFile(path, &not_regular);
    if (!file && !not_regular) {
      SpinLockRelease(file_lock);
      CloseAllPartFiles();
      SpinLockAcquire(file_lock);
      file = r.part_file[side][part];
      int error = 0;
      if (!file) {
        path = r.part_path[side][part].load(std::memory_order_acquire);
        file = path ? OpenPartFile(path, &not_regular) : nullptr;
        error = errno;
      }
      if (!file && !not_regular) {
        SpinLockRelease(file_lock);
        if (!path) return LoadResult::kPassing;  // dropped meanwhile
        why.what = "cannot be opened";
        why.open_error = error;
        if (!PassingOpenError(error)) return LoadResult::kPartBroken;
        // The part stays: its file may open once descriptors are free
        // again. Said once, so that a probe that finds nothing for this
        // reason does not pass for a missing table.
        if (!passing_open_failure_said.exchange(true))
          LevelPrint(kPrintAlways, "*** Tablebase part %s cannot be opened now (%s); probes find nothing\n",
                     path, std::strerror(error));
        return LoadResult::kPassing;
      }
    }
    if (!file) {
      SpinLockRelease(file_lock);
      why.what = "not a regular file";
      return LoadResult::kPartBroken;
    }
    r.part_file[side][part] = file;
  }
  const bool two_byte = r.flags & two_byte_entries;
  if (const CompressedPartIndex* index = r.part_index[side][part]) {
    DecoderState* state = nullptr;
    int slot = 0;
    SpinLockAcquire(DecoderPool.lock);
    for (; slot < kDecoderPoolSize; slot++)
      if ((state = DecoderPool.slot[slot])) {
        DecoderPool.slot[slot] = nullptr;
        break;
      }
    SpinLockRelease(DecoderPool.lock);
    if (!state) {
      SpinLockRelease(file_lock);
      return LoadResult::kPassing;
    }
    int error = ResetDecoderState(state, d->data);
    if (!error) error = FetchCompressedBlock(state, index, file, int32_t(block));
    SpinLockRelease(file_lock);
    if (!error) error = FinishBlockDecode(state, index);
    const int32_t decoded = state->expected_size;
    SpinLockAcquire(DecoderPool.lock);
    DecoderPool.slot[slot] = state;
    SpinLockRelease(DecoderPool.lock);
    if (error) {
      why.block = block;
      switch (error) {
        // clang-format off
        case kFetchSeekFailed:
        case kFetchShortRead: why.what = "read error"; break;
        case kBlockStoredChecksum: why.what = "stored bytes differ from their checksum"; break;
        case kBlockDecodedChecksum: why.what = "decoded bytes differ from their checksum"; break;
        // clang-format on
        default:
          why.what = "cannot be decoded";
          why.error = error;
          break;
      }
      return LoadResult::kPartBroken;
    }
    if (decoded < kCacheBlockBytes) FillNoInformation(d->data, size_t(decoded), two_byte);
    return LoadResult::kLoaded;
  }
  bool good = fseeko(file, off_t(block) * kCacheBlockBytes, SEEK_SET) == 0;
  size_t got = good ? std::fread(d->data, 1, kCacheBlockBytes, file) : 0;
  if (good && std::ferror(file)) good = false;
  std::clearerr(file);
  SpinLockRelease(file_lock);
  if (!good) {
    why.what = "read error";
    why.block = block;
    return LoadResult::kPartBroken;
  }
  if (got < size_t(kCacheBlockBytes)) FillNoInformation(d->data, got, two_byte);
  return LoadResult::kLoaded;
}

// Says once, when a part is dropped during play, which part and why.
void ReportDroppedPart(const char* path, const DropReason& why) {
  if (why.open_error)
    LevelPrint(kPrintAlways, "*** Tablebase part %s dropped: %s (%s)\n", path, why.what,
               std::strerror(why.open_error));
  else if (why.block < 0)
    LevelPrint(kPrintAlways, "*** Tablebase part %s dropped: %s\n", path, why.what);
  else if (why.error)
    LevelPrint(kPrintAlways, "*** Tablebase part %s dropped: block %lld %s (error %d)\n", path,
               (long long)why.block, why.what, why.error);
  else
    LevelPrint(kPrintAlways, "*** Tablebase part %s dropped: block %lld %s\n", path, (long long)why.block,
               why.what);
}

}  // namespace

FILE* OpenPartFile(const char* path, bool* not_regular) {
  RegularFileOpen why = RegularFileOpen::kMissing;
  FILE* file = OpenRegularFile(path, "rb", &why);
  *not_regular = why == RegularFileOpen::kNotRegular;
  return file;
}

bool AssignCacheMemory(void* memory, uint64_t size) {
  // Must come before the count changes, because CloseAllPartFiles does nothing when the count is
  // 0.
  CloseAllPartFiles();
  BlockCache.lru_newest = BlockCache.lru_oldest = nullptr;
  BlockCache.free_blocks = nullptr;
  if (size < sizeof(CacheBlockDescriptor)) {
    BlockCache.cache_block_count = 0;
    return false;
  }
  BlockCache.cache_memory = static_cast<uint8_t*>(memory);
  // Rounded down: with 64-bit pointers a descriptor takes 56 bytes and a buffer 8228, so 1048576
  // bytes give 126 blocks.
  uint64_t blocks = size / (sizeof(CacheBlockDescriptor) + kCacheBufferBytes);
  BlockCache.cache_block_count = uint32_t(blocks > 0xFFFFFFFFu ? 0xFFFFFFFFu : blocks);
  ResetBlockCache();
  return true;
}

void ResetBlockCache() {
  passing_open_failure_said.store(false);
  const uint32_t count = BlockCache.cache_block_count;
  if (!count) return;
  CloseAllPartFiles();
  auto* descriptors = reinterpret_cast<CacheBlockDescriptor*>(BlockCache.cache_memory);
  uint8_t* buffers = BlockCache.cache_memory + size_t(count) * sizeof(CacheBlockDescriptor);
  BlockCache.free_blocks = nullptr;
  for (uint32_t i = count; i-- > 0;) {
    CacheBlockDescriptor* d = &descriptors[i];
    *d = CacheBlockDescriptor{};
    d->data = buffers + size_t(i) * kCacheBufferBytes;
    d->older = BlockCache.free_blocks;
    BlockCache.free_blocks = d;
  }
  for (int row = 1; row < kCatalogRows; row++)
    for (int side = 0; side < 2; side++)
      if (TableCacheBucket* buckets = TablebaseCatalog[row].buckets[side])
        for (int b = 0; b < kCacheBuckets; b++) buckets[b].head = nullptr;
  BlockCache.lru_newest = BlockCache.lru_oldest = nullptr;
}

void CloseAllPartFiles() {
  if (!BlockCache.cache_block_count) return;
  for (int row = 1; row < kCatalogRows; row++)
    for (int side = 0; side < 2; side++) ClosePartFilesOfSide(row, side);
}

// Only the handles go; the paths stay, and LoadBlock opens a part again when it next needs it.
void ClosePartFilesOfSide(int row, int side) {
  TablebaseCatalogRow& r = TablebaseCatalog[row];
  SpinLockAcquire(r.file_lock[side]);
  for (int part = 0; part < kMaxTableParts; part++)
    if (FILE* f = r.part_file[side][part]) {
      std::fclose(f);
      r.part_file[side][part] = nullptr;
    }
  SpinLockRelease(r.file_lock[side]);
}

int FetchCachedTableByte(int row, int side, uint32_t block, int offset) {
  TablebaseCatalogRow& r = TablebaseCatalog[row];
  TableCacheBucket* buckets = r.buckets[side];
  if (!buckets || !BlockCache.cache_block_count || offset < 0 || offset >= kCacheBlockBytes)
    return kNoTableByte;
  TableCacheBucket& bucket = buckets[block & (kCacheBuckets - 1)];
  SpinLockAcquire(bucket.lock);
  for (CacheBlockDescriptor* d = bucket.head; d; d = d->bucket_next) {
    if (d->block_number != block) continue;
    SpinLockAcquire(BlockCache.block_list_lock);
    if (BlockCache.lru_newest != d) {
      UnlinkRecency(d);
      PushNewest(d);
    }
    SpinLockRelease(BlockCache.block_list_lock);
    if (bucket.head != d) {
      UnlinkChain(bucket, d);
      PushChain(bucket, d);
    }
    // Read before the bucket lock goes, since TakeDescriptor needs that lock to evict the block
    // and reuse its buffer.
    int byte = int8_t(d->data[offset]);
    SpinLockRelease(bucket.lock);
    return byte;
  }
  SpinLockRelease(bucket.lock);

  int part = 0;
  uint32_t part_block = block;
  // A split part holds up to 262144 blocks: block 600000 is block 75712 of part 2.
  if (r.flags & split_parts) part = int(block >> 18), part_block = block & 0x3FFFF;
  // A missing or dropped part costs no cached block.
  if (part >= kMaxTableParts || !r.part_path[side][part].load(std::memory_order_acquire)) return kNoTableByte;
  CacheBlockDescriptor* d = TakeDescriptor();
  if (!d) return kNoTableByte;
  d->table_row = row;
  d->side = side;
  // The whole block number is kept, not part_block, so that equal numbers in two parts stay
  // distinct.
  d->block_number = block;
  DropReason why;
  // The descriptor is now in no list or chain, so the slow load needs neither lock. Another thread
  // that misses the same block meanwhile loads its own copy.
  const LoadResult result = LoadBlock(r, side, part, part_block, d, why);
  if (result == LoadResult::kLoaded) {
    // Both locks are held so that no thread finds the descriptor in the recency list but not in
    // its chain.
    SpinLockAcquire(bucket.lock);
    SpinLockAcquire(BlockCache.block_list_lock);
    PushNewest(d);
    PushChain(bucket, d);
    int byte = int8_t(d->data[offset]);
    SpinLockRelease(bucket.lock);
    SpinLockRelease(BlockCache.block_list_lock);
    return byte;
  }
  // Only the thread that clears the path reports the part.
  const char* dropped = nullptr;
  SpinLockAcquire(BlockCache.block_list_lock);
  // The exchange gives the old path to one thread; others that failed on the same part get null.
  // Only the pointer is cleared, as the text is still printed below.
  if (result == LoadResult::kPartBroken)
    dropped = r.part_path[side][part].exchange(nullptr, std::memory_order_acq_rel);
  d->older = BlockCache.free_blocks;
  BlockCache.free_blocks = d;
  SpinLockRelease(BlockCache.block_list_lock);
  if (dropped) ReportDroppedPart(dropped, why);
  return kNoTableByte;
}
