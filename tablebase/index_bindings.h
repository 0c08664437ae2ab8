// How each of the 880 index functions is put together, derived at compile
// time from the row's name by the rules of the index scheme: which men form
// the mover part, which units of the other side follow in which digit and
// placement order with which radices, and whether an en-passant block
// exists. IndexForSide<n> evaluates binding n = 2 * row + side in straight
// line code: every choice below is a compile-time constant.
#pragma once

#include <cstdint>
#include <utility>

#include "tablebase/catalog_rows.h"
#include "tablebase/enumeration.h"

enum MoverPart : int8_t {
  kMoverGroup = 0,       // the mover's men
  kMoverOtherPawns = 1,  // the other side's pawns (the mover has only its king)
  kMoverKingPair = 2,    // the king pair alone
};

struct IndexUnit {
  int8_t kind = 0;     // piece kind: 1 the pawn unit, 2-5 a piece unit
  int8_t count = 0;    // men in the unit
  int8_t squares = 0;  // squares its values run over
  uint64_t radix = 1;  // C(squares, count)
};

struct IndexBinding {
  bool present = false;
  int16_t row = 0;
  int8_t side = 0;
  bool pawnless = false;
  bool swap_to_side0 = false;  // symmetric row with pawns, side 1
  int8_t mover_part = kMoverKingPair;
  int8_t group_size = 0;
  int8_t group_kind[3] = {-1, -1, -1};  // placement kinds, highest first
  int8_t group_slot[3] = {0, 0, 0};
  bool group_flipped = false;
  int8_t mover_pawns = 0, other_pawns = 0;
  int8_t mover_count[6] = {}, other_count[6] = {};  // men by piece kind
  int8_t slider_count = 0;
  int8_t slider_slot[3] = {0, 0, 0};
  int8_t slider_line[3] = {0, 0, 0};  // 1 orthogonal, 2 diagonal, 3 both
  int8_t unit_count = 0;
  IndexUnit units[4];                        // digit order, most significant first
  int8_t placement_order[4] = {0, 1, 2, 3};  // unit numbers in placement order
  uint64_t unit_radix = 1;
  // En-passant block.
  bool has_en_passant = false;
  int8_t ep_group_size = 0;
  int8_t ep_group_kind[3] = {-1, -1, -1};
  int8_t ep_group_slot[3] = {0, 0, 0};
  int8_t ep_unit_count = 0;
  IndexUnit ep_units[3];
  uint64_t ep_unit_radix = 1;
  uint64_t ep_term_radix = 1;
};

constexpr int KindOfLetter(char c) { return c == 'q' ? 5 : c == 'r' ? 4 : c == 'b' ? 3 : c == 'n' ? 2 : 1; }

constexpr uint32_t FlagsOfRow(int row) {
  for (const RowFlagEntry& e : kRowFlags)
    if (e.row == row) return e.flags;
  return 0;
}

