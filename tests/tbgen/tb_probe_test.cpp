// The generated tables, plain and compressed, registered and probed
// through the block cache: every position of the three-man sides and a
// large sample of the four-man ones give the generator's values, with the
// colours as the row names them and reversed, through caches of one block,
// a few blocks and 16 MiB; then registration, the cache's edge cases and
// damaged files, and probes from eight threads at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/search_state.h"
#include "tablebase/block_cache.h"
#include "tablebase/catalog.h"
#include "tablebase/compressed_format.h"
#include "tablebase/probe.h"
#include "tablebase/registration.h"
#include "tablebase_positions.h"
#include "tb_compress.h"
#include "test_support.h"

namespace {

const std::string kPlainDir = ZABREL_TB_DIR;
const std::string kPackedDir = std::string(ZABREL_TB_DIR) + "/emd";
constexpr uint64_t kBlockCost = sizeof(CacheBlockDescriptor) + kCacheBufferBytes;

std::vector<uint8_t>& CacheMemory() {
  static std::vector<uint8_t> memory;
  return memory;
}

// Registers `paths` and gives the cache `bytes` of memory; the men found.
int RegisterWithCache(const std::string& paths, uint64_t bytes) {
  AssignCacheMemory(nullptr, 0);
  int men = SetUpTablebases(paths.c_str());
  CacheMemory().assign(bytes, 0);
  AssignCacheMemory(CacheMemory().data(), bytes);
  return men;
}

const std::vector<uint8_t>& PlainBytes(const char* row_name, int side) {
  static std::vector<uint8_t> cache[kCatalogRows][2];
  InitTablebaseCatalog();
  int row = FindCatalogRow(row_name);
  if (TablebaseCatalog[row].flags & symmetric_material) side = 0;  // one file serves both
  if (cache[row][side].empty()) {
    std::string path = kPlainDir + "/" + row_name + (side ? ".nbb" : ".nbw");
    EXPECT_TRUE(tbgen::ReadFileBytes(path, cache[row][side])) << path;
  }
  return cache[row][side];
}

// The score a probe gives for a stored byte, with white or black to move.
bool ExpectedScore(int8_t b, int wtm, int* score) {
  int32_t v = MapTableByte(b);
  if (v == kNoTableValue) return false;
  *score = v > 0 ? 2 * v - 32766 : v < 0 ? 2 * v + 32764 : search.draw_score_by_side[wtm];
  return true;
}

std::string FenOf(const tbtest::RowMen& m, const int* squares, int side, bool reversed) {
  char board[64];
  std::memset(board, 0, sizeof board);
  static const char kLetters[] = " pnbrqk";
  for (int i = 0; i < m.count; i++) {
    int s = reversed ? squares[i] ^ 56 : squares[i];
    bool white = (m.men[i].colour == tbgen::kWhiteMen) != reversed;
    char c = kLetters[m.men[i].kind];
    board[s] = white ? char(c - 'a' + 'A') : c;
  }
  std::string fen;
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      char c = board[rank * 8 + file];
      if (!c) {
        empty++;
        continue;
      }
      if (empty) fen += char('0' + empty), empty = 0;
      fen += c;
    }
    if (empty) fen += char('0' + empty);
    if (rank) fen += '/';
  }
  bool white_to_move = (side == 0) != reversed;
  fen += white_to_move ? " w - -" : " b - -";
  return fen;
}

// Probes one position both ways round against the plain file; returns the
// number of disagreements (0 or more).
int CheckPosition(const tbtest::RowMen& m, int side, const int* squares, std::string* detail) {
  const TablebaseCatalogRow& row = TablebaseCatalog[m.row];
  const std::vector<uint8_t>& bytes = PlainBytes(row.name, side);
  uint64_t index = tbtest::IndexOf(m, side, squares, 127);
  if (index >= bytes.size()) return 0;  // no entry: nothing to compare
  int expected = 0;
  bool known = ExpectedScore(int8_t(bytes[index]), side == 0, &expected);
  int errors = 0;
  SearchBlock* block = FreshRootBlock();
  for (bool reversed : {false, true}) {
    std::string fen = FenOf(m, squares, side, reversed);
    if (SetUpFen(block, fen.c_str()) != 0) {
      *detail = "refused " + fen;
      return errors + 1;
    }
    block->ply_status[1] = block->ply_status[0];
    int wtm = (side == 0) != reversed;
    int score = 12345;
    int found = QueryTablebase(block, 1, wtm, &score);
    if (found != int(known) || (known && score != expected)) {
      *detail = fen + ": found " + std::to_string(found) + " score " + std::to_string(score) + ", expected " +
                std::to_string(known) + " " + std::to_string(expected);
      errors++;
    }
  }
  return errors;
}

struct CacheCase {
  const char* name;
  uint64_t bytes;
};
const CacheCase kCaches[] = {
    {"one block", kBlockCost}, {"three blocks", 3 * kBlockCost}, {"16 MiB", 16 << 20}};

