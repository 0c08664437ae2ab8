// The table-size commands: the sizes and masks they give, the sizes they
// refuse, a size the system cannot give, and the adaptive sizing.
#include <gtest/gtest.h>

#include <string>

#include "command_capture.h"
#include "engine/hash_tables.h"
#include "engine/settings.h"
#include "engine/threads.h"
#include "engine/tt.h"
#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"
#include "test_support.h"

namespace {

bool Contains(const std::string& text, const char* piece) { return text.find(piece) != std::string::npos; }

class TableCommands : public testing::Test {
 protected:
  void SetUp() override {
    PrepareSearchForTests();
    settings.xboard_mode = 0;
    settings.display_mask = 0xcff;
  }
  void TearDown() override {
    ResizeHashTable(HashTable::kTransposition, 524288);
    ResizeHashTable(HashTable::kPath, 32768);
    ResizeHashTable(HashTable::kPawn, 16384);
    settings = Settings();
    clocks = Clocks();
  }
};

TEST_F(TableCommands, SizesGiveTheirEntryCountsAndMasks) {
  struct Case {
    const char* line;
    uint64_t transposition, path, path_mask, pawn;
    const char* report;
  };
  const Case cases[] = {
      {"hash 100K", 4096, 32768, 2047, 16384, "hash table memory = 64K bytes (4K entries).\n"},
      {"hash 3M", 131072, 32768, 2047, 16384, "hash table memory = 2M bytes (128K entries).\n"},
      {"hash 60K", 524288, 32768, 2047, 16384, "ERROR.  Minimum hash table size is 64K bytes.\n"},
      {"hashp 1M", 524288, 32768, 2047, 32768, "pawn hash table memory = 1M bytes (32K entries).\n"},
      {"hashp 15K", 524288, 32768, 2047, 16384, "ERROR.  Minimum pawn hash table size is 16K bytes.\n"},
      // 1048576 / 280 = 3744, whose largest power of two is 2048.
      {"phash 1M", 524288, 2048, 127, 16384, "hash path table memory = 560K bytes (2K entries).\n"},
      {"phash 63K", 524288, 32768, 2047, 16384, "ERROR.  Minimum phash table size is 64K bytes.\n"},
      {"hash", 524288, 32768, 2047, 16384, "hash table memory = 8M bytes (512K entries).\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string out = RunLine(c.line);
    EXPECT_TRUE(Contains(out, c.report)) << out;
    EXPECT_EQ(uint64_t(tables.transposition_entries), c.transposition);
    EXPECT_EQ(uint64_t(tables.transposition_bucket_mask), c.transposition / 4 - 1);
    EXPECT_EQ(uint64_t(tables.pv_path_entries), c.path);
    EXPECT_EQ(uint64_t(tables.pv_path_group_mask), c.path_mask);
    EXPECT_EQ(uint64_t(tables.pawn_table_entries), c.pawn);
    TearDown();
  }
}

// Sizes that are not a number with K or M are refused by name, the table
// and the interface's memory option left as they were.
TEST_F(TableCommands, SizesNotUnderstoodAreRefused) {
  const char* lines[] = {"hash 3G",  "hash abc",   "hash 64KB", "hash 1.5M",     "hash K",
                         "hashp 2G", "hashp 16K!", "phash 1e6", "phash 0x100000"};
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    const std::string argument = std::string(line).substr(std::string(line).find(' ') + 1);
    std::string out = RunLine(line);
    EXPECT_EQ(out, "ERROR.  size \"" + argument +
                       "\" not understood (a number of bytes; K and M are the suffixes).\n");
    EXPECT_EQ(uint64_t(tables.transposition_entries), 524288u);
    EXPECT_EQ(uint64_t(tables.pawn_table_entries), 16384u);
    EXPECT_EQ(uint64_t(tables.pv_path_entries), 32768u);
    EXPECT_EQ(settings.feature_memory, 1);
  }
  // Each suffix alone and both, in either case, still read.
  const struct {
    const char* line;
    uint64_t entries;
  } sizes[] = {{"hash 128k", 8192}, {"hash 1m", 65536}, {"hash 2M", 131072}, {"hash 64K", 4096}};
  for (const auto& c : sizes) {
    RunLine(c.line);
    EXPECT_EQ(uint64_t(tables.transposition_entries), c.entries) << c.line;
  }
}

// "adaptive" refuses a minimum above its maximum, or a size it does not
// understand, and then changes nothing.
TEST_F(TableCommands, AdaptiveRefusesBoundsOutOfOrder) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"adaptive 1M 256M 64K 16K 8M", "ERROR.  adaptive minimum hsize is above its maximum.\n"},
      {"adaptive 1M 64K 256M 8M 16K", "ERROR.  adaptive minimum psize is above its maximum.\n"},
      {"adaptive 1M 64K 3G 16K 8M",
       "ERROR.  size \"3G\" not understood (a number of bytes; K and M are the suffixes).\n"},
      {"adaptive fast 64K 256M 16K 8M",
       "ERROR.  size \"fast\" not understood (a number of bytes; K and M are the suffixes).\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunLine(c.line), c.message) << c.line;
    EXPECT_EQ(settings.adaptive_nps, 0) << c.line;
    EXPECT_EQ(settings.adaptive_hash_min, 0) << c.line;
    EXPECT_EQ(settings.adaptive_hash_max, 0) << c.line;
    EXPECT_EQ(settings.adaptive_hashp_min, 0) << c.line;
    EXPECT_EQ(settings.adaptive_hashp_max, 0) << c.line;
  }
  // Equal bounds are in order.
  std::string out = RunLine("adaptive 1M 1M 1M 16K 16K");
  EXPECT_TRUE(Contains(out, "adaptive maximum hsize =  1M\n")) << out;
  EXPECT_EQ(settings.adaptive_hash_min, 1048576);
  EXPECT_EQ(settings.adaptive_hashp_max, 16384);
}

