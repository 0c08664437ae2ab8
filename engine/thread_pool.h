// The thread pool: one slot per thread and the pool of search blocks, with
// the root block at its head. Slot values of thread_state: 0 idle, a block
// pointer = work, -1 = quit. The pool itself lives apart from the thread
// code, so that a reader of the root block (the evaluation) depends on no
// code of the search.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "engine/search_block.h"
#include "engine/spinlock.h"

constexpr intptr_t kThreadIdle = 0;
constexpr intptr_t kThreadQuit = -1;
constexpr int kSplitBlockSlots = 1 + kSplitBlocksPerThread * kThreadMax;
constexpr int kCacheLine = 64;

// One thread's slot: the word it spins on, alone on its cache line, and
// whether a thread runs for the slot (set by the starter, cleared by the
// thread as its last act). No thread runs for a slot until one is started
// (the driver puts the root block into the main thread's).
struct alignas(kCacheLine) ThreadSlot {
  std::atomic<intptr_t> word{kThreadQuit};
  std::atomic<int32_t> alive{0};
};

struct SplitRules {
  int32_t threads = 0;       // threads that take part, the main thread included
  int32_t group_limit = 4;   // most threads in a split below the root
  int32_t min_nodes = 8000;  // nodes a node searches before it may split
  int32_t at_root = 1;       // splits at ply 1 allowed
};

struct ThreadPool {
  ThreadSlot thread_state[kThreadMax];
  // Counters and locks, each on a line of its own: every thread touches them.
  alignas(kCacheLine) std::atomic<int32_t> idle_threads{0};
  alignas(kCacheLine) std::atomic<int32_t> started_helper_threads{0};
  alignas(kCacheLine) std::atomic<int32_t> running_helper_threads{0};
  alignas(kCacheLine) SpinLock thread_pool_lock;
  alignas(kCacheLine) SpinLock root_result_lock;
  alignas(kCacheLine) SpinLock console_lock;
  // 1 between searches when idle helpers are to rest instead of spinning.
  alignas(kCacheLine) std::atomic<int32_t> helpers_nap{0};
  // The split rules of the running search, taken from the settings when it
  // starts (commands may change the settings meanwhile).
  alignas(kCacheLine) SplitRules split_rules;
  alignas(kCacheLine) int32_t split_warning_count = 0;  // under thread_pool_lock
  int32_t blocks_in_use = 0;                            // split blocks in use, under thread_pool_lock
  pthread_attr_t thread_attributes;
  // Entry 0 is the root block; entries 1 + 64 * t .. 64 * t + 64 belong to
  // thread t and are allocated when the thread is first needed.
  SearchBlock* split_blocks[kSplitBlockSlots];
};

extern ThreadPool thread_pool;

inline SearchBlock* RootBlock() { return thread_pool.split_blocks[0]; }

inline std::atomic<intptr_t>& ThreadWord(int thread) { return thread_pool.thread_state[thread].word; }
