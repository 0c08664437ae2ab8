// Position set-up and checks: a position from FEN fields, from the game's
// start position or from a filled-in board, and the test that refuses
// impossible set-ups.
#pragma once

#include "engine/search_block.h"

// Set-up results.
enum SetUpStatus : int { kSetUpAccepted = 0, kSetUpRefused = 1 };

// What a refused FEN leaves in the block: the start position, or the
// position the block held before.
enum SetUpRefusal : int { kRefusalUsesStartPosition = 0, kRefusalKeepsPosition = 1 };

// Sets the block's position from FEN fields: fields[0] placement, [1] side
// to move (white when absent), [2] castling, [3] en-passant square; further
// fields are ignored. Castling rights and an en-passant square that the
// board does not back are dropped with a warning. Every other fault is
// reported and refuses the position, which `on_refusal` replaces.
// from_start_fen is 1 when the fields come from game.start_fen. Returns
// kSetUpAccepted or kSetUpRefused.
int ParseFen(SearchBlock* block, int field_count, const char* const fields[], int from_start_fen,
             SetUpRefusal on_refusal = kRefusalUsesStartPosition);

// The part of a block that a set-up overwrites, with the side to move.
struct PositionSnapshot {
  BoardPosition position;
  PlyStatus status;
  int32_t repetition_count[2];
  int wtm;
};
PositionSnapshot TakePositionSnapshot(const SearchBlock* block);
void RestorePositionSnapshot(SearchBlock* block, const PositionSnapshot& snapshot);

// Splits FEN text at blanks and ';' and hands the fields to ParseFen.
int ParseFenText(SearchBlock* block, const char* text, int from_start_fen);

// Recomputes every derived field of the position from `board` and
// ply_status[0].
void RebuildDerivedState(SearchBlock* block);

// 0 when the position is a possible one for game.wtm to move, else 1
// (with a message for every fault found).
int CheckPositionLegality(SearchBlock* block);

// Builds the tables every board operation uses: the bit masks, the slider
// attack and ray tables, the neighbour masks and the hash keys. Once, at
// start-up, before any position is set up.
void BuildBoardTables();

// Sets the game's start position: game.start_fen, or the normal initial
// position when that is empty (or cannot be set up).
void ResetToStartPosition(SearchBlock* block);

// Forgets the root block's killer moves and repetition keys.
void ClearKillersAndRepetitions();
