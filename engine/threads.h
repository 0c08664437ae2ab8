// Starting, stopping and pausing the helper threads of the parallel search,
// and the split blocks they work in.
#pragma once

#include "engine/thread_pool.h"

// Zeroes a block and marks it free: empty knight cache, no parent, lock
// released, not in use.
void ClearSplitBlock(SearchBlock* block);
// Allocates the 64 split blocks of a thread (once); 0 when memory fails.
int AllocateThreadBlocks(int thread);
// Zeroes the locks, marks every helper slot unused and prepares the
// attributes of the detached helper threads.
void SetUpThreadAttributes();

// The start routine of helper thread t (its argument is the number).
void* HelperThreadStart(void* thread_number);
// Waits until every helper thread created so far has started.
void AwaitHelperStartup();
// Starts the helper threads missing below `threads` (the search driver's
// step before the iterations), then waits for their start-up.
void StartHelperThreads(int threads);
// Orders every helper thread to end and waits until none runs; at most
// `wait_centiseconds` when it is not negative. Returns 1 when none runs.
int EndHelperThreads(int wait_centiseconds);
// Orders the helper threads from `first` on to end, without waiting.
void OrderHelpersToEnd(int first);
// A short rest of an idle helper between searches.
void NapBriefly();
