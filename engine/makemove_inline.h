// The make and take-back routines, written inline because they sit in the
// innermost loops of the search and of perft. Include engine/makemove.h.
#pragma once

#include "engine/bitboards.h"
#include "engine/keys.h"
#include "engine/search_block.h"

namespace make_detail {

// White men are stored as positive codes and black men as negative ones, so kind 3 becomes 3 or
// -3, and 0 is left for an empty square.
inline int PieceCode(int side, int kind) { return side ? kind : -kind; }

// Castling rights of `side` lost when a rook leaves or is taken on `square`.
inline void DropCornerRight(PlyStatus& status, uint64_t& key, int side, int square) {
  // Bit 1 is the king-side right and bit 2 the queen-side right. Zero or a negative value holds no
  // rights: castling stores -ply here, and masking bits out of a negative number would damage that
  // mark. With rights 3 and the rook leaving the queen-side corner, 3 & ~2 leaves 1.
  int8_t& rights = status.castle_rights[side];
  if (rights <= 0) return;
  if (square == kQueenRookFrom[side]) {
    if (rights & 2) {
      rights &= ~2;
      // The key term is toggled only when the right was still held; a second XOR would bring the
      // term back.
      key ^= castle_keys[1][side];
    }
  } else if (square == kKingRookFrom[side] && (rights & 1)) {
    rights &= ~1;
    key ^= castle_keys[0][side];
  }
}

}  // namespace make_detail

