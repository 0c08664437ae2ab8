// The static evaluation: the score of a block's position from the view of
// the side to move, and the upkeep of the tables it derives from the
// personality values.
#pragma once

#include "engine/search_block.h"

// Scores the block's position for the side to move (wtm = 1: white) at
// `ply`, given the caller's window; outside the window by a margin the
// score may be the cheap material or blended estimate.
int StaticScore(SearchBlock* block, int ply, int wtm, int alpha, int beta);

// Builds the king-safety table from the personality values. It is called
// after every change of a personality value, so it also brings every table
// and cache that holds evaluation values up to date: the pawn hash table,
// the blocks' pawn and knight caches, the bishop mobility table and the
// root position's material.
void BuildKingSafetyTable();

// Clears every pawn hash table entry (after a resize or to forget scores
// of old values). Safe while other threads probe: entries are cleared
// word by word and a half-cleared entry fails its check.
void WipePawnTable();

// Makes the block forget its copy of the last pawn entry, so that its next
// evaluation probes the table.
void ForgetPawnEntry(SearchBlock* block);
