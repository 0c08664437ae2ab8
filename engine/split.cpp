// Splitting a node among idle threads. The owner of the node and every
// thread that joins get a private copy of the node's block; each takes the
// node's moves one at a time under the node's lock, searches them in its
// copy and merges its result back when the node has no moves left.
#include "engine/split.h"

#include <algorithm>
#include <cstring>

#include "engine/driver.h"
#include "engine/makemove.h"
#include "engine/movepick.h"
#include "engine/print.h"
#include "engine/search.h"
#include "engine/search_lines.h"
#include "engine/search_state.h"
#include "engine/search_steps.h"
#include "engine/see.h"
#include "engine/settings.h"
#include "engine/threads.h"
#include "engine/timecontrol.h"

namespace {

constexpr int kSplitWarningsShown = 5;
// How often the owner of a split, waiting for its helpers, reads the clock.
constexpr unsigned kSpinsBetweenLooks = 64;

// Threads that may take part, the main thread included.
inline int ThreadsInUse() { return thread_pool.split_rules.threads; }

inline intptr_t AsWord(SearchBlock* block) { return reinterpret_cast<intptr_t>(block); }

// The root entry of a move, found by the move itself: helpers at a root
// split move entries to the front, so an index taken earlier may be stale.
// Runs under the root block's lock.
RootMoveEntry* RootEntryOf(PackedMove move) {
  for (int i = 0; i < search.root_candidate_count; i++)
    if (search.root_candidates[i].move == move) return &search.root_candidates[i];
  return nullptr;
}

// Prepares `b` as thread t's copy of the split node `parent`.
void FillSplitBlock(SearchBlock* b, const SearchBlock* parent) {
  const int p = parent->split_ply;
  b->in_use.store(1, std::memory_order_relaxed);
  b->stop_flag.store(0, std::memory_order_relaxed);
  const int threads = ThreadsInUse();
  for (int k = 0; k < threads; k++) b->helpers[k] = nullptr;
  b->helper_count.store(0, std::memory_order_relaxed);
  b->split_ply = p;
  b->position = parent->position;
  b->pv[p - 1] = parent->pv[p - 1];
  b->pv[p] = parent->pv[p];
  b->next_status[p] = parent->next_status[p];
  b->hash_key_at_ply[p] = parent->hash_key_at_ply[p];
  b->pawn_hash_key_at_ply[p] = parent->pawn_hash_key_at_ply[p];
  b->repetition_count[0] = parent->repetition_count[0];
  b->repetition_count[1] = parent->repetition_count[1];
  for (int side = 0; side < 2; side++) {
    const int keys = std::min(128, (p > 0 ? (p - 1) / 2 : 0) + parent->repetition_count[side]);
    if (keys > 0)
      memcpy(b->repetition_keys[side], parent->repetition_keys[side], sizeof(uint64_t) * size_t(keys));
  }
  b->list_end[p] = b->move_buffer;
  b->tt_move[p] = parent->tt_move[p];
  for (int i = 1; i <= p + 1 && i < kStatusArray; i++) b->ply_status[i] = parent->ply_status[i];
  for (int i = 1; i <= p + 1 && i < kPlyArray; i++) {
    b->current_move[i] = parent->current_move[i];
    b->checked_at_ply[i] = parent->checked_at_ply[i];
    b->move_phase[i] = parent->move_phase[i];
  }
  memcpy(b->killer_moves, parent->killer_moves, sizeof b->killer_moves);
  b->node_count.store(0, std::memory_order_relaxed);
  for (int64_t& counter : b->counters) counter = 0;
  b->node_countdown = 0;  // its first node takes a share of the shared countdown
  b->split_alpha = parent->split_alpha;
  b->split_beta = parent->split_beta;
  b->split_value = parent->split_value;
  b->split_wtm = parent->split_wtm;
  b->split_depth = parent->split_depth;
  b->split_best_value = 0;
  b->split_best_move = 0;
  memcpy(b->root_move_san, parent->root_move_san, sizeof b->root_move_san);
  memcpy(b->root_progress_text, parent->root_progress_text, sizeof b->root_progress_text);
}

SearchBlock* FreeBlockAmong(int first, int last) {
  for (int i = first; i <= last && i < kSplitBlockSlots; i++) {
    SearchBlock* block = thread_pool.split_blocks[i];
    if (block && !block->in_use.load(std::memory_order_relaxed)) return block;
  }
  return nullptr;
}

// Publishes a value proved inside the window to the other threads of the
// split (it only ever rises).
void RaiseSharedAlpha(SearchBlock* split, int value) {
  int seen = split->split_shared_alpha.load(std::memory_order_relaxed);
  while (seen < value &&
         !split->split_shared_alpha.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
  }
}

}  // namespace

