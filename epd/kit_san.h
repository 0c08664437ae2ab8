// Move text of the kit: SAN out, and a tolerant reader that accepts SAN
// with or without check marks, over-disambiguated SAN ("Ngf3"), castling
// with letters or digits, promotions with or without "=", and coordinate
// text ("e2e4", "e7e8q"). Text that fits more than one move fits none.
#pragma once

#include <string>
#include <vector>

#include "epd/kit_position.h"

namespace kit {

// The longest move text the reader looks at.
constexpr size_t kMaxMoveTextLength = 16;

// SAN of a legal move of the position, with "+" or "#".
std::string MoveToSan(const Position& position, const Move& move);

// The one legal move that `text` names; 0 when it names none or several.
int MatchMoveText(const Position& position, const std::string& text, Move* move);

// Coordinate text of a move ("e2e4", "e7e8q").
std::string MoveToCoordinates(const Move& move);

}  // namespace kit
