// Finding, checking and registering the part files of the catalog's rows.
#include "tablebase/registration.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "tablebase/block_cache.h"
#include "tablebase/catalog.h"
#include "tablebase/compressed_format.h"
#include "tablebase/probe.h"

// Builds the table of available tablebase files from a list of directories. A set-up first throws
// away cached blocks, open files and earlier registrations, then tries each catalog row and side
// in each directory. A part goes through one path: its file name is built, the file is opened, its
// size is checked against the catalog, and only then are its text, cache buckets and index stored
// and its live path published. Rejected files are passed over, so the remaining rows still get
// their turn.
TablebaseRegistry tablebase_registry;

namespace {

constexpr size_t kPathBuffer = 1024;

// The texts of registered paths: a part's live path may be cleared by the
// cache at any time, the text stays here until the next set-up.
struct RegisteredPaths {
  // Owns the strings. The catalog's part_path entries point at the same memory and are never freed
  // through.
  char* text[kCatalogRows][2][kMaxTableParts] = {};
};
RegisteredPaths registered_paths;

// The buckets were built by placement new in raw memory, so their destructors are run by hand
// before the memory is freed. Row 0 holds no table and is skipped.
void DropRegistrations() {
  for (int row = 1; row < kCatalogRows; row++) {
    TablebaseCatalogRow& r = TablebaseCatalog[row];
    for (int side = 0; side < 2; side++) {
      if (r.buckets[side]) {
        for (int b = 0; b < kCacheBuckets; b++) r.buckets[side][b].~TableCacheBucket();
        std::free(r.buckets[side]);
        r.buckets[side] = nullptr;
      }
      for (int part = 0; part < kMaxTableParts; part++) {
        // The live path points at the text freed next, so it is cleared first.
        r.part_path[side][part].store(nullptr);
        std::free(registered_paths.text[row][side][part]);
        registered_paths.text[row][side][part] = nullptr;
        FreeCompressedIndex(r.part_index[side][part]);
        r.part_index[side][part] = nullptr;
      }
    }
  }
  for (DecoderState*& state : DecoderPool.slot) {
    delete state;
    state = nullptr;
  }
}

bool AppendText(char* buffer, size_t& length, const char* text) {
  size_t n = std::strlen(text);
  // Using >= keeps a byte for the terminating zero: at length 1000 a text of 23 characters fits,
  // one of 24 is refused and the buffer stays as it was.
  if (length + n >= kPathBuffer) return false;
  std::memcpy(buffer + length, text, n + 1);
  length += n;
  return true;
}

// The reasons of failed opens said during this set-up: each is said once,
// since one reason (too many open files, say) may fail every open after it.
std::vector<int> open_failures_said;

// Whether `path` names nothing at all. With no descriptor left an open
// fails before it looks at the name, so a missing file is told apart by
// its status.
bool NothingThere(const char* path, int open_error) {
  if (open_error == ENOENT) return true;
  struct stat info;
  return stat(path, &info) != 0 && errno == ENOENT;
}

// One name form of a part: NULL when there is no such file, or when the
// name is not a regular file (reported and passed over: a named pipe must
// not make registration wait). A file that is there but cannot be opened
// is passed over the same way, and its reason said: no table is fatal,
// but none may look merely missing.
FILE* OpenForm(char* path, const char* base, const char* suffix) {
  size_t length = 0;
  path[0] = 0;
  if (!AppendText(path, length, base) || !AppendText(path, length, suffix)) return nullptr;
  bool not_regular = false;
  FILE* file = OpenPartFile(path, &not_regular);
  // Copied at once, because the stat in NothingThere and the printing below can overwrite errno.
  const int error = errno;
  if (not_regular) {
    std::printf("*** %s is not a regular file, skipped\n", path);
  } else if (!file && !NothingThere(path, error) &&
             std::find(open_failures_said.begin(), open_failures_said.end(), error) ==
                 open_failures_said.end()) {
    open_failures_said.push_back(error);
    std::printf("*** Unable to open %s (%s); tablebase files that fail so are skipped\n", path,
                std::strerror(error));
  }
  return file;
}

void PrintReadError(const char* path, int error) {
  std::printf("*** Unable to read %s - ", path);
  // clang-format off
  switch (ErrorKindOf(error)) {
    case kErrorRead: std::printf("read error\n"); break;
    case kErrorMemory: std::printf("out of memory\n"); break;
    case kErrorBroken: std::printf("file broken\n"); break;
    default: std::printf("error %d\n", error); break;
  }
  // clang-format on
}

}  // namespace