TEST(TablebaseProbe, EveryThreeManPosition) {
  BuildEngineTablesForTests();
  for (const std::string& dir : {kPlainDir, kPackedDir})
    for (const CacheCase& cache : kCaches) {
      ASSERT_EQ(RegisterWithCache(dir, cache.bytes), 4) << dir;
      int errors = 0, probed = 0;
      std::string detail;
      for (int row = 1; row <= 5; row++) {
        tbtest::RowMen m = tbtest::MenOfRow(row);
        for (int side = 0; side < 2; side++) {
          int squares[3];
          for (squares[0] = 0; squares[0] < 64; squares[0]++)
            for (squares[1] = 0; squares[1] < 64; squares[1]++)
              for (squares[2] = 0; squares[2] < 64; squares[2]++) {
                if (!tbtest::Legal(m, side, squares, 127)) continue;
                probed++;
                errors += CheckPosition(m, side, squares, &detail);
              }
        }
      }
      EXPECT_EQ(errors, 0) << dir << ", " << cache.name << ": " << detail;
      EXPECT_GT(probed, 5 * 2 * 150000);
    }
}

TEST(TablebaseProbe, FourManSample) {
  BuildEngineTablesForTests();
  std::mt19937_64 rng(2026);
  for (const std::string& dir : {kPlainDir, kPackedDir})
    for (const CacheCase& cache : kCaches) {
      ASSERT_EQ(RegisterWithCache(dir, cache.bytes), 4);
      int errors = 0, probed = 0;
      std::string detail;
      for (int row = 6; row <= 35; row++) {
        if (std::strchr(TablebaseCatalog[row].name, 'p')) continue;  // not generated
        tbtest::RowMen m = tbtest::MenOfRow(row);
        for (int side = 0; side < 2; side++)
          for (int k = 0; k < 5000; k++) {
            int squares[tbgen::kMaxMen], ep;
            tbtest::RandomPosition(m, side, rng, squares, &ep, false);
            probed++;
            errors += CheckPosition(m, side, squares, &detail);
          }
      }
      EXPECT_EQ(errors, 0) << dir << ", " << cache.name << ": " << detail;
      EXPECT_EQ(probed, 20 * 2 * 5000);  // the twenty pawnless four-man rows
    }
}

TEST(TablebaseProbe, ValueMapsAndFixedEntries) {
  const struct {
    int byte;
    int32_t value;
  } bytes[] = {{0, 0},       {1, 32641},     {126, 32766},   {127, 32767},
               {-1, -32641}, {-126, -32766}, {-127, -32640}, {-128, 32640}};
  for (const auto& b : bytes) EXPECT_EQ(MapTableByte(b.byte), b.value) << b.byte;
  // Scores from the bytes: 1..126 win, higher for larger bytes; -1..-126
  // lose, lowest for -126; -127 and -128.
  int score;
  ASSERT_TRUE(ExpectedScore(1, 1, &score));
  EXPECT_EQ(score, 32516);
  ASSERT_TRUE(ExpectedScore(126, 1, &score));
  EXPECT_EQ(score, 32766);
  ASSERT_TRUE(ExpectedScore(-126, 1, &score));
  EXPECT_EQ(score, -32768);
  ASSERT_TRUE(ExpectedScore(-127, 1, &score));
  EXPECT_EQ(score, -32516);
  ASSERT_TRUE(ExpectedScore(-128, 1, &score));
  EXPECT_EQ(score, 32514);
  // The seven kppkp entries are answered without the file, once the side
  // has a bucket array and the cache is on; any other entry is read.
  InitTablebaseCatalog();
  ASSERT_EQ(RegisterWithCache(kPlainDir, 16 << 20), 4);
  TablebaseCatalogRow& kppkp = TablebaseCatalog[36];
  ASSERT_STREQ(kppkp.name, "kppkp");
  std::vector<uint8_t> buckets(sizeof(TableCacheBucket) * kCacheBuckets, 0);
  kppkp.buckets[1] = reinterpret_cast<TableCacheBucket*>(buckets.data());
  for (uint64_t index : {56802428u, 56811076u, 56849992u, 56858640u, 59592489u, 67775659u, 71071628u})
    EXPECT_EQ(ReadTableValue(36, 1, index), -32639) << index;
  EXPECT_EQ(ReadTableValue(36, 1, 56802429), kNoTableValue);  // no file: nothing read
  EXPECT_EQ(ReadTableValue(36, 0, 56802428), kNoTableValue);
  kppkp.buckets[1] = nullptr;
}

TEST(TablebaseProbe, IndexAtOrAboveTheEntryCountIsAMiss) {
  ASSERT_EQ(RegisterWithCache(kPlainDir, 16 << 20), 4);
  const int row = FindCatalogRow("kqk");
  const uint64_t count = TablebaseCatalog[row].entry_count[0];
  EXPECT_NE(ReadTableValue(row, 0, count - 1), 32767 + 1);
  EXPECT_EQ(ReadTableValue(row, 0, count), kNoTableValue);
  EXPECT_EQ(ReadTableValue(row, 0, count + 8192), kNoTableValue);
  EXPECT_EQ(ReadTableValue(row, 0, kNoTableIndex), kNoTableValue);
}

// ---- Registration ----

struct TempDir {
  std::string path;
  TempDir() {
    char name[] = "/tmp/zabrel_tb_XXXXXX";
    path = mkdtemp(name);
  }
  ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string File(const std::string& name) const { return path + "/" + name; }
};

