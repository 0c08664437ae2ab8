// Sliding-piece attack tables: for every square a table of attack sets
// indexed by a multiply-shift hash of the occupied squares that matter,
// and beside it a table of mobility scores with the same index. Built once
// at start-up by BuildSliderAttackTables and read-only afterwards. Beside
// them the attack tests of a square in a position.
//
// Every per-square table has a 65th entry (square 64, no square) whose mask
// is empty and whose sub-table holds a single empty set and a zero score,
// so that a lookup from a missing king costs no test.
#pragma once

#include <cstdint>

#include "engine/bitboards.h"
#include "engine/types.h"

extern Bitboard bishop_masks[65];
extern Bitboard rook_masks[65];
extern const Bitboard bishop_magics[65];
extern const Bitboard rook_magics[65];
extern int32_t bishop_shifts[65];
extern int32_t rook_shifts[65];
extern Bitboard* bishop_attack_index[65];
extern Bitboard* rook_attack_index[65];
extern int16_t* bishop_mobility_index[65];
extern int16_t* rook_mobility_index[65];

// Ring weights of the bishop mobility scores (edge ring first). These are
// the values of the personality row "bishop mobility/square table"; the
// table is built from them once, at start-up.
extern int32_t bishop_mobility_ring_weights[4];

// Fills the attack and mobility sub-tables of all squares and checks that
// no two occupancies sharing an index differ in their attack set (a fault
// there ends the program).
void BuildSliderAttackTables();

inline int BishopIndex(int square, Bitboard occupied) {
  return int(((occupied & bishop_masks[square]) * bishop_magics[square]) >> bishop_shifts[square]);
}
inline int RookIndex(int square, Bitboard occupied) {
  return int(((occupied & rook_masks[square]) * rook_magics[square]) >> rook_shifts[square]);
}

// Attack sets: in each direction the squares up to and including the first
// occupied one.
inline Bitboard BishopAttacks(int square, Bitboard occupied) {
  return bishop_attack_index[square][BishopIndex(square, occupied)];
}
inline Bitboard RookAttacks(int square, Bitboard occupied) {
  return rook_attack_index[square][RookIndex(square, occupied)];
}
inline Bitboard QueenAttacks(int square, Bitboard occupied) {
  return BishopAttacks(square, occupied) | RookAttacks(square, occupied);
}

// Mobility scores of a bishop or rook on `square` under `occupied`.
inline int BishopMobility(int square, Bitboard occupied) {
  return bishop_mobility_index[square][BishopIndex(square, occupied)];
}
inline int RookMobility(int square, Bitboard occupied) {
  return rook_mobility_index[square][RookIndex(square, occupied)];
}

// 1 when a man of `side` attacks `square`, else 0.
inline int SquareUnderFire(const BoardPosition* position, int square, int side) {
  const Bitboard(&own)[7] = position->bitboards[side];
  if (pawn_attacks[side ^ 1][square] & own[kPawn]) return 1;
  if (knight_attacks[square] & own[kKnight]) return 1;
  Bitboard occupied = position->bitboards[0][0] | position->bitboards[1][0];
  Bitboard diagonal = own[kBishop] | own[kQueen];
  if ((diagonal_rays[square] & diagonal) && (BishopAttacks(square, occupied) & diagonal)) return 1;
  Bitboard straight = own[kRook] | own[kQueen];
  if ((orthogonal_rays[square] & straight) && (RookAttacks(square, occupied) & straight)) return 1;
  return (king_attacks[square] & own[kKing]) != 0;
}

// All men of both sides that attack `square`.
Bitboard AttackersOf(const BoardPosition* position, int square);