SearchBlock* AllocateSplitBlock(SearchBlock* parent, int thread) {
  const int first = 1 + thread * kSplitBlocksPerThread;
  SearchBlock* b = FreeBlockAmong(first, first + kSplitBlocksPerThread - 1);
  if (!b) {
    thread_pool.split_warning_count++;
    if (thread_pool.split_warning_count <= kSplitWarningsShown)
      LevelPrint(kPrintGeneral, "WARNING.  optimal SMP block cannot be allocated, thread %d\n", thread);
    b = FreeBlockAmong(1, ThreadsInUse() * kSplitBlocksPerThread);
    if (!b) {
      if (thread_pool.split_warning_count <= kSplitWarningsShown)
        LevelPrint(kPrintGeneral, "ERROR.  no SMP block can be allocated\n");
      return nullptr;
    }
  }
  search.split_blocks_peak = std::max(search.split_blocks_peak, thread_pool.blocks_in_use);
  thread_pool.blocks_in_use++;
  FillSplitBlock(b, parent);
  return b;
}

void StopHelpers(SearchBlock* block) {
  SpinLockAcquire(block->block_lock);
  block->stop_flag.store(1, std::memory_order_relaxed);
  const int threads = ThreadsInUse();
  for (int k = 0; k < threads; k++)
    if (block->helpers[k]) StopHelpers(block->helpers[k]);
  SpinLockRelease(block->block_lock);
}

void MergeHelperResult(SearchBlock* parent, SearchBlock* helper, int value) {
  const int p = parent->split_ply;
  if (helper->node_count.load(std::memory_order_relaxed) &&
      !helper->stop_flag.load(std::memory_order_relaxed) && value > parent->split_best_value &&
      !search.stop_search_now.load(std::memory_order_relaxed) && helper->split_best_move) {
    parent->pv[p] = helper->pv[p];
    parent->split_best_value = value;
    memcpy(parent->killer_moves, helper->killer_moves, sizeof parent->killer_moves);
    parent->split_best_move = helper->split_best_move;
  }
  parent->node_count.store(
      parent->node_count.load(std::memory_order_relaxed) + helper->node_count.load(std::memory_order_relaxed),
      std::memory_order_relaxed);
  for (int i = 0; i < kCounterCount; i++) parent->counters[i] += helper->counters[i];
  helper->in_use.store(0, std::memory_order_release);
  thread_pool.blocks_in_use--;
}

