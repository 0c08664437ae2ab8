// Every side's entry count is one more than the largest index a legal
// position receives. The largest index lies in the highest king-pair block
// that holds a legal position, so each side is searched there: the men of
// the mover part (the most significant digits) are tried from the highest
// placement down, the remaining men exhaustively, until no higher index can
// follow. The counts stored for 177 sides below their ranges come from
// outside this program; the others must equal the range.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "tablebase/index_bindings.h"
#include "tablebase_positions.h"

namespace {

using namespace tbtest;

// The mover part of a group of men on the board as it stands (no symmetry
// applies: the kings are chosen so that none is needed). Men are given as
// (placement kind, square).
uint64_t GroupPart(bool pawnless, bool flip, const std::pair<int, int>* men, int count, int k1, int k2) {
  if (flip) k1 ^= 56, k2 ^= 56;
  int kp = pawnless ? KingPairIndexPawnless[k1][k2] : KingPairIndexWithPawns[k1][k2];
  if (kp == kInvalidKingPair) return kNoTableIndex;
  int kinds[3] = {-1, -1, -1};
  for (int i = 0; i < count; i++) kinds[i] = men[i].first;
  std::sort(kinds, kinds + 3, std::greater<int>());  // absent men (-1) stay last
  uint64_t start = PlacementStarts(pawnless, kinds[0], kinds[1], kinds[2])[kp];
  // Units of one kind; pairs are the more significant digit, then higher kinds.
  struct U {
    int kind = -1, n = 0;
    int o[3] = {};
  } units[3];
  int unit_count = 0;
  for (int i = 0; i < count; i++) {
    auto [kind, square] = men[i];
    int o = SafeSquaresFor(kind, k1, k2).Rank(flip ? square ^ 56 : square);
    if (o < 0) return kNoTableIndex;
    int u = 0;
    while (u < unit_count && units[u].kind != kind) u++;
    if (u == unit_count) units[unit_count++].kind = kind;
    units[u].o[units[u].n++] = o;
  }
  std::stable_sort(units, units + unit_count,
                   [](const U& a, const U& b) { return a.n != b.n ? a.n > b.n : a.kind > b.kind; });
  uint64_t code = 0;
  for (int u = 0; u < unit_count; u++) {
    std::sort(units[u].o, units[u].o + units[u].n);
    uint64_t c = 0;
    for (int i = 0; i < units[u].n; i++) c += Choose(units[u].o[i], i + 1);
    code = code * Choose(SafeSquaresFor(units[u].kind, k1, k2).count, units[u].n) + c;
  }
  return start + code;
}

struct SearchResult {
  bool found = false;
  uint64_t largest = 0;
};

// Searches one king pair's block (regular or en passant) of one side.
SearchResult SearchBlock(int row, int side, bool en_passant, int k1, int k2) {
  const IndexBinding& b = kIndexBindings.entry[2 * row + side];
  const RowMen m = MenOfRow(row);
  int mover_king = -1, other_king = -1;
  std::vector<int> outer, inner;  // man numbers of RowMen
  for (int i = 0; i < m.count; i++) {
    const tbgen::Man man = m.men[i];
    if (man.kind == tbgen::kK) {
      (man.colour == side ? mover_king : other_king) = i;
      continue;
    }
    bool in_mover_part;
    if (en_passant)
      in_mover_part = man.colour == side && man.kind != tbgen::kP;
    else if (b.mover_part == kMoverGroup)
      in_mover_part = man.colour == side;
    else if (b.mover_part == kMoverOtherPawns)
      in_mover_part = man.kind == tbgen::kP;
    else
      in_mover_part = false;
    (in_mover_part ? outer : inner).push_back(i);
  }
  int squares[tbgen::kMaxMen] = {};
  squares[mover_king] = k1, squares[other_king] = k2;
  // The outer placements, highest mover part first.
  std::vector<std::pair<uint64_t, std::array<int, 3>>> outers;
  std::array<int, 3> choice{};
  auto place_outer = [&](auto&& self, size_t i) -> void {
    if (i == outer.size()) {
      std::pair<int, int> men[3];
      for (size_t j = 0; j < outer.size(); j++) {
        int kind = m.men[outer[j]].kind;
        int placement_kind = kind == tbgen::kP ? (m.men[outer[j]].colour == side ? kKindP : kKindp) : kind;
        men[j] = {placement_kind, choice[j]};
      }
      uint64_t part = outer.empty() ? 0
                                    : GroupPart(b.pawnless, en_passant ? false : b.group_flipped, men,
                                                int(outer.size()), k1, k2);
      if (part != kNoTableIndex) outers.push_back({part, choice});
      return;
    }
    for (int s = 0; s < 64; s++) {
      if (s == k1 || s == k2) continue;
      choice[i] = s;
      self(self, i + 1);
    }
  };
  place_outer(place_outer, 0);
  std::sort(outers.begin(), outers.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
  SearchResult result;
  uint64_t best_part = 0;
  const uint64_t count = TablebaseCatalog[row].entry_count[side];
  for (const auto& [part, squares_of_outer] : outers) {
    if (result.found && part < best_part) break;
    for (size_t j = 0; j < outer.size(); j++) squares[outer[j]] = squares_of_outer[j];
    auto visit = [&](int ep) {
      if (!Legal(m, side, squares, 127)) return;
      if (en_passant) {
        std::vector<int> targets = EnPassantTargets(m, side, squares);
        if (std::find(targets.begin(), targets.end(), ep) == targets.end()) return;
      }
      uint64_t index = IndexOf(m, side, squares, ep);
      ASSERT_LT(index, count) << TablebaseCatalog[row].name << "/" << side;
      if (!result.found || index > result.largest) result.largest = index;
      result.found = true;
      best_part = part;
    };
    auto place_inner = [&](auto&& self, size_t i, int ep) -> void {
      if (i == inner.size()) return visit(ep);
      if (squares[inner[i]] >= 0) return self(self, i + 1, ep);  // fixed by the en-passant choice
      for (int s = 0; s < 64; s++) {
        squares[inner[i]] = s;
        self(self, i + 1, ep);
      }
      squares[inner[i]] = -1;
    };
    for (int i : inner) squares[i] = -1;
    if (!en_passant) {
      place_inner(place_inner, 0, 127);
      continue;
    }
    // The pawn that has just made its double step and the pawn that takes it.
    int captured = -1, capturer = -1;
    for (int i : inner) {
      if (m.men[i].kind != tbgen::kP) continue;
      if (m.men[i].colour != side && captured < 0) captured = i;
      if (m.men[i].colour == side && capturer < 0) capturer = i;
    }
    for (int file = 0; file < 8; file++) {
      int e = side == 0 ? 40 + file : 16 + file;
      int captured_square = side == 0 ? e - 8 : e + 8;
      for (int dx : {-1, 1}) {
        if (file + dx < 0 || file + dx > 7) continue;
        for (int i : inner) squares[i] = -1;
        squares[captured] = captured_square;
        squares[capturer] = captured_square + dx;
        place_inner(place_inner, 0, e);
      }
    }
  }
  return result;
}

// The largest index of a legal position: the blocks from the top down.
uint64_t LargestLegalIndex(int row, int side) {
  const IndexBinding& b = kIndexBindings.entry[2 * row + side];
  const bool flipped = b.mover_part != kMoverKingPair && b.group_flipped;
  for (int pass = b.has_en_passant ? 0 : 1; pass < 2; pass++) {
    const bool en_passant = pass == 0;
    const bool pawnless = b.pawnless;
    // King pairs from the highest number down, on the board the block uses.
    for (int k1 = 63; k1 >= 0; k1--)
      for (int k2 = 63; k2 >= 0; k2--) {
        if ((pawnless ? KingPairIndexPawnless[k1][k2] : KingPairIndexWithPawns[k1][k2]) == kInvalidKingPair)
          continue;
        const bool turn = !en_passant && flipped;
        SearchResult r = SearchBlock(row, side, en_passant, turn ? k1 ^ 56 : k1, turn ? k2 ^ 56 : k2);
        if (r.found) return r.largest;
        if (::testing::Test::HasFatalFailure()) return 0;
      }
  }
  return 0;
}

void CheckCounts(int first_row, int last_row) {
  InitTablebaseCatalog();
  for (int row = first_row; row <= last_row; row++)
    for (int side = 0; side < 2; side++) {
      const IndexBinding& b = kIndexBindings.entry[2 * row + side];
      if (b.swap_to_side0) {
        EXPECT_EQ(TablebaseCatalog[row].entry_count[1], TablebaseCatalog[row].entry_count[0]);
        continue;
      }
      uint64_t largest = LargestLegalIndex(row, side);
      ASSERT_FALSE(::testing::Test::HasFatalFailure());
      EXPECT_EQ(largest + 1, TablebaseCatalog[row].entry_count[side])
          << TablebaseCatalog[row].name << "/" << side;
    }
}

TEST(TablebaseCounts, ThreeFourAndFiveMen) { CheckCounts(1, 145); }
TEST(TablebaseCounts, SixMenPiecesOnly) { CheckCounts(146, 200); }
TEST(TablebaseCounts, SixMenTwoAgainstTwoWithPawns) { CheckCounts(201, 265); }
TEST(TablebaseCounts, SixMenThreePiecesAgainstOne) { CheckCounts(266, 345); }
TEST(TablebaseCounts, SixMenThreeAgainstOneWithPawns) { CheckCounts(346, 440); }

}  // namespace
