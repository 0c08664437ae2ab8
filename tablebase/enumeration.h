// Enumeration tables of the tablebase index scheme: the king-pair numbers,
// the squares each kind of man may take beside the other king, the start of
// every group's block of placements per king pair, and the routines that turn
// a king pair and a group's squares into the mover part of an index. Built
// once by InitPlacementTables and read-only afterwards.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "engine/types.h"

// An index no table holds: every index function returns it for a position
// that no legal position gives (adjacent kings, a check of the side not to
// move, pawns on the first or last rank, an en-passant square nobody can
// use). It is above every entry count.
constexpr uint64_t kNoTableIndex = ~uint64_t(0);
constexpr int kNoEnPassant = 127;
constexpr int kInvalidKingPair = 4000;

// Squares of one side's men: 0-2 pawns, 3-5 knights, 6-8 bishops, 9-11
// rooks, 12-14 queens, 15 the king.
using MenSquares = int32_t[16];
constexpr int kKingSlot = 15;
constexpr int SlotBase(int piece_kind) { return (piece_kind - 1) * 3; }

// Placement kinds: p, a pawn that may give check; P, a pawn of the mover;
// then the pieces, numbered as their piece kinds.
enum PlacementKind : int { kKindp = 0, kKindP = 1, kKindN = 2, kKindB = 3, kKindR = 4, kKindQ = 5 };

// ---- Symmetry tables, all given by rule ----
constexpr std::array<int, 64> MakeQuadrantMask() {
  std::array<int, 64> t{};
  for (int s = 0; s < 64; s++) t[s] = (FileOf(s) >= 4 ? 7 : 0) ^ (RankOf(s) >= 4 ? 56 : 0);
  return t;
}
constexpr std::array<int, 64> QuadrantMask = MakeQuadrantMask();
constexpr std::array<int, 64> MakeFileMirrorMask() {
  std::array<int, 64> t{};
  for (int s = 0; s < 64; s++) t[s] = FileOf(s) >= 4 ? 7 : 0;
  return t;
}
constexpr std::array<int, 64> FileMirrorMask = MakeFileMirrorMask();
constexpr int RankFlipMask[2] = {0, 56};
constexpr std::array<uint8_t, 64> MakeCanonicalTriangle() {
  std::array<uint8_t, 64> t{};
  for (int s = 0; s < 64; s++) t[s] = FileOf(s) <= 3 && RankOf(s) <= FileOf(s);
  return t;
}
constexpr std::array<uint8_t, 64> CanonicalTriangle = MakeCanonicalTriangle();
constexpr std::array<uint8_t, 64> MakeOffMainDiagonal() {
  std::array<uint8_t, 64> t{};
  for (int s = 0; s < 64; s++) t[s] = FileOf(s) != RankOf(s);
  return t;
}
constexpr std::array<uint8_t, 64> OffMainDiagonal = MakeOffMainDiagonal();
constexpr std::array<uint8_t, 64> MakeOnOrBelowMainDiagonal() {
  std::array<uint8_t, 64> t{};
  for (int s = 0; s < 64; s++) t[s] = FileOf(s) >= RankOf(s);
  return t;
}
constexpr std::array<uint8_t, 64> OnOrBelowMainDiagonal = MakeOnOrBelowMainDiagonal();
constexpr std::array<int, 64> MakeDiagonalTranspose() {
  std::array<int, 64> t{};
  for (int s = 0; s < 64; s++) t[s] = FileOf(s) * 8 + RankOf(s);
  return t;
}
constexpr std::array<int, 64> DiagonalTranspose = MakeDiagonalTranspose();

constexpr bool KingsTouch(int a, int b) {
  int df = FileOf(a) - FileOf(b), dr = RankOf(a) - RankOf(b);
  return df >= -1 && df <= 1 && dr >= -1 && dr <= 1;
}

