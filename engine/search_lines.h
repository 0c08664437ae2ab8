// Small helpers shared by the tree search and the capture search: stop
// tests, king attack tests and the principal-variation bookkeeping.
#pragma once

#include "engine/makemove.h"
#include "engine/movegen.h"
#include "engine/search_state.h"

inline bool SearchStopped(const SearchBlock* block) {
  return search.stop_search_now.load(std::memory_order_relaxed) ||
         block->stop_flag.load(std::memory_order_relaxed);
}

// 1 when the king of `side` is attacked by the other side.
inline bool KingAttacked(const SearchBlock* block, int side) {
  return SquareUnderFire(&block->position, block->position.king_square[side], Flip(side));
}

// The line of the node at `ply` is the one move that led to it.
inline void SetOneMoveLine(SearchBlock* block, int ply, int source = 0) {
  PvRecord& line = block->pv[ply - 1];
  line.moves[ply - 1] = block->current_move[ply - 1];
  line.pathl = uint8_t(ply);
  line.source = uint8_t(source);
  line.found_depth = uint8_t(search.deepening_depth);
}

// Copies the line of pv[ply] into pv[ply-1], behind the move that led here.
inline void BackUpLine(SearchBlock* block, int ply) {
  const PvRecord& from = block->pv[ply];
  PvRecord& to = block->pv[ply - 1];
  int end = from.pathl < kPlyArray ? from.pathl : kPlyArray;
  for (int i = ply; i < end; i++) to.moves[i] = from.moves[i];
  to.source = from.source;
  to.pathl = uint8_t(end);
  to.found_depth = from.found_depth;
  to.moves[ply - 1] = block->current_move[ply - 1];
}

// A node whose move list could run past the move buffer is not expanded.
inline bool MoveBufferFull(const SearchBlock* block, int ply) {
  return block->list_end[ply - 1] + kMaxMovesPerPosition > block->move_buffer + kMoveBufferSize;
}
