// The evaluation must not care which colour has which pieces, nor on which
// wing a structure stands (castling rights dropped, as they are not
// mirror images of each other).
#include <cstdlib>

#include "engine/hash_tables.h"
#include "eval/eval.h"
#include "eval/eval_weights.h"
#include "eval/pawn_entry.h"
#include "eval_fixture.h"

namespace {

// Endings and structures the test suites hold few of.
const char* const kExtraPositions[] = {
    "8/8/8/4k3/8/8/8/4K3 w - -",                                       // bare kings
    "8/8/4k3/8/4P3/8/8/4K3 w - -",                                     // KPK
    "8/8/8/8/8/k7/P7/K7 b - -",                                        // rook pawn
    "7k/8/6K1/8/8/8/P7/1B6 w - -",                                     // wrong bishop
    "k7/8/8/8/8/8/8/KBN5 w - -",                                       // KBNK
    "8/8/3k4/8/8/8/8/1NN1K3 w - -",                                    // KNNK
    "8/8/3k4/8/2b5/8/8/4K2R b - -",                                    // KRKB
    "6k1/5p2/4p1p1/3pP1P1/2pP4/2P2B2/5K2/b7 w - -",                    // opposite bishops
    "8/5pk1/6p1/p7/P2R4/6P1/r4PK1/8 w - -",                            // rook ending
    "8/2p5/8/1P6/6k1/8/5K2/8 b - -",                                   // pawn race
    "4k3/8/8/8/8/8/8/R3K2R w KQ -",                                    // castling rights
    "r3k2r/pppq1ppp/2n1bn2/3pp3/3PP3/2N1BN2/PPPQ1PPP/R3K2R w KQkq -",  // both can castle
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "2r3k1/1q3ppp/p7/1p1Pp3/1P2P3/P4Q1P/5PP1/2R3K1 b - -",
};

std::vector<std::string> TestPositions() {
  auto fens = FensFromFiles({"wac.epd", "bratko-kopec.epd", "lct2.epd", "kaufman.epd", "fortresses.epd",
                             "silent-but-deadly.epd", "hardtestpos-clean.epd", "benchmark.epd"},
                            40);
  for (const char* fen : kExtraPositions) fens.push_back(fen);
  return fens;
}

// A pawn table of the given size for the duration of a test.
struct PawnTable {
  PawnStructureEntry* saved_base = tables.pawn_table_base;
  TableSize saved_entries = tables.pawn_table_entries;
  void* memory;
  explicit PawnTable(TableSize entries) {
    memory = std::aligned_alloc(32, entries * sizeof(PawnStructureEntry));
    tables.pawn_table_base = static_cast<PawnStructureEntry*>(memory);
    tables.pawn_table_entries = entries;
    WipePawnTable();
  }
  ~PawnTable() {
    tables.pawn_table_base = saved_base;
    tables.pawn_table_entries = saved_entries;
    std::free(memory);
  }
};

class EvalSymmetry : public EvalTest {};

TEST_F(EvalSymmetry, ColourReversalLeavesTheScoreUnchanged) {
  PawnTable table(1024);
  auto fens = TestPositions();
  ASSERT_GE(fens.size(), 40u);
  EvalBlock warm;  // one block for every position: its caches stay warm
  size_t checked = 0;
  for (const auto& fen : fens) {
    std::string flipped = ColourFlippedFen(fen);
    EvalBlock fresh, other;
    int wtm = fresh.Set(fen);
    if (wtm < 0) continue;
    checked++;
    int score = fresh.Score(wtm);
    int flipped_wtm = other.Set(flipped);
    ASSERT_EQ(flipped_wtm, !wtm) << flipped;
    EXPECT_EQ(other.Score(flipped_wtm), score) << fen << "  reversed: " << flipped;
    // Warm caches: the block's own copy, then the table from another block.
    EXPECT_EQ(fresh.Score(wtm), score) << fen;
    warm.Set(fen);
    EXPECT_EQ(warm.Score(wtm), score) << fen;
    warm.Set(flipped);
    EXPECT_EQ(warm.Score(flipped_wtm), score) << flipped;
  }
  EXPECT_GE(checked, 40u);
}

// The blocked c-pawn of the development term is a one-winged rule (a d4
// opening); it is switched off here.
TEST_F(EvalSymmetry, MirroringTheWingsLeavesTheScoreUnchanged) {
  eval_weights.development_thematic = 0;
  auto fens = TestPositions();
  ASSERT_GE(fens.size(), 40u);
  size_t checked = 0;
  for (const auto& fen : fens) {
    std::string plain = MirroredFen(MirroredFen(fen));  // the position without castling rights
    std::string mirrored = MirroredFen(fen);
    EvalBlock a, b;
    int wtm = a.Set(plain);
    if (wtm < 0) continue;
    checked++;
    ASSERT_EQ(b.Set(mirrored), wtm) << mirrored;
    EXPECT_EQ(b.Score(wtm), a.Score(wtm)) << plain << "  mirrored: " << mirrored;
  }
  EXPECT_GE(checked, 40u);
}

TEST_F(EvalSymmetry, PawnTableHitsMissesAndWipesGiveTheSameScores) {
  auto fens = TestPositions();
  std::vector<int> expected;
  {
    // No table at all: every evaluation computes the pawn structure.
    PawnTable none(1);
    tables.pawn_table_entries = 0;
    for (const auto& fen : fens) {
      EvalBlock e;
      int wtm = e.Set(fen);
      expected.push_back(wtm < 0 ? 0 : e.Score(wtm));
    }
  }
  // A one-entry table is overwritten by every new structure; a large one
  // hits on the second pass; a wiped one misses again.
  for (TableSize entries : {TableSize(1), TableSize(4096)}) {
    PawnTable table(entries);
    for (int pass = 0; pass < 3; pass++) {
      if (pass == 2) WipePawnTable();
      for (size_t i = 0; i < fens.size(); i++) {
        EvalBlock e;
        int wtm = e.Set(fens[i]);
        if (wtm < 0) continue;
        EXPECT_EQ(e.Score(wtm), expected[i]) << fens[i] << " entries " << entries << " pass " << pass;
      }
    }
  }
}

}  // namespace
