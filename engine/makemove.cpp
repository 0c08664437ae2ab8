// Making and taking back moves and the draw test of the search.
#include "engine/makemove.h"

#include <cstring>

#include "engine/keys.h"

// A full list drops its oldest key, and the new one takes the last slot.
void RecordRepetitionKey(SearchBlock* block, int side) {
  int32_t& count = block->repetition_count[side];
  uint64_t* keys = block->repetition_keys[side];
  if (count >= kRepetitionGameLimit) {
    memmove(keys, keys + 1, sizeof(uint64_t) * (kRepetitionGameLimit - 1));
    count = kRepetitionGameLimit - 1;
  }
  keys[count++] = block->position.hash_key;
}

void PlayMoveAtRoot(SearchBlock* block, PackedMove move, int side) {
  // Comes before the move is played, so the stored key is that of the position being left.
  RecordRepetitionKey(block, side);
  PlayMoveAtPly(block, 0, move, side);
  PlyStatus& after = block->ply_status[1];
  for (int s = 0; s < 2; s++)
    if (after.castle_rights[s] < 0) after.castle_rights[s] = 0;
  // A zero clock means a capture or pawn move, after which no earlier position can recur.
  if (after.halfmove_clock == 0) block->repetition_count[0] = block->repetition_count[1] = 0;
  block->ply_status[0] = after;
}

int SearchDrawTest(const SearchBlock* block, int ply, int side) {
  int clock = block->ply_status[ply].halfmove_clock;
  if (clock < 4) return 0;
  if (clock >= 100) return 2;
  // With ply 5 and count 10 the scan starts at 2 + 10 - 2 = 10 and runs down. A negative start, as
  // with ply 1 and count 1, skips the loop.
  int i = (ply >= 1 ? (ply - 1) >> 1 : 0) + block->repetition_count[side] - 2;
  if (i > 127) i = 127;
  const uint64_t* keys = block->repetition_keys[side];
  for (; i >= 0; i--)
    if (keys[i] == block->position.hash_key) return 1;
  return 0;
}
