// Helpers for tests that walk the move tree of real positions: a position
// comparison and a loader of the perft suite's positions.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/search_block.h"

// Field-by-field equality of two positions; `what` names the first field
// that differs.
bool SamePosition(const BoardPosition& a, const BoardPosition& b, std::string* what);

// The FEN part of the first `count` lines of a perft suite file.
std::vector<std::string> PerftSuiteFens(const char* file, int count);

// Calls `visit`(block, ply, side) at every node of the pseudo-legal tree of
// `depth` plies below ply 1, skipping nodes reached by illegal moves.
void WalkLegalTree(SearchBlock* block, int depth, int side,
                   const std::function<void(SearchBlock*, int ply, int side)>& visit);
