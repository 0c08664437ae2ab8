// The progress line of the root search: which root move is searched, how
// far the search has come and how fast it runs. Printed on standard output
// only, ending in a carriage return so that the next line overwrites it.
#include <cstdio>

#include "engine/driver.h"
#include "engine/print.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "engine/threads.h"
#include "engine/timecontrol.h"

namespace {
constexpr int kProgressInterval = 1500;
}  // namespace

// The head of the progress line: depth, time and "n/m" text, with the move
// number. Printed on standard output only.
int PrintProgressHead(const SearchBlock* block, int elapsed) {
  int width = printf(modes.pondering ? "               %2i   %s%7s?  " : "               %2i   %s%7s*  ",
                     search.deepening_depth, FormatCentiseconds(unsigned(elapsed > 0 ? elapsed : 0)),
                     block->root_progress_text);
  if ((settings.display_mask & kPrintMoves) && (settings.display_mask & kPrintMoveNumbers)) {
    width += printf("%d. ", game.move_number);
    if (!game.program_side) width += printf("... ");
  }
  return width;
}

void PrintProgressLineIfDue(SearchBlock* block) {
  const int elapsed = WallClockCentiseconds() - search.search_begin_time;
  const SearchBlock* root = RootBlock() ? RootBlock() : block;
  if (root->node_count.load(std::memory_order_relaxed) <= uint64_t(settings.noise_level) ||
      !(settings.display_mask & kPrintMoves) || elapsed <= search.progress_display_time)
    return;
  SpinLockAcquire(thread_pool.console_lock);
  if (elapsed <= search.progress_display_time) {  // another thread printed it meanwhile
    SpinLockRelease(thread_pool.console_lock);
    return;
  }
  int width = PrintProgressHead(block, elapsed);
  width += printf("%s(%snps)             \r", block->root_move_san,
                  FormatNodeCount(uint64_t(search.nodes_per_second)));
  NoteProgressLineShown(width - 1);
  search.progress_display_time = (elapsed / kProgressInterval + 1) * kProgressInterval;
  fflush(stdout);
  SpinLockRelease(thread_pool.console_lock);
}
