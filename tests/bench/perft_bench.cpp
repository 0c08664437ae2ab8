// Perft speed: every node generates its moves and makes and takes back each
// of them, so the leaves per second measure the generators and the make
// routines together.
#include <benchmark/benchmark.h>

#include "engine/perft.h"
#include "engine/settings.h"
#include "test_support.h"

namespace {

void PerftFrom(benchmark::State& state, const char* fen, int depth, uint64_t expected) {
  SearchBlock* block = FreshRootBlock();
  if (SetUpFen(block, fen) != 0) {
    state.SkipWithError("position refused");
    return;
  }
  block->ply_status[1] = block->ply_status[0];
  const int side = game.wtm;
  uint64_t leaves = 0;
  for (auto _ : state) {
    perft_total = 0;
    PerftCount(block, 1, depth, side);
    leaves += perft_total;
    if (perft_total != expected) {
      state.SkipWithError("wrong leaf count");
      return;
    }
  }
  state.counters["leaves"] = double(expected);
  state.counters["leaves/s"] = benchmark::Counter(double(leaves), benchmark::Counter::kIsRate);
}

void BM_PerftInitialDepth6(benchmark::State& state) {
  PerftFrom(state, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 6, 119060324);
}

void BM_PerftKiwipeteDepth5(benchmark::State& state) {
  PerftFrom(state, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 5, 193690690);
}

BENCHMARK(BM_PerftInitialDepth6)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PerftKiwipeteDepth5)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
