// The parallel search's entry point for a node that may share its moves.
#pragma once

#include "engine/search_block.h"

// Offers the remaining moves of the node whose split fields are set in
// `block` to idle threads. Returns 1 when the group searched them (the
// result is in split_best_value / split_best_move), 0 when declined.
int OfferSplit(SearchBlock* block);
