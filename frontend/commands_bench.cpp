// The "bench" command: six fixed positions searched to fixed depths on
// empty tables and without books, so that the node count of one build is
// the same on every run and the speed is comparable between builds.
#include <cstdio>

#include "book/book.h"
#include "engine/driver.h"
#include "engine/hash_tables.h"
#include "engine/position.h"
#include "engine/print.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "engine/timecontrol.h"
#include "frontend/commands.h"
#include "frontend/game_flow.h"
#include "frontend/input.h"

namespace {

struct BenchPosition {
  const char* fen;
  int depth;
};

constexpr BenchPosition kBenchPositions[] = {
    {"3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w", 19},
    {"rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq", 19},
    {"4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w", 22},
    {"r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b", 19},
    {"2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1 b", 20},
    {"r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1 b kq", 19},
};

constexpr int kBenchMoveTime = 90000;  // centiseconds; the depths end each search

}  // namespace

void CommandBench(SearchBlock* block, int adjustment) {
  // Step 1: remember what the bench changes.
  const int saved_move_time = clocks.fixed_move_time;
  const int saved_depth_limit = clocks.depth_limit;
  const int saved_display_mask = settings.display_mask;
  FILE* const saved_book = book_options.book_bin_stream;
  FILE* const saved_selection_book = book_options.selection_book_stream;
  clocks.fixed_move_time = kBenchMoveTime;
  settings.display_mask = kPrintTime;
  book_options.book_bin_stream = nullptr;
  book_options.selection_book_stream = nullptr;

  if (adjustment == 0)
    LevelPrint(kPrintAlways, "Running benchmark. . .\n");
  else
    LevelPrint(kPrintAlways, "Running benchmark %d. . .\n", adjustment);

  // Step 2: each position from empty tables, with no previous line.
  uint64_t total_nodes = 0;
  int64_t total_time = 0;
  for (const BenchPosition& position : kBenchPositions) {
    printf(".");
    fflush(stdout);
    ParseFenText(block, position.fen, 0);
    WipeHashTables();
    const SearchLimits limits = {position.depth + adjustment, clocks.node_limit, clocks.fixed_move_time};
    SearchRequest request;
    request.wtm = game.wtm;
    request.previous_line = PreviousLine::kForgotten;
    request.own_search = OwnSearch::kOwn;
    request.limits = &limits;
    SearchDriver(request);
    total_nodes += block->node_count.load(std::memory_order_relaxed);
    total_time += search.own_clock_end_time - search.own_clock_begin_time;
  }

  // Step 3: the totals.
  printf("\n");
  const int64_t time = total_time > 0 ? total_time : 1;
  LevelPrint(kPrintAlways, "Total nodes: %llu\n", (unsigned long long)total_nodes);
  LevelPrint(kPrintAlways, "Raw nodes per second: %d\n", int(total_nodes * 100 / uint64_t(time)));
  LevelPrint(kPrintAlways, "Total elapsed time: %.2f\n", double(total_time) / 100.0);

  // Step 4: restore.
  settings.test_exit_count = 99;
  SetInputStream(nullptr);
  clocks.fixed_move_time = saved_move_time;
  clocks.depth_limit = saved_depth_limit;
  settings.display_mask = saved_display_mask;
  book_options.book_bin_stream = saved_book;
  book_options.selection_book_stream = saved_selection_book;
  ResetForNextGame(0);
}
