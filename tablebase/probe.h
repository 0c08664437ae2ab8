// Endgame tablebase probe.
#pragma once

#include "engine/search_block.h"

// Looks the position of `block` (side `wtm` to move at `ply`) up in the
// registered tablebases; 1 with the score in *score when found, else 0.
int QueryTablebase(SearchBlock* block, int ply, int wtm, int* score);
