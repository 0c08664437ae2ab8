// Thread table, locks and the search-block pool.
#include "engine/threads.h"

#include <cstring>

#include "engine/print.h"
#include "frontend/alloc.h"

ThreadPool thread_pool;

void ClearSplitBlock(SearchBlock* block) {
  memset(static_cast<void*>(block), 0, sizeof(SearchBlock));
  for (uint64_t& key : block->knight_mobility_key) key = ~uint64_t(0);
  block->parent_block = nullptr;
  SpinLockRelease(block->block_lock);
  block->in_use.store(0, std::memory_order_relaxed);
}

int AllocateThreadBlocks(int thread) {
  if (thread < 0 || thread >= kThreadMax) return 0;
  int first = 1 + kSplitBlocksPerThread * thread;
  for (int i = 0; i < kSplitBlocksPerThread; i++) {
    if (thread_pool.split_blocks[first + i]) continue;
    SearchBlock* block = nullptr;
    AlignedMalloc(&block, 2048, sizeof(SearchBlock));
    if (!block) {
      LevelPrint(kPrintAlways, "ERROR  unable to allocate search blocks for thread %d\n", thread);
      return 0;
    }
    ClearSplitBlock(block);
    thread_pool.split_blocks[first + i] = block;
  }
  return 1;
}

void SetUpThreadAttributes() {
  SpinLockRelease(thread_pool.thread_pool_lock);
  SpinLockRelease(thread_pool.console_lock);
  SpinLockRelease(thread_pool.root_result_lock);
  if (RootBlock()) SpinLockRelease(RootBlock()->block_lock);
  pthread_attr_init(&thread_pool.thread_attributes);
  pthread_attr_setdetachstate(&thread_pool.thread_attributes, PTHREAD_CREATE_DETACHED);
}
