// The parallel search: splitting a node among idle threads.
#pragma once

#include "engine/search_block.h"

// Offers the remaining moves of the node whose split fields are set in
// `block` to idle threads. Returns 1 when the group searched them (the
// result is in split_best_value / split_best_move), 0 when declined.
int OfferSplit(SearchBlock* block);
// Thread t's copy of the split node `parent`, or null when no block is free.
// Runs under thread_pool_lock.
SearchBlock* AllocateSplitBlock(SearchBlock* parent, int thread);
// Searches moves of b's split node in b until none is left or a stop;
// returns the best value found (alpha when none beat it).
int WorkSplitPoint(SearchBlock* b, int alpha, int beta, int value, int wtm, int depth, int ply);
// Merges a finished helper's result and counts into its split node.
void MergeHelperResult(SearchBlock* parent, SearchBlock* helper, int value);
// Stops the block and every helper below it.
void StopHelpers(SearchBlock* block);
// A thread's idle loop: waits for work (a posted block) and searches it;
// returns on the order to end or, for `waiting` (a split the thread owns),
// when that split has no helpers left.
void HelperThreadLoop(int thread, SearchBlock* waiting);
// Prints the split points below the block, one level of helpers, on
// standard output (the status request during a search).
void PrintSplitTree(SearchBlock* block, int ply, int indent, int last_ply);
