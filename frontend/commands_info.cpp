// Help and information commands: the move-path count of the move
// generator.
#include <cstdio>
#include <ctime>

#include "engine/perft.h"
#include "engine/print.h"
#include "frontend/arguments.h"
#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"
#include "frontend/settings.h"

namespace {

// The move lists of all plies share the block's move buffer; this depth
// keeps even the widest positions inside it and the per-ply arrays.
constexpr int kPerftMaxDepth = kMoveBufferSize / 256;
static_assert(kPerftMaxDepth < kMaxPly, "perft plies must stay inside the per-ply arrays");

// Waits for the processor clock to tick so that the timing starts on a
// clock edge.
clock_t NextClockTick() {
  clock_t start = clock();
  clock_t now;
  while ((now = clock()) == start) {
  }
  return now;
}

}  // namespace

// "perft <depth>": counts the legal move sequences of that length from the
// root position.
int CommandPerft(SearchBlock* block) {
  // Split again without '/', so that "perft 8/8/8" is no depth 8.
  SplitCommandBuffer(kFenDelimiters);
  if (input.token_count < 2) {
    printf("usage:  perftest <depth>\n");
    return kCommandDone;
  }
  // The whole text must be the depth: "perft 8/8/8/8/8/8/8/8" is no depth.
  int64_t depth;
  if (!ReadWholeInteger(input.tokens[1], 1, kPerftMaxDepth, &depth)) {
    LevelPrint(kPrintGeneral, "usage:  perft <maxply>\n");
    return kCommandDone;
  }
  clock_t start = NextClockTick();
  block->ply_status[1] = block->ply_status[0];
  block->list_end[0] = block->move_buffer;
  perft_total = 0;
  PerftCount(block, 1, int(depth), game.wtm);
  double seconds = double(clock() - start) / CLOCKS_PER_SEC;
  printf("total moves=%llu  time=%.2f\n", static_cast<unsigned long long>(perft_total), seconds);
  return kCommandDone;
}