// The side is a template argument so that every set and key address is a
// constant offset; PlayMoveAtPly and TakeBackMove choose the instance.
template <int side>
[[gnu::always_inline]] inline void PlayMoveAtPlyAs(SearchBlock* block, int ply, PackedMove move) {
  using namespace make_detail;
  BoardPosition& p = block->position;
  PlyStatus& next = block->ply_status[ply + 1];
  next = block->ply_status[ply];
  block->hash_key_at_ply[ply] = p.hash_key;
  block->pawn_hash_key_at_ply[ply] = p.pawn_hash_key;
  uint64_t key = p.hash_key;
  // An en passant chance lasts for one reply, so its term leaves the key before a double push can
  // enter a new one.
  if (next.ep_square) {
    key ^= en_passant_keys[next.ep_square];
    next.ep_square = 0;
  }
  // The clock saturates instead of wrapping in endless shuffles.
  next.halfmove_clock += next.halfmove_clock < 255;

  const int from = MoveFrom(move), to = MoveTo(move), piece = MovePiece(move);
  int captured = MoveCaptured(move);
  constexpr int enemy = side ^ 1;
  // One XOR with this mask clears the origin bit and sets the destination bit. That holds only
  // while the man stands on `from` and no man of its own side stands on `to`.
  const Bitboard from_to = square_masks[from] | square_masks[to];
  // Must be read before the mover's code is written to `to`: en passant and an ordinary pawn
  // capture both carry captured == kPawn, and only the empty destination tells them apart.
  const int destination_before = p.board[to];
  p.bitboards[side][0] ^= from_to;
  p.board[from] = 0;

  // Every piece moves the same way; pawns, kings and rooks then do more.
  p.bitboards[side][piece] ^= from_to;
  key ^= hash_keys[side][piece][from] ^ hash_keys[side][piece][to];
  p.board[to] = int8_t(PieceCode(side, piece));
  if (piece == kPawn) {
    next.halfmove_clock = 0;
    // Kept apart from `key` because pawn_hash_key takes pawn terms only.
    uint64_t pawn_keys = hash_keys[side][kPawn][from] ^ hash_keys[side][kPawn][to];
    if (captured == kPawn && destination_before == 0) {
      // En passant: the victim stands beside the destination.
      int victim = to + kEnPassantOffset[side];
      p.bitboards[enemy][kPawn] ^= square_masks[victim];
      p.bitboards[enemy][0] ^= square_masks[victim];
      uint64_t victim_key = hash_keys[enemy][kPawn][victim];
      key ^= victim_key;
      p.pawn_hash_key ^= victim_key;
      p.board[victim] = 0;
      // material is a running sum of piece_values[kind][side], so taking a man off subtracts its
      // own entry whichever side moves.
      p.material -= piece_values[kPawn][enemy];
      p.counts[enemy][kPawn]--;
      p.TotalAllPieces--;
      // Cleared so that the general capture block below does not remove a second pawn, on `to`.
      captured = 0;
    }
    if (int promote = MovePromote(move)) {
      // The pawn that arrived becomes the new piece.
      p.bitboards[side][kPawn] ^= square_masks[to];
      p.bitboards[side][promote] ^= square_masks[to];
      key ^= hash_keys[side][kPawn][to] ^ hash_keys[side][promote][to];
      // Cancels the destination term, so a promotion changes the pawn key by the origin square
      // alone.
      pawn_keys ^= hash_keys[side][kPawn][to];
      p.board[to] = int8_t(PieceCode(side, promote));
      p.counts[side][kPawn]--;
      p.counts[side][promote]++;
      p.counts[side][0] += piece_unit_values[promote];
      p.material += piece_values[promote][side] - piece_values[kPawn][side];
      if (promote <= kBishop)
        p.light_count[side]++;
      else
        p.heavy_units[side] += promote == kQueen ? 2 : 1;
    } else if (((to - from) & 31) == 16 && (ep_capturer_masks[to] & p.bitboards[enemy][kPawn])) {
      next.ep_square = uint8_t(to + kEnPassantOffset[side]);
      key ^= en_passant_keys[next.ep_square];
    }
    p.pawn_hash_key ^= pawn_keys;
  } else if (piece == kKing) {
    p.king_square[side] = to;
    int8_t& rights = next.castle_rights[side];
    if (rights > 0) {
      // Both terms must go before `rights` is overwritten, as the old bits say which terms the key
      // contains.
      if (rights & 2) key ^= castle_keys[1][side];
      if (rights & 1) key ^= castle_keys[0][side];
      if (to - from == 2 || from - to == 2) {
        // A value that is not positive fails every later `rights > 0` test, so castling cannot be
        // repeated.
        rights = int8_t(-ply);
        int rook_from = to > from ? kKingRookFrom[side] : kQueenRookFrom[side];
        int rook_to = to > from ? kKingRookTo[side] : kQueenRookTo[side];
        Bitboard rook_squares = square_masks[rook_from] | square_masks[rook_to];
        p.bitboards[side][kRook] ^= rook_squares;
        p.bitboards[side][0] ^= rook_squares;
        key ^= hash_keys[side][kRook][rook_from] ^ hash_keys[side][kRook][rook_to];
        p.board[rook_from] = 0;
        p.board[rook_to] = int8_t(PieceCode(side, kRook));
      } else {
        rights = 0;
      }
    }
  } else if (piece == kRook) {
    DropCornerRight(next, key, side, from);
  }

  if (captured) {
    next.halfmove_clock = 0;
    p.TotalAllPieces--;
    // board[to] already holds the mover, so only the victim's bits, key term and counts remain to
    // be removed.
    key ^= hash_keys[enemy][captured][to];
    p.bitboards[enemy][captured] ^= square_masks[to];
    p.bitboards[enemy][0] ^= square_masks[to];
    p.material -= piece_values[captured][enemy];
    p.counts[enemy][captured]--;
    switch (captured) {
      case kPawn:
        p.pawn_hash_key ^= hash_keys[enemy][kPawn][to];
        break;
      case kKnight:
      case kBishop:
        p.light_count[enemy]--;
        p.counts[enemy][0] -= int8_t(piece_unit_values[captured]);
        break;
      case kRook:
        // A rook taken on its corner costs its owner the right, even though that rook did not
        // move.
        DropCornerRight(next, key, enemy, to);
        p.heavy_units[enemy]--;
        p.counts[enemy][0] -= int8_t(piece_unit_values[kRook]);
        break;
      default:
        if (captured == kQueen) p.heavy_units[enemy] -= 2;
        p.counts[enemy][0] -= int8_t(piece_unit_values[captured]);
        break;
    }
  }
  p.hash_key = key;
}

