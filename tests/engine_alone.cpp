// The engine on its own: a whole search run by a program that links only
// the engine's libraries (engine, evaluation, tablebases), not the front end
// or the book. It links only while no engine file calls up past its hooks,
// and it shows that the hooks' defaults (no book move, no input, no log)
// let a search run to its end. Exits 0 when the search finds the mate.
#include <cstdio>

#include "engine/driver.h"
#include "engine/movetext.h"
#include "engine/position.h"
#include "engine/search_block.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "engine/threads.h"
#include "test_support.h"

int main() {
  SearchBlock* root = PrepareSearchForTests();
  settings.display_mask = 0;
  settings.ponder = 0;
  // WAC.001: mate in two, beginning with Qg6.
  if (SetUpSearchPosition(root, "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w") != kSetUpAccepted) {
    printf("the position was refused\n");
    return 1;
  }
  clocks.fixed_move_time = 360000;
  clocks.depth_limit = 5;
  SearchRequest request;
  request.wtm = game.wtm;
  request.own_search = OwnSearch::kOwn;
  const int value = SearchDriver(request);
  const PackedMove expected = ParseMoveText(root, "Qg6", 0, game.wtm, 1, 0);
  // Mated at ply p scores p - 32768: a mate in two ends at ply 5.
  if (value != 32768 - 4 || expected == 0 || root->pv[0].moves[1] != expected) {
    printf("the search gave %d and move %u, not the mate in two\n", value, unsigned(root->pv[0].moves[1]));
    return 1;
  }
  printf("mate in two found by the engine alone\n");
  return 0;
}
