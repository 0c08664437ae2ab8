// Slider lookups against a plain ray scan, and the mobility scores.
#include "engine/attacks.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/bitboards.h"
#include "test_support.h"

namespace {

Bitboard ScanSlider(int square, Bitboard occupied, bool rook) {
  static const int kRookSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  static const int kBishopSteps[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  Bitboard attacks = 0;
  for (int d = 0; d < 4; d++) {
    int df = rook ? kRookSteps[d][0] : kBishopSteps[d][0], dr = rook ? kRookSteps[d][1] : kBishopSteps[d][1];
    for (int f = FileOf(square) + df, r = RankOf(square) + dr; f >= 0 && f < 8 && r >= 0 && r < 8;
         f += df, r += dr) {
      attacks |= Bitboard(1) << SquareAt(f, r);
      if (occupied >> SquareAt(f, r) & 1) break;
    }
  }
  return attacks;
}

class SliderTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildEngineTablesForTests(); }
};

TEST_F(SliderTables, AgreeWithRayScanOnRandomOccupancies) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; i++) {
    Bitboard occupied = rng() & rng();
    if (i % 3 == 0) occupied &= rng();
    for (int sq = 0; sq < 64; sq++) {
      ASSERT_EQ(BishopAttacks(sq, occupied), ScanSlider(sq, occupied, false)) << sq << " " << occupied;
      ASSERT_EQ(RookAttacks(sq, occupied), ScanSlider(sq, occupied, true)) << sq << " " << occupied;
    }
  }
}

TEST_F(SliderTables, EdgeCases) {
  EXPECT_EQ(CountSetBits(RookAttacks(A1, 0)), 14);
  EXPECT_EQ(RookAttacks(A1, square_masks[A3]) & file_masks[0], square_masks[A2] | square_masks[A3]);
  EXPECT_EQ(BishopAttacks(A1, square_masks[B2]), square_masks[B2]);
  EXPECT_EQ(BishopMobility(A1, square_masks[B2]), -14);
  // Occupancy outside the mask does not change the index.
  EXPECT_EQ(RookIndex(A1, square_masks[A8] | square_masks[H1]), RookIndex(A1, 0));
  EXPECT_EQ(CountSetBits(QueenAttacks(D4, 0)), 27);
  EXPECT_EQ(bishop_magics[A1], 0x0002020202020200ull);
  EXPECT_EQ(rook_magics[A1], 0x0080001020400080ull);
  // No square: empty attacks and zero mobility.
  EXPECT_EQ(QueenAttacks(64, ~Bitboard(0)), 0u);
  EXPECT_EQ(RookMobility(64, 0), 0);
}

TEST_F(SliderTables, MobilityScoresFollowReach) {
  // A rook alone on d4 reaches its whole file and rank: the top value.
  EXPECT_EQ(RookMobility(D4, 0), 32);
  // A rook on a1 hemmed in by a2 and b1: reach a1, a2, b1 gives index 3.
  EXPECT_EQ(RookMobility(A1, square_masks[A2] | square_masks[B1]), -19);
  // A bishop on d4 on an empty board: rings 0..3 hold 4, 4, 4 and 2 squares
  // of its reach.
  EXPECT_EQ(BishopMobility(D4, 0), -10 + 4 * 1 + 4 * 2 + 4 * 3 + 2 * 4);
}

}  // namespace
