// The thread table of the parallel search and the pool of search blocks.
// Slot values of thread_state: 0 idle, a block pointer = work, -1 = quit.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "engine/search_block.h"
#include "engine/spinlock.h"

constexpr intptr_t kThreadIdle = 0;
constexpr intptr_t kThreadQuit = -1;
constexpr int kSplitBlockSlots = 1 + kSplitBlocksPerThread * kThreadMax;

struct ThreadPool {
  std::atomic<intptr_t> thread_state[kThreadMax];
  std::atomic<int32_t> idle_threads{0};
  std::atomic<int32_t> started_helper_threads{0};
  std::atomic<int32_t> running_helper_threads{0};
  SpinLock thread_pool_lock;
  SpinLock root_result_lock;
  SpinLock console_lock;
  pthread_attr_t thread_attributes;
  // Entry 0 is the root block; entries 1 + 64 * t .. 64 * t + 64 belong to
  // thread t and are allocated when the thread is first needed.
  SearchBlock* split_blocks[kSplitBlockSlots];
};

extern ThreadPool thread_pool;

inline SearchBlock* RootBlock() { return thread_pool.split_blocks[0]; }

// Zeroes a block and marks it free: empty knight cache, no parent, lock
// released, not in use.
void ClearSplitBlock(SearchBlock* block);
// Allocates the 64 split blocks of a thread (once); 0 when memory fails.
int AllocateThreadBlocks(int thread);
void SetUpThreadAttributes();
