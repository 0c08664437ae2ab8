// A change of a personality value reaches the next evaluation, also where
// the value is baked into a table or a cache.
#include <cstdlib>

#include "engine/attacks.h"
#include "engine/bitboards.h"
#include "engine/hash_tables.h"
#include "engine/threads.h"
#include "eval/eval.h"
#include "eval/eval_terms.h"
#include "eval/eval_weights.h"
#include "eval/pawn_entry.h"
#include "eval_fixture.h"

namespace {

// Gives the tests a pawn table of their own with 256 entries in place of the global one. The tests
// write to global weights and tables, so TearDown has to undo whatever a test may have changed.
class EvalUpkeep : public EvalTest {
 protected:
  void SetUp() override {
    EvalTest::SetUp();
    saved_base = tables.pawn_table_base;
    saved_entries = tables.pawn_table_entries;
    // The size has to be a multiple of the alignment, which 256 entries of any size are. The
    // memory comes uninitialised, hence the wipe below.
    memory = std::aligned_alloc(32, 256 * sizeof(PawnStructureEntry));
    tables.pawn_table_base = static_cast<PawnStructureEntry*>(memory);
    tables.pawn_table_entries = 256;
    WipePawnTable();
  }
  void TearDown() override {
    tables.pawn_table_base = saved_base;
    tables.pawn_table_entries = saved_entries;
    std::free(memory);
    // Source values go back first, because the rebuild at the end derives its tables from them.
    eval_weights = default_eval_weights;
    for (int i = 0; i < 4; i++) bishop_mobility_ring_weights[i] = i + 1;
    piece_values[kKnight][kBlack] = -325, piece_values[kKnight][kWhite] = 325;
    BuildKingSafetyTable();
  }
  // Scores the position in a warm block and in a new one; both must agree.
  int ScoreWarmAndFresh(EvalBlock& warm, const char* fen) {
    int wtm = warm.Set(fen);
    int score = warm.Score(wtm);
    // A new block carries nothing over from an earlier score, but it shares the global pawn table
    // with the warm one. The tests therefore also compare the scores before and after the change.
    EvalBlock fresh;
    fresh.Set(fen);
    EXPECT_EQ(fresh.Score(wtm), score) << fen;
    return score;
  }
  PawnStructureEntry* saved_base;
  TableSize saved_entries;
  void* memory;
};

TEST_F(EvalUpkeep, PawnValuesReachTheTableAndTheBlockCopies) {
  const char* fen = "4k3/8/8/8/4P3/8/4P3/4K3 w - -";
  EvalBlock warm;
  int before = ScoreWarmAndFresh(warm, fen);
  // Both white pawns stand on the e-file with no neighbours, so a larger penalty must lower the
  // score.
  eval_weights.pawn_isolated[1] += 50;
  BuildKingSafetyTable();
  int after = ScoreWarmAndFresh(warm, fen);
  EXPECT_LT(after, before);
}

TEST_F(EvalUpkeep, KnightMobilityReachesTheKnightCache) {
  const char* fen = "4k3/8/8/8/8/8/8/N3K3 w - -";
  EvalBlock warm;
  int before = ScoreWarmAndFresh(warm, fen);
  eval_weights.knight_mobility[1] += 10;  // the a1 knight reaches two ring-1 squares
  BuildKingSafetyTable();
  int after = ScoreWarmAndFresh(warm, fen);
  EXPECT_NE(after, before);
}

TEST_F(EvalUpkeep, BishopRingWeightsRebuildTheMobilityTable) {
  int before = BishopMobility(D4, 0);
  // Raises the centre ring from 4 to 14, which adds 10 for each of the two squares counted below.
  bishop_mobility_ring_weights[3] += 10;
  BuildKingSafetyTable();
  EXPECT_EQ(BishopMobility(D4, 0), before + 20);  // d4 and e5 lie in the centre ring
}

TEST_F(EvalUpkeep, KingSafetyVectorsRebuildTheTable) {
  eval_weights.king_safety_tropism[15] = 300;
  BuildKingSafetyTable();
  // Works out to (400 * 180 - 18000) / 100 = 540.
  EXPECT_EQ(king_safety_table[0][15], (((100 * 400) / 100) * 180 - 18000) / 100);
}

TEST_F(EvalUpkeep, PieceValuesRecountTheRootMaterial) {
  EvalBlock root;
  root.Set("4k3/8/8/8/8/8/8/1N2K3 w - -");
  SearchBlock* saved_root = thread_pool.split_blocks[0];
  // The recount goes through the root block, so this test's block takes that place for the
  // rebuild.
  thread_pool.split_blocks[0] = root.block;
  piece_values[kKnight][kBlack] = -300, piece_values[kKnight][kWhite] = 300;
  BuildKingSafetyTable();
  EXPECT_EQ(root.block->position.material, 300);
  // Must happen before `root` goes out of scope, since TearDown rebuilds once more and would find
  // a dangling pointer here.
  thread_pool.split_blocks[0] = saved_root;
}

}  // namespace