constexpr IndexBinding DeriveBinding(int row, int side) {
  IndexBinding b{};
  if (row <= 0) return b;
  b.present = true;
  b.row = int16_t(row);
  b.side = int8_t(side);
  int count[2][6] = {};
  int s = -1;
  for (const char* p = kRowNames[row]; *p; p++) {
    if (*p == 'k')
      s++;
    else
      count[s][KindOfLetter(*p)]++;
  }
  const int mover = side, other = 1 - side;
  int mover_men = 0, other_men = 0;
  for (int k = 1; k <= 5; k++) mover_men += count[mover][k], other_men += count[other][k];
  const int pawns = count[0][1] + count[1][1];
  b.pawnless = pawns == 0;
  b.mover_pawns = int8_t(count[mover][1]);
  for (int k = 1; k <= 5; k++)
    b.mover_count[k] = int8_t(count[mover][k]), b.other_count[k] = int8_t(count[other][k]);
  b.other_pawns = int8_t(count[other][1]);
  if (!b.pawnless && side == 1 && (FlagsOfRow(row) & 1)) {
    b.swap_to_side0 = true;
    return b;
  }
  // The mover part.
  bool other_pawns_used = false;
  if (mover_men > 0) {
    b.mover_part = kMoverGroup;
    for (int k = 5; k >= 1; k--)
      for (int i = 0; i < count[mover][k]; i++) {
        b.group_kind[b.group_size] = int8_t(k);  // a mover's pawn is kind P = 1
        b.group_slot[b.group_size] = int8_t((k - 1) * 3 + i);
        b.group_size++;
      }
    b.group_flipped = side == 1 && count[mover][1] > 0;
  } else if (count[other][1] > 0) {
    b.mover_part = kMoverOtherPawns;
    for (int i = 0; i < count[other][1]; i++) {
      b.group_kind[i] = kKindp;
      b.group_slot[i] = int8_t(i);
    }
    b.group_size = int8_t(count[other][1]);
    b.group_flipped = true;
    other_pawns_used = true;
  }
  for (int k = 3; k <= 5; k++)
    for (int i = 0; i < count[mover][k]; i++) {
      b.slider_slot[b.slider_count] = int8_t((k - 1) * 3 + i);
      b.slider_line[b.slider_count] = int8_t(k == 3 ? 2 : k == 4 ? 1 : 3);
      b.slider_count++;
    }
  // The other side's units in natural order: pieces from queen down, then pawns.
  int8_t kinds[4] = {}, counts[4] = {};
  int n = 0;
  for (int k = 5; k >= 2; k--)
    if (count[other][k]) kinds[n] = int8_t(k), counts[n] = int8_t(count[other][k]), n++;
  if (count[other][1] && !other_pawns_used) kinds[n] = 1, counts[n] = int8_t(count[other][1]), n++;
  // Departures from the natural order.
  int8_t digit[4] = {0, 1, 2, 3}, place[4] = {0, 1, 2, 3};
  const bool two_against_two = mover_men == 2 && other_men == 2;
  if (!b.pawnless && two_against_two && n == 2 && kinds[1] == 1 && counts[0] == 1) {
    digit[0] = 1, digit[1] = 0;  // the pawn is the more significant digit
  } else if (!b.pawnless && two_against_two && n == 2 && kinds[1] != 1 && counts[0] == 1 && counts[1] == 1) {
    digit[0] = 1, digit[1] = 0, place[0] = 1, place[1] = 0;  // the lower piece first
  } else if (b.pawnless && n == 2 && counts[0] == 2 && counts[1] == 1) {
    place[0] = 1, place[1] = 0;  // the single piece is placed before the pair
  }
  // Radices: a piece unit runs over the squares left by the kings, the
  // mover's men, all pawns and the units placed before it.
  int8_t squares[4] = {};
  int placed = 2 + mover_men + count[other][1];
  for (int i = 0; i < n; i++) {
    int u = place[i];
    if (kinds[u] == 1) continue;
    squares[u] = int8_t(64 - placed);
    placed += counts[u];
  }
  for (int u = 0; u < n; u++)
    if (kinds[u] == 1) squares[u] = int8_t(48 - count[mover][1]);
  b.unit_count = int8_t(n);
  for (int i = 0; i < n; i++) {
    int u = digit[i];
    b.units[i] = IndexUnit{kinds[u], counts[u], squares[u], Choose(squares[u], counts[u])};
    b.unit_radix *= b.units[i].radix;
  }
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++)
      if (digit[j] == place[i]) b.placement_order[i] = int8_t(j);
  // The en-passant block of tables with pawns on both sides.
  if (count[0][1] && count[1][1]) {
    b.has_en_passant = true;
    for (int k = 5; k >= 2; k--)
      for (int i = 0; i < count[mover][k]; i++) {
        b.ep_group_kind[b.ep_group_size] = int8_t(k);
        b.ep_group_slot[b.ep_group_size] = int8_t((k - 1) * 3 + i);
        b.ep_group_size++;
      }
    int ep_placed = 2 + mover_men + count[other][1] + 2;
    for (int k = 5; k >= 2; k--)
      if (count[other][k]) {
        int sq = 64 - ep_placed;
        b.ep_units[b.ep_unit_count++] =
            IndexUnit{int8_t(k), int8_t(count[other][k]), int8_t(sq), Choose(sq, count[other][k])};
        b.ep_unit_radix *= Choose(sq, count[other][k]);
        ep_placed += count[other][k];
      }
    b.ep_term_radix = EnPassantTermRadix(count[mover][1] - 1, count[other][1] - 1);
  }
  return b;
}

constexpr int kBindingCount = 2 * kCatalogRowCount;
struct IndexBindingTable {
  IndexBinding entry[kBindingCount];
};
constexpr IndexBindingTable MakeIndexBindings() {
  IndexBindingTable t{};
  for (int row = 1; row < kCatalogRowCount; row++)
    for (int side = 0; side < 2; side++) t.entry[2 * row + side] = DeriveBinding(row, side);
  return t;
}
inline constexpr IndexBindingTable kIndexBindings = MakeIndexBindings();
