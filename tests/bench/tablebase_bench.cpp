// Speed of the index functions: index computations over a fixed set of
// random legal positions of one side of a three-, four-, five- and six-man
// table, and the memory the enumeration tables take.
#include <benchmark/benchmark.h>

#include <cinttypes>
#include <cstdio>
#include <random>
#include <vector>

#include "tablebase_positions.h"

namespace {

// Legal positions are drawn and turned into per-colour square lists before timing starts, so the
// timed loop holds little beyond an indirect index call and a sum. IndexSpeed picks the index
// function by table row and side, then cycles through the lists that Samples prepared.
struct Sample {
  int32_t lists[2][16];
  int32_t ep;
};

std::vector<Sample> Samples(int row, int side, bool with_ep) {
  InitTablebaseCatalog();
  const tbtest::RowMen m = tbtest::MenOfRow(row);
  // The fixed seed gives the same positions on each call, so repeated runs of one benchmark stay
  // comparable.
  std::mt19937_64 rng(7);
  std::vector<Sample> samples(4096);
  for (Sample& s : samples) {
    int squares[tbgen::kMaxMen], ep;
    tbtest::RandomPosition(m, side, rng, squares, &ep, with_ep);
    s = Sample{};
    // Counts men already placed per colour and kind, so a second man of the same kind lands at
    // SlotBase(k) + 1 instead of overwriting the first.
    int used[2][7] = {};
    for (int i = 0; i < m.count; i++) {
      int c = m.men[i].colour, k = m.men[i].kind;
      if (k == tbgen::kK)
        s.lists[c][kKingSlot] = squares[i];
      else
        s.lists[c][SlotBase(k) + used[c][k]++] = squares[i];
    }
    s.ep = ep;
  }
  return samples;
}

void IndexSpeed(benchmark::State& state, const char* name, int side, bool with_ep) {
  const int row = FindCatalogRow(name);
  const std::vector<Sample> samples = Samples(row, side, with_ep);
  const TablebaseIndexFunction f = TablebaseCatalog[row].index_function[side];
  size_t i = 0;
  uint64_t sum = 0;
  for (auto _ : state) {
    // The mask must stay one below the sample count, a power of two: call 4096 wraps to sample 0.
    const Sample& s = samples[i++ & 4095];
    sum += f(s.lists[0], s.lists[1], s.ep, 0);
  }
  // Without a use of the sum, the compiler could drop the calculations being timed.
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(int64_t(state.iterations()));
}

BENCHMARK_CAPTURE(IndexSpeed, krk_white, "krk", 0, false);
BENCHMARK_CAPTURE(IndexSpeed, kpk_black, "kpk", 1, false);
BENCHMARK_CAPTURE(IndexSpeed, kbnk_black, "kbnk", 1, false);
BENCHMARK_CAPTURE(IndexSpeed, kpkp_white, "kpkp", 0, false);
// En passant needs a pawn on each side, as kpkp and kbnpkp have.
BENCHMARK_CAPTURE(IndexSpeed, kpkp_white_en_passant, "kpkp", 0, true);
BENCHMARK_CAPTURE(IndexSpeed, krpkr_black, "krpkr", 1, false);
BENCHMARK_CAPTURE(IndexSpeed, kqrbk_white, "kqrbk", 0, false);
BENCHMARK_CAPTURE(IndexSpeed, kbnpkp_black_en_passant, "kbnpkp", 1, true);
BENCHMARK_CAPTURE(IndexSpeed, krbknp_white, "krbknp", 0, false);

}  // namespace

int main(int argc, char** argv) {
  // Must come before the printout, which reads the totals in placement.
  InitTablebaseCatalog();
  std::printf("enumeration tables: %" PRId64 " blocks, %" PRId64 " bytes (and %zu bytes of line tables)\n",
              placement.allocations, placement.bytes, sizeof placement.between + sizeof placement.line_kind);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
