// One entry of the pawn hash table: the pawn-structure scores and the file
// and shelter facts of one pawn configuration (32 bytes, four 64-bit words).
#pragma once

#include <cstdint>

struct PawnStructureEntry {
  uint64_t key_check;  // table: pawn key XOR words 1-3; block copy: the plain key
  int32_t pawn_mg;     // word 1
  int32_t pawn_eg;
  uint8_t shelter_fgh[2];  // word 2: [black king, white king]
  uint8_t shelter_def[2];
  uint8_t shelter_cde[2];
  uint8_t shelter_abc[2];
  uint8_t pawn_files[2];  // word 3
  uint8_t passer_files[2];
  uint8_t candidate_files[2];
  uint8_t pawnless_files;
  uint8_t spare;
};
static_assert(sizeof(PawnStructureEntry) == 32);
