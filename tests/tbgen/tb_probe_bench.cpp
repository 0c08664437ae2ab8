// Probe speed through the block cache and the decoder's throughput, on the
// generated tables: tb_probe_bench PLAIN_DIRECTORY COMPRESSED_DIRECTORY.
// Cached probes read entries of blocks already in a large cache; uncached
// probes go through a cache of one block per thread, so each one reads or
// decodes a block.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tablebase/block_cache.h"
#include "tablebase/catalog.h"
#include "tablebase/compressed_format.h"
#include "tablebase/probe.h"
#include "tablebase/registration.h"
#include "tb_compress.h"

namespace {

// These names serve both as catalog keys and as file name stems. The random pick in
// ProbesPerSecond takes its remainder by 8, so that number must change along with the length of
// this list.
const char* kRows[] = {"kqk", "krk", "kbbk", "kbnk", "kqkr", "krkn", "kqkq", "krkr"};

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Returns the combined rate of all threads by wall clock. Starting and joining the threads, the
// random draws and the catalog lookups fall inside the timed span. With warm_subset, a side of
// more than 524288 entries (64 * 8192) is probed only below that index, and a smaller side over
// its whole range.
double ProbesPerSecond(int threads, int per_thread, bool warm_subset) {
  std::vector<std::thread> pool;
  double start = Seconds();
  for (int t = 0; t < threads; t++)
    pool.emplace_back([=] {
      // Fixed seeds make runs repeatable: the single-threaded warming pass draws the same probes
      // as the single-threaded cached run after it.
      std::mt19937_64 rng(t + 1);
      // Writing each value to a volatile keeps the compiler from discarding the reads.
      volatile int32_t sink = 0;
      for (int k = 0; k < per_thread; k++) {
        int row = FindCatalogRow(kRows[rng() % 8]);
        int side = int(rng() % 2);
        uint64_t count = TablebaseCatalog[row].entry_count[side];
        // The cached run keeps to the first 64 blocks of each side.
        uint64_t index = rng() % (warm_subset && count > 64 * 8192 ? 64 * 8192 : count);
        sink = sink + ReadTableValue(row, side, index);
      }
    });
  for (std::thread& t : pool) t.join();
  return double(threads) * per_thread / (Seconds() - start);
}

// Times the decoder alone, without the block cache or ReadTableValue. Files that can't be read are
// left out.
void DecoderThroughput(const std::string& dir) {
  uint64_t bytes = 0;
  double spent = 0;
  for (const char* name : kRows)
    for (const char* side : {".nbw.emd", ".nbb.emd"}) {
      std::vector<uint8_t> file;
      if (!tbgen::ReadFileBytes(dir + "/" + name + side, file)) continue;
      // Wrapping the loaded bytes as a stream lets the ordinary header and block readers run
      // without disk access in the timed loop.
      FILE* f = fmemopen(file.data(), file.size(), "rb");
      CompressedPartIndex* index = nullptr;
      if (LoadCompressedHeader(&index, f) != 0) continue;
      DecoderState* state = nullptr;
      NewDecoderState(&state);
      static uint8_t output[kDecodedBlockBytes + kOutputSlack];
      double start = Seconds();
      for (int round = 0; round < 5; round++)
        for (int b = 0; b < index->block_count; b++) {
          // One state and one output buffer serve every block, so the state is reset before each
          // decode.
          ResetDecoderState(state, output);
          if (FetchCompressedBlock(state, index, f, b) || FinishBlockDecode(state, index)) continue;
          // Counts decoded bytes, not stored ones, so the printed rate is that of the output.
          bytes += uint64_t(state->expected_size);
        }
      spent += Seconds() - start;
      delete state;
      FreeCompressedIndex(index);
      std::fclose(f);
    }
  std::printf("decoder (blocks read from memory and decoded): %.0f MB/s\n", bytes / spent / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tb_probe_bench PLAIN_DIRECTORY COMPRESSED_DIRECTORY\n");
    return 1;
  }
  std::vector<uint8_t> memory(size_t(256) << 20);
  for (int d = 1; d <= 2; d++) {
    const char* kind = d == 1 ? "plain" : "compressed";
    if (SetUpTablebases(argv[d]) == 0) {
      std::fprintf(stderr, "no tables in %s\n", argv[d]);
      return 1;
    }
    AssignCacheMemory(memory.data(), memory.size());
    ProbesPerSecond(1, 2000000, true);  // warm the cache
    for (int threads : {1, 8})
      std::printf("%s, cached, %d thread%s: %.2f M probes/s\n", kind, threads, threads > 1 ? "s" : "",
                  ProbesPerSecond(threads, 2000000, true) / 1e6);
    for (int threads : {1, 8}) {
      // Reuses the front of the same memory: with 8 threads the cache gets room for eight blocks.
      // The next directory's pass assigns the full 256 MiB again.
      AssignCacheMemory(memory.data(),
                        uint64_t(threads) * (sizeof(CacheBlockDescriptor) + kCacheBufferBytes));
      std::printf("%s, uncached, %d thread%s: %.0f probes/s\n", kind, threads, threads > 1 ? "s" : "",
                  ProbesPerSecond(threads, 20000, false));
    }
  }
  DecoderThroughput(argv[2]);
  return 0;
}
