// The table-size commands: the transposition, pawn and path tables set
// directly ("hash", "hashp", "phash") or from the expected search speed
// ("adaptive", applied by "level"). Sizes are byte counts computed in 64
// bits; the 32-bit program holds them to what its table sizes can count.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/hash_tables.h"
#include "engine/print.h"
#include "engine/settings.h"
#include "engine/timecontrol.h"
#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"

namespace {

constexpr int64_t kHashMinimum = 65536;
constexpr int64_t kPawnHashMinimum = 16384;
constexpr int64_t kPathHashMinimum = 65536;

struct TableCommandState {
  // Set while "memory" runs its "hash" and "hashp" lines: the interface's
  // own sizing does not turn its memory option off.
  int sizing_for_interface = 0;
};
TableCommandState table_commands;

int64_t SaturatingProduct(int64_t a, int64_t b) {
  int64_t product;
  if (__builtin_mul_overflow(a, b, &product)) return (a < 0) != (b < 0) ? INT64_MIN : INT64_MAX;
  return product;
}

}  // namespace

// A size argument in bytes: a decimal number with K or M (1024, 1048576)
// behind it, read in 64 bits, so that sizes of many GiB pass whole, and
// held to what the program's table sizes can count (below 4 GiB in the
// 32-bit program). Any other text ("3G", "abc", "1.5M") is not a size.
bool ReadSizeArgument(const char* text, int64_t* size) {
  const char* p = text;
  if (*p == '+' || *p == '-') p++;
  if (*p < '0' || *p > '9') return false;
  while (*p >= '0' && *p <= '9') p++;
  for (int suffixes = 0; *p; p++, suffixes++)
    if (suffixes == 2 || !std::strchr("KkMm", *p)) return false;
  int64_t n = strtoll(text, nullptr, 10);  // saturates
  if (strchr(text, 'K') || strchr(text, 'k')) n = SaturatingProduct(n, 1024);
  if (strchr(text, 'M') || strchr(text, 'm')) n = SaturatingProduct(n, 1048576);
  if (sizeof(TableSize) < 8 && n > int64_t(UINT32_MAX)) n = int64_t(UINT32_MAX);
  *size = n;
  return true;
}

void ReportSizeNotUnderstood(const char* text) {
  printf("ERROR.  size \"%s\" not understood (a number of bytes; K and M are the suffixes).\n", text);
}

namespace {

void DisableMemoryFeature() {
  if (table_commands.sizing_for_interface) return;
  settings.feature_memory = 0;
  LevelPrint(kPrintAlways, "Warning--  xboard 'memory' option disabled\n");
}

void ReportTable(const char* title, TableSize entries, uint64_t entry_bytes) {
  LevelPrint(kPrintGeneral, "%s memory = %s bytes", title, FormatSize(uint64_t(entries) * entry_bytes, 1));
  LevelPrint(kPrintGeneral, " (%s entries).\n", FormatSize(entries, 1));
}

void Resize(HashTable table, int64_t entries) {
  if (!ResizeHashTable(table, TableSize(entries))) printf("AlignedRemalloc() failed, not enough memory.\n");
}

}  // namespace

int64_t LargestPowerOfTwoAtMost(int64_t n) {
  if (n < 1) return 0;
  return int64_t(1) << (63 - __builtin_clzll(uint64_t(n)));
}

// "hash [size]": the transposition table, 16-byte entries in buckets of 4.
int CommandHash(SearchBlock*) {
  if (input.token_count > 1) {
    int64_t size = 0;
    if (!ReadSizeArgument(input.tokens[1], &size)) {
      ReportSizeNotUnderstood(input.tokens[1]);
      return kCommandDone;
    }
    DisableMemoryFeature();
    if (size < kHashMinimum) {
      printf("ERROR.  Minimum hash table size is 64K bytes.\n");
      return kCommandDone;
    }
    Resize(HashTable::kTransposition, LargestPowerOfTwoAtMost(size) / int64_t(kTranspositionEntryBytes));
  }
  ReportTable("hash table", tables.transposition_entries, kTranspositionEntryBytes);
  return kCommandDone;
}

// "hashp [size]": the pawn table, 32-byte entries.
int CommandHashp(SearchBlock*) {
  if (input.token_count > 1) {
    int64_t size = 0;
    if (!ReadSizeArgument(input.tokens[1], &size)) {
      ReportSizeNotUnderstood(input.tokens[1]);
      return kCommandDone;
    }
    DisableMemoryFeature();
    if (size < kPawnHashMinimum) {
      printf("ERROR.  Minimum pawn hash table size is 16K bytes.\n");
      return kCommandDone;
    }
    Resize(HashTable::kPawn, LargestPowerOfTwoAtMost(size) / int64_t(kPawnEntryBytes));
  }
  ReportTable("pawn hash table", tables.pawn_table_entries, kPawnEntryBytes);
  return kCommandDone;
}

