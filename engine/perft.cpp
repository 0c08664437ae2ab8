// Perft: counts the legal move sequences of a given length.
#include "engine/perft.h"

#include "engine/makemove.h"
#include "engine/movegen.h"

uint64_t perft_total = 0;

namespace {

// Returns the leaves below this node. Pseudo-legal moves are made; a move
// that left the king en prise is caught one ply deeper, where the enemy can
// capture the king, or at the leaves by the attack test.
template <int side>
uint64_t PerftNode(SearchBlock* block, int ply, int depth) {
  PackedMove moves[kMaxMovesPerPosition];
  PackedMove* end = ListCaptures(block, ply, side, moves);
  for (const PackedMove* m = moves; m < end; m++)
    if (MoveCaptured(*m) == kKing) return 0;
  end = ListQuietMoves(block, ply, side, end);

  uint64_t leaves = 0;
  if (depth == 1) {
    // Every move is made and taken back; the attack test after it is needed
    // only where the move could have exposed the king: in check, for king
    // moves and en passant, and for men on an open line from the king.
    const BoardPosition& p = block->position;
    const int king = p.king_square[side];
    const Bitboard occupied = p.bitboards[0][0] | p.bitboards[1][0];
    const bool in_check = SquareUnderFire(&p, king, side ^ 1);
    const Bitboard exposed = in_check ? ~Bitboard(0) : QueenAttacks(king, occupied) | square_masks[king];
    const int ep = block->ply_status[ply].ep_square;
    for (const PackedMove* m = moves; m < end; m++) {
      const PackedMove move = *m;
      const bool risky =
          (exposed & square_masks[MoveFrom(move)]) ||
          (ep && MoveTo(move) == ep && MovePiece(move) == kPawn && MoveCaptured(move) == kPawn);
      PlayMoveAtPlyAs<side>(block, ply, move);
      leaves += !risky || !SquareUnderFire(&p, p.king_square[side], side ^ 1);
      TakeBackMoveAs<side>(block, ply, move);
    }
  } else {
    for (const PackedMove* m = moves; m < end; m++) {
      PlayMoveAtPlyAs<side>(block, ply, *m);
      leaves += PerftNode<side ^ 1>(block, ply + 1, depth - 1);
      TakeBackMoveAs<side>(block, ply, *m);
    }
  }
  return leaves;
}

}  // namespace

void PerftCount(SearchBlock* block, int ply, int depth, int side) {
  if (depth < 1 || ply < 0 || ply + depth - 1 > kMaxPly) return;
  perft_total += side ? PerftNode<kWhite>(block, ply, depth) : PerftNode<kBlack>(block, ply, depth);
}
