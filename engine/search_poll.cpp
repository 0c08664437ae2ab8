// The clock and input looks of a running search. All threads count down one
// shared countdown; the thread that finds it run out looks at the clock.
// Only the main thread reads input: at its own look, or at its next share
// of the countdown after a helper has looked. The owner of a split that
// waits for its helpers looks at the clock as well, and the main thread
// then answers the lines that end a search.
#include <algorithm>

#include "engine/hooks.h"
#include "engine/search.h"
#include "engine/search_lines.h"
#include "engine/search_state.h"
#include "engine/thread_pool.h"
#include "engine/timecontrol.h"

namespace {

// The largest share of the countdown a thread takes at a time when others
// count as well: small enough that the shares in hand delay the look by
// far less than a centisecond, large enough that the shared word is
// touched seldom.
constexpr int32_t kLargestShare = 256;

int32_t NodesBetweenLooks() { return std::max(1, search.nodes_between_checks); }

// The share of the `left` nodes a thread takes. A thread that searches
// alone takes them all, so that its look comes exactly on its node.
int32_t ShareOf(int32_t left) {
  const int threads = thread_pool.split_rules.threads;
  if (threads <= 1) return left;
  const int32_t share = std::clamp(NodesBetweenLooks() / (4 * threads), 1, kLargestShare);
  return std::min(left, share);
}

void StopOnTime() {
  search.time_abort.store(1, std::memory_order_relaxed);
  search.stop_search_now.store(1, std::memory_order_relaxed);
}

}  // namespace

void PollInputDuringSearch(SearchBlock* block, int ply) {
  if (block->thread_number != 0) return;
  if (engine_hooks.input_pending()) engine_hooks.handle_input_while_searching(ply);
}

void RestartNodeCountdown(SearchBlock* root) {
  search.node_countdown.store(NodesBetweenLooks(), std::memory_order_relaxed);
  search.input_look_due.store(0, std::memory_order_relaxed);
  root->node_countdown = 0;
}

void GiveBackUnusedShare(SearchBlock* block) {
  if (block->node_countdown > 0)
    search.node_countdown.fetch_add(block->node_countdown, std::memory_order_relaxed);
  block->node_countdown = 0;
}

bool PollClockAndInput(SearchBlock* block, int ply) {
  std::atomic<int32_t>& countdown = search.node_countdown;
  int32_t left = countdown.load(std::memory_order_relaxed);
  for (;;) {
    if (left <= 0) {
      // The interval is over: the thread that starts the next one looks.
      if (countdown.compare_exchange_weak(left, NodesBetweenLooks(), std::memory_order_relaxed)) break;
      continue;
    }
    const int32_t share = ShareOf(left);
    if (countdown.compare_exchange_weak(left, left - share, std::memory_order_relaxed)) {
      // This node is the first of the share.
      block->node_countdown = share - 1;
      if (block->thread_number == 0 && search.input_look_due.load(std::memory_order_relaxed)) {
        search.input_look_due.store(0, std::memory_order_relaxed);
        PollInputDuringSearch(block, ply);
        return SearchStopped(block);
      }
      return false;
    }
  }
  // The next node takes a share of the new interval.
  block->node_countdown = 0;
  if (ShouldStopSearch(block, 0)) {
    StopOnTime();
    return true;
  }
  if (block->thread_number == 0)
    PollInputDuringSearch(block, ply);
  else
    search.input_look_due.store(1, std::memory_order_relaxed);
  return SearchStopped(block);
}

void PollWhileWaitingAtSplit(SearchBlock* split, int32_t* last_look) {
  if (search.stop_search_now.load(std::memory_order_relaxed)) return;
  const int32_t now = WallClockCentiseconds();
  if (now == *last_look) return;
  *last_look = now;
  if (ShouldStopSearch(split, 0)) {
    StopOnTime();
    return;
  }
  if (split->thread_number == 0 && engine_hooks.input_pending())
    engine_hooks.handle_ending_input_while_waiting(split->split_ply);
}
