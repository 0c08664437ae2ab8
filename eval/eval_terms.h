// The terms of the evaluation, one function each, for StaticScore and for
// the "score" command that shows them one by one. Every term works in
// white's view and adds sign(side) times its values to the block's
// mg_total and eg_total unless said otherwise.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/bitboards.h"
#include "engine/search_block.h"

extern int32_t king_safety_table[16][16];  // [shelter][pressure]

// Raised when cached evaluation values may be stale (a personality
// change); blocks holding another epoch empty their caches first.
extern std::atomic<uint32_t> eval_cache_epoch;

// Chebyshev distance; square 64 (no king) counts as an h8-like far corner
// so that lookups by distance stay inside their 8 entries.
extern const uint8_t (&king_distance)[65][65];

constexpr Bitboard kDarkSquares = 0xaa55aa55aa55aa55ULL;
constexpr Bitboard kFilesAtoC = 0x0707070707070707ULL;
constexpr Bitboard kFilesFtoH = 0xe0e0e0e0e0e0e0e0ULL;
constexpr Bitboard kFilesAtoD = 0x0f0f0f0f0f0f0f0fULL;
constexpr Bitboard kFilesEtoH = 0xf0f0f0f0f0f0f0f0ULL;
constexpr Bitboard kFilesBtoG = 0x7e7e7e7e7e7e7e7eULL;
constexpr Bitboard kRookFiles = 0x8181818181818181ULL;

constexpr int SideSign(int side) { return side ? 1 : -1; }
// Rank seen from the side: 0 its first rank, 7 the promotion rank.
constexpr int RelativeRank(int side, int square) { return side ? RankOf(square) : 7 - RankOf(square); }

// Material, side-to-move bonus, imbalance and bishop terms.
void ScoreMaterial(SearchBlock* block, int wtm);
// One side's pawn structure into block->pawn_entry.
void ScorePawnStructure(SearchBlock* block, int side);
// Brings block->pawn_entry to the current pawn configuration: the block's
// own copy, the table, or a fresh computation that is stored.
void LoadPawnEntry(SearchBlock* block);
void ScorePassers(SearchBlock* block, int side, int wtm);
void ScorePawnRaces(SearchBlock* block, int wtm);
int PawnRaceStep(int stm, int king, int enemy_king);
int KingCatchesPawn(int pawn, int king, int promotion, int pawn_side_to_move);
void ScoreKnights(SearchBlock* block, int side);
void ScoreBishops(SearchBlock* block, int side);
void ScoreRooks(SearchBlock* block, int side);
void ScoreQueens(SearchBlock* block, int side);
void ScoreKingSafety(SearchBlock* block, int ply, int side);
// Development: middlegame total only.
void ScoreDevelopment(SearchBlock* block, int ply, int side);
int JudgeWinnability(SearchBlock* block, int side, int wtm);
int ScaleDrawishScore(SearchBlock* block, int ply, int win_flags, int score);
void ScoreMatingNet(SearchBlock* block, int winner);

// Sets can_attack_king for both sides.
void SetAttackFlags(SearchBlock* block);
// Phase of the position: the piece units of both sides, at most 62.
int PositionPhase(const BoardPosition& position);
// Resets the block's evaluation caches when the values they hold may be
// out of date (a new block, or a personality change since).
void RefreshEvalCaches(SearchBlock* block);