void CopyFile(const std::string& from, const std::string& to, size_t keep = SIZE_MAX) {
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(tbgen::ReadFileBytes(from, bytes)) << from;
  if (keep < bytes.size()) bytes.resize(keep);
  ASSERT_TRUE(tbgen::WriteFileBytes(to, bytes));
}

TEST(TablebaseRegistration, PathsAndNameForms) {
  InitTablebaseCatalog();
  const int krk = FindCatalogRow("krk");
  EXPECT_EQ(SetUpTablebases(nullptr), 0);
  TempDir one, two, empty;
  CopyFile(kPlainDir + "/krk.nbw", one.File("krk.nbw"));
  CopyFile(kPlainDir + "/krk.nbw", two.File("krk.nbw"));
  CopyFile(kPackedDir + "/krk.nbb.emd", two.File("krknbb.emd"));
  CopyFile(kPackedDir + "/kqkr.nbw.emd", two.File("kqkr_nbw_emd"));
  CopyFile(kPackedDir + "/kqkr.nbb.emd", two.File("kqkr_nbb.emd"));
  EXPECT_EQ(SetUpTablebases(empty.path.c_str()), 0);
  EXPECT_EQ(SetUpTablebases((one.path + ":" + two.path).c_str()), 4);
  EXPECT_EQ(std::string(TablebaseCatalog[krk].part_path[0][0].load()), one.File("krk.nbw"));
  EXPECT_EQ(std::string(TablebaseCatalog[krk].part_path[1][0].load()), two.File("krknbb.emd"));
  const int kqkr = FindCatalogRow("kqkr");
  EXPECT_EQ(std::string(TablebaseCatalog[kqkr].part_path[0][0].load()), two.File("kqkr_nbw_emd"));
  EXPECT_EQ(std::string(TablebaseCatalog[kqkr].part_path[1][0].load()), two.File("kqkr_nbb.emd"));
  // Only three men: 3. Separators "," and ";" and empty elements.
  EXPECT_EQ(SetUpTablebases((",;" + one.path + ",").c_str()), 3);
  EXPECT_EQ(TablebaseCatalog[kqkr].part_path[0][0].load(), nullptr);
  // A directory name of 1024 characters or more is passed over.
  std::string long_name(1500, 'x');
  testing::internal::CaptureStdout();
  EXPECT_EQ(SetUpTablebases((long_name + ":" + one.path).c_str()), 3);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("too long"), std::string::npos);
}

