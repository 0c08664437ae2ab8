// The engine's index functions against the reference index read from the
// table of shapes, on random legal positions of every side.
#include "tablebase_reference.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tablebase_positions.h"

namespace {

using namespace tbtest;

// Builds the two 16-slot lists that both index functions take, three slots per kind and the king
// in slot 15. The catalog has to be initialised first, as its rows drive the loop. A failed
// assertion leaves this function, so the first mismatch ends the run.
void CompareSides(int positions_per_side, uint64_t seed) {
  InitTablebaseCatalog();
  std::mt19937_64 rng(seed);
  for (int row = 1; row < kCatalogRows; row++) {
    const RowMen m = MenOfRow(row);
    for (int side = 0; side < 2; side++) {
      for (int trial = 0; trial < positions_per_side; trial++) {
        int squares[tbgen::kMaxMen], ep;
        RandomPosition(m, side, rng, squares, &ep, m.both_pawns && trial % 3 == 2);
        int32_t lists[2][16] = {};
        int used[2][7] = {};
        for (int i = 0; i < m.count; i++) {
          int c = m.men[i].colour, k = m.men[i].kind;
          if (k == tbgen::kK)
            lists[c][15] = squares[i];
          else
            lists[c][(k - 1) * 3 + used[c][k]++] = squares[i];
        }
        // About half the positions are handed over upside down, with ep turned along unless it is
        // 127, so both values of invert are exercised.
        const int invert = int(rng() & 1);
        if (invert) {
          for (auto& list : lists)
            for (int32_t& s : list) s ^= 56;
          if (ep != 127) ep ^= 56;
        }
        std::string error;
        uint64_t reference = ReferenceIndex(row, side, lists[0], lists[1], ep, invert, &error);
        // Tested before the indices, so that a fault in the table text is reported by its own
        // message.
        ASSERT_TRUE(error.empty()) << TablebaseCatalog[row].name << "/" << side << ": " << error;
        uint64_t fast = TablebaseCatalog[row].index_function[side](lists[0], lists[1], ep, invert);
        ASSERT_EQ(fast, reference) << TablebaseCatalog[row].name << "/" << side << " ep " << ep;
      }
    }
  }
}

// The fixed seed makes a failure repeatable.
TEST(TablebaseReference, AllSidesAgree) { CompareSides(300, 1); }

TEST(LongTablebaseReference, MillionsOfPositions) { CompareSides(3000, 2); }

}  // namespace