// Split rows are cut every 2^31 bytes. 3,000,000,000 entries of one byte give 1 + 1 = 2 parts;
// with two-byte entries they are 6,000,000,000 bytes and give 2 + 1 = 3.
int PartCountOf(int row, int side) {
  const TablebaseCatalogRow& r = TablebaseCatalog[row];
  if (!(r.flags & split_parts)) return 1;
  uint64_t bytes = r.entry_count[side] * ((r.flags & two_byte_entries) ? 2 : 1);
  return int(bytes >> 31) + 1;
}

bool VerifyPartSize(int row, int side, int, uint64_t entries, const char* path) {
  const TablebaseCatalogRow& r = TablebaseCatalog[row];
  const uint64_t c = r.entry_count[side];
  // Without a catalog count there is nothing to compare with, so any size passes.
  if (c == 0) return true;
  uint64_t full = c, rest = c;
  if (r.flags & split_parts) {
    // Entries in a full part of 2^31 bytes. With 3,000,000,000 one-byte entries, full is
    // 2,147,483,648 and rest is 852,516,352; a part passes with either count. An unsplit table has
    // just the one size, c.
    full = (r.flags & two_byte_entries) ? uint64_t(1) << 30 : uint64_t(1) << 31;
    rest = c % full;
  }
  if (entries == full || entries == rest) return true;
  std::printf("*** %s corrupted %" PRIu64 " %" PRIu64 " %" PRIu64 "\n", path, full, rest, entries);
  return false;
}

bool RegisterTablePart(const char* directory, int row, int side, int part) {
  // A part already present is kept, so a copy in a later directory does not replace it.
  if (IsTablePartPresent(row, side, part)) return true;
  TablebaseCatalogRow& r = TablebaseCatalog[row];
  const bool split = r.flags & split_parts;
  char base[kPathBuffer], path[kPathBuffer];
  size_t length = 0;
  base[0] = 0;
  const size_t d = std::strlen(directory);
  if (!AppendText(base, length, directory)) return false;
  if (d && directory[d - 1] != '/' && !AppendText(base, length, "/")) return false;
  if (!AppendText(base, length, r.name)) return false;
  if (split) {
    // Part 3 becomes ".3" and part 10 becomes ".a".
    char part_text[3] = {'.', char(part < 10 ? '0' + part : 'a' + part - 10), 0};
    if (!AppendText(base, length, part_text)) return false;
  }
  const char* side_text = side ? "nbb" : "nbw";
  char form[16];
  FILE* file = nullptr;
  int step = 0;
  for (step = 1; step <= 5 && !file; step++) {
    // Split rows know only the two dotted forms, and the form without a separator is tried only
    // for rows up to 145.
    if (step >= 3 && split) break;
    if (step == 5 && row > 145) break;
    // clang-format off
    switch (step) {
      case 1: std::snprintf(form, sizeof form, ".%s", side_text); break;
      case 2: std::snprintf(form, sizeof form, ".%s.emd", side_text); break;
      case 3: std::snprintf(form, sizeof form, "_%s.emd", side_text); break;
      case 4: std::snprintf(form, sizeof form, "_%s_emd", side_text); break;
      case 5: std::snprintf(form, sizeof form, "%s.emd", side_text); break;
    }
    // clang-format on
    file = OpenForm(path, base, form);
  }
  if (!file) return false;
  // The loop's increment also runs after a successful open: a file found by form 2 leaves step at
  // 3. Stepping back gives the form that matched, and form 1 alone is read as uncompressed.
  step--;
  const bool two_byte = r.flags & two_byte_entries;
  CompressedPartIndex* index = nullptr;
  bool sound = true;
  if (step == 1) {
    // Here a byte is an entry, so the file length is the entry count. Two-byte and larger tables
    // do not take this check.
    if (!two_byte && r.entry_count[side] < (uint64_t(1) << 31)) {
      if (fseeko(file, 0, SEEK_END) != 0) {
        std::printf("*** Seek in %s failed\n", path);
        sound = false;
      } else {
        sound = VerifyPartSize(row, side, part, uint64_t(ftello(file)), path);
      }
    }
  } else {
    tablebase_registry.compressed_parts++;
    const int error = LoadCompressedHeader(&index, file);
    if (error) {
      PrintReadError(path, error);
      sound = false;
    } else if (index->block_size != 8192) {
      std::printf("*** %s: Unsupported block size %d\n", path, index->block_size);
      sound = false;
    } else {
      // All blocks but the last are full: 3 blocks with 100 bytes in the last give 100 + 8192 * 2
      // = 16484 bytes, or 8242 two-byte entries.
      uint64_t entries =
          uint64_t(index->last_block_size) + uint64_t(index->block_size) * (index->block_count - 1);
      if (two_byte) entries /= 2;
      sound = VerifyPartSize(row, side, part, entries, path);
    }
  }
  std::fclose(file);
  if (!sound) {
    FreeCompressedIndex(index);
    return false;
  }
  // Done before anything is stored in the row, so a failure leaves the row unchanged. Until it is
  // stored below, the index belongs to this function and each failing exit must free it.
  if (!EnterTableMaterial(row)) {
    std::printf("*** Unable to register %s\n", path);
    FreeCompressedIndex(index);
    return false;
  }
  const size_t n = std::strlen(path) + 1;
  char* copy = static_cast<char*>(AllocCounted(n));
  std::memcpy(copy, path, n);
  std::free(registered_paths.text[row][side][part]);
  registered_paths.text[row][side][part] = copy;
  // The buckets are shared by the parts of a side, so the first part registered creates them.
  if (!r.buckets[side]) {
    void* memory = AllocCounted(sizeof(TableCacheBucket) * kCacheBuckets);
    r.buckets[side] = static_cast<TableCacheBucket*>(memory);
    for (int b = 0; b < kCacheBuckets; b++) new (&r.buckets[side][b]) TableCacheBucket{};
  }
  FreeCompressedIndex(r.part_index[side][part]);
  r.part_index[side][part] = index;
  // Stored last, with release order: a thread that loads the path with acquire order also sees the
  // index and buckets written above.
  r.part_path[side][part].store(copy, std::memory_order_release);
  return true;
}