TEST(TablebaseRegistration, BadFilesAreReportedAndLeftOut) {
  InitTablebaseCatalog();
  TempDir dir;
  // A plain file one byte short of its entry count.
  CopyFile(kPlainDir + "/krk.nbw", dir.File("krk.nbw"),
           TablebaseCatalog[FindCatalogRow("krk")].entry_count[0] - 1);
  // A compressed file of 4096-byte blocks.
  std::vector<uint8_t> kqk;
  ASSERT_TRUE(tbgen::ReadFileBytes(kPlainDir + "/kqk.nbw", kqk));
  tbgen::CompressOptions small;
  small.exponent = 12;
  ASSERT_TRUE(tbgen::WriteFileBytes(dir.File("kqk.nbw.emd"), tbgen::CompressTable(kqk, small)));
  // A compressed file with a damaged header, and one that is too short.
  std::vector<uint8_t> packed;
  ASSERT_TRUE(tbgen::ReadFileBytes(kPackedDir + "/kqk.nbb.emd", packed));
  packed[100] ^= 4;
  ASSERT_TRUE(tbgen::WriteFileBytes(dir.File("kqk.nbb.emd"), packed));
  ASSERT_TRUE(tbgen::ReadFileBytes(kPackedDir + "/krk.nbb.emd", packed));
  packed.resize(packed.size() - 10);
  ASSERT_TRUE(tbgen::WriteFileBytes(dir.File("krk.nbb.emd"), packed));
  // A sound one beside them.
  CopyFile(kPlainDir + "/kpk.nbw", dir.File("kpk.nbw"));
  testing::internal::CaptureStdout();
  int men = SetUpTablebases(dir.path.c_str());
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(men, 3);
  const uint64_t krk_count = TablebaseCatalog[FindCatalogRow("krk")].entry_count[0];
  char expected[256];
  std::snprintf(expected, sizeof expected, "*** %s corrupted %llu %llu %llu\n", dir.File("krk.nbw").c_str(),
                (unsigned long long)krk_count, (unsigned long long)krk_count,
                (unsigned long long)(krk_count - 1));
  EXPECT_NE(out.find(expected), std::string::npos) << out;
  EXPECT_NE(out.find("*** " + dir.File("kqk.nbw.emd") + ": Unsupported block size 4096\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("*** Unable to read " + dir.File("kqk.nbb.emd") + " - file broken\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("*** Unable to read " + dir.File("krk.nbb.emd") + " - file broken\n"), std::string::npos)
      << out;
  for (const char* name : {"krk", "kqk"})
    for (int side = 0; side < 2; side++)
      EXPECT_FALSE(IsTablePartPresent(FindCatalogRow(name), side, 0)) << name << side;
  EXPECT_TRUE(IsTablePartPresent(FindCatalogRow("kpk"), 0, 0));
}

// ---- The block cache ----

TEST(TablebaseCache, MemorySizes) {
  InitTablebaseCatalog();
  std::vector<uint8_t> memory(16 << 20);
  EXPECT_FALSE(AssignCacheMemory(memory.data(), sizeof(CacheBlockDescriptor) - 1));
  EXPECT_EQ(BlockCache.cache_block_count, 0u);
  EXPECT_TRUE(AssignCacheMemory(memory.data(), kBlockCost - 1));
  EXPECT_EQ(BlockCache.cache_block_count, 0u);
  SetUpTablebases(kPlainDir.c_str());
  AssignCacheMemory(memory.data(), kBlockCost - 1);
  const int krk = FindCatalogRow("krk");
  const std::vector<uint8_t>& plain = PlainBytes("krk", 0);
  uint64_t entry = 1000;
  while (plain[entry] == 127) entry++;
  EXPECT_EQ(ReadTableValue(krk, 0, entry), kNoTableValue);
  EXPECT_TRUE(AssignCacheMemory(memory.data(), 16 << 20));
  if (sizeof(void*) == 8) {
    EXPECT_EQ(BlockCache.cache_block_count, 2025u);
  }
  EXPECT_EQ(ReadTableValue(krk, 0, entry), MapTableByte(int8_t(plain[entry])));
  AssignCacheMemory(nullptr, 0);
}

// Blocks b and b + 32 share a bucket; reading them in turn through a cache
// that holds both keeps the values right.
TEST(TablebaseCache, SharedBucketsAndEviction) {
  for (uint64_t bytes : {kBlockCost, 2 * kBlockCost, 70 * kBlockCost}) {
    ASSERT_EQ(RegisterWithCache(kPlainDir, bytes), 4);
    const int row = FindCatalogRow("kbbk");
    const std::vector<uint8_t>& plain = PlainBytes("kbbk", 0);
    ASSERT_GT(plain.size(), 65u * 8192);
    int wrong = 0;
    for (int round = 0; round < 3; round++)
      for (uint64_t block : {0u, 32u, 64u, 1u, 33u, 0u})
        for (uint64_t offset : {0u, 4095u, 8191u}) {
          uint64_t index = block * 8192 + offset;
          wrong += ReadTableValue(row, 0, index) != MapTableByte(int8_t(plain[index]));
        }
    EXPECT_EQ(wrong, 0) << bytes;
  }
}

TEST(TablebaseCache, FileDeletedOrCutAfterRegistration) {
  InitTablebaseCatalog();
  TempDir dir;
  CopyFile(kPlainDir + "/kbbk.nbw", dir.File("kbbk.nbw"));
  CopyFile(kPackedDir + "/kqkq.nbw.emd", dir.File("kqkq.nbw.emd"));
  CopyFile(kPlainDir + "/kqk.nbw", dir.File("kqk.nbw"));
  ASSERT_EQ(RegisterWithCache(dir.path, kBlockCost), 4);
  const int kbbk = FindCatalogRow("kbbk"), kqkq = FindCatalogRow("kqkq"), kqk = FindCatalogRow("kqk");
  const std::vector<uint8_t>& plain = PlainBytes("kbbk", 0);
  // Block 5 is cached, then evicted by another table.
  const uint64_t index = 5 * 8192 + 100;
  EXPECT_EQ(ReadTableValue(kbbk, 0, index), MapTableByte(int8_t(plain[index])));
  EXPECT_NE(ReadTableValue(kqk, 0, 10), kNoTableValue);
  // Cut the file inside block 5: the entries behind the cut read as no
  // information, not as the bytes the buffer held before.
  CopyFile(kPlainDir + "/kbbk.nbw", dir.File("kbbk.nbw"), 5 * 8192 + 50);
  ReadTableValue(kqkq, 0, 10);                            // closes nothing, but evicts
  ASSERT_EQ(RegisterWithCache(dir.path, kBlockCost), 4);  // the size check now refuses it
  EXPECT_FALSE(IsTablePartPresent(kbbk, 0, 0));
  CopyFile(kPlainDir + "/kbbk.nbw", dir.File("kbbk.nbw"));
  ASSERT_EQ(RegisterWithCache(dir.path, kBlockCost), 4);
  EXPECT_EQ(ReadTableValue(kbbk, 0, index), MapTableByte(int8_t(plain[index])));
  EXPECT_NE(ReadTableValue(kqk, 0, 10), kNoTableValue);  // evicts kbbk's block and closes no file
  CopyFile(kPlainDir + "/kbbk.nbw", dir.File("kbbk.nbw.cut"), 5 * 8192 + 50);
  // The open file keeps its inode; make the cut visible by replacing the
  // file and forcing a reopen.
  std::rename(dir.File("kbbk.nbw.cut").c_str(), dir.File("kbbk.nbw").c_str());
  CloseAllPartFiles();
  EXPECT_EQ(ReadTableValue(kbbk, 0, 5 * 8192 + 49), MapTableByte(int8_t(plain[5 * 8192 + 49])));
  EXPECT_EQ(ReadTableValue(kbbk, 0, index), kNoTableValue);
  EXPECT_TRUE(IsTablePartPresent(kbbk, 0, 0));  // a short read is no failure
  // Deleted: the first probe of an uncached block drops the part, later
  // ones find nothing without trying the file.
  std::remove(dir.File("kqkq.nbw.emd").c_str());
  CloseAllPartFiles();
  EXPECT_EQ(ReadTableValue(kqkq, 0, 20000), kNoTableValue);
  EXPECT_FALSE(IsTablePartPresent(kqkq, 0, 0));
  CopyFile(kPackedDir + "/kqkq.nbw.emd", dir.File("kqkq.nbw.emd"));
  EXPECT_EQ(ReadTableValue(kqkq, 0, 20000), kNoTableValue);
  // A compressed file whose blocks were damaged after registration.
  std::vector<uint8_t> packed;
  ASSERT_TRUE(tbgen::ReadFileBytes(kPackedDir + "/kqkq.nbw.emd", packed));
  const uint32_t h = ReadBigEndian32(packed.data() + 64);
  for (size_t i = h; i < packed.size(); i += 7) packed[i] = uint8_t(packed[i] * 31 + 7);
  ASSERT_TRUE(tbgen::WriteFileBytes(dir.File("kqkq.nbw.emd"), packed));
  ASSERT_EQ(RegisterWithCache(dir.path, kBlockCost), 4);
  int misses = 0;
  for (uint64_t i = 0; i < TablebaseCatalog[kqkq].entry_count[0]; i += 8192 * 4)
    misses += ReadTableValue(kqkq, 0, i) == kNoTableValue;
  EXPECT_GT(misses, 0);
}

// ---- Damaged and hostile part files ----

// Occurrences of `text` in `out`.
int CountOf(const std::string& out, const std::string& text) {
  int n = 0;
  for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) n++;
  return n;
}

