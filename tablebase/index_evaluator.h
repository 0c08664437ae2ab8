// The body of every index function, specialised by binding number. Every
// choice on the binding is a compile-time constant and every loop has a
// constant trip count of at most three, so each instance compiles to a few
// table loads, additions and multiplications.
#pragma once

#include <bit>

#include "tablebase/index_functions.h"

namespace index_detail {

inline Bitboard Below(int s) { return (Bitboard(1) << s) - 1; }

inline uint64_t UnitCode(const int* v, int count) {
  return count == 1 ? uint64_t(v[0]) : count == 2 ? PairCode(v[0], v[1]) : TripleCode(v[0], v[1], v[2]);
}

// The value of a piece unit: each man's square less the placed men below it.
[[gnu::always_inline]] inline uint64_t PieceUnitValue(const int* sq, int count, Bitboard placed) {
  int v[3] = {0, 0, 0};
  for (int i = 0; i < count; i++) v[i] = sq[i] - std::popcount(placed & Below(sq[i]));
  return UnitCode(v, count);
}

}  // namespace index_detail

template <int N>
uint64_t IndexForSide(const int32_t* first_list, const int32_t* second_list, int32_t ep_square,
                      int32_t invert) {
  using namespace index_detail;
  static constexpr const IndexBinding& B = kIndexBindings.entry[N];
  if constexpr (B.swap_to_side0) {
    // The colour-swapped position in the side-0 table.
    return IndexForSide<N - 1>(second_list, first_list, ep_square, 1 - invert);
  } else {
    const int32_t* mover = B.side == 0 ? first_list : second_list;
    const int32_t* other = B.side == 0 ? second_list : first_list;
    // Step 1: the symmetry that brings the mover's king into its region.
    int x;
    bool transpose = false;
    if constexpr (B.pawnless) {
      x = QuadrantMask[mover[kKingSlot] & 63];
      int a = (mover[kKingSlot] ^ x) & 63, b = (other[kKingSlot] ^ x) & 63;
      transpose = !(CanonicalTriangle[a] && (OffMainDiagonal[a] || OnOrBelowMainDiagonal[b]));
    } else {
      x = FileMirrorMask[mover[kKingSlot] & 63] ^ RankFlipMask[invert & 1];
    }
    auto T = [&](int s) -> int {
      s = (s ^ x) & 63;
      if constexpr (B.pawnless)
        return transpose ? DiagonalTranspose[s] : s;
      else
        return s;
    };
    const int k1 = T(mover[kKingSlot]), k2 = T(other[kKingSlot]);
    // The men on the transformed board, and the sets the later steps count.
    int mine[15] = {}, theirs[15] = {};
    Bitboard mine_set = 0, mine_pawns = 0, their_pawns = 0, their_pieces = 0;
#pragma GCC unroll 5
    for (int kind = 1; kind <= 5; kind++) {
#pragma GCC unroll 3
      for (int i = 0; i < B.mover_count[kind]; i++) {
        int slot = SlotBase(kind) + i;
        mine[slot] = T(mover[slot]);
        mine_set |= Bitboard(1) << mine[slot];
        if (kind == 1) mine_pawns |= Bitboard(1) << mine[slot];
      }
#pragma GCC unroll 3
      for (int i = 0; i < B.other_count[kind]; i++) {
        int slot = SlotBase(kind) + i;
        theirs[slot] = T(other[slot]);
        if (kind == 1)
          their_pawns |= Bitboard(1) << theirs[slot];
        else
          their_pieces |= Bitboard(1) << theirs[slot];
      }
    }
    const Bitboard kings = Bitboard(1) << k1 | Bitboard(1) << k2;
    // Step 2: no index for a distant check of the side not to move by one
    // of the mover's sliders.
    if constexpr (B.slider_count > 0) {
      const Bitboard occupied = kings | mine_set | their_pawns | their_pieces;
#pragma GCC unroll 3
      for (int i = 0; i < B.slider_count; i++) {
        int s = mine[B.slider_slot[i]];
        if ((placement.line_kind[s][k2] & B.slider_line[i]) && !(placement.between[s][k2] & occupied))
          return kNoTableIndex;
      }
    }
    // Step 3: the mover part.
    uint64_t index, mover_range;
    if constexpr (B.mover_part == kMoverKingPair) {
      int kp = B.pawnless ? KingPairIndexPawnless[k1][k2] : KingPairIndexWithPawns[k1][k2];
      if (kp == kInvalidKingPair) return kNoTableIndex;
      index = uint64_t(kp);
      mover_range = B.pawnless ? kKingPairsPawnless : kKingPairsWithPawns;
    } else {
      constexpr int a = B.group_kind[0], b = B.group_kind[1], c = B.group_kind[2];
      const int* sq = B.mover_part == kMoverGroup ? mine : theirs;
      index = MoverPlacement<B.pawnless, B.group_flipped, a, b, c>(
          k1, sq[B.group_slot[0]], sq[B.group_slot[1]], sq[B.group_slot[2]], k2);
      if (index == kNoTableIndex) return kNoTableIndex;
      mover_range = PlacementTotal(B.pawnless, a, b, c);
    }
    // Step 4: the other side's units, valued in placement order and
    // appended in digit order.
    uint64_t value[4] = {0, 0, 0, 0};
    Bitboard placed = kings | mine_set | mine_pawns | their_pawns;
#pragma GCC unroll 4
    for (int i = 0; i < B.unit_count; i++) {
      const int u = B.placement_order[i];
      const IndexUnit& unit = B.units[u];
      const int* sq = theirs + SlotBase(unit.kind);
      if (unit.kind == 1) {
        int v[3] = {0, 0, 0};
#pragma GCC unroll 3
        for (int j = 0; j < unit.count; j++) {
          if (sq[j] < 8 || sq[j] > 55) return kNoTableIndex;
          v[j] = sq[j] - 8 - std::popcount(mine_pawns & Below(sq[j]));
        }
        value[u] = UnitCode(v, unit.count);
      } else {
        value[u] = PieceUnitValue(sq, unit.count, placed);
#pragma GCC unroll 3
        for (int j = 0; j < unit.count; j++) placed |= Bitboard(1) << sq[j];
      }
    }
#pragma GCC unroll 4
    for (int u = 0; u < B.unit_count; u++) index = index * B.units[u].radix + value[u];
    if constexpr (B.has_en_passant) {
      if (ep_square != kNoEnPassant) {
        // Step 5: the en-passant block after the regular range.
        if (ep_square < 0 || ep_square > 63) return kNoTableIndex;
        const int e = T(ep_square);
        constexpr int m = B.mover_pawns - 1, o = B.other_pawns - 1;
        uint64_t term = EnPassantTerm<B.side, m, o>(mine, theirs, e);
        if (term == kNoTableIndex) return kNoTableIndex;
        uint64_t ep_index;
        if constexpr (B.ep_group_size == 0) {
          int kp = KingPairIndexWithPawns[k1][k2];
          if (kp == kInvalidKingPair) return kNoTableIndex;
          ep_index = uint64_t(kp);
        } else {
          constexpr int a = B.ep_group_kind[0], b = B.ep_group_kind[1], c = B.ep_group_kind[2];
          ep_index = MoverPlacement<false, false, a, b, c>(
              k1, mine[B.ep_group_slot[0]], mine[B.ep_group_slot[1]], mine[B.ep_group_slot[2]], k2);
          if (ep_index == kNoTableIndex) return kNoTableIndex;
        }
        const int behind = B.side == 0 ? e + 8 : e - 8;
        Bitboard ep_placed = kings | mine_set | their_pawns | Bitboard(1) << e | Bitboard(1) << behind;
#pragma GCC unroll 3
        for (int i = 0; i < B.ep_unit_count; i++) {
          const IndexUnit& unit = B.ep_units[i];
          const int* sq = theirs + SlotBase(unit.kind);
          ep_index = ep_index * unit.radix + PieceUnitValue(sq, unit.count, ep_placed);
#pragma GCC unroll 3
          for (int j = 0; j < unit.count; j++) ep_placed |= Bitboard(1) << sq[j];
        }
        return mover_range * B.unit_radix + ep_index * B.ep_term_radix + term;
      }
    }
    return index;
  }
}
