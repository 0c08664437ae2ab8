// Help and information commands: the summary of the settings, and the
// move-path count and speed of the move generator.
#include <cstdio>
#include <ctime>

#include "book/book.h"
#include "engine/hash_tables.h"
#include "engine/makemove.h"
#include "engine/movegen.h"
#include "engine/perft.h"
#include "engine/print.h"
#include "engine/settings.h"
#include "frontend/arguments.h"
#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"
#include "frontend/startup.h"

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

double SecondsSince(clock_t start) {
  clock_t now = clock();
  return double(now - start) / CLOCKS_PER_SEC;
}

void PrintRate(const char* what, int64_t moves, double seconds) {
  printf("%s %lld moves, time=%.2f seconds\n", what, (long long)moves, seconds);
  printf("%s %lld moves per second\n", what, (long long)(seconds > 0 ? double(moves) / seconds : 0.0));
}

constexpr int kPerfRepeats = 4000000;

}  // namespace

PerfCounts MeasureMoveGeneration(SearchBlock* block, int repeats) {
  PerfCounts counts;
  PackedMove moves[kMaxMovesPerPosition];
  const int side = game.wtm;
  clock_t start = NextClockTick();
  for (int i = 0; i < repeats; i++) {
    PackedMove* end = ListCaptures(block, 0, side, moves);
    end = ListQuietMoves(block, 0, side, end);
    counts.generated += end - moves;
  }
  counts.generate_seconds = SecondsSince(start);
  start = NextClockTick();
  for (int i = 0; i < repeats; i++) {
    PackedMove* end = ListCaptures(block, 0, side, moves);
    end = ListQuietMoves(block, 0, side, end);
    for (const PackedMove* m = moves; m < end; m++) {
      PlayMoveAtPly(block, 0, *m, side);
      TakeBackMove(block, 0, *m, side);
    }
    counts.made += end - moves;
  }
  counts.make_seconds = SecondsSince(start);
  return counts;
}

// "perf": the speed of generating, and of generating, making and taking
// back, the moves of the root position.
int CommandPerf(SearchBlock* block) {
  PerfCounts counts = MeasureMoveGeneration(block, kPerfRepeats);
  PrintRate("generated", counts.generated, counts.generate_seconds);
  PrintRate("generated/made/unmade", counts.made, counts.make_seconds);
  return kCommandDone;
}

// "info": the version, the threads, the table sizes, the time control and
// the book weights.
int CommandInfo(SearchBlock*) {
  LevelPrint(kPrintGeneral, "Zabrel version %s\n", kVersionText);
  LevelPrint(kPrintGeneral, "number of threads =         %2d\n", settings.smpmt_threads);
  LevelPrint(kPrintGeneral, "hash table memory =      %5s\n",
             FormatSize(uint64_t(tables.transposition_entries) * kTranspositionEntryBytes, 1));
  LevelPrint(kPrintGeneral, "pawn hash table memory = %5s\n",
             FormatSize(uint64_t(tables.pawn_table_entries) * kPawnEntryBytes, 1));
  LevelPrint(kPrintGeneral, "EGTB cache memory =      %5s\n",
             FormatSize(uint64_t(settings.egtb_cache_size), 1));
  const int primary_seconds = clocks.primary_control_time / 100;
  const int secondary_seconds = clocks.secondary_control_time / 100;
  switch (clocks.sudden_death_state) {
    case 0:
      LevelPrint(kPrintGeneral, "%d moves/%d minutes %d seconds primary time control\n",
                 clocks.primary_control_moves, primary_seconds / 60, primary_seconds % 60);
      LevelPrint(kPrintGeneral, "%d moves/%d minutes %d seconds secondary time control\n",
                 clocks.secondary_control_moves, secondary_seconds / 60, secondary_seconds % 60);
      break;
    case 1:
      LevelPrint(kPrintGeneral, " game/%d minutes primary time control\n", primary_seconds / 60);
      break;
    default:
      LevelPrint(kPrintGeneral, "%d moves/%d minutes primary time control\n", clocks.primary_control_moves,
                 primary_seconds / 60);
      LevelPrint(kPrintGeneral, "game/%d minutes secondary time control\n", secondary_seconds / 60);
      break;
  }
  if (clocks.increment) LevelPrint(kPrintGeneral, "increment %d seconds.\n", clocks.increment / 100);
  LevelPrint(kPrintGeneral, "book frequency (freq)..............%4.2f\n", double(book_options.bookw_freq));
  LevelPrint(kPrintGeneral, "book static evaluation (eval)......%4.2f\n", double(book_options.bookw_eval));
  LevelPrint(kPrintGeneral, "book learning (learn)..............%4.2f\n", double(book_options.bookw_learn));
  return kCommandDone;
}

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
