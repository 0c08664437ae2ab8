// Search output: the principal variation as the search finds it, and the
// same results as chess-server chat lines and xboard "post" lines.
#pragma once

#include <cstdint>

#include "engine/search_block.h"

// Variation kinds of PrintVariation and ServerAnnounce.
enum VariationKind : int {
  kVariationEndOfIteration = 5,  // printed at level 4
  kVariationNewBest = 6          // printed at level 2
};

// Prints `pv` (replayed on `block`, which is left unchanged) with the depth,
// time and value; keeps its text in search.pv_text. value is from the view
// of `wtm`, time in centiseconds.
void PrintVariation(SearchBlock* block, int kind, int wtm, int time, int value, const PvRecord& pv);

// Chess-server chat lines ("kibitz", "whisper", "tell") and xboard post
// lines for a search result.
void ServerAnnounce(int kind, int wtm, int depth, int time, int value, uint64_t nodes, int tb_hits,
                    const char* text);
