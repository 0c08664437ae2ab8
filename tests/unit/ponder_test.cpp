// When the program does not ponder: pondering off, force mode, a finished
// game, and input that no search could look at (a pipe at the console).
#include "frontend/ponder.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/makemove.h"
#include "engine/movetext.h"
#include "engine/settings.h"
#include "frontend/game_flow.h"
#include "test_support.h"

namespace {

struct PonderCase {
  const char* what;
  int ponder, force_mode, game_over, xboard_mode;
};

TEST(Ponder, NoPonderingWhereNothingCouldEndIt) {
  PrepareSearchForTests();
  // The unit tests' standard input is no terminal: at the console it is
  // never read during a search, so a ponder search could not end.
  const PonderCase cases[] = {
      {"pondering off", 0, 0, 0, 1},
      {"force mode", 1, 1, 0, 1},
      {"game over", 1, 0, 1, 1},
      {"piped console input", 1, 0, 0, 0},
  };
  for (const PonderCase& c : cases) {
    settings.ponder = c.ponder;
    game.force_mode = c.force_mode;
    game.game_over = c.game_over;
    settings.xboard_mode = c.xboard_mode;
    std::strcpy(game.hint_text, "kept");
    EXPECT_EQ(PonderOpponentMove(1), 0) << c.what;
    EXPECT_STREQ(game.hint_text, "kept") << c.what;
  }
  settings = Settings();
  game.force_mode = game.game_over = 0;
}

// The ponder search starts after the predicted move. A line that returns
// to the position before that move is a repetition, as it is in the search
// the program makes once the move is really played.
TEST(Ponder, TheSearchSeesAReturnToThePositionBeforeThePredictedMove) {
  SearchBlock* root = FreshRootBlock();
  ASSERT_EQ(SetUpFen(root, "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1"), 0);
  const uint64_t before = root->position.hash_key;
  const int counts[2] = {root->repetition_count[0], root->repetition_count[1]};
  const PackedMove predicted = ParseMoveText(root, "Nf6", 0, 0, 1, 0);
  ASSERT_NE(predicted, 0);
  PredictedMoveUndo undo;
  PlayPredictedMove(root, predicted, 0, &undo);
  // The search path: 1. Ng5 Ng8 2. Nf3, each node's position entering its
  // side's list first, as the tree search does.
  const char* line[] = {"Ng5", "Ng8", "Nf3"};
  PackedMove played[4] = {};
  int side = 1;
  for (int ply = 1; ply <= 3; ply++, side ^= 1) {
    root->repetition_keys[side][(ply - 1) / 2 + root->repetition_count[side]] = root->position.hash_key;
    const PackedMove move = ParseMoveText(root, line[ply - 1], ply, side, 1, 0);
    ASSERT_NE(move, 0) << line[ply - 1];
    played[ply] = move;
    PlayMoveAtPly(root, ply, move, side);
  }
  EXPECT_EQ(root->position.hash_key, before);
  EXPECT_EQ(SearchDrawTest(root, 4, 0), 1);
  for (int ply = 3; ply >= 1; ply--) {
    side ^= 1;
    TakeBackMove(root, ply, played[ply], side);
  }
  // Taking the predicted move back restores the board and the lists.
  TakeBackPredictedMove(root, predicted, 0, undo);
  EXPECT_EQ(root->position.hash_key, before);
  EXPECT_EQ(root->repetition_count[0], counts[0]);
  EXPECT_EQ(root->repetition_count[1], counts[1]);
}

}  // namespace
