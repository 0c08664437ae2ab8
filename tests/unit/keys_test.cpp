#include "engine/keys.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

// The key tables are part of the book-file format: these values must hold
// bit for bit.
TEST(PositionKeys, GoldenValues) {
  BuildEngineTablesForTests();
  EXPECT_EQ(hash_keys[0][1][8], 0xd1fc122dd721044cull);
  EXPECT_EQ(hash_keys[1][6][4], 0xecb6d461dd6c8568ull);
  EXPECT_EQ(hash_keys[0][6][60], 0x9b7a5005d064dd92ull);
  EXPECT_EQ(castle_keys[0][0], 0x557723689550b69bull);
  EXPECT_EQ(castle_keys[0][1], 0xa92c541efa336c6cull);
  EXPECT_EQ(castle_keys[1][0], 0xc7bedab779d5361bull);
  EXPECT_EQ(castle_keys[1][1], 0x3bb70e80435e60b7ull);
  EXPECT_EQ(en_passant_keys[16], 0xf2c1412f44c13c98ull);
  EXPECT_EQ(en_passant_keys[47], 0xcd4cefba64f407a1ull);
  EXPECT_EQ(en_passant_keys[0], 0u);
  EXPECT_EQ(en_passant_keys[63], 0u);
  for (int side = 0; side < 2; side++)
    for (int sq : {0, 7, 56, 63}) EXPECT_EQ(hash_keys[side][1][sq], 0u);
  for (int sq = 0; sq < 64; sq++) EXPECT_EQ(hash_keys[1][0][sq], 0u);
}

TEST(RandomGenerator, RunTimeSequenceStartsAtTheSeed) {
  // Building the key tables draws from a generator of its own, so the
  // run-time sequence still begins with its first draw.
  BuildEngineTablesForTests();
  uint32_t first = LaggedFibonacci32();
  EXPECT_EQ(first, uint32_t(0x8eaf6d15ull + 0x74eba4aaull));
}

// The key tables are the first 788 draws of LaggedFibonacci64 from the
// seed, in table order: black's kinds and squares, white's, the four
// castling keys, the en-passant squares of the third and the sixth rank.
// The draws for pawns on the first and last rank are made and leave 0. The
// run-time generator starts at the seed as well (each test runs in a
// process of its own), so its draws reproduce the tables.
TEST(RandomGenerator, KeyTablesAreTheFirstDrawsFromTheSeed) {
  BuildEngineTablesForTests();
  for (int side = 0; side < 2; side++)
    for (int kind = 1; kind <= 6; kind++)
      for (int square = 0; square < 64; square++) {
        const uint64_t draw = LaggedFibonacci64();
        const bool edge_pawn = kind == 1 && (square < 8 || square >= 56);
        EXPECT_EQ(hash_keys[side][kind][square], edge_pawn ? 0 : draw)
            << side << " " << kind << " " << square;
      }
  EXPECT_EQ(castle_keys[0][0], LaggedFibonacci64());  // black short
  EXPECT_EQ(castle_keys[1][0], LaggedFibonacci64());  // black long
  EXPECT_EQ(castle_keys[0][1], LaggedFibonacci64());  // white short
  EXPECT_EQ(castle_keys[1][1], LaggedFibonacci64());  // white long
  for (int square = 16; square < 24; square++)
    EXPECT_EQ(en_passant_keys[square], LaggedFibonacci64()) << square;
  for (int square = 40; square < 48; square++)
    EXPECT_EQ(en_passant_keys[square], LaggedFibonacci64()) << square;
}

}  // namespace
