// Pondering: searching the predicted reply while the opponent thinks.
#pragma once

#include <cstdint>

#include "engine/search_block.h"

// Ponders for the program while `wtm` (the opponent) is to move. 0 no
// pondering took place; 1 the predicted move was played and the search
// finished; 2 the search finished before the opponent moved; 3 a command
// line stopped the search (it is in the command buffer); 4 the predicted
// move was played and then a command line stopped the search.
int PonderOpponentMove(int wtm);

// What playing the predicted move changes beyond the board: its side's
// repetition list.
struct PredictedMoveUndo {
  int32_t repetition_count;
  uint64_t repetition_keys[128];
};
static_assert(sizeof(PredictedMoveUndo::repetition_keys) == sizeof(SearchBlock::repetition_keys[0]));
// Plays the predicted move of `wtm` on the root block for the ponder search
// the way a game move is played: the position before it joins that side's
// repetition list, so the search sees a return to it as a repetition.
void PlayPredictedMove(SearchBlock* root, PackedMove move, int wtm, PredictedMoveUndo* undo);
// Takes the predicted move back and restores the repetition list.
void TakeBackPredictedMove(SearchBlock* root, PackedMove move, int wtm, const PredictedMoveUndo& undo);
