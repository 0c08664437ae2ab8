// The static evaluation.
#pragma once

#include "engine/search_block.h"

// Scores the block's position for the side to move (wtm = 1: white) at
// `ply`, given the caller's window.
int StaticScore(SearchBlock* block, int ply, int wtm, int alpha, int beta);

// Builds the king-safety table from the personality values.
void BuildKingSafetyTable();
