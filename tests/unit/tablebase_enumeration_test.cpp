// Every legal position of the three- and four-man tables, enumerated: its
// index lies below the side's entry count, positions that the scheme's
// symmetries do not relate never share an index, and the largest index is
// the last entry. And, for random positions of all 880 sides, the same
// index under every symmetry the scheme folds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tablebase_positions.h"

namespace {

using namespace tbtest;

// A position reduced to one number: the squares of each man, the men of one
// kind and colour sorted, and the en-passant target; the smallest over the
// scheme's symmetries stands for the whole class.
uint64_t ClassKey(const RowMen& m, const int* squares, int ep) {
  uint64_t best = ~uint64_t(0);
  for (int g = 0; g < SymmetryCount(m); g++) {
    int t[tbgen::kMaxMen];
    for (int i = 0; i < m.count; i++) t[i] = ApplySymmetry(g, squares[i]);
    for (int i = 0; i < m.count; i++)
      for (int j = i + 1; j < m.count; j++)
        if (m.men[i].colour == m.men[j].colour && m.men[i].kind == m.men[j].kind && t[j] < t[i])
          std::swap(t[i], t[j]);
    uint64_t key = ep == 127 ? 127 : uint64_t(ApplySymmetry(g, ep));
    for (int i = 0; i < m.count; i++) key = key * 64 + uint64_t(t[i]);
    best = std::min(best, key);
  }
  return best;
}

struct Tally {
  uint64_t positions = 0, largest = 0;
  bool any = false;
};

// Walks every legal position of one side (the mover's king in its home
// region when `home_only`), checking each index.
void EnumerateSide(int row, int side, bool home_only, Tally* tally) {
  const RowMen m = MenOfRow(row);
  const TablebaseCatalogRow& r = TablebaseCatalog[row];
  const uint64_t count = r.entry_count[side];
  std::vector<uint64_t> owner(count, 0);  // class key + 1 of the first position with that index
  int mover_king = -1;
  for (int i = 0; i < m.count; i++)
    if (m.men[i].kind == tbgen::kK && m.men[i].colour == side) mover_king = i;
  int squares[tbgen::kMaxMen] = {};
  int failures = 0;
  auto check = [&](int ep) {
    uint64_t index = IndexOf(m, side, squares, ep);
    tally->positions++;
    if (index >= count) {
      if (failures++ < 5)
        ADD_FAILURE() << r.name << "/" << side << ": index " << index << " not below " << count;
      return;
    }
    tally->largest = std::max(tally->largest, index);
    tally->any = true;
    uint64_t key = ClassKey(m, squares, ep) + 1;
    if (owner[index] == 0)
      owner[index] = key;
    else if (owner[index] != key && failures++ < 5)
      ADD_FAILURE() << r.name << "/" << side << ": two positions share index " << index;
  };
  auto place = [&](auto&& self, int i) -> void {
    if (i == m.count) {
      if (!Legal(m, side, squares, 127)) return;
      check(127);
      for (int ep : EnPassantTargets(m, side, squares)) check(ep);
      return;
    }
    for (int s = 0; s < 64; s++) {
      if (home_only && i == mover_king) {
        if (m.pawns ? (s & 7) > 3 : !((s & 7) <= 3 && (s >> 3) <= (s & 7))) continue;
      }
      squares[i] = s;
      self(self, i + 1);
    }
  };
  place(place, 0);
}

void CheckRow(const char* name) {
  InitTablebaseCatalog();
  int row = FindCatalogRow(name);
  ASSERT_GT(row, 0) << name;
  const bool three = std::strlen(name) == 3;
  for (int side = 0; side < 2; side++) {
    Tally tally;
    EnumerateSide(row, side, !three, &tally);
    ASSERT_TRUE(tally.any) << name;
    EXPECT_EQ(tally.largest + 1, TablebaseCatalog[row].entry_count[side]) << name << "/" << side;
  }
}

TEST(TablebaseEnumeration, ThreeManTables) {
  for (const char* name : {"kpk", "knk", "kbk", "krk", "kqk"}) CheckRow(name);
}

// Each kind of shape among the four-man tables: both sides with pawns and
// en passant, a pawn against a piece, two pawns, a pair, two pieces, a
// symmetric row.
TEST(TablebaseEnumeration, FourManShapes) {
  for (const char* name : {"kpkp", "krkp", "kppk", "kbpk", "kbnk", "kqqk", "kqkr", "knkn"}) CheckRow(name);
}

TEST(LongTablebaseEnumeration, AllFourManTables) {
  for (int row = 6; row <= 35; row++) CheckRow(TablebaseCatalog[row].name);
}

TEST(TablebaseSymmetry, SameIndexUnderEverySymmetry) {
  InitTablebaseCatalog();
  std::mt19937_64 rng(20261226);
  for (int row = 1; row < kCatalogRows; row++) {
    const RowMen m = MenOfRow(row);
    for (int side = 0; side < 2; side++) {
      const uint64_t count = TablebaseCatalog[row].entry_count[side];
      for (int trial = 0; trial < 40; trial++) {
        int squares[tbgen::kMaxMen], ep;
        RandomPosition(m, side, rng, squares, &ep, m.both_pawns && trial % 4 == 3);
        const uint64_t index = IndexOf(m, side, squares, ep);
        ASSERT_LT(index, count) << TablebaseCatalog[row].name << "/" << side;
        // With both kings on one long diagonal the reflection in it is not
        // folded: the men off the diagonal keep their side of it.
        int kings[2] = {};
        for (int i = 0; i < m.count; i++)
          if (m.men[i].kind == tbgen::kK) kings[m.men[i].colour] = squares[i];
        int mk = kings[side], ok = kings[side ^ 1];
        int x = ((mk & 7) >= 4 ? 7 : 0) ^ ((mk >> 3) >= 4 ? 56 : 0);
        const bool diagonal =
            !m.pawns && ((mk ^ x) & 7) == ((mk ^ x) >> 3) && ((ok ^ x) & 7) == ((ok ^ x) >> 3);
        uint64_t reflected = index;
        if (diagonal) {
          int t[tbgen::kMaxMen];
          for (int i = 0; i < m.count; i++) t[i] = ApplySymmetry(4, squares[i] ^ x) ^ x;
          reflected = IndexOf(m, side, t, ep);
        }
        for (int g = 1; g < SymmetryCount(m); g++) {
          int t[tbgen::kMaxMen];
          for (int i = 0; i < m.count; i++) t[i] = ApplySymmetry(g, squares[i]);
          uint64_t other = IndexOf(m, side, t, ep == 127 ? 127 : ApplySymmetry(g, ep));
          if (diagonal && other == reflected) continue;
          ASSERT_EQ(other, index) << TablebaseCatalog[row].name << "/" << side << " symmetry " << g;
        }
        // The colour swap: the same men with the board turned and `invert`.
        int turned[tbgen::kMaxMen];
        for (int i = 0; i < m.count; i++) turned[i] = squares[i] ^ 56;
        ASSERT_EQ(IndexOf(m, side, turned, ep == 127 ? 127 : ep ^ 56, 1), index)
            << TablebaseCatalog[row].name << "/" << side << " colour swap";
        // Men of one kind in the other slot order.
        int swapped[tbgen::kMaxMen];
        std::memcpy(swapped, squares, sizeof swapped);
        for (int i = 0; i + 1 < m.count; i++)
          if (m.men[i].colour == m.men[i + 1].colour && m.men[i].kind == m.men[i + 1].kind)
            std::swap(swapped[i], swapped[i + 1]);
        ASSERT_EQ(IndexOf(m, side, swapped, ep), index)
            << TablebaseCatalog[row].name << "/" << side << " slots";
      }
    }
  }
}

}  // namespace
