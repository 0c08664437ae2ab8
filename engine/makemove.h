// Making and taking back moves and the draw test of the search (the attack
// tests of a square come with engine/attacks.h).
//
// What is copied and what is recomputed: PlayMoveAtPly copies the ply's
// PlyStatus to ply + 1 and saves both keys in hash_key_at_ply and
// pawn_hash_key_at_ply; everything else in the position is updated
// incrementally. TakeBackMove restores the keys from those copies and undoes
// the rest incrementally; ply_status[ply] is left as it was.
#pragma once

#include "engine/attacks.h"
#include "engine/bitboards.h"
#include "engine/search_block.h"

// The game part of repetition_keys holds at most this many keys per side;
// above it the search path needs at most (64 - 1) / 2 + 1 entries. When the
// game part is full the oldest key is dropped: it lies more than fifty
// moves back, beyond the reach of any repetition.
constexpr int kRepetitionGameLimit = 96;

// Makes `move` for `side`: reads ply_status[ply], writes ply_status[ply + 1]
// and the saved keys of ply. No legality test.
inline void PlayMoveAtPly(SearchBlock* block, int ply, PackedMove move, int side);
// Exact inverse of PlayMoveAtPly with the same arguments.
inline void TakeBackMove(SearchBlock* block, int ply, PackedMove move, int side);
// Adds the root position to the repetition list of `side` (to move there),
// dropping the oldest game position when the list is full.
void RecordRepetitionKey(SearchBlock* block, int side);
// Makes a game move on the root block and keeps the game's repetition list.
void PlayMoveAtRoot(SearchBlock* block, PackedMove move, int side);

// 0 no draw, 1 repetition, 2 fifty-move rule.
int SearchDrawTest(const SearchBlock* block, int ply, int side);

#include "engine/makemove_inline.h"
