#include "engine/position.h"

// Placeholders until positions are set up from FEN text.
void ResetToStartPosition(SearchBlock*) {}
void ClearKillersAndRepetitions() {}
