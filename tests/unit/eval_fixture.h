// Shared set-up of the evaluation tests: a private search block holding a
// position from FEN text, and the colour-reversed and mirrored FEN texts.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/search_block.h"

// A zeroed search block of its own (not the program's root block).
struct EvalBlock {
  std::unique_ptr<SearchBlock> owner = std::make_unique<SearchBlock>();
  SearchBlock* block = owner.get();

  // Sets the position; ply 1 takes the root's status, as the search does.
  // Returns the side to move, -1 for a position the set-up refuses.
  int Set(const std::string& fen);
  // StaticScore at ply 1 with a full window for the side to move.
  int Score(int wtm);
};

// Builds the engine's tables and resets the evaluation settings that the
// tests assume: skill 100, draw score 0, default personality values.
void PrepareEvaluationTests();

// FEN text with colours reversed (board mirrored top to bottom, side to
// move and castling rights exchanged).
std::string ColourFlippedFen(const std::string& fen);
// FEN text mirrored left to right; castling rights are dropped.
std::string MirroredFen(const std::string& fen);
// The first four fields of every line of the files that hold positions.
std::vector<std::string> FensFromFiles(const std::vector<std::string>& files, size_t per_file);

class EvalTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { PrepareEvaluationTests(); }
  void SetUp() override { PrepareEvaluationTests(); }
  EvalBlock position;
};
