// When the program does not ponder: pondering off, force mode, a finished
// game, and input that no search could look at (a pipe at the console).
#include <gtest/gtest.h>

#include <cstring>

#include "frontend/game_flow.h"
#include "frontend/ponder.h"
#include "frontend/settings.h"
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

}  // namespace
