// Steps of the move loop that the tree search and the search of a split
// point share: statistics, killers, the passed-pawn test of the reductions
// and the search of a made move.
#pragma once

#include "engine/bitboards.h"
#include "engine/qsearch.h"
#include "engine/search.h"
#include "engine/search_block.h"

inline void CountStat(SearchBlock* block, SearchCounter counter) { block->counters[counter]++; }

// A quiet move that cut off (or was best) becomes the most recent killer.
inline void RememberKiller(SearchBlock* block, int ply, PackedMove move) {
  if (!IsTactical(move) && move != block->killer_moves[ply].recent) {
    block->killer_moves[ply].previous = block->killer_moves[ply].recent;
    block->killer_moves[ply].recent = move;
  }
}

// A pawn move that leaves no enemy pawn ahead of it on its own or an
// adjacent file.
inline bool IsPassedPawnMove(const SearchBlock* block, PackedMove move, int wtm) {
  return MovePiece(move) == kPawn &&
         (passed_pawn_masks[wtm][MoveTo(move)] & block->position.bitboards[Flip(wtm)][kPawn]) == 0;
}

// Searches the made move at the given depth and window (or the capture
// search when too shallow).
inline int SearchChild(SearchBlock* block, int alpha, int beta, int opponent, int depth, int ply) {
  if (depth < 1) return -CaptureSearch(block, -beta, -alpha, opponent, ply + 1, 1);
  return -SearchNode(block, -beta, -alpha, opponent, depth, ply + 1, 1);
}

