// Input during a search: the main thread's node countdown looks at pending
// input; helper threads never read it.
#include "engine/search.h"
#include "frontend/search_input.h"

void PollInputDuringSearch(SearchBlock* block, int ply) {
  if (block->thread_number != 0) return;
  if (InputPending()) HandleInputWhileSearching(ply);
}
