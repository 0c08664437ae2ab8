// Speed of the static evaluation over a fixed set of positions: the full
// evaluation (a window no lazy exit can leave) and the first lazy exit.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/hash_tables.h"
#include "engine/position.h"
#include "engine/settings.h"
#include "eval/eval.h"
#include "eval/pawn_entry.h"

namespace {

struct Sample {
  BoardPosition position;
  PlyStatus status;
  int wtm;
};

// The first positions of the benchmark suite, set up once.
const std::vector<Sample>& Samples() {
  static std::vector<Sample> samples = [] {
    BuildBoardTables();
    BuildKingSafetyTable();
    tables.pawn_table_entries = 16384;
    tables.pawn_table_base = static_cast<PawnStructureEntry*>(
        std::aligned_alloc(32, tables.pawn_table_entries * sizeof(PawnStructureEntry)));
    WipePawnTable();
    std::vector<Sample> out;
    auto block = std::make_unique<SearchBlock>();
    std::ifstream in(std::string(ZABREL_TESTDATA) + "/epd/benchmark.epd");
    for (std::string line; out.size() < 300 && std::getline(in, line);) {
      std::istringstream words(line);
      std::string f[4];
      if (!(words >> f[0] >> f[1] >> f[2] >> f[3])) continue;
      if (ParseFenText(block.get(), (f[0] + " " + f[1] + " " + f[2] + " " + f[3]).c_str(), 0) !=
          kSetUpAccepted)
        continue;
      out.push_back({block->position, block->ply_status[0], game.wtm});
    }
    return out;
  }();
  return samples;
}

void Load(SearchBlock* block, const Sample& s) {
  block->position = s.position;
  block->ply_status[0] = block->ply_status[1] = s.status;
}

// Evaluates the samples in turn with the window `window` gives for each.
template <typename Window>
void EvaluateSamples(benchmark::State& state, Window window) {
  const auto& samples = Samples();
  auto block = std::make_unique<SearchBlock>();
  size_t i = 0;
  for (auto _ : state) {
    const Sample& s = samples[i];
    Load(block.get(), s);
    auto [alpha, beta] = window(s);
    benchmark::DoNotOptimize(StaticScore(block.get(), 1, s.wtm, alpha, beta));
    if (++i == samples.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

// A window no lazy exit can leave: the whole evaluation.
void BM_StaticScoreFull(benchmark::State& state) {
  EvaluateSamples(state, [](const Sample&) { return std::pair{-99999, 99999}; });
}
BENCHMARK(BM_StaticScoreFull);

// A window far above the material: the first lazy exit.
void BM_StaticScoreLazyExit(benchmark::State& state) {
  EvaluateSamples(state, [](const Sample& s) {
    int material = s.wtm ? s.position.material : -s.position.material;
    return std::pair{material + 1000, material + 1001};
  });
}
BENCHMARK(BM_StaticScoreLazyExit);

// The cost of setting up a sample alone, to subtract from the two above.
void BM_LoadSampleOnly(benchmark::State& state) {
  const auto& samples = Samples();
  auto block = std::make_unique<SearchBlock>();
  size_t i = 0;
  for (auto _ : state) {
    Load(block.get(), samples[i]);
    benchmark::DoNotOptimize(block->position.material);
    if (++i == samples.size()) i = 0;
  }
}
BENCHMARK(BM_LoadSampleOnly);

}  // namespace

BENCHMARK_MAIN();
