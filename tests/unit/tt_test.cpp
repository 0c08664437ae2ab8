// The transposition and path tables: bounds, mate-score adjustment, the
// victim rule, planting moves, wiping, and torn entries.
#include "engine/tt.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/hash_tables.h"
#include "engine/search_state.h"
#include "test_support.h"

namespace {

class TranspositionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildEngineTablesForTests();
    if (!tables.transposition_base) AllocateHashTables();
    WipeHashTables();
    block = std::make_unique<SearchBlock>();
    block->position.hash_key = kBaseKey;
    search.deepening_depth = 7;
  }
  // A key in the same bucket as the block's (white to move), differing in
  // the bits above the bucket mask.
  uint64_t SameBucketKey(int n) const { return kBaseKey + (uint64_t(n) << 40); }
  int Probe(int ply, int depth, int alpha, int beta, int* value, int wtm = 1) {
    return ProbeTransposition(block.get(), ply, depth, wtm, alpha, beta, value);
  }
  static constexpr uint64_t kBaseKey = 0x123456789abcdef0ull;
  std::unique_ptr<SearchBlock> block;
};

constexpr PackedMove kMoveA = PackMove(E2, E4, 1);
constexpr PackedMove kMoveB = PackMove(G1, F3, 2);

TEST_F(TranspositionTest, BoundsCutOffOnlyOnTheirSide) {
  struct Case {
    int bound, stored, alpha, beta, expect;
  } cases[] = {
      {kBoundLower, 50, 10, 40, kProbeCutoff},  // at least 50 >= beta
      {kBoundLower, 50, 10, 60, kProbeMiss},
      {kBoundUpper, 50, 60, 100, kProbeCutoff},  // at most 50 <= alpha
      {kBoundUpper, 50, 40, 100, kProbeMiss},
      {kBoundExact, 50, 60, 100, kProbeCutoff},  // exact always cuts off
      {kBoundExact, 50, 0, 100, kProbeCutoff},
  };
  for (const Case& c : cases) {
    WipeHashTables();
    StoreTransposition(block.get(), 4, 5, 1, c.bound, c.stored, kMoveA);
    int value = -1;
    // The null-move advice (upper and exact bounds below beta) is no cut-off.
    int result = Probe(4, 5, c.alpha, c.beta, &value);
    EXPECT_EQ(result == kProbeAvoidNull ? kProbeMiss : result, c.expect) << c.bound << " " << c.alpha;
    if (c.expect == kProbeCutoff) {
      EXPECT_EQ(value, c.stored);
    }
    EXPECT_EQ(block->tt_move[4], kMoveA);
  }
}

TEST_F(TranspositionTest, ShallowDraftGivesOnlyTheMoveAndTheNullAdvice) {
  StoreTransposition(block.get(), 3, 4, 1, kBoundUpper, -20, kMoveB);
  int value = 12345;
  // draft 4 >= 7 - 3 - 1 and -20 < beta: a null move is not expected to fail high.
  EXPECT_EQ(Probe(3, 7, -100, 0, &value), kProbeAvoidNull);
  EXPECT_EQ(value, 12345);
  EXPECT_EQ(block->tt_move[3], kMoveB);
  // value not below beta: no advice.
  EXPECT_EQ(Probe(3, 7, -100, -30, &value), kProbeMiss);
  // draft too small for the advice.
  EXPECT_EQ(Probe(3, 9, -100, 0, &value), kProbeMiss);
  // the other side to move is another position.
  EXPECT_EQ(Probe(3, 1, -100, 100, &value, 0), kProbeMiss);
  EXPECT_EQ(block->tt_move[3], 0u);
}

TEST_F(TranspositionTest, MateScoresAreKeptRelativeToThePosition) {
  // A mate 10 plies from the root found at ply 5 is 6 plies from its
  // position; read at ply 3 it is 8 plies from the root.
  const int mate_in_10 = 32768 - 10;
  StoreTransposition(block.get(), 5, 3, 1, kBoundExact, mate_in_10, 0);
  int value = 0;
  EXPECT_EQ(Probe(3, 3, -32000, 32767, &value), kProbeCutoff);
  EXPECT_EQ(value, mate_in_10 + 2);
  WipeHashTables();
  StoreTransposition(block.get(), 5, 3, 1, kBoundExact, -mate_in_10, 0);
  EXPECT_EQ(Probe(3, 3, -32767, 32000, &value), kProbeCutoff);
  EXPECT_EQ(value, -mate_in_10 - 2);
  // Ordinary scores are stored as they are.
  WipeHashTables();
  StoreTransposition(block.get(), 5, 3, 1, kBoundExact, 32000, 0);
  EXPECT_EQ(Probe(2, 3, -32767, 32767, &value), kProbeCutoff);
  EXPECT_EQ(value, 32000);
}

