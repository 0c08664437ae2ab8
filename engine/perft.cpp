// Perft: counts the legal move sequences of a given length.
#include "engine/perft.h"

#include "engine/makemove.h"
#include "engine/movegen.h"

uint64_t perft_total = 0;

namespace {

// Returns the leaves below this node. Pseudo-legal moves are made; a move
// that left the king en prise is caught one ply deeper, where the enemy can
// capture the king, or at the leaves by the attack test.
uint64_t PerftNode(SearchBlock* block, int ply, int depth, int side) {
  PackedMove moves[kMaxMovesPerPosition];
  PackedMove* end = ListCaptures(block, ply, side, moves);
  for (const PackedMove* m = moves; m < end; m++)
    if (MoveCaptured(*m) == kKing) return 0;
  end = ListQuietMoves(block, ply, side, end);

  uint64_t leaves = 0;
  if (depth == 1) {
    for (const PackedMove* m = moves; m < end; m++) {
      PlayMoveAtPly(block, ply, *m, side);
      leaves += !SquareUnderFire(&block->position, block->position.king_square[side], side ^ 1);
      TakeBackMove(block, ply, *m, side);
    }
  } else {
    for (const PackedMove* m = moves; m < end; m++) {
      PlayMoveAtPly(block, ply, *m, side);
      leaves += PerftNode(block, ply + 1, depth - 1, side ^ 1);
      TakeBackMove(block, ply, *m, side);
    }
  }
  return leaves;
}

}  // namespace

void PerftCount(SearchBlock* block, int ply, int depth, int side) {
  if (depth < 1 || ply < 0 || ply + depth - 1 > kMaxPly) return;
  perft_total += PerftNode(block, ply, depth, side);
}
