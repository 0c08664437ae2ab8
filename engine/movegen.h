// Move generation. Every generator writes PackedMove words for `side` into
// the caller's list and returns the new end. ListCaptures followed by
// ListQuietMoves yields every pseudo-legal move exactly once (moves that
// leave the own king attacked included); ListEvasions yields legal moves
// only. The order of the moves is fixed: white's pieces and destinations
// are scanned from the highest square down, black's from the lowest up.
//
// A list never holds more than kMaxMovesPerPosition moves.
#pragma once

#include "engine/search_block.h"

constexpr int kMaxMovesPerPosition = 512;

// Captures (the enemy king included) and queen promotions.
PackedMove* ListCaptures(const SearchBlock* block, int ply, int side, PackedMove* list);
// Every other move: castling, piece moves, pushes and under-promotions.
PackedMove* ListQuietMoves(const SearchBlock* block, int ply, int side, PackedMove* list);
// Non-capturing moves that give check, directly or by discovery.
PackedMove* ListQuietChecks(const SearchBlock* block, int ply, int side, PackedMove* list);
// Legal replies to check; call only when side's king is attacked.
PackedMove* ListEvasions(const SearchBlock* block, int ply, int side, PackedMove* list);
// The legal moves of side: ListCaptures then ListQuietMoves at `ply`, each
// move made and taken back at `ply` to test the own king, the order kept.
// The caller prepares ply_status[ply]; ply + 1 is overwritten. When
// `generated` is given it receives the number of moves tried, the illegal
// ones included.
PackedMove* ListLegalMoves(SearchBlock* block, int ply, int side, PackedMove* list, int* generated = nullptr);

// 1 when `move` is a legal move of side in the block's position with the
// irreversible state of ply_status[ply], else 0 (uses the scratch ply 65).
int IsLegalRootMove(SearchBlock* block, int ply, int side, PackedMove move);

// 1 when the man on `square` is pinned to side's king, else 0.
int PieceShieldsKing(const SearchBlock* block, int side, int square);
// 1 when a move word from a table (hash move, killer) is playable in this
// position as far as the word can tell, else 0.
int MoveFitsPosition(const SearchBlock* block, int ply, int side, PackedMove move);
