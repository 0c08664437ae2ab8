// Perft counts against published figures.
#include "engine/perft.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "board_walk.h"
#include "engine/settings.h"
#include "test_files.h"
#include "test_support.h"

namespace {

// Counts through the global perft_total, which is cleared first so that an earlier count is not
// carried over. A rejected FEN is reported but does not stop the function.
uint64_t Perft(const char* fen, int depth) {
  SearchBlock* block = FreshRootBlock();
  EXPECT_EQ(SetUpFen(block, fen), 0) << fen;
  // The count starts at ply 1, which must hold the root's status.
  block->ply_status[1] = block->ply_status[0];
  perft_total = 0;
  PerftCount(block, 1, depth, game.wtm);
  return perft_total;
}

// Per position of `file`, the deepest count that lies in [min_leaves,
// max_leaves].
std::vector<PerftCase> LoadPerftCases(const char* file, uint64_t min_leaves, uint64_t max_leaves) {
  return DeepestPerftCases(
      TestDataPath(file), [&](int, uint64_t leaves) { return leaves >= min_leaves && leaves <= max_leaves; });
}

class PerftSuite : public ::testing::TestWithParam<PerftCase> {};

TEST_P(PerftSuite, MatchesPublishedCount) {
  const PerftCase& c = GetParam();
  EXPECT_EQ(Perft(c.fen.c_str(), c.depth), c.leaves) << c.fen << " depth " << c.depth;
}

// The file is read while tests are registered, before any test body runs.
INSTANTIATE_TEST_SUITE_P(PerftEpd, PerftSuite,
                         ::testing::ValuesIn(LoadPerftCases("epd/perft.epd", 0, 1500000)));

// The same check under another name, so a gtest filter can pick or leave out the longer runs.
class LongPerftSuite : public ::testing::TestWithParam<PerftCase> {};

TEST_P(LongPerftSuite, MatchesPublishedCount) {
  const PerftCase& c = GetParam();
  EXPECT_EQ(Perft(c.fen.c_str(), c.depth), c.leaves) << c.fen << " depth " << c.depth;
}

// The range starts one above the short suite's upper limit, so no single count is in both. A
// position can still appear in both at different depths.
INSTANTIATE_TEST_SUITE_P(LongPerftEpd, LongPerftSuite,
                         ::testing::ValuesIn(LoadPerftCases("epd/perft.epd", 1500001, 200000000)));
INSTANTIATE_TEST_SUITE_P(LongPerftMarcel, LongPerftSuite,
                         ::testing::ValuesIn(LoadPerftCases("epd/perft-marcel.epd", 0, 2000000)));

TEST(Perft, InitialPositionToDepthFive) {
  const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
  const uint64_t published[] = {20, 400, 8902, 197281, 4865609};
  // The figures start at depth 1, hence the index depth - 1.
  for (int depth = 1; depth <= 5; depth++) EXPECT_EQ(Perft(start, depth), published[depth - 1]) << depth;
}

TEST(Perft, CastlingAndPromotionPositionToDepthFour) {
  const char* fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";
  const uint64_t published[] = {48, 2039, 97862, 4085603};
  for (int depth = 1; depth <= 4; depth++) EXPECT_EQ(Perft(fen, depth), published[depth - 1]) << depth;
}

TEST(LongPerft, InitialPositionDepthSixAndKiwipeteDepthFive) {
  EXPECT_EQ(Perft("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 6), 119060324u);
  EXPECT_EQ(Perft("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 5), 193690690u);
}

}  // namespace

namespace {

// A count that makes every move and tests the king after every one.
uint64_t PlainCount(SearchBlock* block, int depth, int side) {
  uint64_t leaves = 0;
  // The root is ply 1, so the leaves of a walk of depth n are at ply n + 1; for depth 1 that is
  // ply 2.
  WalkLegalTree(block, depth, side, [&](SearchBlock*, int ply, int) { leaves += ply == depth + 1; });
  return leaves;
}

// Positions where a move of a man that is not on an open line from the king
// still exposes it: the en-passant victim stands between king and rook.
TEST(Perft, AgreesWithAPlainCountOnExposedKings) {
  // In the first position b2-b4 invites c4xb3 en passant; both pawns would leave the fourth rank
  // and open the rook on h4 to the king on a4. That takes two plies, so depth 1 alone could not
  // show it.
  const char* fens[] = {"8/8/8/8/k1p4R/8/1P6/4K3 w - -", "8/8/8/8/R4p1k/8/6P1/4K3 w - -",
                        "4k3/8/8/8/8/8/5p2/K3b3 b - -",
                        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"};
  for (const char* fen : fens) {
    for (int depth = 1; depth <= 3; depth++) {
      SearchBlock* block = FreshRootBlock();
      ASSERT_EQ(SetUpFen(block, fen), 0) << fen;
      int side = game.wtm;
      // Taken first, because Perft calls FreshRootBlock again and sets the position up anew.
      uint64_t plain = PlainCount(block, depth, side);
      EXPECT_EQ(Perft(fen, depth), plain) << fen << " depth " << depth;
    }
  }
}

}  // namespace