int WorkSplitPoint(SearchBlock* b, int alpha, int beta, int, int wtm, int depth, int ply) {
  SearchBlock* parent = b->parent_block;
  const int opponent = Flip(wtm);
  const bool in_check = b->checked_at_ply[ply] != 0;
  // The best line and move of this thread's share, kept aside: a later move
  // that fails low may still write a line of its own into pv[ply].
  PvRecord best_line;
  PackedMove best_move = 0;
  PackedMove unfinished = 0;  // the move under search, until its result counts
  for (;;) {
    // Step 1: the next move of the split node.
    SpinLockAcquire(parent->block_lock);
    int phase;
    if (ply == 1) {
      phase = PickRootMove(parent, b, wtm);
      b->root_entry_index = parent->root_entry_index;
    } else {
      phase = in_check ? PickEvasion(parent, ply, wtm) : PickMove(parent, ply, wtm);
    }
    b->move_phase[ply] = uint8_t(phase);
    b->current_move[ply] = parent->current_move[ply];
    SpinLockRelease(parent->block_lock);
    if (phase == kPhaseNone) break;
    const PackedMove move = b->current_move[ply];
    unfinished = move;
    // A sibling may have raised the bound meanwhile: a move has to beat
    // the best value found so far, not the one of the offer.
    const int shared_alpha = parent->split_shared_alpha.load(std::memory_order_relaxed);
    if (shared_alpha > alpha && shared_alpha < beta) alpha = shared_alpha;
    // Step 2: make the move; an illegal one is skipped.
    PlayMoveAtPly(b, ply, move, wtm);
    CountNode(b);
    const uint64_t move_start = b->node_count.load(std::memory_order_relaxed);
    if ((!in_check || phase == kPhaseHashMove) && KingAttacked(b, wtm)) {
      TakeBackMove(b, ply, move, wtm);
      unfinished = 0;
      continue;
    }
    // The moves of the node taken for a search before this one, as the
    // serial search counts them: a move's reduction must not depend on how
    // many of the earlier ones other threads happen to have finished. A
    // move pruned below gives its number back.
    const int moves_before = parent->split_moves_done.fetch_add(1, std::memory_order_relaxed);
    // Step 3: extension, reduction and futility, as in the tree search.
    const MoveDepthChange change =
        ExtendReduceOrPrune(b, ply, depth, wtm, move, phase, in_check, moves_before, alpha, true);
    if (change.prune) {
      parent->split_moves_done.fetch_sub(1, std::memory_order_relaxed);
      TakeBackMove(b, ply, move, wtm);
      unfinished = 0;
      continue;
    }
    int ext = change.ext;
    // Step 4: the null window, and the unreduced search of a reduced move
    // that beats alpha.
    int value = SearchChild(b, alpha, alpha + 1, opponent, depth - 1 + ext, ply);
    if (value > alpha && ext < 0 && !SearchStopped(b))
      value = SearchChild(b, alpha, alpha + 1, opponent, depth - 1, ply);
    // Step 5: the full window for a value inside it; then the result counts:
    // the root list, the best move and line, or a fail-high that stops the
    // split's other threads.
    if (!SearchStopped(b)) {
      if (value > alpha && value < beta) {
        ext = std::max(ext, 0);
        value = SearchChild(b, alpha, beta, opponent, depth - 1 + ext, ply);
      }
      if (!SearchStopped(b)) {
        if (ply == 1) {
          // The root list and the root's best value, under the root lock
          // and then the result lock.
          SpinLockAcquire(parent->block_lock);
          SpinLockAcquire(thread_pool.root_result_lock);
          if (RootMoveEntry* entry = RootEntryOf(move))
            entry->nodes = b->node_count.load(std::memory_order_relaxed) - move_start;
          if (value > alpha && value > search.root_value) {
            RootMoveImproved(b, value, beta);
            search.root_value = value;
          }
          SpinLockRelease(thread_pool.root_result_lock);
          SpinLockRelease(parent->block_lock);
        }
        if (value > alpha) {
          alpha = value;
          best_move = move;
          if (value < beta) {
            best_line = b->pv[ply];
            RaiseSharedAlpha(parent, value);
          }
        }
        if (value >= beta) {
          search.abort_count.fetch_add(1, std::memory_order_relaxed);
          TakeBackMove(b, ply, move, wtm);
          SpinLockAcquire(thread_pool.thread_pool_lock);
          SpinLockAcquire(parent->block_lock);
          const bool stopped = b->stop_flag.load(std::memory_order_relaxed) != 0;
          if (!stopped) {
            const int threads = ThreadsInUse();
            for (int k = 0; k < threads; k++)
              if (parent->helpers[k] && parent->helpers[k] != b) StopHelpers(parent->helpers[k]);
          }
          SpinLockRelease(parent->block_lock);
          SpinLockRelease(thread_pool.thread_pool_lock);
          // A sibling that failed high first has stopped this thread: its
          // result is not merged, so the move counts as unfinished.
          if (stopped) break;
          b->split_best_move = move;
          return value;
        }
        unfinished = 0;
      }
    }
    // Step 6: take the move back; a stopped search ends the share.
    TakeBackMove(b, ply, move, wtm);
    if (SearchStopped(b)) break;
  }
  // Step 7: a root move left unfinished by a stop is handed out again (only
  // the move this thread was searching: the split node's current move may
  // be another thread's).
  if (b->stop_flag.load(std::memory_order_relaxed) && ply == 1 && unfinished) {
    SpinLockAcquire(parent->block_lock);
    RootMoveEntry* entry = RootEntryOf(unfinished);
    if (entry && (entry->flags & kRootHandedOut)) {
      entry->flags = (entry->flags & ~kRootHandedOut) | kRootHandedBack;
      search.root_moves_reissued.fetch_add(1, std::memory_order_relaxed);
    }
    SpinLockRelease(parent->block_lock);
  }
  b->split_best_move = best_move;
  if (best_move && alpha < beta) b->pv[ply] = best_line;
  return alpha;
}

