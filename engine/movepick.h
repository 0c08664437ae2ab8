// Move selection: hands out the moves of a node one at a time, in phases
// (hash move, good captures, killers, the rest), generating lazily.
#pragma once

#include "engine/search_block.h"

// Selection phases (MoveSelectionState::phase and the returned codes).
enum MovePhase : int {
  kPhaseNone = 0,
  kPhaseNullMove = 1,
  kPhaseHashMove = 2,
  kPhaseGenerateCaptures = 3,
  kPhaseCaptures = 4,
  kPhaseKiller1 = 5,
  kPhaseKiller2 = 6,
  kPhaseGenerateQuiet = 7,
  kPhaseGenerateEvasions = 8,
  kPhaseRest = 9
};

// The next move of the node at `ply` in current_move[ply]; returns the phase
// that produced it, 0 when none is left. The caller sets next_status[ply].phase
// to 2 and list_end[ply] to list_end[ply-1] before the first call.
int PickMove(SearchBlock* block, int ply, int wtm);
// The same for a side in check, over the legal evasions: 0, 2 or 9.
int PickEvasion(SearchBlock* block, int ply, int wtm);
// A quiet move that cut off becomes the most recent killer of the ply.
void UpdateKillers(SearchBlock* block, int ply, PackedMove move);
