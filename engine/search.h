// The tree search: principal-variation alpha-beta with repetition and
// fifty-move tests, hash probes, null move, internal deepening, check
// extensions, late-move reductions and futility pruning.
#pragma once

#include "engine/search_block.h"

// Score for `wtm` of the node at `ply` searched to the remaining `depth`;
// do_null 1 allows a null move and internal deepening. 0 (to be ignored)
// when the search was stopped. The node leaves its line in pv[ply-1] when
// the value lies strictly inside the window.
int SearchNode(SearchBlock* block, int alpha, int beta, int wtm, int depth, int ply, int do_null);
// 1 when the root node may offer its remaining moves to idle threads.
int RootListEndTest(SearchBlock* block);
// Called by the main thread's node countdown to look at pending input during
// a search (the input subsystem supplies the handling).
void PollInputDuringSearch(SearchBlock* block, int ply);
// Starts the shared countdown afresh at search.nodes_between_checks; the
// root block's next node takes the first share.
void RestartNodeCountdown(SearchBlock* root);
// Called when the block's share of the shared countdown is used up: takes
// the next share, or, when the countdown has run out, starts it again and
// looks at the clock (any thread) and the input (the main thread). The main
// thread also looks at the input at its next share after a helper's look.
// True when the search must stop.
bool PollClockAndInput(SearchBlock* block, int ply);
// A thread done with a split block gives the nodes left of its share back
// to the shared countdown.
void GiveBackUnusedShare(SearchBlock* block);
// The owner of `split` waiting for its helpers: once a centisecond (the
// last reading is kept in *last_look) it looks at the clock, and the main
// thread answers input lines that end the search; other lines wait until it
// searches again.
void PollWhileWaitingAtSplit(SearchBlock* split, int32_t* last_look);

// Counts one node of this thread down; when its share of the countdown is
// used up, takes the next or looks at the clock and the input. True when
// the search must stop. The tree search and the capture search both count,
// so that no part of the tree, however deep or wide, runs long without a
// look at the clock.
inline bool NodeCountdownStops(SearchBlock* block, int ply) {
  if (--block->node_countdown > 0) return false;
  return PollClockAndInput(block, ply);
}
