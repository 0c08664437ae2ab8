// The clock and input looks of a running search. Every thread counts its
// own nodes down and looks at the clock when the count runs out; the main
// thread then also looks at pending input. Helper threads never read it.
#include <algorithm>

#include "engine/hooks.h"
#include "engine/search.h"
#include "engine/search_lines.h"
#include "engine/search_state.h"
#include "engine/timecontrol.h"

void PollInputDuringSearch(SearchBlock* block, int ply) {
  if (block->thread_number != 0) return;
  if (engine_hooks.input_pending()) engine_hooks.handle_input_while_searching(ply);
}

bool PollClockAndInput(SearchBlock* block, int ply) {
  block->node_countdown = std::max(1, search.nodes_between_checks);
  if (ShouldStopSearch(block, 0)) {
    search.time_abort.store(1, std::memory_order_relaxed);
    search.stop_search_now.store(1, std::memory_order_relaxed);
    return true;
  }
  if (block->thread_number == 0) PollInputDuringSearch(block, ply);
  return SearchStopped(block);
}
