// Position keys and the program's one random-number generator, an additive
// lagged-Fibonacci generator over a fixed 55-word seed. The key tables are
// the generator's first 788 64-bit draws; book files depend on them.
#pragma once

#include "engine/types.h"

extern uint64_t hash_keys[2][7][64];  // [side][kind][square]
extern uint64_t en_passant_keys[64];  // non-zero on ranks 3 and 6 only
extern uint64_t castle_keys[2][2];    // [wing 0 short, 1 long][side]

// The next draws of the shared run-time sequence (safe to call from any
// thread; concurrent draws are serialised).
uint32_t LaggedFibonacci32();
uint64_t LaggedFibonacci64();

// Fills the key tables from a fresh generator; the run-time sequence is
// left untouched.
void BuildKeyTables();