using KingPairTable = std::array<std::array<int16_t, 64>, 64>;
constexpr KingPairTable MakeKingPairTable(bool pawnless) {
  KingPairTable t{};
  int next = 0;
  for (int k1 = 0; k1 < 64; k1++)
    for (int k2 = 0; k2 < 64; k2++) {
      bool valid = !KingsTouch(k1, k2);
      if (pawnless)
        valid = valid && CanonicalTriangle[k1] && (OffMainDiagonal[k1] || OnOrBelowMainDiagonal[k2]);
      else
        valid = valid && FileOf(k1) <= 3;
      t[k1][k2] = valid ? int16_t(next++) : int16_t(kInvalidKingPair);
    }
  return t;
}
constexpr KingPairTable KingPairIndexPawnless = MakeKingPairTable(true);
constexpr KingPairTable KingPairIndexWithPawns = MakeKingPairTable(false);
constexpr int kKingPairsPawnless = 462;
constexpr int kKingPairsWithPawns = 1806;

// Binomial coefficients C(n, k) for n < 65, k <= 4.
constexpr uint64_t Choose(int n, int k) {
  if (k < 0 || n < k) return 0;
  uint64_t r = 1;
  for (int i = 0; i < k; i++) r = r * uint64_t(n - i) / uint64_t(i + 1);
  return r;
}

// The tables of the index scheme. Group tables are addressed by the group's
// placement kinds in decreasing order, each stored as kind + 1 (0 = no man).
struct PlacementTables {
  bool built = false;
  uint8_t* safe_square_ordinal[6] = {};  // [kind] -> [other king][square], 255 = not allowed
  uint8_t safe_square_count[6][64] = {};
  uint64_t* block_start[2][7][7][7] = {};  // [pawnless][first + 1][second + 1][third + 1]
  uint64_t total[2][7][7][7] = {};
  // Squares strictly between two squares on a line, and the line's kind
  // (1 orthogonal, 2 diagonal, 0 none): for the test of distant checks.
  Bitboard between[64][64] = {};
  uint8_t line_kind[64][64] = {};
  int64_t allocations = 0;  // blocks taken through AllocCounted
  int64_t bytes = 0;
};
extern PlacementTables placement;

void InitPlacementTables();
void BuildSafeSquareTables(int kind, uint8_t* ordinals, uint8_t* counts);
void AccumulatePlacementStarts1(uint64_t* starts, const KingPairTable& pairs, int x, uint64_t* total);
void AccumulatePlacementStarts2(uint64_t* starts, const KingPairTable& pairs, int x, int y, uint64_t* total);
void AccumulatePlacementStarts3(uint64_t* starts, const KingPairTable& pairs, int x, int y, int z,
                                uint64_t* total);
// Allocation of the tablebase subsystem: ends the program when memory runs out.
void* AllocCounted(size_t size);

// ---- Mover placement ----
inline const uint64_t* PlacementStarts(bool pawnless, int a, int b = -1, int c = -1) {
  return placement.block_start[pawnless][a + 1][b + 1][c + 1];
}
inline uint64_t PlacementTotal(bool pawnless, int a, int b = -1, int c = -1) {
  return placement.total[pawnless][a + 1][b + 1][c + 1];
}

// Number of squares a man of kind X may take once both kings stand, and the
// rank of square s among them; a negative rank marks a square it may not take.
struct SafeSquares {
  const uint8_t* ordinal;
  int count;
  int k1_below;  // the mover's king takes an allowed square
  int k1;
  inline int Rank(int s) const {
    int o = ordinal[s];
    return o == 255 ? -1 : o - (k1 < s ? k1_below : 0);
  }
};
inline SafeSquares SafeSquaresFor(int kind, int k1, int k2) {
  const uint8_t* ord = placement.safe_square_ordinal[kind] + k2 * 64;
  int k1_allowed = ord[k1] != 255;
  return SafeSquares{ord, placement.safe_square_count[kind][k2] - k1_allowed, k1_allowed, k1};
}

// Combination code of sorted values: x + C(y, 2) + C(z, 3).
inline uint64_t PairCode(int a, int b) {
  int lo = a < b ? a : b, hi = a ^ b ^ lo;
  return uint64_t(lo) + uint64_t(hi) * uint64_t(hi - 1) / 2;
}
inline uint64_t TripleCode(int a, int b, int c) {
  int lo = a < b ? a : b, hi = a ^ b ^ lo;
  int x = lo < c ? lo : c, mid = lo < c ? c : lo;
  int y = mid < hi ? mid : hi, z = mid < hi ? hi : mid;
  return uint64_t(x) + uint64_t(y) * uint64_t(y - 1) / 2 +
         uint64_t(z) * uint64_t(z - 1) * uint64_t(z - 2) / 6;
}

