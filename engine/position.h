// Position set-up and checks.
#pragma once

#include "engine/search_block.h"

void ResetToStartPosition(SearchBlock* block);
void ClearKillersAndRepetitions();