TEST_F(TableCommands, MemoryRunsHashAndHashp) {
  std::string out = RunLine("memory 96");
  EXPECT_EQ(uint64_t(tables.transposition_entries), 64u * 1048576 / 16);
  EXPECT_EQ(uint64_t(tables.pawn_table_entries), 32u * 1048576 / 32);
  EXPECT_TRUE(Contains(out, "hash table memory = 64M bytes (4M entries).\n")) << out;
  EXPECT_TRUE(Contains(out, "pawn hash table memory = 32M bytes (1M entries).\n")) << out;
  // The interface's own sizing leaves its memory option on.
  EXPECT_EQ(settings.feature_memory, 1);
  EXPECT_FALSE(Contains(out, "Warning--")) << out;
  TearDown();
  RunLine("memory 64");
  EXPECT_EQ(uint64_t(tables.transposition_entries), 64u * 1048576 / 16);
  EXPECT_EQ(uint64_t(tables.pawn_table_entries), 16384u);
}

TEST_F(TableCommands, HashByHandTurnsTheMemoryOptionOff) {
  std::string out = RunLine("hash 1M");
  EXPECT_EQ(settings.feature_memory, 0);
  EXPECT_TRUE(Contains(out, "Warning--  xboard 'memory' option disabled\n")) << out;
}

// "memory 4096" is what interfaces send for 4 GiB: the whole of it goes to
// the transposition table on x86-64; the 32-bit program takes what it can
// address, and no size wraps around to a small one.
TEST_F(TableCommands, FourGigabytesOfMemory) {
  int64_t hash = 0, pawn = 0;
  SplitMemoryTotal(4096, &hash, &pawn);
  if (sizeof(TableSize) == 8) {
    EXPECT_EQ(hash, 4096);
    EXPECT_EQ(pawn, 0);
  } else {
    EXPECT_EQ(hash, 1024);
    EXPECT_EQ(pawn, 512);
  }
  EXPECT_EQ(LargestPowerOfTwoAtMost(int64_t(4096) * 1048576), int64_t(1) << 32);
  EXPECT_EQ(LargestPowerOfTwoAtMost(int64_t(4096) * 1048576 - 1), int64_t(1) << 31);
  EXPECT_EQ(LargestPowerOfTwoAtMost(0), 0);
}