// M = block start of the king pair + the group's code. The group's men are
// given with the higher kinds first; kinds A >= B >= C, -1 for no man.
// kFlipped turns the board (XOR 56) first. Returns kNoTableIndex when the
// kings touch or a man stands where the group may not.
template <bool kPawnless, bool kFlipped, int A, int B = -1, int C = -1>
[[gnu::always_inline]] inline uint64_t MoverPlacement(int k1, int a, int b, int c, int k2) {
  if constexpr (kFlipped) {
    k1 ^= 56, k2 ^= 56, a ^= 56, b ^= 56, c ^= 56;
  }
  int kp = kPawnless ? KingPairIndexPawnless[k1][k2] : KingPairIndexWithPawns[k1][k2];
  if (kp == kInvalidKingPair) return kNoTableIndex;
  uint64_t start = placement.block_start[kPawnless][A + 1][B + 1][C + 1][kp];
  SafeSquares sa = SafeSquaresFor(A, k1, k2);
  int oa = sa.Rank(a);
  if constexpr (B < 0) {
    if (oa < 0) return kNoTableIndex;
    return start + uint64_t(oa);
  } else {
    SafeSquares sb = SafeSquaresFor(B, k1, k2);
    int ob = sb.Rank(b);
    if constexpr (C < 0) {
      if ((oa | ob) < 0) return kNoTableIndex;
      if constexpr (A == B)
        return start + PairCode(oa, ob);
      else
        return start + uint64_t(oa) * uint64_t(sb.count) + uint64_t(ob);
    } else {
      SafeSquares sc = SafeSquaresFor(C, k1, k2);
      int oc = sc.Rank(c);
      if ((oa | ob | oc) < 0) return kNoTableIndex;
      if constexpr (A == B && B == C)
        return start + TripleCode(oa, ob, oc);
      else if constexpr (A == B)
        return start + PairCode(oa, ob) * uint64_t(sc.count) + uint64_t(oc);
      else if constexpr (B == C)
        return start + PairCode(ob, oc) * uint64_t(sa.count) + uint64_t(oa);
      else
        return start + (uint64_t(oa) * uint64_t(sb.count) + uint64_t(ob)) * uint64_t(sc.count) + uint64_t(oc);
    }
  }
}

// The named members of the family (pawnless, with pawns, board turned).
#define ZABREL_MOVER_PLACEMENT_1(name, variant, flip, pawnless, A)       \
  inline uint64_t MoverPlacement##name##variant(int k1, int a, int k2) { \
    return MoverPlacement<pawnless, flip, A>(k1, a, 0, 0, k2);           \
  }
#define ZABREL_MOVER_PLACEMENT_2(name, variant, flip, pawnless, A, B)           \
  inline uint64_t MoverPlacement##name##variant(int k1, int a, int b, int k2) { \
    return MoverPlacement<pawnless, flip, A, B>(k1, a, b, 0, k2);               \
  }
#define ZABREL_MOVER_PLACEMENT_3(name, variant, flip, pawnless, A, B, C)               \
  inline uint64_t MoverPlacement##name##variant(int k1, int a, int b, int c, int k2) { \
    return MoverPlacement<pawnless, flip, A, B, C>(k1, a, b, c, k2);                   \
  }
#include "tablebase/mover_placement_list.h"
#undef ZABREL_MOVER_PLACEMENT_1
#undef ZABREL_MOVER_PLACEMENT_2
#undef ZABREL_MOVER_PLACEMENT_3