// Probes every entry of (row, side): the number of values found, and the
// number found that differ from the plain file.
struct ProbeCount {
  int found = 0, wrong = 0;
};
ProbeCount ProbeEveryEntry(int row, int side, const std::vector<uint8_t>& plain, uint64_t step = 1) {
  ProbeCount count;
  for (uint64_t i = 0; i < plain.size(); i += step) {
    int32_t v = ReadTableValue(row, side, i);
    if (v == kNoTableValue) continue;
    count.found++;
    if (v != MapTableByte(int8_t(plain[i]))) count.wrong++;
  }
  return count;
}

// The blocks of a compressed file: their first stored byte, and the end.
std::vector<uint32_t> BlockStarts(const std::vector<uint8_t>& file) {
  std::vector<uint32_t> starts;
  FILE* f = std::tmpfile();
  std::fwrite(file.data(), 1, file.size(), f);
  std::rewind(f);
  CompressedPartIndex* index = nullptr;
  EXPECT_EQ(LoadCompressedHeader(&index, f), 0);
  std::fclose(f);
  if (!index) return starts;
  for (int b = 0; b <= index->block_count; b++) starts.push_back(BlockFileOffset(index, b));
  FreeCompressedIndex(index);
  return starts;
}

// One flipped bit in the block data of krk.nbw.emd, at several hundred
// places over all its blocks, coded and raw: the part registers (its header
// is sound), the first probe into the damaged block drops it with one
// message, and no probe ever gives a value the table does not hold.
TEST(TablebaseDamage, FlippedBitInABlockGivesNoVerdict) {
  BuildEngineTablesForTests();
  InitTablebaseCatalog();
  const int krk = FindCatalogRow("krk");
  const std::vector<uint8_t>& plain = PlainBytes("krk", 0);
  std::vector<uint8_t> sound;
  ASSERT_TRUE(tbgen::ReadFileBytes(kPackedDir + "/krk.nbw.emd", sound));
  const std::vector<uint32_t> starts = BlockStarts(sound);
  ASSERT_EQ(starts.size(), 5u);  // four blocks
  TempDir dir;
  const std::string path = dir.File("krk.nbw.emd");
  int cases = 0;
  for (size_t bit = size_t(starts[0]) * 8; bit < sound.size() * 8; bit += 89) {
    std::vector<uint8_t> file = sound;
    file[bit / 8] ^= uint8_t(1 << (bit % 8));
    ASSERT_TRUE(tbgen::WriteFileBytes(path, file));
    int block = 0;
    while (starts[size_t(block) + 1] * 8 <= bit) block++;
    testing::internal::CaptureStdout();
    ASSERT_EQ(RegisterWithCache(dir.path, 16 << 20), 3) << bit;
    ASSERT_TRUE(IsTablePartPresent(krk, 0, 0));
    // The damaged block first, then every entry.
    EXPECT_EQ(ReadTableValue(krk, 0, uint64_t(block) * 8192), kNoTableValue) << bit;
    ProbeCount count = ProbeEveryEntry(krk, 0, plain);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(count.found, 0) << bit;
    EXPECT_EQ(count.wrong, 0) << bit;
    EXPECT_FALSE(IsTablePartPresent(krk, 0, 0)) << bit;
    EXPECT_EQ(CountOf(out, "*** Tablebase part " + path + " dropped: block " + std::to_string(block) + " "),
              1)
        << bit << ": " << out;
    std::vector<uint8_t> after;
    ASSERT_TRUE(tbgen::ReadFileBytes(path, after));
    EXPECT_TRUE(after == file) << bit;  // the reader never writes
    cases++;
  }
  EXPECT_GT(cases, 500);
  RecordProperty("cases", cases);
}

