// Perft: the number of legal move sequences of a given length, the judge of
// the move generator and the make routines.
#pragma once

#include <cstdint>

#include "engine/search_block.h"

// Leaf counter that PerftCount adds to; the caller clears and prints it.
extern uint64_t perft_total;

// Adds the number of legal move sequences of `depth` (at least 1) plies for
// `side` from ply_status[ply] to perft_total. Legality is tested at the
// leaves and, one ply deeper, by a capture of the king. Plies beyond the
// search's deepest are not entered.
void PerftCount(SearchBlock* block, int ply, int depth, int side);
