// Static exchange evaluation: what a sequence of captures on one square
// gains, estimated without making moves.
#pragma once

#include "engine/search_block.h"

// Exchange values by piece kind (none, pawn .. king); move ordering and the
// exchange tests use these, not the evaluation's piece values.
constexpr int exchange_values[7] = {0, 100, 300, 300, 500, 900, 9900};

// What side `wtm` wins (negative: loses) by playing `move` onto its target
// square, both sides then recapturing with their least valuable attacker
// while it pays. The move is not made.
int ExchangeValue(const SearchBlock* block, PackedMove move, int wtm);
// With `move` of side `wtm` already made: what the opponent wins by starting
// an exchange on the move's target square; 0 when it has no attacker there.
int ExchangeOnTarget(const SearchBlock* block, PackedMove move, int wtm);
