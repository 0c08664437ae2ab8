// Thread table, locks, the search-block pool and the life of the helper
// threads: started by the search driver when a search needs them, ended by
// an order in their slot.
#include "engine/threads.h"

#include <time.h>

#include <algorithm>
#include <new>

#include "engine/alloc.h"
#include "engine/print.h"
#include "engine/split.h"
#include "engine/timecontrol.h"

namespace {

// Whether every helper created and not yet ended has started (both counts
// change under thread_pool_lock).
bool AllStarted() {
  SpinLockAcquire(thread_pool.thread_pool_lock);
  const bool started = thread_pool.started_helper_threads.load(std::memory_order_relaxed) >=
                       thread_pool.running_helper_threads.load(std::memory_order_relaxed);
  SpinLockRelease(thread_pool.thread_pool_lock);
  return started;
}

// Starts the thread of slot t; 0 when the system refuses.
int StartThread(int t) {
  ThreadSlot& slot = thread_pool.thread_state[t];
  if (!AllocateThreadBlocks(t)) return 0;
  SpinLockAcquire(thread_pool.thread_pool_lock);
  slot.word.store(kThreadIdle, std::memory_order_relaxed);
  slot.alive.store(1, std::memory_order_relaxed);
  thread_pool.running_helper_threads.fetch_add(1, std::memory_order_relaxed);
  SpinLockRelease(thread_pool.thread_pool_lock);
  pthread_t id;
  if (pthread_create(&id, &thread_pool.thread_attributes, HelperThreadStart,
                     reinterpret_cast<void*>(intptr_t(t))) == 0)
    return 1;
  SpinLockAcquire(thread_pool.thread_pool_lock);
  slot.word.store(kThreadQuit, std::memory_order_relaxed);
  slot.alive.store(0, std::memory_order_relaxed);
  thread_pool.running_helper_threads.fetch_sub(1, std::memory_order_relaxed);
  SpinLockRelease(thread_pool.thread_pool_lock);
  return 0;
}

}  // namespace

void ClearSplitBlock(SearchBlock* block) {
  // A fresh value-initialized block in the same storage: every plain field
  // zero. The words other threads read are then set by their own operations.
  new (block) SearchBlock();
  for (uint64_t& key : block->knight_mobility_key) key = ~uint64_t(0);
  block->parent_block = nullptr;
  block->node_count.store(0, std::memory_order_relaxed);
  block->stop_flag.store(0, std::memory_order_relaxed);
  block->helper_count.store(0, std::memory_order_relaxed);
  block->split_moves_done.store(0, std::memory_order_relaxed);
  block->split_shared_alpha.store(0, std::memory_order_relaxed);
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

void* HelperThreadStart(void* argument) {
  const int t = int(reinterpret_cast<intptr_t>(argument));
  // Step 1: the thread's own blocks, cleared (no search uses them now).
  for (int i = 1; i <= kSplitBlocksPerThread; i++)
    ClearSplitBlock(thread_pool.split_blocks[t * kSplitBlocksPerThread + i]);
  // Step 2: count this thread started, and wait until all have started.
  SpinLockAcquire(thread_pool.thread_pool_lock);
  thread_pool.started_helper_threads.fetch_add(1, std::memory_order_relaxed);
  SpinLockRelease(thread_pool.thread_pool_lock);
  AwaitHelperStartup();
  // Step 3: wait for work and do it, until told to end.
  HelperThreadLoop(t, nullptr);
  // Step 4: the slot is free for a new thread once this one is gone.
  SpinLockAcquire(thread_pool.thread_pool_lock);
  thread_pool.started_helper_threads.fetch_sub(1, std::memory_order_relaxed);
  thread_pool.running_helper_threads.fetch_sub(1, std::memory_order_relaxed);
  thread_pool.thread_state[t].alive.store(0, std::memory_order_release);
  SpinLockRelease(thread_pool.thread_pool_lock);
  return nullptr;
}

// Helpers count themselves started; the running count is of those created.
void AwaitHelperStartup() {
  while (!AllStarted()) SpinPause();
}

void StartHelperThreads(int threads) {
  threads = std::clamp(threads, 0, kThreadMax);
  bool announced = false;
  for (int t = 1; t < threads; t++) {
    ThreadSlot& slot = thread_pool.thread_state[t];
    // A thread that persists from an earlier search and was not told to
    // end keeps its slot.
    if (slot.alive.load(std::memory_order_acquire) &&
        slot.word.load(std::memory_order_acquire) != kThreadQuit)
      continue;
    // One that is ending is let go first, so that no slot has two threads.
    while (slot.alive.load(std::memory_order_acquire)) SpinPause();
    if (!announced) {
      LevelPrint(kPrintGeneral, "starting thread");
      announced = true;
    }
    LevelPrint(kPrintGeneral, " %d", t);
    if (!StartThread(t))
      LevelPrint(kPrintAlways, "\nERROR  thread %d could not be started, searching without it\n", t);
  }
  if (announced) LevelPrint(kPrintGeneral, " <done>\n");
  AwaitHelperStartup();
}

void OrderHelpersToEnd(int first) {
  for (int t = std::max(first, 1); t < kThreadMax; t++)
    thread_pool.thread_state[t].word.store(kThreadQuit, std::memory_order_release);
}

int EndHelperThreads(int wait_centiseconds) {
  OrderHelpersToEnd(1);
  const int start = WallClockCentiseconds();
  while (thread_pool.running_helper_threads.load(std::memory_order_acquire) != 0) {
    if (wait_centiseconds >= 0 && WallClockCentiseconds() - start > wait_centiseconds) return 0;
    SpinPause();
  }
  return 1;
}

void NapBriefly() {
  timespec pause = {0, 200000};  // 0.2 ms
  nanosleep(&pause, nullptr);
}