TEST_F(TranspositionTest, VictimIsTheShallowestEarliestEntry) {
  const int drafts[4] = {5, 3, 3, 7};
  for (int i = 0; i < 4; i++) {
    block->position.hash_key = SameBucketKey(i + 1);
    StoreTransposition(block.get(), 2, drafts[i], 1, kBoundLower, 100 + i, 0);
  }
  block->position.hash_key = SameBucketKey(9);
  StoreTransposition(block.get(), 2, 4, 1, kBoundLower, 200, 0);
  int value;
  const int expect_hit[4] = {1, 0, 1, 1};
  for (int i = 0; i < 4; i++) {
    block->position.hash_key = SameBucketKey(i + 1);
    EXPECT_EQ(Probe(2, 1, -1000, 0, &value) == kProbeCutoff, bool(expect_hit[i])) << i;
  }
  // Entries of an older search go first, even when deeper: in a new search
  // the keys 9 (draft 4) and 3 (draft 3) are touched again; 1 (draft 5) is
  // then the shallowest old entry.
  tables.search_age = 1;
  for (int n : {9, 3}) {
    block->position.hash_key = SameBucketKey(n);
    EXPECT_EQ(Probe(2, 1, -1000, 0, &value), kProbeCutoff);
  }
  block->position.hash_key = SameBucketKey(10);
  StoreTransposition(block.get(), 2, 9, 1, kBoundLower, 300, 0);
  for (int n : {1, 3, 4, 9, 10}) {
    block->position.hash_key = SameBucketKey(n);
    EXPECT_EQ(Probe(2, 1, -1000, 0, &value) == kProbeCutoff, n != 1) << n;
  }
}

TEST_F(TranspositionTest, PlantingAMoveKeepsTheRestOfTheEntry) {
  StoreTransposition(block.get(), 2, 6, 1, kBoundLower, 77, kMoveA);
  PutPVMoveInTable(block.get(), 1, kMoveB);
  int value = 0;
  EXPECT_EQ(Probe(2, 6, 0, 70, &value), kProbeCutoff);
  EXPECT_EQ(value, 77);
  EXPECT_EQ(block->tt_move[2], kMoveB);
  // A new position gets a move-only entry: the move, and no cut-off.
  block->position.hash_key ^= 0xfff0000000000000ull;
  PutPVMoveInTable(block.get(), 0, kMoveA);
  EXPECT_EQ(Probe(2, 1, -100, 100, &value, 0), kProbeMiss);
  EXPECT_EQ(block->tt_move[2], kMoveA);
}

TEST_F(TranspositionTest, ExactHitsReportTheStoredPath) {
  // The node at ply 3 found the line e2e4 g1f3 (moves[3], moves[4]).
  PvRecord& line = block->pv[2];
  line.moves[3] = kMoveA;
  line.moves[4] = kMoveB;
  line.pathl = 5;
  StoreTransposition(block.get(), 3, 4, 1, kBoundExact, 25, kMoveA);
  // Probed again at ply 6, behind a different move.
  block->current_move[5] = kMoveB;
  block->pv[5] = {};
  int value = 0;
  EXPECT_EQ(Probe(6, 4, 0, 50, &value), kProbeCutoff);
  const PvRecord& found = block->pv[5];
  EXPECT_EQ(found.moves[5], kMoveB);
  EXPECT_EQ(found.moves[6], kMoveA);
  EXPECT_EQ(found.moves[7], kMoveB);
  EXPECT_EQ(found.pathl, 8);
  EXPECT_EQ(found.source, 0);
  EXPECT_EQ(found.found_depth, 7);
  // Outside the window: the value cuts off, the line is not touched.
  block->pv[5] = {};
  EXPECT_EQ(Probe(6, 4, 30, 50, &value), kProbeCutoff);
  EXPECT_EQ(block->pv[5].pathl, 0);
}

TEST_F(TranspositionTest, TablebaseResultKeepsItsSource) {
  block->pv[2].moves[3] = kMoveA;
  block->pv[2].pathl = 4;
  StoreTransposition(block.get(), 3, kTablebaseDraft, 1, kBoundExact, 400, kMoveA);
  int value = 0;
  EXPECT_EQ(Probe(3, 20, 0, 1000, &value), kProbeCutoff);
  EXPECT_EQ(block->pv[2].source, 2);
  EXPECT_EQ(block->pv[2].pathl, 4);
}

TEST_F(TranspositionTest, WipingEmptiesBothTables) {
  block->pv[2].moves[3] = kMoveA;
  block->pv[2].pathl = 4;
  StoreTransposition(block.get(), 3, 4, 1, kBoundExact, 25, kMoveA);
  tables.search_age = 17;
  WipeHashTables();
  EXPECT_EQ(tables.search_age, 0);
  int value;
  EXPECT_EQ(Probe(3, 1, -100, 100, &value), kProbeMiss);
  for (TableSize i = 0; i < tables.pv_path_entries; i++)
    ASSERT_EQ(tables.pv_path_base[i].age.load(), -1) << i;
}

TEST_F(TranspositionTest, TornEntryReadsAsAMiss) {
  StoreTransposition(block.get(), 2, 6, 1, kBoundLower, 77, kMoveA);
  TranspositionEntry* bucket =
      tables.transposition_base + 4 * (ProbeKey(block.get(), 1) & tables.transposition_bucket_mask);
  bucket[0].data_word.store(bucket[0].data_word.load() ^ (uint64_t(kMoveB) << 32));
  int value;
  EXPECT_EQ(Probe(2, 6, 0, 70, &value), kProbeMiss);
  EXPECT_EQ(block->tt_move[2], 0u);
}

}  // namespace
