// The capture search at the horizon of the tree search.
#pragma once

#include "engine/search_block.h"

// Stand pat or try captures and queen promotions that do not lose material;
// with `checks` 1 (the first ply) also safe quiet checks. Score for `wtm`.
int CaptureSearch(SearchBlock* block, int alpha, int beta, int wtm, int ply, int checks);
// For a side in check after a checking move: all evasions are searched.
int CaptureSearchInCheck(SearchBlock* block, int alpha, int beta, int wtm, int ply);
