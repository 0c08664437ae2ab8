// Probes from eight threads at once through a cache of a few blocks, on
// tables written here (bytes shaped like a table's, plain and compressed),
// so that the ThreadSanitizer build runs it without the generated files:
// every value found is the file's, whatever the threads evict meanwhile.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../tbgen/tb_compress.h"
#include "tablebase/block_cache.h"
#include "tablebase/catalog.h"
#include "tablebase/probe.h"
#include "tablebase/registration.h"

namespace {

// Makes runs of equal bytes with some noise, repeatable for a given seed. About one byte in 23
// starts a new value, either 127 or a number from -30 to 29, and about one in 29 is replaced by an
// arbitrary byte without ending the run.
std::vector<uint8_t> TableBytes(uint64_t n, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(n);
  uint8_t value = 0;
  for (uint8_t& b : bytes) {
    uint32_t r = random();
    if (r % 23 == 0) value = uint8_t(r >> 8) % 9 == 0 ? 127 : uint8_t(int8_t(int(r >> 16) % 60 - 30));
    b = (r >> 24) % 29 == 0 ? uint8_t(r >> 12) : value;
  }
  return bytes;
}

// The plain pass must come first: it fills tables, and the packed pass compresses those same
// bytes, so both are checked against one set of expected values.
TEST(TablebaseThreads, EightThreadsOnATinyCache) {
  InitTablebaseCatalog();
  char name[] = "/tmp/zabrel_tbt_XXXXXX";
  const std::string dir = mkdtemp(name);
  const char* rows[] = {"krk", "kqk", "kbbk", "kqkr"};
  std::vector<uint8_t> tables[4][2];
  for (int packed = 0; packed < 2; packed++) {
    const std::string here = dir + (packed ? "/packed" : "/plain");
    ASSERT_EQ(system(("mkdir -p " + here).c_str()), 0);
    for (int i = 0; i < 4; i++) {
      const TablebaseCatalogRow& row = TablebaseCatalog[FindCatalogRow(rows[i])];
      for (int side = 0; side < 2; side++) {
        if (!packed) tables[i][side] = TableBytes(row.entry_count[side], uint32_t(10 * i + side + 1));
        std::string path = here + "/" + rows[i] + (side ? ".nbb" : ".nbw");
        if (packed) {
          std::vector<uint8_t> file = tbgen::CompressTable(tables[i][side]);
          ASSERT_FALSE(file.empty());
          ASSERT_TRUE(tbgen::WriteFileBytes(path + ".emd", file));
        } else {
          ASSERT_TRUE(tbgen::WriteFileBytes(path, tables[i][side]));
        }
      }
    }
    ASSERT_EQ(SetUpTablebases(here.c_str()), 4);
    // Room for 16 blocks with their descriptors, shared by eight threads, so that blocks have to
    // be replaced all the time.
    std::vector<uint8_t> memory(16 * (sizeof(CacheBlockDescriptor) + kCacheBufferBytes));
    ASSERT_TRUE(AssignCacheMemory(memory.data(), memory.size()));
    std::atomic<int> wrong{0}, found{0};
    auto work = [&](int seed) {
      std::mt19937_64 rng(seed);
      for (int k = 0; k < 4000; k++) {
        int i = int(rng() % 4), side = int(rng() % 2);
        const std::vector<uint8_t>& bytes = tables[i][side];
        uint64_t index = rng() % bytes.size();
        int32_t v = ReadTableValue(FindCatalogRow(rows[i]), side, index);
        // A missing value is excused only where the byte is not 127. For 127 the result is still
        // compared with MapTableByte.
        if (v == kNoTableValue && bytes[index] != 127) continue;  // every block in use
        found++;
        if (v != MapTableByte(int8_t(bytes[index]))) wrong++;
      }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; t++) threads.emplace_back(work, t + 1);
    // All threads must be done before the counters are judged and the locals they hold by
    // reference go away.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0) << here;
    // At least a quarter of the 32000 probes must succeed, or a run that skipped nearly everything
    // would pass.
    EXPECT_GT(found.load(), 8 * 4000 / 4) << here;
    for (const char* r : rows) EXPECT_TRUE(IsTablePartPresent(FindCatalogRow(r), 0, 0)) << r;
    // The buffer dies at the end of this pass, so the cache is detached from it first.
    AssignCacheMemory(nullptr, 0);
    SetUpTablebases(nullptr);
  }
  ASSERT_EQ(system(("rm -rf " + dir).c_str()), 0);
}

}  // namespace
