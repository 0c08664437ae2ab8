// The index scheme: the enumeration tables and the worked examples of the
// index functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "tablebase/catalog.h"
#include "tablebase/enumeration.h"
#include "tablebase/index_functions.h"

namespace {

class TablebaseIndexTest : public ::testing::Test {
 protected:
  void SetUp() override { InitTablebaseCatalog(); }
};

// A side's men as the index functions take them.
struct Men {
  int32_t sq[16] = {};
  Men(int king, std::initializer_list<std::pair<int, int>> men = {}) {
    sq[kKingSlot] = king;
    int used[6] = {};
    for (auto [kind, square] : men) sq[SlotBase(kind) + used[kind]++] = square;
  }
};

uint64_t Index(const char* row, int side, const Men& first, const Men& second, int ep = kNoEnPassant,
               int invert = 0) {
  return TablebaseCatalog[FindCatalogRow(row)].index_function[side](first.sq, second.sq, ep, invert);
}

TEST_F(TablebaseIndexTest, KingPairTables) {
  int pawnless = 0, with_pawns = 0;
  for (int a = 0; a < 64; a++)
    for (int b = 0; b < 64; b++) {
      pawnless += KingPairIndexPawnless[a][b] != kInvalidKingPair;
      with_pawns += KingPairIndexWithPawns[a][b] != kInvalidKingPair;
    }
  EXPECT_EQ(pawnless, 462);
  EXPECT_EQ(with_pawns, 1806);
  EXPECT_EQ(KingPairIndexPawnless[A1][C1], 0);
  EXPECT_EQ(KingPairIndexPawnless[D4][H8], 461);
  EXPECT_EQ(KingPairIndexWithPawns[D8][H8], 1805);
  EXPECT_EQ(KingPairIndexPawnless[D1][D8], 202);
  EXPECT_EQ(KingPairIndexPawnless[B2][A3], kInvalidKingPair);  // above the diagonal
  EXPECT_EQ(KingPairIndexPawnless[B2][C3], kInvalidKingPair);  // touching
  EXPECT_EQ(KingPairIndexWithPawns[E1][E8], kInvalidKingPair);
}

TEST_F(TablebaseIndexTest, SafeSquares) {
  const uint8_t* pawn_e5 = placement.safe_square_ordinal[kKindP] + E5 * 64;
  EXPECT_EQ(pawn_e5[D4], 255);
  EXPECT_EQ(pawn_e5[F4], 255);
  EXPECT_EQ(pawn_e5[E5], 255);
  EXPECT_NE(pawn_e5[E4], 255);
  for (int f = 0; f < 8; f++) {
    EXPECT_EQ(pawn_e5[f], 255);
    EXPECT_EQ(pawn_e5[56 + f], 255);
  }
  const int a1[6] = {48, 48, 61, 62, 61, 60}, d4[6] = {47, 45, 55, 59, 59, 55};
  for (int kind = 0; kind < 6; kind++) {
    EXPECT_EQ(placement.safe_square_count[kind][A1], a1[kind]) << kind;
    EXPECT_EQ(placement.safe_square_count[kind][D4], d4[kind]) << kind;
  }
  EXPECT_EQ(placement.safe_square_count[kKindN][C3], 55);
  EXPECT_EQ(SafeSquaresFor(kKindN, B1, C3).count, 55);
  EXPECT_EQ(SafeSquaresFor(kKindN, A1, C3).count, 54);
}

TEST_F(TablebaseIndexTest, PlacementTotalsAndStarts) {
  EXPECT_EQ(PlacementTotal(false, kKindP), 81664u);
  EXPECT_EQ(PlacementTotal(false, kKindp), 84012u);
  EXPECT_EQ(PlacementTotal(true, kKindN), 26282u);
  EXPECT_EQ(PlacementTotal(true, kKindB), 27243u);
  EXPECT_EQ(PlacementTotal(true, kKindR), 27036u);
  EXPECT_EQ(PlacementTotal(true, kKindQ), 25635u);
  EXPECT_EQ(PlacementStarts(true, kKindN)[202], 11443u);
  int with_pawns = 0, pawnless = 0;
  for (int j = 0; j < 7; j++)
    for (int k = 0; k < 7; k++)
      for (int l = 0; l < 7; l++) {
        if (placement.block_start[0][j][k][l]) with_pawns++;
        if (const uint64_t* s = placement.block_start[1][j][k][l]) {
          pawnless++;
          EXPECT_EQ(s[0], 0u);
        }
      }
  EXPECT_EQ(with_pawns, 58);
  EXPECT_EQ(pawnless, 34);
  // A second set-up allocates nothing.
  int64_t before = placement.allocations;
  InitPlacementTables();
  EXPECT_EQ(placement.allocations, before);
}

TEST_F(TablebaseIndexTest, WorkedExamples) {
  // knk and kpk: the file mirror brings the kings to d1 and d8.
  EXPECT_EQ(Index("knk", 0, Men(E1, {{kKnight, E2}}), Men(E8)), 11453u);
  EXPECT_EQ(Index("kpk", 0, Men(E1, {{kPawn, E2}}), Men(E8)), 10487u);
  EXPECT_EQ(Index("kpk", 1, Men(E1, {{kPawn, E2}}), Men(E8)), 10854u);
  EXPECT_EQ(Index("kpk", 1, Men(E8, {{kPawn, E7}}), Men(E1), kNoEnPassant, 1), 10854u);
  EXPECT_EQ(Index("krk", 0, Men(C3, {{kRook, H1}}), Men(A8)), 20764u);
  // kbnk, black to move.
  EXPECT_EQ(Index("kbnk", 1, Men(E4, {{kBishop, C1}, {kKnight, G5}}), Men(A8)), 23u * 3782 + 56 * 61 + 29);
  // kbbnk, black to move: the knight is placed before the bishop pair.
  EXPECT_EQ(Index("kbbnk", 1, Men(D3, {{kBishop, C1}, {kBishop, F1}, {kKnight, B5}}), Men(H7)),
            64u * 113460 + 1012 * 62 + 49);
  // knpknp, white to move: the pawn is the more significant digit.
  uint64_t m = MoverPlacementNPWithPawns(B1, E4, G2, B8);
  EXPECT_EQ(Index("knpknp", 0, Men(G1, {{kKnight, D4}, {kPawn, B2}}), Men(G8, {{kKnight, C6}, {kPawn, A7}})),
            m * 2773 + 46 * 59 + 42);
  // kbnkpp, black to move: the knight is placed first.
  m = MoverPlacementPPWithPawnsFlipped(D8, H7, A7, D1);
  EXPECT_EQ(Index("kbnkpp", 1, Men(E1, {{kBishop, C4}, {kKnight, F3}}), Men(E8, {{kPawn, A7}, {kPawn, H7}})),
            m * 3540 + 17 * 59 + 27);
  // kppkpp, black to move: the side-0 function on the exchanged lists.
  Men w(E1, {{kPawn, A2}, {kPawn, B2}}), b(E8, {{kPawn, G7}, {kPawn, H7}});
  EXPECT_EQ(Index("kppkpp", 1, w, b), Index("kppkpp", 0, b, w, kNoEnPassant, 1));
}

TEST_F(TablebaseIndexTest, EnPassantBlock) {
  const int kpkp = FindCatalogRow("kpkp");
  // The white pawn on d5 takes towards the a-file after the mirror.
  EXPECT_EQ(Index("kpkp", 0, Men(E1, {{kPawn, D5}}), Men(E8, {{kPawn, E5}}), E6), 81664u * 47 + 229 * 14 + 3);
  EXPECT_EQ(IndexRangeSize(kpkp, 0), 81664u * 47 + 1806 * 14);
  // knpknp: e5xd6 lands after the regular range.
  const int knpknp = FindCatalogRow("knpknp");
  uint64_t regular = PlacementTotal(false, kKindN, kKindP) * 2773;
  uint64_t i =
      Index("knpknp", 0, Men(G1, {{kKnight, D4}, {kPawn, E5}}), Men(G8, {{kKnight, C6}, {kPawn, D5}}), D6);
  EXPECT_GE(i, regular);
  EXPECT_LT(i, IndexRangeSize(knpknp, 0));
  // kbnpkp, black to move: d4xc3.
  const int kbnpkp = FindCatalogRow("kbnpkp");
  Men first(E1, {{kBishop, C1}, {kKnight, B1}, {kPawn, C4}}), second(E8, {{kPawn, D4}});
  i = Index("kbnpkp", 1, first, second, C3);
  EXPECT_GE(i, TablebaseCatalog[kbnpkp].entry_count[1] - 1806ull * 46284);
  EXPECT_LT(i, IndexRangeSize(kbnpkp, 1));
  EXPECT_NE(i, Index("kbnpkp", 1, first, second));
  // With two pawns beside the captured one, the lower one takes.
  const Men two(E1, {{kPawn, C5}, {kPawn, E5}}), one(E8, {{kPawn, D5}});
  uint64_t t = EnPassantTermTwoPawnsUp(C5 ^ 7, E5 ^ 7, D5 ^ 7, D6 ^ 7);
  EXPECT_EQ(t % 14, EnPassantCodeUp(E5 ^ 7, D6 ^ 7));  // e5 is the lower square once mirrored
  EXPECT_EQ(t % 14, 10u);
  uint64_t regular_kppkp = PlacementTotal(false, kKindP, kKindP) * 46;
  EXPECT_EQ((Index("kppkp", 0, two, one, D6) - regular_kppkp) % 616, t);
  // A target off the sixth rank, or one no pawn can use: no entry of the table.
  EXPECT_EQ(Index("kpkp", 0, Men(E1, {{kPawn, H7}}), Men(E8, {{kPawn, G7}}), G8), kNoTableIndex);
  EXPECT_EQ(Index("kpkp", 0, Men(E1, {{kPawn, D5}}), Men(E8, {{kPawn, E5}}), E4), kNoTableIndex);
  EXPECT_EQ(Index("kpkp", 0, Men(E1, {{kPawn, A5}}), Men(E8, {{kPawn, E5}}), E6), kNoTableIndex);
}

TEST_F(TablebaseIndexTest, IllegalPositionsGetNoEntry) {
  // Touching kings, a contact check, a distant check of the side not to
  // move, a pawn on the last rank.
  EXPECT_EQ(Index("krk", 0, Men(E1, {{kRook, H1}}), Men(E2)), kNoTableIndex);
  EXPECT_EQ(Index("kqk", 0, Men(E1, {{kQueen, E7}}), Men(E8)), kNoTableIndex);
  EXPECT_EQ(Index("krk", 0, Men(C3, {{kRook, A8}}), Men(H8)), kNoTableIndex);
  EXPECT_EQ(Index("kbnk", 0, Men(D3, {{kBishop, A1}, {kKnight, B1}}), Men(H8)), kNoTableIndex);
  EXPECT_NE(Index("kbnk", 0, Men(D3, {{kBishop, A1}, {kKnight, D4}}), Men(H8)), kNoTableIndex);
  EXPECT_EQ(Index("kpk", 0, Men(E1, {{kPawn, D7}}), Men(E8)), kNoTableIndex);
  EXPECT_EQ(Index("krkp", 0, Men(E1, {{kRook, A4}}), Men(E8, {{kPawn, B1}})), kNoTableIndex);
  // The side to move may stand in check.
  EXPECT_NE(Index("krk", 1, Men(C3, {{kRook, A8}}), Men(H8)), kNoTableIndex);
}

// The en-passant term written out from its definition: the capturer is the
// lowest of the mover's pawns that can take on e (towards the a-file first);
// the mover's other pawns are numbered over the squares below them without
// the four squares of the capture, the other side's remaining pawns over
// the squares without those and the mover's pawns.
uint64_t TermByDefinition(int side, std::vector<int> mine, const std::vector<int>& theirs, int e) {
  std::sort(mine.begin(), mine.end());
  int code = -1, capturer = -1;
  for (int c : mine) {
    const int file = c & 7;
    if ((side == 0 ? e == c + 7 : c == e + 9) && file != 0)
      code = file - 1;
    else if ((side == 0 ? e == c + 9 : c == e + 7) && file != 7)
      code = file + 7;
    if (code >= 0) {
      capturer = c;
      break;
    }
  }
  if (code < 0) return kNoTableIndex;
  const int captured = side == 0 ? e - 8 : e + 8, behind = side == 0 ? e + 8 : e - 8;
  const std::vector<int> capture_squares = {capturer, captured, e, behind};
  auto below = [](int s, const std::vector<int>& squares) {
    return int(std::count_if(squares.begin(), squares.end(), [s](int q) { return q < s; }));
  };
  std::vector<int> a, rest;
  for (int s : mine)
    if (s != capturer) a.push_back(s - 8 - below(s, capture_squares)), rest.push_back(s);
  std::vector<int> b;
  bool dropped = false;
  for (int s : theirs) {
    if (s == captured && !dropped) {
      dropped = true;
      continue;
    }
    b.push_back(s - 8 - below(s, capture_squares) - below(s, rest));
  }
  if (!dropped) return kNoTableIndex;
  auto code_of = [](std::vector<int> v) -> uint64_t {
    std::sort(v.begin(), v.end());
    if (v.empty()) return 0;
    if (v.size() == 1) return uint64_t(v[0]);
    return uint64_t(v[0]) + uint64_t(v[1]) * uint64_t(v[1] - 1) / 2;
  };
  const uint64_t ways_of_a[3] = {1, 44, 946};  // C(44, m)
  return uint64_t(code) + 14 * code_of(a) + 14 * ways_of_a[a.size()] * code_of(b);
}

// Every legal en-passant placement of the given numbers of further pawns
// (`extra_mine` beside the capturer, `extra_theirs` beside the captured
// pawn), for the side that captures upwards (0) or downwards (1). `check`
// receives the mover's and the other side's pawns, each sorted, and e.
template <class Check>
int ForEachEnPassantPlacement(int side, int extra_mine, int extra_theirs, Check check) {
  int placements = 0;
  for (int e = 0; e < 64; e++) {
    if ((e >> 3) != (side == 0 ? 5 : 2)) continue;
    const int captured = side == 0 ? e - 8 : e + 8, behind = side == 0 ? e + 8 : e - 8;
    for (int capturer : {captured - 1, captured + 1}) {
      if ((capturer >> 3) != (captured >> 3)) continue;
      std::vector<int> free;
      for (int s = 8; s < 56; s++)
        if (s != e && s != behind && s != captured && s != capturer) free.push_back(s);
      const int extra = extra_mine + extra_theirs;
      std::vector<int> pick(size_t(extra), 0);
      // All ordered choices of distinct free squares, the mover's first.
      std::function<void(int)> choose = [&](int depth) {
        if (depth == extra) {
          std::vector<int> mine = {capturer}, theirs = {captured};
          for (int i = 0; i < extra; i++)
            (i < extra_mine ? mine : theirs).push_back(free[size_t(pick[size_t(i)])]);
          std::sort(mine.begin(), mine.end());
          std::sort(theirs.begin(), theirs.end());
          // Each set once: the further pawns of a side in increasing order.
          for (int i = 1; i < extra; i++)
            if (i != extra_mine && pick[size_t(i)] < pick[size_t(i - 1)]) return;
          check(mine, theirs, e);
          placements++;
          return;
        }
        for (int f = 0; f < int(free.size()); f++) {
          bool used = false;
          for (int i = 0; i < depth; i++) used |= pick[size_t(i)] == f;
          if (used) continue;
          pick[size_t(depth)] = f;
          choose(depth + 1);
        }
      };
      choose(0);
    }
  }
  return placements;
}

// Each of the nine en-passant routines gives, for every legal placement of
// its pawns, the term of its definition and of the index functions' code.
TEST(TablebaseEnPassant, EachRoutineAgreesWithTheIndexCode) {
  using Pawns = const std::vector<int>&;
  struct Routine {
    const char* name;
    int side, extra_mine, extra_theirs;
    uint64_t (*term)(Pawns mine, Pawns theirs, int e);
    uint64_t (*index_code)(Pawns mine, Pawns theirs, int e);
  };
  const Routine routines[] = {
      {"EnPassantCodeUp", 0, 0, 0, [](Pawns m, Pawns, int e) { return EnPassantCodeUp(m[0], e); },
       [](Pawns m, Pawns t, int e) { return EnPassantTerm<0, 0, 0>(m.data(), t.data(), e); }},
      {"EnPassantCodeDown", 1, 0, 0, [](Pawns m, Pawns, int e) { return EnPassantCodeDown(m[0], e); },
       [](Pawns m, Pawns t, int e) { return EnPassantTerm<1, 0, 0>(m.data(), t.data(), e); }},
      {"EnPassantTermTwoPawnsUp", 0, 1, 0,
       [](Pawns m, Pawns t, int e) { return EnPassantTermTwoPawnsUp(m[0], m[1], t[0], e); },
       [](Pawns m, Pawns t, int e) { return EnPassantTerm<0, 1, 0>(m.data(), t.data(), e); }},
      {"EnPassantTermTwoPawnsDown", 1, 0, 1,
       [](Pawns m, Pawns t, int e) { return EnPassantTermTwoPawnsDown(m[0], t[0], t[1], e); },
       [](Pawns m, Pawns t, int e) { return EnPassantTerm<1, 0, 1>(m.data(), t.data(), e); }},
      {"EnPassantTermPawnPlusOneUp", 0, 0, 1,
       [](Pawns m, Pawns t, int e) { return EnPassantTermPawnPlusOneUp(m[0], t[0], t[1], e); },
       [](Pawns m, Pawns t, int e) { return EnPassantTerm<0, 0, 1>(m.data(), t.data(), e); }},
      {"EnPassantTermPawnPlusOneDown", 1, 1, 0,
       [](Pawns m, Pawns t, int e) { return EnPassantTermPawnPlusOneDown(m[0], m[1], t[0], e); },
       [](Pawns m, Pawns t, int e) { return EnPassantTerm<1, 1, 0>(m.data(), t.data(), e); }},
      {"EnPassantTermThreePawns", 0, 1, 1,
       [](Pawns m, Pawns t, int e) { return EnPassantTermThreePawns(m[0], m[1], t[0], t[1], e); },
       [](Pawns m, Pawns t, int e) { return EnPassantTerm<0, 1, 1>(m.data(), t.data(), e); }},
      {"EnPassantTermTriangularUp", 0, 2, 0,
       [](Pawns m, Pawns t, int e) { return EnPassantTermTriangularUp(m[0], m[1], m[2], t[0], e); },
       [](Pawns m, Pawns t, int e) { return EnPassantTerm<0, 2, 0>(m.data(), t.data(), e); }},
      {"EnPassantTermTriangularDown", 1, 0, 2,
       [](Pawns m, Pawns t, int e) { return EnPassantTermTriangularDown(m[0], t[0], t[1], t[2], e); },
       [](Pawns m, Pawns t, int e) { return EnPassantTerm<1, 0, 2>(m.data(), t.data(), e); }},
  };
  InitTablebaseCatalog();
  for (const Routine& r : routines) {
    int mismatches = 0;
    const int placements =
        ForEachEnPassantPlacement(r.side, r.extra_mine, r.extra_theirs, [&](Pawns m, Pawns t, int e) {
          const uint64_t term = r.term(m, t, e);
          const uint64_t expected = TermByDefinition(r.side, m, t, e);
          if ((term != expected || term != r.index_code(m, t, e)) && mismatches++ < 3)
            ADD_FAILURE() << r.name << " e=" << e << " mover's first pawn " << m[0] << ": " << term
                          << ", expected " << expected;
        });
    EXPECT_EQ(mismatches, 0) << r.name;
    // Fourteen capturer/target pairs per side, times the further pawns.
    EXPECT_GE(placements, 14) << r.name;
  }
}

}  // namespace
