/*
 * Checks the bit scans against the standard library, then the precomputed mask tables against
 * totals and square sets worked out by hand. The scan test needs no setup, while the table tests
 * share a fixture that builds the tables once before the first of them. Expected sets are mostly
 * written as square lists, which a small helper turns into words without using the tables.
 */
#include "engine/bitboards.h"

#include <gtest/gtest.h>

#include <bit>
#include <initializer_list>
#include <random>

#include "test_support.h"

namespace {

class BitTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildEngineTablesForTests(); }
};

Bitboard Squares(std::initializer_list<int> list) {
  Bitboard set = 0;
  for (int sq : list) set |= Bitboard(1) << sq;
  return set;
}

TEST(BitScans, AgreeWithStandardLibraryOnRandomWords) {
  // An empty word scans to 64, the index whose table entries must be empty too.
  EXPECT_EQ(LowestBit(0), 64);
  EXPECT_EQ(HighestBit(0), 64);
  EXPECT_EQ(LowestBit(Bitboard(1) << 63), 63);
  EXPECT_EQ(HighestBit(1), 0);
  EXPECT_EQ(CountSetBits(0), 0);
  EXPECT_EQ(CountSetBits(~Bitboard(0)), 64);
  std::mt19937_64 rng(12345);
  for (int i = 0; i < 10000; i++) {
    Bitboard word = rng() & rng();  // sparse and dense words
    // For zero, 63 - countl_zero gives -1 where HighestBit gives 64.
    if (word == 0) continue;
    EXPECT_EQ(LowestBit(word), std::countr_zero(word));
    EXPECT_EQ(HighestBit(word), 63 - std::countl_zero(word));
    EXPECT_EQ(CountSetBits(word), std::popcount(word));
  }
}

TEST_F(BitTables, EmptyBoardMoveTotals) {
  int knight = 0, king = 0;
  for (int sq = 0; sq < 64; sq++) {
    knight += CountSetBits(knight_attacks[sq]);
    king += CountSetBits(king_attacks[sq]);
  }
  // Squares times moves: 4*2 + 8*3 + 20*4 + 16*6 + 16*8 = 336 and 4*3 + 24*5 + 36*8 = 420.
  EXPECT_EQ(knight, 336);
  EXPECT_EQ(king, 420);
  int bishop = 0, rook = 0;
  for (int sq = 0; sq < 64; sq++) {
    bishop += CountSetBits(diagonal_rays[sq]);
    // orthogonal_rays includes the square itself, diagonal_rays does not. Without it a rook
    // reaches 14 squares from anywhere, and 64 * 14 = 896.
    rook += CountSetBits(orthogonal_rays[sq]) - 1;
  }
  EXPECT_EQ(bishop, 560);
  EXPECT_EQ(rook, 896);
}

TEST_F(BitTables, NoSquareEntriesAreEmpty) {
  EXPECT_EQ(square_masks[64], 0u);
  EXPECT_EQ(clear_masks[64], 0u);
  for (Bitboard* ray :
       {ray_north, ray_south, ray_east, ray_west, ray_northeast, ray_northwest, ray_southeast, ray_southwest})
    EXPECT_EQ(ray[64], 0u);
}

TEST_F(BitTables, BetweenMasksAndDirections) {
  EXPECT_EQ(between_masks[A1][H8], Squares({B2, C3, D4, E5, F6, G7}));
  EXPECT_EQ(between_masks[A1][B3], 0u);
  EXPECT_EQ(between_masks[A1][A2], 0u);
  EXPECT_EQ(between_masks[A1][A8], Squares({A2, A3, A4, A5, A6, A7}));
  // The index step from the first square toward the second, 0 off a shared line: h1 is 7 and a8 is
  // 56, seven steps of 7.
  EXPECT_EQ(square_direction[A1][H8], 9);
  EXPECT_EQ(square_direction[H8][A1], -9);
  EXPECT_EQ(square_direction[A1][B3], 0);
  EXPECT_EQ(square_direction[H1][A8], 7);
  for (int a = 0; a < 64; a++)
    for (int b = 0; b < 64; b++) {
      ASSERT_EQ(between_masks[a][b], between_masks[b][a]) << a << " " << b;
      ASSERT_EQ(square_direction[a][b], -square_direction[b][a]) << a << " " << b;
    }
}

TEST_F(BitTables, PawnAndNeighbourMasks) {
  EXPECT_EQ(pawn_attacks[0][E1], 0u);
  EXPECT_EQ(pawn_attacks[1][E8], 0u);
  EXPECT_EQ(pawn_attacks[1][A2], Squares({B3}));
  EXPECT_EQ(pawn_attacks[0][E5], Squares({D4, F4}));
  EXPECT_TRUE(orthogonal_rays[E4] & square_masks[E4]);
  EXPECT_FALSE(diagonal_rays[E4] & square_masks[E4]);
  EXPECT_EQ(connected_masks[A4], Squares({B3, B4, B5}));
  EXPECT_EQ(connected_masks[E1], 0u);
  // Against bit 4, bit 0 alone gives 1, bits 0 and 7 on either side give 2, and the adjacent bit 3
  // gives 0.
  EXPECT_EQ(outside_passer_table[0x01][0x10], 1);
  EXPECT_EQ(outside_passer_table[0x81][0x10], 2);
  EXPECT_EQ(outside_passer_table[0x08][0x10], 0);
  EXPECT_EQ(passer_masks[1][1][E7], king_attacks[E8] | square_masks[E8]);
  EXPECT_EQ(ep_capturer_masks[E5], Squares({D5, F5}));
  // Index a4 - 1 is h3, which must not wrap in.
  EXPECT_EQ(ep_capturer_masks[A4], Squares({B4}));
  EXPECT_EQ(ep_capturer_masks[E3], 0u);
  EXPECT_EQ(hidden_passer_masks_right[1][7], 0u);
  EXPECT_EQ(hidden_passer_masks_left[0][0], 0u);
  EXPECT_EQ(hidden_passer_masks_right[0][5], Squares({G2, H2, G3, H3}));
}

}  // namespace
