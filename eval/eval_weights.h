// The values of the evaluation. The tunable ones live in `eval_weights`,
// which the personality table points into; the fixed tables beside them
// are constant. All numbers are written once in eval_data.cpp; black's
// boards are generated from white's.
#pragma once

#include <cstdint>

#include "engine/types.h"

// Phase index of the [phase][side][square] boards.
enum EvalPhase : int { kMiddlegame = 0, kEndgame = 1 };

// Tunable evaluation terms. Each member is the storage of one personality
// row; the layout of a member is the layout the row's display type names.
struct EvalWeights {
  // Miscellaneous.
  int32_t wtm_bonus[2];  // [mg, eg]
  // Pawns.
  int32_t pawn_psq[2][2][64];         // [phase][side][square]
  int32_t passed_pawn_rank[2][2][8];  // [phase][side][rank], listed only
  int32_t pawn_duo[2];
  int32_t pawn_isolated[2];
  int32_t pawn_weak[2];
  int32_t pawn_can_promote;
  int32_t outside_passer[2];
  int32_t hidden_passer[2];
  int32_t doubled_pawn[2];
  // Knights.
  int32_t knight_psq[2][2][64];
  int32_t knight_outpost[2][64];  // [side][square]
  int32_t knight_tropism[8];      // by distance to the enemy king
  int32_t knight_mobility[4];     // by ring, edge first
  // Bishops.
  int32_t bishop_psq[2][2][64];
  int32_t bishop_tropism[8];
  int32_t bishop_wing_pawns[2];
  int32_t bishop_trapped;
  // Rooks.
  int32_t rook_open_file[2];
  int32_t rook_tropism[8];
  int32_t rook_half_open_file[2];
  int32_t rook_on_7th[2];
  int32_t rook_behind_passer[2];  // listed only
  int32_t rook_trapped;
  // Queens.
  int32_t queen_psq[2][2][64];
  int32_t queen_tropism[8];
  // Kings.
  int32_t king_psq_normal[2][64];  // [side][square]
  int32_t king_psq_kside[2][64];
  int32_t king_psq_qside[2][64];
  int32_t king_safety_shield[16];
  int32_t king_safety_tropism[16];
  int32_t king_safe_open_file[8];
  int32_t king_safe_half_open_file[8];
  int32_t king_king_tropism;
  // Development.
  int32_t development_thematic;
  int32_t development_losing_castle;
  int32_t development_not_castled;
};

extern EvalWeights eval_weights;
// The defaults, kept for tests and for comparing against the live values.
extern const EvalWeights default_eval_weights;

// Fixed tables (not personality rows).
extern const int32_t imbalance_table[9][9];
extern const int32_t wing_pawn_bishop_bonus[17];
constexpr int32_t kBishopPairMg = 38;
constexpr int32_t kBishopPairEg = 56;
extern const int32_t (&candidate_bonus_mg)[2][8];  // [side][rank]
extern const int32_t (&candidate_bonus_eg)[2][8];
extern const int32_t (&storm_by_rank)[2][8];
extern const int32_t passer_value_by_rank[8];  // by relative rank
extern const int32_t passer_king_weight_by_rank[8];
extern const int32_t (&bishop_outpost)[2][64];  // [side][square]; -1 marks a trap square
extern const int32_t (&mate_edge_table)[64];
extern const int32_t (&bn_mate_dark)[64];
extern const int32_t (&bn_mate_light)[64];
extern const Bitboard mobility_rings[4];
extern const int32_t skill_burn_passes[10];
constexpr int32_t kKnightMobilityOffset = 16;
constexpr int32_t kUndevelopedKnightPenalty = 12;
constexpr int kPhaseMax = 62;