// "phash [size]": the path table, 280-byte entries in groups of 16.
int CommandPhash(SearchBlock*) {
  if (input.token_count > 1) {
    int64_t size = 0;
    if (!ReadSizeArgument(input.tokens[1], &size)) {
      ReportSizeNotUnderstood(input.tokens[1]);
      return kCommandDone;
    }
    if (size < kPathHashMinimum) {
      printf("ERROR.  Minimum phash table size is 64K bytes.\n");
      return kCommandDone;
    }
    Resize(HashTable::kPath, LargestPowerOfTwoAtMost(size / int64_t(kPvPathEntryBytes)));
  }
  ReportTable("hash path table", tables.pv_path_entries, kPvPathEntryBytes);
  return kCommandDone;
}

void RunInterfaceSizingLine(SearchBlock* block, const char* line) {
  table_commands.sizing_for_interface = 1;
  InterpretLine(block, line);
  table_commands.sizing_for_interface = 0;
}

// "adaptive NPS hmin hmax pmin pmax": the speed and the size bounds that
// each "level" command sizes the tables from.
int CommandAdaptive(SearchBlock*) {
  if (input.token_count != 6) {
    printf("usage:  adaptive NPS min max\n");
    return kCommandDone;
  }
  // All five are read before any is kept: a refused command changes nothing.
  int64_t values[5];
  for (int i = 0; i < 5; i++)
    if (!ReadSizeArgument(input.tokens[i + 1], &values[i])) {
      ReportSizeNotUnderstood(input.tokens[i + 1]);
      return kCommandDone;
    }
  if (values[1] > values[2]) {
    printf("ERROR.  adaptive minimum hsize is above its maximum.\n");
    return kCommandDone;
  }
  if (values[3] > values[4]) {
    printf("ERROR.  adaptive minimum psize is above its maximum.\n");
    return kCommandDone;
  }
  settings.adaptive_nps = values[0];
  settings.adaptive_hash_min = values[1];
  settings.adaptive_hash_max = values[2];
  settings.adaptive_hashp_min = values[3];
  settings.adaptive_hashp_max = values[4];
  LevelPrint(kPrintGeneral, "adaptive estimated NPS =  %s\n", FormatSize(uint64_t(settings.adaptive_nps), 1));
  LevelPrint(kPrintGeneral, "adaptive minimum hsize =  %s\n",
             FormatSize(uint64_t(settings.adaptive_hash_min), 1));
  LevelPrint(kPrintGeneral, "adaptive maximum hsize =  %s\n",
             FormatSize(uint64_t(settings.adaptive_hash_max), 1));
  LevelPrint(kPrintGeneral, "adaptive minimum psize =  %s\n",
             FormatSize(uint64_t(settings.adaptive_hashp_min), 1));
  LevelPrint(kPrintGeneral, "adaptive maximum psize =  %s\n",
             FormatSize(uint64_t(settings.adaptive_hashp_max), 1));
  return kCommandDone;
}

AdaptiveSizes ComputeAdaptiveSizes(int64_t seconds, int64_t nps, int64_t hash_min, int64_t hash_max,
                                   int64_t pawn_min, int64_t pawn_max) {
  AdaptiveSizes sizes;
  // What the search writes in that time: one 32-byte bucket share per 16
  // nodes.
  sizes.optimal = SaturatingProduct(SaturatingProduct(seconds, nps) / 16, 32);
  int64_t size = sizes.optimal;
  if (size < hash_min) size = hash_min;
  if (size > hash_max) size = hash_max;
  sizes.hash = size;
  // The pawn table takes the same place between its bounds; equal bounds
  // leave it at its minimum.
  // Differences in floating point: no bounds can overflow them.
  double ratio =
      hash_max != hash_min ? (double(size) - double(hash_min)) / (double(hash_max) - double(hash_min)) : 0.0;
  double pawn = double(pawn_min) + (double(pawn_max) - double(pawn_min)) * ratio;
  sizes.pawn = pawn <= double(pawn_min) ? pawn_min : pawn >= 9.2e18 ? INT64_MAX : int64_t(pawn);
  return sizes;
}

void AdaptHashSizes(SearchBlock* block) {
  TimeAllocate(block, 1);
  clocks.time_target /= 100;
  AdaptiveSizes sizes = ComputeAdaptiveSizes(clocks.time_target, settings.adaptive_nps,
                                             settings.adaptive_hash_min, settings.adaptive_hash_max,
                                             settings.adaptive_hashp_min, settings.adaptive_hashp_max);
  printf("optimal=%lld\n", (long long)sizes.optimal);
  char line[64];
  snprintf(line, sizeof line, "hash=%lld\n", (long long)sizes.hash);
  InterpretLine(block, line);
  snprintf(line, sizeof line, "hashp=%lld\n", (long long)sizes.pawn);
  InterpretLine(block, line);
}
