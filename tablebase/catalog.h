// The catalog of material signatures that tablebase files exist for: 441
// rows (row 0, "kk", bare kings, holds no table), each with its storage flags, the
// index function of each side to move, the entry count of each side and the
// run-time state of its files; and the signature tree that finds a row from
// the piece counts of a position.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "engine/spinlock.h"
#include "tablebase/enumeration.h"

constexpr int kCatalogRows = 441;
constexpr int kMaxTableParts = 18;

enum TableRowFlags : uint32_t {
  symmetric_material = 1,  // only the side-0 file exists
  two_byte_entries = 2,    // signed 16-bit little-endian entries
  split_parts = 4,         // files of 2^31 bytes each
};

// Turns the men of a row's two sides into an entry number: `first_list`
// holds the row's first-named men, `second_list` the others; `ep_square` is
// the en-passant target or kNoEnPassant; `invert` 1 when the lists hold a
// colour-reversed position. Returns kNoTableIndex (or at least a value not
// below the side's entry count) for a position no legal game reaches.
using TablebaseIndexFunction = uint64_t (*)(const int32_t* first_list, const int32_t* second_list,
                                            int32_t ep_square, int32_t invert);

struct CompressedPartIndex;
struct TableCacheBucket;

struct TablebaseCatalogRow {
  int32_t row_number = 0;
  uint32_t flags = 0;
  TablebaseIndexFunction index_function[2] = {};
  char name[8] = {};
  uint64_t entry_count[2] = {};
  // Run time: registered parts, their open files and compressed indexes.
  // A part's path is cleared by the block cache (any thread) when the part
  // cannot be read; the registration keeps the text itself.
  std::atomic<char*> part_path[2][kMaxTableParts] = {};
  SpinLock file_lock[2];
  FILE* part_file[2][kMaxTableParts] = {};
  CompressedPartIndex* part_index[2][kMaxTableParts] = {};
  TableCacheBucket* buckets[2] = {};
};

extern TablebaseCatalogRow TablebaseCatalog[kCatalogRows];

// Fills the static part of the catalog (and the enumeration tables it rests
// on) on its first call; later calls return at once.
void InitTablebaseCatalog();
// The size of side s's index range: its regular block plus its en-passant block.
uint64_t IndexRangeSize(int row, int side);
// Row number of a name such as "krk", or -1.
int FindCatalogRow(const char* name);

// ---- Signature tree ----
// A material vector: the first side's pawns, knights, bishops, rooks and
// queens, then the second side's.
using MaterialCounts = int32_t[10];

const char* CountPiecesInName(int32_t* counts, const char* text);
void NameToCounts(const char* name, int32_t* counts);
void InitSignatureTree();
bool StoreTableInTree(int32_t value, const int32_t* counts);
bool EnterTableMaterial(int row);
// The signed row of a material vector: positive when its first five counts
// are the row's first-named men, negative with colours reversed, 0 for none.
int32_t SignatureTreeLookup(const int32_t* counts);