// kbbk.nbw.emd and kbbk.nbb.emd with every byte after the header zeroed,
// and krk.nbb.emd with one block zeroed: registered, then dropped at the
// first probe that reaches the damage, each with one message; no value is
// ever found that the table does not hold.
TEST(TablebaseDamage, ZeroedBlocksGiveNoVerdict) {
  BuildEngineTablesForTests();
  InitTablebaseCatalog();
  TempDir dir;
  struct Case {
    const char* row;
    int side;
    int zeroed_block;  // -1: all of them
  };
  const Case cases[] = {{"kbbk", 0, -1}, {"kbbk", 1, -1}, {"krk", 1, 0}, {"krk", 1, 3}, {"kqk", 0, 1}};
  for (const Case& c : cases) {
    const std::string name = std::string(c.row) + (c.side ? ".nbb.emd" : ".nbw.emd");
    std::vector<uint8_t> file;
    ASSERT_TRUE(tbgen::ReadFileBytes(kPackedDir + "/" + name, file));
    const std::vector<uint32_t> starts = BlockStarts(file);
    ASSERT_GT(starts.size(), size_t(c.zeroed_block + 1));
    const uint32_t from = c.zeroed_block < 0 ? starts[0] : starts[size_t(c.zeroed_block)];
    const uint32_t to = c.zeroed_block < 0 ? uint32_t(file.size()) : starts[size_t(c.zeroed_block) + 1];
    std::fill(file.begin() + from, file.begin() + to, 0);
    const std::string path = dir.File(name);
    ASSERT_TRUE(tbgen::WriteFileBytes(path, file));
    testing::internal::CaptureStdout();
    ASSERT_GE(RegisterWithCache(dir.path, 16 << 20), 3) << name;
    const int row = FindCatalogRow(c.row);
    ASSERT_TRUE(IsTablePartPresent(row, c.side, 0)) << name;
    const std::vector<uint8_t>& plain = PlainBytes(c.row, c.side);
    ProbeCount count = ProbeEveryEntry(row, c.side, plain, c.zeroed_block < 0 ? 61 : 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(count.wrong, 0) << name;
    if (c.zeroed_block <= 0) {
      EXPECT_EQ(count.found, 0) << name;  // the damage comes first
    }
    EXPECT_FALSE(IsTablePartPresent(row, c.side, 0)) << name;
    EXPECT_EQ(CountOf(out, "*** Tablebase part " + path + " dropped: block " +
                               std::to_string(c.zeroed_block < 0 ? 0 : c.zeroed_block) +
                               " stored bytes differ from their checksum\n"),
              1)
        << name << ": " << out;
    EXPECT_EQ(CountOf(out, "dropped"), 1) << out;
    std::vector<uint8_t> after;
    ASSERT_TRUE(tbgen::ReadFileBytes(path, after));
    EXPECT_TRUE(after == file) << name;
    std::remove(path.c_str());
  }
}

// Runs `work` on a thread; true when it ends within `seconds`. A run that
// takes longer is freed by opening the named pipes for writing (a reader
// waiting in its open then goes on and sees their end) and counts as a hang.
bool EndsWithin(int seconds, const std::vector<std::string>& fifos, const std::function<void()>& work) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    work();
    done = true;
  });
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const bool ended = done;
  while (!done) {
    for (const std::string& fifo : fifos) {
      int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) close(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  worker.join();
  return ended;
}

// Part names that are named pipes, a directory or a device, at
// registration: each is reported and passed over without waiting on it, and
// a regular file under a later name form still registers.
TEST(TablebaseHostileFiles, SpecialFilesAtRegistration) {
  InitTablebaseCatalog();
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.File("krk.nbb").c_str(), 0600), 0);      // plain name
  ASSERT_EQ(mkfifo(dir.File("kqk.nbw.emd").c_str(), 0600), 0);  // compressed name
  ASSERT_EQ(mkfifo(dir.File("kpk.nbw").c_str(), 0600), 0);      // a pipe, and the file under the next form
  CopyFile(kPackedDir + "/kpk.nbw.emd", dir.File("kpk.nbw.emd"));
  ASSERT_EQ(mkdir(dir.File("kbk.nbw").c_str(), 0700), 0);
  ASSERT_EQ(symlink("/dev/zero", dir.File("knk.nbw").c_str()), 0);
  CopyFile(kPlainDir + "/krk.nbw", dir.File("krk.nbw"));
  int men = -1;
  std::string out;
  const std::vector<std::string> fifos = {dir.File("krk.nbb"), dir.File("kqk.nbw.emd"), dir.File("kpk.nbw")};
  EXPECT_TRUE(EndsWithin(60, fifos, [&] {
    testing::internal::CaptureStdout();
    men = RegisterWithCache(dir.path, 16 << 20);
    out = testing::internal::GetCapturedStdout();
  }));
  EXPECT_EQ(men, 3);
  for (const char* name : {"krk.nbb", "kqk.nbw.emd", "kpk.nbw", "kbk.nbw", "knk.nbw"})
    EXPECT_EQ(CountOf(out, "*** " + dir.File(name) + " is not a regular file, skipped\n"), 1) << name << out;
  const int krk = FindCatalogRow("krk"), kpk = FindCatalogRow("kpk");
  EXPECT_TRUE(IsTablePartPresent(krk, 0, 0));
  EXPECT_FALSE(IsTablePartPresent(krk, 1, 0));
  EXPECT_FALSE(IsTablePartPresent(FindCatalogRow("kqk"), 0, 0));
  EXPECT_FALSE(IsTablePartPresent(FindCatalogRow("kbk"), 0, 0));
  EXPECT_FALSE(IsTablePartPresent(FindCatalogRow("knk"), 0, 0));
  ASSERT_TRUE(IsTablePartPresent(kpk, 0, 0));
  EXPECT_EQ(std::string(TablebaseCatalog[kpk].part_path[0][0].load()), dir.File("kpk.nbw.emd"));
  ProbeCount count = ProbeEveryEntry(kpk, 0, PlainBytes("kpk", 0), 7);
  EXPECT_GT(count.found, 1000);
  EXPECT_EQ(count.wrong, 0);
}

