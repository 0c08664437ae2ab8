// A slow index computed straight from the table of shapes: it reads each
// side's formula as text, finds the placements of the mover's men by
// counting squares, and shares no code with the engine's index functions.
#pragma once

#include <cstdint>
#include <string>

// The index of a position, or ~0 when the formula does not apply. `error`
// receives a description when the table and the rules disagree.
uint64_t ReferenceIndex(int row, int side, const int32_t* first_list, const int32_t* second_list,
                        int ep_square, int invert, std::string* error);
