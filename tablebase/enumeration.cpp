// Building the enumeration tables, and the en-passant term routines.
#include "tablebase/enumeration.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Fills the global tables that number the placements of kings and men, and wraps the en-passant
// template for fixed pawn counts. InitPlacementTables must run before index lookups: it ranks the
// allowed squares per kind and king square, then sums group sizes over the king pairs to get each
// pair's block start, which needs those ranks and counts. MoverPlacement adds a group's code to
// that start, so the counts here must cover the codes it can give.
PlacementTables placement;

void* AllocCounted(size_t size) {
  void* block = std::malloc(size ? size : 1);
  if (!block) {
    std::printf("*** Cannot allocate %" PRIu64 " bytes of memory\n", uint64_t(size));
    std::fflush(stdout);
    std::exit(1);
  }
  placement.allocations++;
  placement.bytes += int64_t(size);
  return block;
}

// Whether a man of `kind` may stand on s while the other king stands on k.
static bool SquareAllowed(int kind, int k, int s) {
  if (s == k) return false;
  int df = FileOf(s) - FileOf(k), dr = RankOf(s) - RankOf(k);
  int adf = df < 0 ? -df : df, adr = dr < 0 ? -dr : dr;
  switch (kind) {
    case kKindp:
      return s >= 8 && s <= 55;
    case kKindP:
      if (s < 8 || s > 55) return false;
      // The file tests stop wrap-around: a pawn on a2 (8) plus 7 is h2 (15), which it does not
      // attack.
      return !(s + 7 == k && FileOf(s) != 0) && !(s + 9 == k && FileOf(s) != 7);
    case kKindN:
      return !((adf == 1 && adr == 2) || (adf == 2 && adr == 1));
    case kKindB:
      return !(adf == 1 && adr == 1);
    case kKindR:
      return !(adf + adr == 1);
    default:
      return !(adf <= 1 && adr <= 1);
  }
}

// Ranks run upwards by square; squares not allowed are left untouched, so the caller must fill
// ordinals with 255 first. For a rook and a king on 0, squares 0, 1 and 8 are out, 2 gets rank 0,
// 9 gets 6, and the count is 61.
void BuildSafeSquareTables(int kind, uint8_t* ordinals, uint8_t* counts) {
  for (int k = 0; k < 64; k++) {
    int c = 0;
    for (int s = 0; s < 64; s++)
      if (SquareAllowed(kind, k, s)) ordinals[k * 64 + s] = uint8_t(c++);
    counts[k] = uint8_t(c);
  }
}

// n_X(K1, K2): the squares a man of kind X may take once both kings stand.
static uint64_t FreeCount(int kind, int k1, int k2) {
  const uint8_t* ord = placement.safe_square_ordinal[kind] + k2 * 64;
  return uint64_t(placement.safe_square_count[kind][k2] - (ord[k1] != 255));
}

// Placements of a group for one king pair; kinds equal means men of one kind.
static uint64_t GroupCount(int k1, int k2, int x, int y, int z) {
  uint64_t nx = FreeCount(x, k1, k2);
  if (y < 0) return nx;
  uint64_t ny = FreeCount(y, k1, k2);
  // Equal kinds count unordered pairs, so 60 squares give 60 * 59 / 2 = 1770; different kinds give
  // the full product, including pairs on one square that cannot occur.
  if (z < 0) return x == y ? nx * (nx - 1) / 2 : nx * ny;
  uint64_t nz = FreeCount(z, k1, k2);
  if (x == y && y == z) return nx * (nx - 1) * (nx - 2) / 6;
  if (x == y) return nx * (nx - 1) / 2 * nz;
  if (y == z) return nx * (ny * (ny - 1) / 2);
  return nx * ny * nz;
}

static void AccumulatePlacementStarts(uint64_t* starts, const KingPairTable& pairs, int x, int y, int z,
                                      uint64_t* total) {
  uint64_t s = 0;
  for (int k1 = 0; k1 < 64; k1++)
    for (int k2 = 0; k2 < 64; k2++) {
      int kp = pairs[k1][k2];
      if (kp == kInvalidKingPair) continue;
      // Both loops follow the order in which the king pairs are numbered, so the blocks adjoin
      // without gaps.
      starts[kp] = s;
      s += GroupCount(k1, k2, x, y, z);
    }
  *total = s;
}

void AccumulatePlacementStarts1(uint64_t* starts, const KingPairTable& pairs, int x, uint64_t* total) {
  AccumulatePlacementStarts(starts, pairs, x, -1, -1, total);
}
void AccumulatePlacementStarts2(uint64_t* starts, const KingPairTable& pairs, int x, int y, uint64_t* total) {
  AccumulatePlacementStarts(starts, pairs, x, y, -1, total);
}
void AccumulatePlacementStarts3(uint64_t* starts, const KingPairTable& pairs, int x, int y, int z,
                                uint64_t* total) {
  AccumulatePlacementStarts(starts, pairs, x, y, z, total);
}

