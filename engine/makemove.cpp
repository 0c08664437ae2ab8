// Making and taking back moves, the attack set of a square, the draw test
// of the search and the legality test of a single move.
#include "engine/makemove.h"

#include <cstring>

#include "engine/keys.h"
#include "engine/movegen.h"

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
  RecordRepetitionKey(block, side);
  PlayMoveAtPly(block, 0, move, side);
  PlyStatus& after = block->ply_status[1];
  for (int s = 0; s < 2; s++)
    if (after.castle_rights[s] < 0) after.castle_rights[s] = 0;
  if (after.halfmove_clock == 0) block->repetition_count[0] = block->repetition_count[1] = 0;
  block->ply_status[0] = after;
}

Bitboard AttackersOf(const BoardPosition* position, int square) {
  const Bitboard(&b)[2][7] = position->bitboards;
  Bitboard occupied = b[0][0] | b[1][0];
  Bitboard attackers = (pawn_attacks[1][square] & b[0][kPawn]) | (pawn_attacks[0][square] & b[1][kPawn]) |
                       (knight_attacks[square] & (b[0][kKnight] | b[1][kKnight])) |
                       (king_attacks[square] & (b[0][kKing] | b[1][kKing]));
  Bitboard diagonal = b[0][kBishop] | b[1][kBishop] | b[0][kQueen] | b[1][kQueen];
  if (diagonal_rays[square] & diagonal) attackers |= BishopAttacks(square, occupied) & diagonal;
  Bitboard straight = b[0][kRook] | b[1][kRook] | b[0][kQueen] | b[1][kQueen];
  if (orthogonal_rays[square] & straight) attackers |= RookAttacks(square, occupied) & straight;
  return attackers;
}

int SearchDrawTest(const SearchBlock* block, int ply, int side) {
  int clock = block->ply_status[ply].halfmove_clock;
  if (clock < 4) return 0;
  if (clock >= 100) return 2;
  int i = (ply >= 1 ? (ply - 1) >> 1 : 0) + block->repetition_count[side] - 2;
  if (i > 127) i = 127;
  const uint64_t* keys = block->repetition_keys[side];
  for (; i >= 0; i--)
    if (keys[i] == block->position.hash_key) return 1;
  return 0;
}

int IsLegalRootMove(SearchBlock* block, int ply, int side, PackedMove move) {
  if (move == 0) return 0;
  constexpr int kScratch = 65;
  block->ply_status[kScratch] = block->ply_status[ply];
  PackedMove list[kMaxMovesPerPosition];
  PackedMove* end = ListCaptures(block, kScratch, side, list);
  end = ListQuietMoves(block, kScratch, side, end);
  for (PackedMove* m = list; m < end; m++) {
    if (*m != move) continue;
    PlayMoveAtPly(block, kScratch, *m, side);
    int legal = !SquareUnderFire(&block->position, block->position.king_square[side], side ^ 1);
    TakeBackMove(block, kScratch, *m, side);
    return legal;
  }
  return 0;
}
