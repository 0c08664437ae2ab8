// Endgame tablebase probe: the position of a search block turned into the
// men lists of the index functions, its entry read through the block cache
// and mapped to an engine score.
#pragma once

#include <cstdint>

#include "engine/search_block.h"

// Looks the position of `block` (side `wtm` to move at `ply`) up in the
// registered tablebases; 1 with the score in *score when found, else 0
// (and *score unchanged).
int QueryTablebase(SearchBlock* block, int ply, int wtm, int* score);

bool IsTablePartPresent(int row, int side, int part);
bool AnyTablePartPresent(int row, int side);
bool IsTableAvailable(int row, int side);
// The table value of entry `index`: 0 a draw, above 0 a win, below 0 a
// loss for the side to move, 32767 no information.
int32_t ReadTableValue(int row, int side, uint64_t index);
// The table value of a stored one-byte entry.
int32_t MapTableByte(int byte);
constexpr int32_t kNoTableValue = 32767;