// A registered part replaced by a named pipe (plain and compressed), or by
// a directory, before its first probe: the probe neither waits nor finds a
// value; the part is dropped with one message.
TEST(TablebaseHostileFiles, PartReplacedAfterRegistration) {
  BuildEngineTablesForTests();
  InitTablebaseCatalog();
  struct Case {
    const char* name;
    const char* row;
    bool directory;
  };
  const Case cases[] = {
      {"krk.nbw", "krk", false}, {"krk.nbw.emd", "krk", false}, {"kqk.nbw.emd", "kqk", true}};
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.File(c.name);
    const bool packed = std::strstr(c.name, ".emd") != nullptr;
    CopyFile((packed ? kPackedDir : kPlainDir) + "/" + c.name, path);
    ASSERT_EQ(RegisterWithCache(dir.path, 16 << 20), 3) << c.name;
    const int row = FindCatalogRow(c.row);
    ASSERT_TRUE(IsTablePartPresent(row, 0, 0));
    std::remove(path.c_str());
    if (c.directory)
      ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    else
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    CloseAllPartFiles();
    int32_t value = 0;
    std::string out;
    EXPECT_TRUE(EndsWithin(60, {path}, [&] {
      testing::internal::CaptureStdout();
      value = ReadTableValue(row, 0, 100);
      ReadTableValue(row, 0, 9000);
      out = testing::internal::GetCapturedStdout();
    })) << c.name;
    EXPECT_EQ(value, kNoTableValue) << c.name;
    EXPECT_FALSE(IsTablePartPresent(row, 0, 0)) << c.name;
    EXPECT_EQ(CountOf(out, "*** Tablebase part " + path + " dropped: not a regular file\n"), 1)
        << c.name << out;
  }
}

// Runs `body` while no descriptor can be opened: the soft limit is held at
// the lowest free descriptor.
void WithNoDescriptorLeft(const std::function<void()>& body) {
  const int lowest_free = dup(0);
  ASSERT_GE(lowest_free, 0);
  close(lowest_free);
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  struct rlimit low = saved;
  low.rlim_cur = rlim_t(lowest_free);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  body();
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
}

// Part files that are there but cannot be opened (a loop of links, no
// descriptor left) are left out with their reason, said once for each
// reason however many files fail for it; the set-up goes on. Files that
// are not there say nothing, with descriptors or without.
TEST(TablebaseRegistration, PartsThatCannotBeOpenedAreSaidOnce) {
  InitTablebaseCatalog();
  const int krk = FindCatalogRow("krk"), kqk = FindCatalogRow("kqk"), kpk = FindCatalogRow("kpk");
  const std::string loop_reason =
      " (Too many levels of symbolic links); tablebase files that fail so are skipped\n";
  const std::string limit_reason = " (Too many open files); tablebase files that fail so are skipped\n";
  TempDir dir;
  ASSERT_EQ(symlink("krk.nbw", dir.File("krk.nbw").c_str()), 0);
  ASSERT_EQ(symlink("kqk.nbw", dir.File("kqk.nbw").c_str()), 0);
  CopyFile(kPlainDir + "/kpk.nbw", dir.File("kpk.nbw"));
  testing::internal::CaptureStdout();
  EXPECT_EQ(SetUpTablebases(dir.path.c_str()), 3);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(CountOf(out, "*** Unable to open "), 1) << out;
  EXPECT_TRUE(CountOf(out, "*** Unable to open " + dir.File("krk.nbw") + loop_reason) +
                  CountOf(out, "*** Unable to open " + dir.File("kqk.nbw") + loop_reason) ==
              1)
      << out;
  EXPECT_FALSE(IsTablePartPresent(krk, 0, 0));
  EXPECT_FALSE(IsTablePartPresent(kqk, 0, 0));
  EXPECT_TRUE(IsTablePartPresent(kpk, 0, 0));

  const struct {
    std::string paths;
    int men;
    int said;
  } cases[] = {
      {kPlainDir, 0, 1},
      {kPackedDir, 0, 1},
      {kPlainDir + ":" + kPackedDir, 0, 1},
      {"/nonexistent/tables", 0, 0},
  };
  for (const auto& c : cases) {
    int men = -1;
    testing::internal::CaptureStdout();
    WithNoDescriptorLeft([&] { men = SetUpTablebases(c.paths.c_str()); });
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(men, c.men) << c.paths;
    EXPECT_EQ(CountOf(out, "*** Unable to open "), c.said) << c.paths << "\n" << out;
    EXPECT_EQ(CountOf(out, limit_reason), c.said) << c.paths << "\n" << out;
    EXPECT_FALSE(IsTablePartPresent(krk, 0, 0)) << c.paths;
  }
  // With descriptors again the same tables are all there, without a word.
  testing::internal::CaptureStdout();
  EXPECT_EQ(SetUpTablebases(kPlainDir.c_str()), 4);
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "");
  EXPECT_TRUE(IsTablePartPresent(krk, 0, 0));
}