// Stops at the first part that fails, yet still returns true if part 0 was registered.
bool RegisterTableSide(const char* directory, int row, int side) {
  const int parts = PartCountOf(row, side);
  bool first = false;
  for (int part = 0; part < parts && part < kMaxTableParts; part++) {
    if (!RegisterTablePart(directory, row, side, part)) break;
    if (part == 0) first = true;
  }
  return first;
}

int SetUpTablebases(const char* path_list) {
  // Blocks still cached are chained into the bucket arrays dropped below.
  ResetBlockCache();
  tb_decoder_memory = 0;
  CloseAllPartFiles();
  // Locks are forced open rather than taken, so no other thread may be probing during a set-up.
  BlockCache.block_list_lock.word.store(0);
  DecoderPool.lock.word.store(0);
  InitTablebaseCatalog();
  InitSignatureTree();
  for (int row = 1; row < kCatalogRows; row++)
    for (int side = 0; side < 2; side++) TablebaseCatalog[row].file_lock[side].word.store(0);
  DropRegistrations();
  open_failures_said.clear();
  // A null list therefore unloads whatever was registered before.
  if (!path_list) return 0;

  int largest = 0;
  const char* p = path_list;
  for (;;) {
    char element[kPathBuffer];
    size_t length = 0;
    bool too_long = false;
    // An over-long element is still read to its separator, so the next directory starts in the
    // right place. An empty element yields file names relative to the working directory.
    for (; *p && *p != ',' && *p != ';' && *p != ':'; p++) {
      if (length + 1 < kPathBuffer)
        element[length++] = *p;
      else
        too_long = true;
    }
    element[length] = 0;
    if (too_long) {
      std::printf("*** Tablebase directory too long, skipped: %.40s...\n", element);
    } else {
      for (int row = 1; row < kCatalogRows; row++) {
        if (RegisterTableSide(element, row, 0) && row > largest) largest = row;
        // A symmetric row has one table serving both sides, so side 1 is not looked for.
        if (!(TablebaseCatalog[row].flags & symmetric_material) && RegisterTableSide(element, row, 1) &&
            row > largest)
          largest = row;
      }
    }
    if (!*p) break;
    p++;
  }
  // DropRegistrations emptied the pool, so it is refilled whenever compressed files have been met.
  // Failing to allocate a decoder ends the program.
  if (tablebase_registry.compressed_parts) {
    for (DecoderState*& state : DecoderPool.slot) {
      if (state) continue;
      if (int error = NewDecoderState(&state)) {
        std::printf("*** Cannot allocate decode block: error code %d\n", error);
        std::fflush(stdout);
        std::exit(1);
      }
    }
  }
  // Rows are ordered by number of men: 1-5 have three, 6-35 four, 36-145 five and the rest six. A
  // highest row of 40 returns 5, even if smaller tables are absent.
  if (largest >= 146) return 6;
  if (largest >= 36) return 5;
  if (largest >= 6) return 4;
  if (largest >= 1) return 3;
  return 0;
}
