// Board display and the position audit.
#pragma once

#include <cstdio>

#include "engine/search_block.h"

// The position as a framed diagram, written to `file`.
void PrintBoard(FILE* file, const BoardPosition* position);

// Checks every redundant field of the block's position against the others,
// with the castling and en-passant state of ply_status[ply]. Returns only
// when all agree; otherwise prints what it found (with `move`, the move
// about to be made, and `caller`, the call site) and ends the program with
// status 1.
void AuditPosition(SearchBlock* block, int ply, PackedMove move, const char* caller);

// Two sets as 8 x 8 grids side by side (h-file on the left).
void PrintBitboardsSideBySide(Bitboard a, Bitboard b);
// One set as an 8 x 8 grid (a-file on the left).
void PrintBitboard(Bitboard a);
// "<label>  piece=%d, from=%d, to=%d, captured=%d, promote=%d".
void PrintMoveFields(const char* label, PackedMove move);