// A size the system cannot give is reported; the old table stays and the
// search keeps using it.
TEST_F(TableCommands, AnImpossibleSizeKeepsTheOldTable) {
  // The 32-bit program holds every size below 4 GiB, which it may get.
  if (sizeof(TableSize) < 8) GTEST_SKIP() << "no size is certain to fail in a 32-bit program";
  RunLine("hash 1M");
  TranspositionEntry* before = tables.transposition_base;
  std::string out = RunLine("hash 999999999999M");
  EXPECT_TRUE(Contains(out, "AlignedRemalloc() failed, not enough memory.\n")) << out;
  EXPECT_EQ(uint64_t(tables.transposition_entries), 65536u);
  EXPECT_EQ(tables.transposition_base, before);
  EXPECT_TRUE(Contains(out, "hash table memory = 1M bytes (64K entries).\n")) << out;
}

TEST(AdaptiveSizing, WorkedCases) {
  struct Case {
    int64_t seconds, nps, hash_min, hash_max, pawn_min, pawn_max;
    int64_t optimal, hash, pawn;
  };
  const Case cases[] = {
      // 10 s at 1M nodes per second: 10000000 / 16 x 32 = 20000000 bytes,
      // halfway between 4000000 and 36000000, so the pawn table is halfway
      // between its bounds too.
      {10, 1000000, 4000000, 36000000, 1000000, 3000000, 20000000, 20000000, 2000000},
      // Below the minimum: raised to it; the pawn table stays at its own.
      {1, 100000, 4000000, 36000000, 1000000, 3000000, 200000, 4000000, 1000000},
      // Above the maximum: lowered to it, the pawn table at its maximum.
      {100, 1000000, 4000000, 36000000, 1000000, 3000000, 200000000, 36000000, 3000000},
      // Equal bounds: no division by zero, the pawn table at its minimum.
      {10, 1000000, 8000000, 8000000, 1000000, 3000000, 20000000, 8000000, 1000000},
      // A product beyond 64 bits saturates instead of wrapping around.
      {int64_t(1) << 40, int64_t(1) << 40, 4000000, 36000000, 1000000, 3000000, INT64_MAX, 36000000, 3000000},
  };
  for (const Case& c : cases) {
    AdaptiveSizes s = ComputeAdaptiveSizes(c.seconds, c.nps, c.hash_min, c.hash_max, c.pawn_min, c.pawn_max);
    EXPECT_EQ(s.optimal, c.optimal) << c.seconds;
    EXPECT_EQ(s.hash, c.hash) << c.seconds;
    EXPECT_EQ(s.pawn, c.pawn) << c.seconds;
  }
}

// "level" sizes the tables once "adaptive" has given a speed.
TEST_F(TableCommands, LevelRunsTheAdaptiveSizing) {
  RunLine("adaptive 1M 64K 256M 16K 8M");
  EXPECT_EQ(settings.adaptive_nps, 1048576);
  std::string out = RunLine("level 40 5 0");
  int64_t optimal = int64_t(clocks.time_target) * 1048576 / 16 * 32;
  EXPECT_TRUE(Contains(out, ("optimal=" + std::to_string(optimal) + "\n").c_str())) << out;
  ASSERT_GT(optimal, 65536);
  ASSERT_LT(optimal, 256 * 1048576);
  EXPECT_EQ(int64_t(tables.transposition_entries), LargestPowerOfTwoAtMost(optimal) / 16);
  EXPECT_EQ(RunLine("adaptive 1M 2M"), "usage:  adaptive NPS min max\n");
}

}  // namespace
