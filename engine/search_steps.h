// Steps of the move loop that the tree search and the search of a split
// point share: statistics, killers, the passed-pawn test of the reductions,
// the extension, reduction and futility decision, and the search of a made
// move.
#pragma once

#include <algorithm>

#include "engine/bitboards.h"
#include "engine/movepick.h"
#include "engine/qsearch.h"
#include "engine/search.h"
#include "engine/search_block.h"
#include "engine/search_lines.h"
#include "engine/search_state.h"
#include "engine/see.h"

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

// What the move loop does with a made move before searching it.
struct MoveDepthChange {
  int ext = 0;         // plies added (a check extension) or taken off (a reduction, negative)
  bool prune = false;  // futility drops the move: the caller takes it back and goes on
};

// Check extension, late-move reduction and futility pruning of `move`, just
// made at `ply` by `wtm`. Sets checked_at_ply[ply + 1]. moves_before: the
// moves of the node searched before this one (the first is never reduced or
// pruned); alpha: the bound a pruned move could not reach; prune_here:
// whether futility may drop moves at this node at all.
inline MoveDepthChange ExtendReduceOrPrune(SearchBlock* block, int ply, int depth, int wtm, PackedMove move,
                                           int phase, bool in_check, int moves_before, int alpha,
                                           bool prune_here) {
  constexpr int kPruneMarginEntries = int(sizeof(SearchParameters::prune_margin) / sizeof(int32_t));
  MoveDepthChange change;
  // A check whose checking man cannot be won is searched one ply deeper.
  if (KingAttacked(block, Flip(wtm))) {
    block->checked_at_ply[ply + 1] = 1;
    if (ExchangeOnTarget(block, move, wtm) < 1) {
      change.ext = search_params.check_extension;
      CountStat(block, kCounterExtensions);
    }
  } else {
    block->checked_at_ply[ply + 1] = 0;
  }
  // Late quiet moves out of check: reduced unless a passed pawn moves, and
  // dropped near the leaves when the material is far below alpha.
  if (phase == kPhaseRest && !in_check && change.ext == 0 && moves_before > 0) {
    if (!IsPassedPawnMove(block, move, wtm)) {
      int r = moves_before > 2 ? search_params.lmr_max_reduction : search_params.lmr_min_reduction;
      r = std::min(r, depth - search_params.lmr_min_distance - 1);
      if (r > 0) {
        change.ext = -r;
        CountStat(block, kCounterReduced);
      }
    }
    if (prune_here && depth < search_params.prune_depth) {
      const int margin = search_params.prune_margin[std::clamp(depth, 0, kPruneMarginEntries - 1)];
      const int material = wtm ? block->position.material : -block->position.material;
      if (material + margin <= alpha) {
        CountStat(block, kCounterPruned);
        change.prune = true;
      }
    }
  }
  return change;
}

// Searches the made move at the given depth and window (or the capture
// search when too shallow).
inline int SearchChild(SearchBlock* block, int alpha, int beta, int opponent, int depth, int ply) {
  if (depth < 1) return -CaptureSearch(block, -beta, -alpha, opponent, ply + 1, 1);
  return -SearchNode(block, -beta, -alpha, opponent, depth, ply + 1, 1);
}
