// Bit scans and the constant bit tables, built once at start-up and shared
// read-only by every thread. Tables indexed by square have a 65th entry
// (index 64, no square) holding 0 where code may index with no square.
#pragma once

#include <bit>

#include "engine/types.h"

inline int LowestBit(Bitboard set) { return set ? std::countr_zero(set) : 64; }
inline int HighestBit(Bitboard set) { return set ? 63 - std::countl_zero(set) : 64; }
inline int CountSetBits(Bitboard set) { return std::popcount(set); }
// Removes and returns the lowest square of a non-empty set.
inline int PopLowestBit(Bitboard& set) {
  int square = std::countr_zero(set);
  set &= set - 1;
  return square;
}
inline int PopHighestBit(Bitboard& set) {
  int square = 63 - std::countl_zero(set);
  set ^= Bitboard(1) << square;
  return square;
}

// Piece constants, indexed by kind 0..6.
extern const int piece_code_by_side[2][7];
extern const int piece_unit_values[7];
extern int piece_values[7][2];  // [kind][side]; pawn..queen follow the personality

// Per-side square constants, (black, white).
constexpr int kPawnPushBack[2] = {+8, -8};  // from `to` back to `from`
constexpr int kDoublePushBack[2] = {+16, -16};
constexpr int kEnPassantOffset[2] = {+8, -8};
constexpr int kQueenRookFrom[2] = {A8, A1};
constexpr int kQueenRookTo[2] = {D8, D1};
constexpr int kKingRookFrom[2] = {H8, H1};
constexpr int kKingRookTo[2] = {F8, F1};
constexpr int kKingHome[2] = {E8, E1};
constexpr int kKingShortTo[2] = {G8, G1};
constexpr int kKingLongTo[2] = {C8, C1};

extern Bitboard square_masks[65];
extern Bitboard clear_masks[65];
extern Bitboard rank_masks[8];
extern Bitboard file_masks[8];
extern Bitboard connected_masks[64];
extern uint8_t lowest_bit_in_byte[256];
extern uint8_t highest_bit_in_byte[256];

// The attack, ray, between and direction tables may be indexed with a
// missing king (square 64); those entries are empty.
extern Bitboard pawn_attacks[2][65];
extern Bitboard knight_attacks[65];
extern Bitboard king_attacks[65];
extern Bitboard ray_north[65], ray_south[65], ray_east[65], ray_west[65];
extern Bitboard ray_northeast[65], ray_northwest[65], ray_southeast[65], ray_southwest[65];
extern Bitboard diagonal_rays[65];
extern Bitboard orthogonal_rays[65];
extern Bitboard between_masks[65][65];
extern int8_t square_direction[65][65];

extern Bitboard adjacent_files_masks[64];
extern Bitboard attack_span_masks[2][64];
extern Bitboard passed_pawn_masks[2][64];
extern Bitboard hidden_passer_masks_right[2][8];
extern Bitboard hidden_passer_masks_left[2][8];
extern Bitboard ep_capturer_masks[64];
extern Bitboard passer_masks[2][2][64];  // [side][stm][square]
extern uint8_t outside_passer_table[256][256];

void BuildBitMasks();
void BuildRayTables();
void BuildNeighbourMasks();
