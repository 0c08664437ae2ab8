// The tablebase probe and its value maps.
#include "tablebase/probe.h"

#include "engine/search_state.h"
#include "tablebase/block_cache.h"
#include "tablebase/catalog.h"
#include "tablebase/registration.h"

namespace {

// Entries of kppkp with black to move that the table cannot hold.
constexpr uint64_t kFixedKppkpEntries[] = {56802428, 56811076, 56849992, 56858640,
                                           59592489, 67775659, 71071628};
// Row whose black-to-move reads are compared with the list above before the cache is asked.
constexpr int kKppkpRow = 36;

// Fills one colour's list and its five counts from the side's bitboards.
void FillMen(const Bitboard* boards, int32_t* list, int32_t* counts) {
  for (int kind = kPawn; kind <= kQueen; kind++) {
    Bitboard set = boards[kind];
    int n = 0;
    while (set) {
      int square = 63 - __builtin_clzll(set);
      // Kind 3 owns slots 6 to 8, so a fourth man would spill into the next kind. It is left out
      // of the list, yet still counted for the signature lookup.
      if (n < 3) list[(kind - 1) * 3 + n] = square;
      n++;
      set &= ~(Bitboard(1) << square);
    }
    counts[kind - 1] = n;
  }
}

}  // namespace

bool IsTablePartPresent(int row, int side, int part) {
  const TablebaseCatalogRow& r = TablebaseCatalog[row];
  if (r.flags & symmetric_material) side = 0;
  // The acquire pairs with the release store in RegisterTablePart: whoever sees a path also sees
  // the buckets and part index written before it.
  return r.part_path[side][part].load(std::memory_order_acquire) != nullptr;
}

bool AnyTablePartPresent(int row, int side) {
  const int parts = PartCountOf(row, side);
  for (int part = 0; part < parts && part < kMaxTableParts; part++)
    if (IsTablePartPresent(row, side, part)) return true;
  return false;
}

bool IsTableAvailable(int row, int side) { return AnyTablePartPresent(row, side); }

int32_t MapTableByte(int b) {
  // Bytes 1 to 126 become 32641 to 32766 and -1 to -126 their negatives. The two ends, -128 and
  // -127, fill in 32640 and -32640.
  if (b == 0) return 0;
  if (b == 127) return kNoTableValue;
  if (b == -127) return -32640;
  if (b == -128) return 32640;
  return b > 0 ? b + 32640 : b - 32640;
}

int32_t ReadTableValue(int row, int side, uint64_t index) {
  const TablebaseCatalogRow& r = TablebaseCatalog[row];
  if (r.flags & symmetric_material) side = 0;
  if (!BlockCache.cache_block_count || !r.buckets[side]) return kNoTableValue;
  // The index functions answer an illegal placement with an index at or
  // above the entry count: nothing is stored there.
  if (index >= r.entry_count[side]) return kNoTableValue;
  if (r.flags & two_byte_entries) {
    // A block of 8192 bytes holds 4096 two-byte entries: index 5000 lies in block 1 at offset 2 *
    // 904 = 1808.
    const uint32_t block = uint32_t(index >> 12);
    const int offset = int(2 * (index & 4095));
    int lo = FetchCachedTableByte(row, side, block, offset);
    if (lo == kNoTableByte) return kNoTableValue;
    int hi = FetchCachedTableByte(row, side, block, offset + 1);
    if (hi == kNoTableByte) return kNoTableValue;
    // The high byte carries the sign, so the low one must be masked: hi -1 and lo -2 give -256 +
    // 254 = -2.
    return hi * 256 + (lo & 255);
  }
  // The answer -32639 lies just outside the losses MapTableByte can produce, which start at
  // -32640.
  if (row == kKppkpRow && side == 1)
    for (uint64_t fixed : kFixedKppkpEntries)
      if (index == fixed) return -32639;
  int b = FetchCachedTableByte(row, side, uint32_t(index >> 13), int(index & 8191));
  if (b == kNoTableByte) return kNoTableValue;
  return MapTableByte(b);
}

int QueryTablebase(SearchBlock* block, int ply, int wtm, int* score) {
  int32_t white[16] = {}, black[16] = {};
  int32_t counts[10];
  const BoardPosition& position = block->position;
  FillMen(position.bitboards[kWhite], white, counts);
  FillMen(position.bitboards[kBlack], black, counts + 5);
  int32_t r = SignatureTreeLookup(counts);
  // A set-up without a king (edit mode) has no entry.
  if (r == 0 || position.king_square[kWhite] > 63 || position.king_square[kBlack] > 63) return 0;
  white[15] = position.king_square[kWhite];
  black[15] = position.king_square[kBlack];
  const int32_t *first = white, *second = black;
  int invert = 0, side = wtm ? 0 : 1;
  // A negative row means the material is listed with colours reversed: the lists trade places, and
  // White to move becomes side 1.
  if (r < 0) {
    r = -r;
    first = black, second = white;
    invert = 1;
    side = wtm ? 1 : 0;
  }
  if (!IsTableAvailable(r, side)) return 0;
  int ep = block->ply_status[ply].ep_square;
  // Zero means no en-passant square here, but the index functions would take it as a real square,
  // so a value off the board replaces it.
  if (ep == 0) ep = 127;
  const uint64_t index = TablebaseCatalog[r].index_function[side](first, second, ep, invert);
  // An index refused as illegal needs no test here, since ReadTableValue turns it into
  // kNoTableValue.
  const int32_t v = ReadTableValue(r, side, index);
  if (v == kNoTableValue) return 0;
  if (v > 0)
    *score = 2 * v - 32766;
  else if (v < 0)
    *score = 2 * v + 32764;
  else
    *score = search.draw_score_by_side[wtm];
  return 1;
}