// ---- En-passant term ----
// t = code + 14 * A + 14 * C(44, m) * B for a side-to-move (kSide 0: the first
// side, capturing upwards; 1: the second side, capturing downwards) with
// kM + 1 pawns and kO + 1 pawns of the other side. kNoTableIndex when no pawn
// can capture on e or no pawn of the other side stands in front of it.
template <int kSide, int kM, int kO>
[[gnu::always_inline]] inline uint64_t EnPassantTerm(const int* mover_pawns, const int* other_pawns, int e) {
  // The target lies on the sixth rank (capturing upwards) or the third.
  if ((e >> 3) != (kSide == 0 ? 5 : 2)) return kNoTableIndex;
  int code = -1, capturer = -1;
  // The lowest square first, towards the a-file first.
  int order[3] = {mover_pawns[0], kM >= 1 ? mover_pawns[1] : 64, kM >= 2 ? mover_pawns[2] : 64};
  if constexpr (kM >= 1) {
    if (order[1] < order[0]) std::swap(order[0], order[1]);
  }
  if constexpr (kM >= 2) {
    if (order[2] < order[1]) std::swap(order[1], order[2]);
    if (order[1] < order[0]) std::swap(order[0], order[1]);
  }
  for (int i = 0; i <= kM && code < 0; i++) {
    int c = order[i];
    if (kSide == 0) {
      if (e == c + 7 && FileOf(c) != 0)
        code = FileOf(c) - 1;
      else if (e == c + 9 && FileOf(c) != 7)
        code = FileOf(c) + 7;
    } else {
      if (c == e + 9 && FileOf(c) != 0)
        code = FileOf(c) - 1;
      else if (c == e + 7 && FileOf(c) != 7)
        code = FileOf(c) + 7;
    }
    if (code >= 0) capturer = c;
  }
  if (code < 0) return kNoTableIndex;
  int captured = kSide == 0 ? e - 8 : e + 8, behind = kSide == 0 ? e + 8 : e - 8;
  Bitboard ep_squares =
      Bitboard(1) << capturer | Bitboard(1) << captured | Bitboard(1) << e | Bitboard(1) << behind;
  int mine[2] = {0, 0}, n_mine = 0;
  Bitboard mine_set = 0;
  for (int i = 0; i <= kM; i++)
    if (order[i] != capturer) {
      int s = order[i];
      mine[n_mine++] = s - 8 - std::popcount(ep_squares & ((Bitboard(1) << s) - 1));
      mine_set |= Bitboard(1) << s;
    }
  int theirs[2] = {0, 0}, n_theirs = 0, found = 0;
  for (int i = 0; i <= kO; i++) {
    int s = other_pawns[i];
    if (s == captured && !found) {
      found = 1;
      continue;
    }
    if (n_theirs < 2)
      theirs[n_theirs] = s - 8 - std::popcount((ep_squares | mine_set) & ((Bitboard(1) << s) - 1));
    n_theirs++;
  }
  if (!found) return kNoTableIndex;
  uint64_t a = kM == 0 ? 0 : kM == 1 ? uint64_t(mine[0]) : PairCode(mine[0], mine[1]);
  uint64_t b = kO == 0 ? 0 : kO == 1 ? uint64_t(theirs[0]) : PairCode(theirs[0], theirs[1]);
  return uint64_t(code) + 14 * a + 14 * Choose(44, kM) * b;
}
constexpr uint64_t EnPassantTermRadix(int m, int o) { return 14 * Choose(44, m) * Choose(44 - m, o); }

// The nine routines of the pawn counts that occur.
inline uint64_t EnPassantCodeUp(int c, int e) {
  return e == c + 7 ? uint64_t(FileOf(c) - 1) : uint64_t(FileOf(c) + 7);
}
inline uint64_t EnPassantCodeDown(int c, int e) {
  return c == e + 9 ? uint64_t(FileOf(c) - 1) : uint64_t(FileOf(c) + 7);
}
uint64_t EnPassantTermTwoPawnsUp(int a, int b, int captured, int e);
uint64_t EnPassantTermTwoPawnsDown(int capturer, int a, int b, int e);
uint64_t EnPassantTermPawnPlusOneUp(int capturer, int a, int b, int e);
uint64_t EnPassantTermPawnPlusOneDown(int a, int b, int captured, int e);
uint64_t EnPassantTermThreePawns(int a, int b, int c, int d, int e);
uint64_t EnPassantTermTriangularUp(int a, int b, int c, int captured, int e);
uint64_t EnPassantTermTriangularDown(int capturer, int a, int b, int c, int e);