// The cache's own opens: with no descriptor left a probe finds nothing and
// says why once, and the part stays for the probes after; a part whose
// name has become a loop of links is dropped with that reason.
TEST(TablebaseCache, PartsThatCannotBeOpenedAtAProbe) {
  BuildEngineTablesForTests();
  InitTablebaseCatalog();
  TempDir dir;
  CopyFile(kPlainDir + "/krk.nbw", dir.File("krk.nbw"));
  CopyFile(kPackedDir + "/kqk.nbw.emd", dir.File("kqk.nbw.emd"));
  ASSERT_EQ(RegisterWithCache(dir.path, 16 << 20), 3);
  const int krk = FindCatalogRow("krk"), kqk = FindCatalogRow("kqk");
  const std::vector<uint8_t>& plain = PlainBytes("krk", 0);
  uint64_t entry = 1000;
  while (plain[entry] == 127) entry++;
  CloseAllPartFiles();
  std::string out;
  int32_t values[3] = {0, 0, 0};
  testing::internal::CaptureStdout();
  WithNoDescriptorLeft([&] {
    values[0] = ReadTableValue(krk, 0, entry);
    values[1] = ReadTableValue(krk, 0, entry + 3 * 8192);
    values[2] = ReadTableValue(kqk, 0, 10);
  });
  out = testing::internal::GetCapturedStdout();
  for (int32_t value : values) EXPECT_EQ(value, kNoTableValue);
  EXPECT_EQ(CountOf(out, " cannot be opened now (Too many open files); probes find nothing\n"), 1) << out;
  EXPECT_EQ(CountOf(out, "*** Tablebase part " + dir.File("krk.nbw") + " cannot be opened now"), 1) << out;
  EXPECT_EQ(CountOf(out, "dropped"), 0) << out;
  EXPECT_TRUE(IsTablePartPresent(krk, 0, 0));
  EXPECT_TRUE(IsTablePartPresent(kqk, 0, 0));
  EXPECT_EQ(ReadTableValue(krk, 0, entry), MapTableByte(int8_t(plain[entry])));
  EXPECT_NE(ReadTableValue(kqk, 0, 10), kNoTableValue);

  ASSERT_EQ(std::remove(dir.File("kqk.nbw.emd").c_str()), 0);
  ASSERT_EQ(symlink("kqk.nbw.emd", dir.File("kqk.nbw.emd").c_str()), 0);
  CloseAllPartFiles();
  testing::internal::CaptureStdout();
  EXPECT_EQ(ReadTableValue(kqk, 0, 9000), kNoTableValue);
  EXPECT_EQ(ReadTableValue(kqk, 0, 20000), kNoTableValue);
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(CountOf(out, "*** Tablebase part " + dir.File("kqk.nbw.emd") +
                             " dropped: cannot be opened (Too many levels of symbolic links)\n"),
            1)
      << out;
  EXPECT_FALSE(IsTablePartPresent(kqk, 0, 0));
}

// Eight threads probe random entries of several tables through a cache of
// sixteen blocks: every value found is the file's; with every block in use
// a probe may find nothing, but never a wrong byte.
TEST(TablebaseCache, EightThreadsOnATinyCache) {
  for (const std::string& dir : {kPlainDir, kPackedDir}) {
    ASSERT_EQ(RegisterWithCache(dir, 16 * kBlockCost), 4);
    const char* names[] = {"kbbk", "kqkr", "krkn", "kbnk", "kqk"};
    std::atomic<int> wrong{0}, found{0};
    auto work = [&](int seed) {
      std::mt19937_64 rng(seed);
      for (int k = 0; k < 20000; k++) {
        const char* name = names[rng() % 5];
        int row = FindCatalogRow(name), side = int(rng() % 2);
        const std::vector<uint8_t>& plain = PlainBytes(name, side);
        uint64_t index = rng() % plain.size();
        int32_t v = ReadTableValue(row, side, index);
        if (v == kNoTableValue && plain[index] != 127) continue;
        found++;
        if (v != MapTableByte(int8_t(plain[index]))) wrong++;
      }
    };
    for (const char* name : names) PlainBytes(name, 0), PlainBytes(name, 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; t++) threads.emplace_back(work, t + 1);
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0) << dir;
    EXPECT_GT(found.load(), 8 * 20000 / 4) << dir;
    for (const char* name : names) EXPECT_TRUE(IsTablePartPresent(FindCatalogRow(name), 0, 0)) << name;
  }
}

}  // namespace
