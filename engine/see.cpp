// Static exchange evaluation over bitboards: a swap list of gains on one
// square, folded back from the last capture to the first.
#include "engine/see.h"

#include <algorithm>

#include "engine/attacks.h"
#include "engine/bitboards.h"

namespace {

constexpr int kSwapListSize = 40;  // at most 32 men take part

struct ExchangeBoard {
  const BoardPosition& pos;
  int target;
  Bitboard occupied;
  Bitboard diagonal_sliders;
  Bitboard orthogonal_sliders;
  Bitboard attackers;

  ExchangeBoard(const BoardPosition& position, int square) : pos(position), target(square) {
    const Bitboard(&b)[2][7] = pos.bitboards;
    occupied = b[kWhite][0] | b[kBlack][0];
    diagonal_sliders = b[kWhite][kBishop] | b[kBlack][kBishop] | b[kWhite][kQueen] | b[kBlack][kQueen];
    orthogonal_sliders = b[kWhite][kRook] | b[kBlack][kRook] | b[kWhite][kQueen] | b[kBlack][kQueen];
    attackers = (pawn_attacks[kWhite][target] & b[kBlack][kPawn]) |
                (pawn_attacks[kBlack][target] & b[kWhite][kPawn]) |
                (knight_attacks[target] & (b[kWhite][kKnight] | b[kBlack][kKnight])) |
                (king_attacks[target] & (b[kWhite][kKing] | b[kBlack][kKing]));
    if (diagonal_rays[target] & diagonal_sliders)
      attackers |= BishopAttacks(target, occupied) & diagonal_sliders;
    if (orthogonal_rays[target] & orthogonal_sliders)
      attackers |= RookAttacks(target, occupied) & orthogonal_sliders;
  }

  // Takes the man on `square` off the board and adds the sliders it uncovers.
  void Remove(int square, bool diagonal, bool orthogonal) {
    occupied &= ~square_masks[square];
    if (diagonal) attackers |= BishopAttacks(target, occupied) & diagonal_sliders;
    if (orthogonal) attackers |= RookAttacks(target, occupied) & orthogonal_sliders;
  }

  void RemoveCapturer(int square, int kind) {
    Remove(square, kind == kPawn || kind == kBishop || kind == kQueen, kind == kRook || kind == kQueen);
  }

  // The least valuable attacker of `side` still on the board: its kind, and
  // its square in *square (lowest square of that kind); 0 when none.
  int LeastValuableAttacker(int side, int* square) const {
    Bitboard mine = attackers & occupied & pos.bitboards[side][0];
    if (!mine) return kNone;
    for (int kind = kPawn; kind <= kKing; kind++) {
      Bitboard set = mine & pos.bitboards[side][kind];
      if (set) {
        *square = LowestBit(set);
        return kind;
      }
    }
    return kNone;
  }

  // Runs the swap loop from list[1] on and folds the list back.
  int Swap(int* list, int side, int on_square) {
    int n = 1;
    while (attackers & occupied) {
      int square;
      int kind = LeastValuableAttacker(side, &square);
      if (kind == kNone) break;
      RemoveCapturer(square, kind);
      list[n] = on_square - list[n - 1];
      on_square = exchange_values[kind];
      if (list[n] - on_square > 0) {
        n++;
        break;
      }
      n++;
      side = Flip(side);
      if (n >= kSwapListSize) break;
    }
    for (int i = n - 1; i >= 1; i--) list[i - 1] = -std::max(-list[i - 1], list[i]);
    return list[0];
  }
};

}  // namespace

int ExchangeValue(const SearchBlock* block, PackedMove move, int wtm) {
  ExchangeBoard board(block->position, MoveTo(move));
  int list[kSwapListSize];
  list[0] = exchange_values[MoveCaptured(move)];
  const int piece = MovePiece(move);
  board.Remove(MoveFrom(move), piece == kPawn || piece == kBishop || piece == kQueen,
               piece == kPawn || piece == kRook || piece == kQueen);
  return board.Swap(list, Flip(wtm), exchange_values[piece]);
}

int ExchangeOnTarget(const SearchBlock* block, PackedMove move, int wtm) {
  ExchangeBoard board(block->position, MoveTo(move));
  int square;
  int kind = board.LeastValuableAttacker(Flip(wtm), &square);
  if (kind == kNone) return 0;
  int list[kSwapListSize];
  list[0] = exchange_values[MovePiece(move)];
  board.RemoveCapturer(square, kind);
  return board.Swap(list, wtm, exchange_values[kind]);
}