void HelperThreadLoop(int thread, SearchBlock* waiting) {
  std::atomic<intptr_t>& slot = ThreadWord(thread);
  const intptr_t waiting_word = AsWord(waiting);
  int32_t last_look = WallClockCentiseconds();
  for (;;) {
    // Step 1: the thread counts itself idle.
    SpinLockAcquire(thread_pool.thread_pool_lock);
    thread_pool.idle_threads.fetch_add(1, std::memory_order_relaxed);
    SpinLockRelease(thread_pool.thread_pool_lock);
    // Step 2: wait for work, for the end of the owned split or for the
    // order to end. An owner never leaves before its helpers are back, even
    // when told to end: they still work on its node. Meanwhile it keeps an
    // eye on the clock, and the main thread on the input.
    unsigned spins = 0;
    for (;;) {
      const intptr_t word = slot.load(std::memory_order_acquire);
      if (waiting) {
        if (waiting->helper_count.load(std::memory_order_acquire) == 0) break;
        if (word != kThreadIdle && word != kThreadQuit) break;
        if (spins % kSpinsBetweenLooks == 0) PollWhileWaitingAtSplit(waiting, &last_look);
      } else if (word != kThreadIdle) {
        break;
      }
      SpinPause();
      // Now and then the processor is offered to other work (a loaded
      // machine); a plain helper with nothing to do between searches naps
      // when the threads are to end when idle.
      if (++spins >= 4096) {
        spins = 0;
        if (!waiting && thread_pool.helpers_nap.load(std::memory_order_relaxed))
          NapBriefly();
        else
          sched_yield();
      }
    }
    // Step 3: an owned split that has finished puts the node back.
    SpinLockAcquire(thread_pool.thread_pool_lock);
    if (waiting) {
      intptr_t idle = kThreadIdle;
      slot.compare_exchange_strong(idle, waiting_word, std::memory_order_acq_rel);
    }
    thread_pool.idle_threads.fetch_sub(1, std::memory_order_relaxed);
    SpinLockRelease(thread_pool.thread_pool_lock);
    // Step 4: an order to end, or the owned split's end, leaves the loop.
    const intptr_t word = slot.load(std::memory_order_acquire);
    if (word == kThreadQuit) {
      // An owner that is told to end waits for its helpers first (above);
      // its node is finished when it returns.
      if (!waiting || waiting->helper_count.load(std::memory_order_acquire) == 0) return;
      continue;
    }
    if (waiting && word == waiting_word) return;
    // Step 5: a share of someone's split point.
    SearchBlock* b = reinterpret_cast<SearchBlock*>(word);
    const int value = WorkSplitPoint(b, b->split_alpha, b->split_beta, b->split_value, b->split_wtm,
                                     b->split_depth, b->split_ply);
    // Step 6: the result goes back to the split node.
    GiveBackUnusedShare(b);
    SpinLockAcquire(thread_pool.thread_pool_lock);
    SearchBlock* parent = b->parent_block;
    SpinLockAcquire(parent->block_lock);
    MergeHelperResult(parent, b, value);
    parent->helpers[thread] = nullptr;
    parent->helper_count.fetch_sub(1, std::memory_order_acq_rel);
    SpinLockRelease(parent->block_lock);
    // An order to end that came meanwhile stays.
    intptr_t expected = word;
    slot.compare_exchange_strong(expected, kThreadIdle, std::memory_order_acq_rel);
    SpinLockRelease(thread_pool.thread_pool_lock);
  }
}