static void BuildGroupTables(int j, int k, int l) {
  for (int pawnless = 0; pawnless < 2; pawnless++) {
    // Groups with a pawn of either kind (below 2) get no pawnless table, and their block_start
    // stays null.
    if (pawnless && (j < 2 || (k >= 0 && k < 2) || (l >= 0 && l < 2))) continue;
    int pairs = pawnless ? kKingPairsPawnless : kKingPairsWithPawns;
    auto* starts = static_cast<uint64_t*>(AllocCounted(size_t(pairs) * sizeof(uint64_t)));
    const KingPairTable& table = pawnless ? KingPairIndexPawnless : KingPairIndexWithPawns;
    uint64_t* total = &placement.total[pawnless][j + 1][k + 1][l + 1];
    if (k < 0)
      AccumulatePlacementStarts1(starts, table, j, total);
    else if (l < 0)
      AccumulatePlacementStarts2(starts, table, j, k, total);
    else
      AccumulatePlacementStarts3(starts, table, j, k, l, total);
    placement.block_start[pawnless][j + 1][k + 1][l + 1] = starts;
  }
}

static void BuildLineTables() {
  for (int a = 0; a < 64; a++)
    for (int b = 0; b < 64; b++) {
      if (a == b) continue;
      int df = FileOf(b) - FileOf(a), dr = RankOf(b) - RankOf(a);
      int kind = 0;
      if (df == 0 || dr == 0)
        kind = 1;
      else if (df == dr || df == -dr)
        kind = 2;
      // Without this skip the walk below would never meet b, as its steps keep to one line. From 0
      // to 27 it collects 9 and 18.
      if (!kind) continue;
      int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
      Bitboard between = 0;
      for (int f = FileOf(a) + sf, r = RankOf(a) + sr; f != FileOf(b) || r != RankOf(b); f += sf, r += sr)
        between |= Bitboard(1) << SquareAt(f, r);
      placement.line_kind[a][b] = uint8_t(kind);
      placement.between[a][b] = between;
    }
}

void InitPlacementTables() {
  // Step 1: only the first call builds.
  if (placement.built) return;
  placement.built = true;
  // Step 2: the safe squares of each kind.
  for (int kind = 0; kind < 6; kind++) {
    auto* ordinals = static_cast<uint8_t*>(AllocCounted(4096));
    std::memset(ordinals, 255, 4096);
    BuildSafeSquareTables(kind, ordinals, placement.safe_square_count[kind]);
    placement.safe_square_ordinal[kind] = ordinals;
  }
  // Step 3: the block starts of every group; p combines only with itself.
  for (int j = 0; j < 6; j++) {
    BuildGroupTables(j, -1, -1);
    // Kinds never rise from first to third, the order in which MoverPlacement addresses them, so
    // each group is built once: 58 with pawns allowed, 34 pawnless.
    for (int k = j == 0 ? 0 : 1; k <= j; k++) {
      BuildGroupTables(j, k, -1);
      for (int l = k == 0 ? 0 : 1; l <= k; l++) BuildGroupTables(j, k, l);
    }
  }
  BuildLineTables();
}

// ---- The nine en-passant routines ----
uint64_t EnPassantTermTwoPawnsUp(int a, int b, int captured, int e) {
  int mine[2] = {a, b}, theirs[1] = {captured};
  // The template numbers are the side, then each side's pawns beyond the first. For pawns 12 and
  // 36, captured 35 and e 43, the code is 3 and the pawn on 12 gives 4, so the result is 3 + 14 *
  // 4 = 59.
  return EnPassantTerm<0, 1, 0>(mine, theirs, e);
}
uint64_t EnPassantTermTwoPawnsDown(int capturer, int a, int b, int e) {
  // Either of the two may be the captured pawn; the template finds it by its square, e + 8.
  int mine[1] = {capturer}, theirs[2] = {a, b};
  return EnPassantTerm<1, 0, 1>(mine, theirs, e);
}
uint64_t EnPassantTermPawnPlusOneUp(int capturer, int a, int b, int e) {
  int mine[1] = {capturer}, theirs[2] = {a, b};
  return EnPassantTerm<0, 0, 1>(mine, theirs, e);
}
uint64_t EnPassantTermPawnPlusOneDown(int a, int b, int captured, int e) {
  int mine[2] = {a, b}, theirs[1] = {captured};
  return EnPassantTerm<1, 1, 0>(mine, theirs, e);
}
uint64_t EnPassantTermThreePawns(int a, int b, int c, int d, int e) {
  int mine[2] = {a, b}, theirs[2] = {c, d};
  return EnPassantTerm<0, 1, 1>(mine, theirs, e);
}
uint64_t EnPassantTermTriangularUp(int a, int b, int c, int captured, int e) {
  int mine[3] = {a, b, c}, theirs[1] = {captured};
  // Two pawns remain beside the capturer and share one PairCode, with C(44, 2) = 946 values.
  return EnPassantTerm<0, 2, 0>(mine, theirs, e);
}
uint64_t EnPassantTermTriangularDown(int capturer, int a, int b, int c, int e) {
  int mine[1] = {capturer}, theirs[3] = {a, b, c};
  return EnPassantTerm<1, 0, 2>(mine, theirs, e);
}