// No key is XORed here, since both come back from the saved copies. Clock, castling rights and en
// passant square need no undoing either: the caller returns to entry `ply`, which the move did not
// change.
template <int side>
[[gnu::always_inline]] inline void TakeBackMoveAs(SearchBlock* block, int ply, PackedMove move) {
  using namespace make_detail;
  BoardPosition& p = block->position;
  p.hash_key = block->hash_key_at_ply[ply];
  p.pawn_hash_key = block->pawn_hash_key_at_ply[ply];

  const int from = MoveFrom(move), to = MoveTo(move), piece = MovePiece(move);
  int captured = MoveCaptured(move);
  constexpr int enemy = side ^ 1;
  const Bitboard from_to = square_masks[from] | square_masks[to];
  p.bitboards[side][0] ^= from_to;
  // The word names the pawn even for a promotion, so the origin gets the pawn back and not the
  // promoted piece.
  p.board[from] = int8_t(PieceCode(side, piece));
  p.board[to] = 0;

  p.bitboards[side][piece] ^= from_to;
  if (piece == kPawn) {
    // The board can no longer show whether the destination was empty, so the en passant square of
    // the old status decides.
    if (captured == kPawn && block->ply_status[ply].ep_square == to) {
      int victim = to + kEnPassantOffset[side];
      p.bitboards[enemy][kPawn] ^= square_masks[victim];
      p.bitboards[enemy][0] ^= square_masks[victim];
      p.board[victim] = int8_t(PieceCode(enemy, kPawn));
      p.material += piece_values[kPawn][enemy];
      p.counts[enemy][kPawn]++;
      p.TotalAllPieces++;
      captured = 0;
    }
    if (int promote = MovePromote(move)) {
      // The from_to toggle above also set a pawn bit on `to`, where the promoted piece stood; this
      // clears it again.
      p.bitboards[side][kPawn] ^= square_masks[to];
      p.bitboards[side][promote] ^= square_masks[to];
      p.counts[side][kPawn]++;
      p.counts[side][promote]--;
      p.counts[side][0] -= piece_unit_values[promote];
      p.material -= piece_values[promote][side] - piece_values[kPawn][side];
      if (promote <= kBishop)
        p.light_count[side]--;
      else
        p.heavy_units[side] -= promote == kQueen ? 2 : 1;
    }
  } else if (piece == kKing) {
    p.king_square[side] = from;
    if (to - from == 2 || from - to == 2) {
      int rook_from = to > from ? kKingRookFrom[side] : kQueenRookFrom[side];
      int rook_to = to > from ? kKingRookTo[side] : kQueenRookTo[side];
      Bitboard rook_squares = square_masks[rook_from] | square_masks[rook_to];
      p.bitboards[side][kRook] ^= rook_squares;
      p.bitboards[side][0] ^= rook_squares;
      p.board[rook_to] = 0;
      p.board[rook_from] = int8_t(PieceCode(side, kRook));
    }
  }

  if (captured) {
    p.TotalAllPieces++;
    p.bitboards[enemy][captured] ^= square_masks[to];
    p.bitboards[enemy][0] ^= square_masks[to];
    p.board[to] = int8_t(PieceCode(enemy, captured));
    p.material += piece_values[captured][enemy];
    p.counts[enemy][captured]++;
    // Pawns have no share in counts[enemy][0], light_count or heavy_units, just as when the
    // capture was made.
    if (captured != kPawn) {
      p.counts[enemy][0] += int8_t(piece_unit_values[captured]);
      if (captured <= kBishop)
        p.light_count[enemy]++;
      else if (captured == kRook)
        p.heavy_units[enemy]++;
      else if (captured == kQueen)
        p.heavy_units[enemy] += 2;
    }
  }
}

inline void PlayMoveAtPly(SearchBlock* block, int ply, PackedMove move, int side) {
  if (side)
    PlayMoveAtPlyAs<kWhite>(block, ply, move);
  else
    PlayMoveAtPlyAs<kBlack>(block, ply, move);
}

inline void TakeBackMove(SearchBlock* block, int ply, PackedMove move, int side) {
  if (side)
    TakeBackMoveAs<kWhite>(block, ply, move);
  else
    TakeBackMoveAs<kBlack>(block, ply, move);
}