int OfferSplit(SearchBlock* block) {
  const int threads = ThreadsInUse();
  const int owner = int(block->thread_number);
  std::atomic<intptr_t>& own_slot = ThreadWord(owner);
  // Step 1: no split without an idle thread, or when this node is stopped
  // or not its thread's current work.
  SpinLockAcquire(thread_pool.thread_pool_lock);
  bool any_idle = false;
  for (int k = 0; k < threads && !any_idle; k++)
    any_idle = k != owner && ThreadWord(k).load(std::memory_order_relaxed) == kThreadIdle;
  if (!any_idle || block->stop_flag.load(std::memory_order_relaxed) ||
      own_slot.load(std::memory_order_relaxed) != AsWord(block)) {
    SpinLockRelease(thread_pool.thread_pool_lock);
    return 0;
  }
  // Step 2: the owner joins its own split.
  own_slot.store(kThreadIdle, std::memory_order_relaxed);
  block->helper_count.store(0, std::memory_order_relaxed);
  // Step 3: a copy of the node for each idle thread, up to the group limit
  // (none at the root).
  int joined = 0;
  for (int k = 0; k < threads; k++) {
    if (joined >= thread_pool.split_rules.group_limit && block->split_ply != 1) {
      for (int rest = k; rest < threads; rest++) block->helpers[rest] = nullptr;
      break;
    }
    block->helpers[k] = nullptr;
    if (ThreadWord(k).load(std::memory_order_relaxed) != kThreadIdle) continue;
    SearchBlock* b = AllocateSplitBlock(block, k);
    if (!b) continue;
    block->helpers[k] = b;
    b->thread_number = k;
    b->parent_block = block;
    joined++;
  }
  block->helper_count.store(joined, std::memory_order_relaxed);
  // Step 4: the split's best value, bound and move start from the offer.
  block->split_best_value = block->split_value;
  block->split_shared_alpha.store(block->split_alpha, std::memory_order_relaxed);
  block->split_best_move = 0;
  // Step 5: nobody could join.
  if (joined == 0) {
    for (int k = 0; k < threads; k++) {
      if (!block->helpers[k]) continue;
      block->helpers[k]->in_use.store(0, std::memory_order_relaxed);
      thread_pool.blocks_in_use--;
      block->helpers[k] = nullptr;
    }
    block->helper_count.store(0, std::memory_order_relaxed);
    own_slot.store(AsWord(block), std::memory_order_relaxed);
    SpinLockRelease(thread_pool.thread_pool_lock);
    return 0;
  }
  // Step 6: post the copies. A slot that holds an order to end meanwhile
  // keeps it, and its copy is taken back.
  search.split_count.fetch_add(1, std::memory_order_relaxed);
  for (int k = 0; k < threads; k++) {
    SearchBlock* b = block->helpers[k];
    if (!b) continue;
    intptr_t idle = kThreadIdle;
    if (!ThreadWord(k).compare_exchange_strong(idle, AsWord(b), std::memory_order_acq_rel)) {
      b->in_use.store(0, std::memory_order_relaxed);
      thread_pool.blocks_in_use--;
      block->helpers[k] = nullptr;
      block->helper_count.fetch_sub(1, std::memory_order_relaxed);
    }
  }
  SpinLockRelease(thread_pool.thread_pool_lock);
  // Step 7: the owner works on its own split until every helper is back.
  HelperThreadLoop(owner, block);
  return 1;
}
