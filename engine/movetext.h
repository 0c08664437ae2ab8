// Move text: SAN out, and SAN, castling spellings and coordinate text in.
// Every reader resolves the text against the moves of the position and
// returns the one move that fits. All routines use the scratch plies 65 and
// 66 of the block they are given.
#pragma once

#include "engine/search_block.h"

// The opponent's moves in the root position (illegal ones set to 0), which
// the pondering code prepares; ParseMoveText takes its candidates from here
// when asked to.
constexpr int kScratchMoveSize = 512;
extern PackedMove scratch_moves[kScratchMoveSize];
extern int scratch_move_count;

// Longest move text accepted (annotation marks "!" and "?" not counted).
constexpr int kMaxMoveText = 15;

// SAN of `move` made by `side` in the position of ply_status[ply] (the
// position before the move); the long form when
// settings.long_algebraic_output is set. Returns a static buffer, valid
// until the next call. Move 0 is "null".
const char* MoveToSan(SearchBlock* block, PackedMove move, int ply, int side);

// The move that `text` names for `side`, or 0 when it names none or more
// than one (with a message unless `silent`). The caller's text is not
// changed; it is read up to its first "!" or "?". With use_scratch_list the
// candidates come from scratch_moves.
PackedMove ParseMoveText(SearchBlock* block, const char* text, int ply, int side, int silent,
                         int use_scratch_list);

// Coordinate text ("e2e4", "e7e8q", "e7e8=q"); called by ParseMoveText.
PackedMove ParseCoordinateMove(SearchBlock* block, const char* text, int ply, int side, int silent,
                               int use_scratch_list);
