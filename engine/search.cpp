// The tree search. Each node: clock and input poll, repetition and
// fifty-move tests, hash and tablebase probes, null move, internal deepening,
// then the move loop with check extensions, late-move reductions, futility
// pruning and the split offer, and finally the hash store.
#include "engine/search.h"

#include <algorithm>

#include "engine/bitboards.h"
#include "engine/driver.h"
#include "engine/keys.h"
#include "engine/makemove.h"
#include "engine/movepick.h"
#include "engine/qsearch.h"
#include "engine/search_lines.h"
#include "engine/search_state.h"
#include "engine/search_steps.h"
#include "engine/see.h"
#include "engine/settings.h"
#include "engine/split.h"
#include "engine/threads.h"
#include "engine/timecontrol.h"
#include "engine/tt.h"
#include "tablebase/probe.h"

namespace {

// The tablebase value of the node for the side to move, adjusted to the ply;
// returns 1 when the position was found.
inline int ProbeTablebaseAtNode(SearchBlock* block, int ply, int wtm, int* value) {
  const PlyStatus& status = block->ply_status[ply];
  if (ply > search.deepening_depth || block->position.TotalAllPieces > search.tb_probe_limit ||
      status.castle_rights[0] > 0 || status.castle_rights[1] > 0 ||
      (!IsTactical(block->current_move[ply - 1]) && ply >= 3))
    return 0;
  CountStat(block, kCounterTbProbes);
  int score;
  if (!QueryTablebase(block, ply, wtm, &score)) return 0;
  CountStat(block, kCounterTbHits);
  if (score > kMateThreshold) {
    score = score + 1 - ply;
  } else if (score < -kMateThreshold) {
    score = score + ply;
  } else if (score == 0) {
    int material = wtm ? block->position.material : -block->position.material;
    score = search.draw_score_by_side[wtm] + (material > 0) - (material < 0);
  }
  *value = score;
  return 1;
}

// The null move. Returns true with *value when it fails high.
inline bool NullMoveFailsHigh(SearchBlock* block, int beta, int wtm, int depth, int ply, int* value) {
  const int opponent = Flip(wtm);
  block->current_move[ply] = 0;
  block->move_phase[ply] = kPhaseNullMove;
  PlyStatus& next = block->ply_status[ply + 1];
  next = block->ply_status[ply];
  next.halfmove_clock = 0;
  const uint64_t saved_key = block->position.hash_key;
  if (next.ep_square) {
    block->position.hash_key ^= en_passant_keys[next.ep_square];
    next.ep_square = 0;
  }
  const int reduced_depth = depth - search_params.null_move_reduction;
  int v;
  if (reduced_depth <= 1)
    v = -CaptureSearch(block, -beta, -beta + 1, opponent, ply + 1, 1);
  else
    v = -SearchNode(block, -beta, -beta + 1, opponent, reduced_depth - 1, ply + 1, 0);
  block->position.hash_key = saved_key;  // the full key, en-passant part included
  if (SearchStopped(block)) {
    *value = 0;
    return true;
  }
  if (v < beta) return false;
  StoreTransposition(block, ply, depth, wtm, kBoundLower, v, block->tt_move[ply]);
  *value = v;
  return true;
}

}  // namespace

int SearchNode(SearchBlock* block, int alpha, int beta, int wtm, int depth, int ply, int do_null) {
  BoardPosition& pos = block->position;
  const int opponent = Flip(wtm);
  // The split offer counts the node's nodes from here: the null move and
  // the internal deepening are part of its work.
  const uint64_t start_nodes = block->node_count.load(std::memory_order_relaxed);
  // Step 1: clock and input.
  if (NodeCountdownStops(block, ply)) return 0;
  // Step 2: the deepest ply, and a move buffer with no room for this node.
  if (ply >= kMaxPly || MoveBufferFull(block, ply)) return beta;
  // Step 3: the position joins the search path's repetition list.
  const int repetition_index = (ply - 1) / 2 + block->repetition_count[wtm];
  if (repetition_index < 128) block->repetition_keys[wtm][repetition_index] = pos.hash_key;

  const bool in_check = block->checked_at_ply[ply] != 0;
  bool fifty_move_limit = false;
  if (ply == 1) {
    block->list_end[0] = block->move_buffer;
    block->list_end[1] = block->move_buffer;
  } else {
    // Step 4: repetition and the fifty-move rule (in check, decided after
    // the moves: a mate there is still a mate).
    if (block->ply_status[ply].halfmove_clock >= 4) {
      int draw = SearchDrawTest(block, ply, wtm);
      fifty_move_limit = draw == 2;
      if (draw == 1 || (draw == 2 && !in_check)) {
        int value = search.draw_score_by_side[wtm];
        if (value < beta) SetOneMoveLine(block, ply);
        return value;
      }
    }
    // Step 5: transposition table.
    int value;
    int probe = ProbeTransposition(block, ply, depth, wtm, alpha, beta, &value);
    if (probe == kProbeCutoff) return value;
    if (probe == kProbeAvoidNull) do_null = 0;
    // Step 6: tablebases.
    if (search.tb_probe_limit > 0 && ProbeTablebaseAtNode(block, ply, wtm, &value)) {
      if (value < beta) SetOneMoveLine(block, ply, 2);
      StoreTransposition(block, ply, kTablebaseDraft, wtm, kBoundExact, value, 0);
      return value;
    }
    // Step 7: the next ply starts out of check, and this ply's moves after
    // the parent's in the move buffer.
    block->checked_at_ply[ply + 1] = 0;
    block->list_end[ply] = block->list_end[ply - 1];
    // Step 8: null move.
    if (do_null && beta == alpha + 1 && depth > 1 && !in_check && pos.counts[wtm][0] != 0 &&
        NullMoveFailsHigh(block, beta, wtm, depth, ply, &value))
      return value;
  }
  // Step 9: the move picker starts with the hash move.
  block->next_status[ply].phase = kPhaseHashMove;

  // Step 10: internal iterative deepening for a node of the root window
  // without a move to try first.
  if (depth >= 6 && block->tt_move[ply] == 0 && do_null && ply > 1 &&
      ((ply & 1) ? (alpha == search.root_alpha && beta == search.root_beta)
                 : (alpha == -search.root_beta && beta == -search.root_alpha))) {
    const PvRecord saved_line = block->pv[ply];
    block->current_move[ply] = 0;
    int value = SearchNode(block, alpha, beta, wtm, depth - 2, ply, 1);
    if (SearchStopped(block)) return 0;
    if (value > alpha) {
      if (value < beta && block->pv[ply - 1].pathl > ply) block->tt_move[ply] = block->pv[ply - 1].moves[ply];
      if (value >= beta) block->tt_move[ply] = block->current_move[ply];
    }
    block->list_end[ply] = block->list_end[ply - 1];
    block->next_status[ply].phase = kPhaseHashMove;
    block->pv[ply] = saved_line;
  }

  // Step 11: the moves.
  const int original_alpha = alpha;
  int t = beta;
  int moves_searched = 0;
  PackedMove best_move = 0;
  uint64_t root_move_start = 0;
  for (;;) {
    int phase;
    if (ply == 1) {
      // The root list is shared with the helpers of a root split: it is
      // read and changed only under the root block's lock.
      SpinLockAcquire(block->block_lock);
      phase = PickRootMove(block, block, wtm);
      SpinLockRelease(block->block_lock);
    } else {
      phase = in_check ? PickEvasion(block, ply, wtm) : PickMove(block, ply, wtm);
    }
    block->move_phase[ply] = uint8_t(phase);
    if (phase == kPhaseNone) break;
    CountNode(block);
    if (ply == 1) root_move_start = block->node_count.load(std::memory_order_relaxed);
    const PackedMove move = block->current_move[ply];
    if (moves_searched == 0) best_move = move;
    PlayMoveAtPly(block, ply, move, wtm);
    PrefetchTransposition(block, opponent);
    // Legality: out of check every pseudo-legal move is tested; in check the
    // evasions are legal, but a hash move must be tested as well.
    if ((!in_check || phase == kPhaseHashMove) && KingAttacked(block, wtm)) {
      TakeBackMove(block, ply, move, wtm);
      continue;
    }
    // Check extension, late-move reduction and futility (never at the root).
    const MoveDepthChange change =
        ExtendReduceOrPrune(block, ply, depth, wtm, move, phase, in_check, moves_searched, alpha, ply > 1);
    if (change.prune) {
      TakeBackMove(block, ply, move, wtm);
      continue;
    }
    int ext = change.ext;
    // The search of the move: null window after the first, re-searched at
    // full depth when a reduced move beats alpha, and with the full window
    // when it lands inside it.
    int value = SearchChild(block, alpha, t, opponent, depth - 1 + ext, ply);
    if (value > alpha && ext < 0 && !SearchStopped(block))
      value = SearchChild(block, alpha, t, opponent, depth - 1, ply);
    if (SearchStopped(block)) {
      TakeBackMove(block, ply, move, wtm);
      return 0;
    }
    if (value > alpha && value < beta && moves_searched > 0) {
      ext = std::max(ext, 0);
      value = SearchChild(block, alpha, beta, opponent, depth - 1 + ext, ply);
      if (SearchStopped(block)) {
        TakeBackMove(block, ply, move, wtm);
        return 0;
      }
    }
    if (ply == 1) {
      RootMoveEntry& entry = search.root_candidates[block->root_entry_index];
      entry.nodes = block->node_count.load(std::memory_order_relaxed) - root_move_start;
      if (value > alpha) {
        RootMoveImproved(block, value, beta);
        search.root_value = alpha;
      } else {
        search.root_value = alpha;
      }
    }
    if (value >= beta) {
      RememberKiller(block, ply, move);
      TakeBackMove(block, ply, move, wtm);
      StoreTransposition(block, ply, depth, wtm, kBoundLower, value, move);
      CountStat(block, kCounterFailHigh);
      if (moves_searched == 0) CountStat(block, kCounterFailHighFirst);
      return value;
    }
    if (value > alpha) {
      alpha = value;
      if (ply == 1) search.root_value = alpha;
    }
    moves_searched++;
    t = alpha + 1;
    TakeBackMove(block, ply, move, wtm);

    // Step 12: offer the remaining moves to idle threads.
    if (thread_pool.idle_threads.load(std::memory_order_relaxed) > 0 &&
        block->node_count.load(std::memory_order_relaxed) - start_nodes >
            uint64_t(thread_pool.split_rules.min_nodes) &&
        (ply > 1 || (thread_pool.split_rules.at_root == 1 && RootListEndTest(block)))) {
      block->split_alpha = alpha;
      block->split_value = alpha;
      block->split_beta = beta;
      block->split_wtm = wtm;
      block->split_depth = depth;
      block->split_ply = ply;
      block->split_moves_done.store(moves_searched, std::memory_order_relaxed);
      if (OfferSplit(block)) {
        if (SearchStopped(block)) return 0;
        if (block->thread_number == 0) PollInputDuringSearch(block, ply);
        if (block->split_best_value > alpha) {
          if (block->split_best_value >= beta) {
            UpdateKillers(block, ply, block->split_best_move);
            StoreTransposition(block, ply, depth, wtm, kBoundLower, block->split_best_value,
                               block->split_best_move);
            CountStat(block, kCounterFailHigh);
            return block->split_best_value;
          }
          alpha = block->split_best_value;
          break;
        }
      }
    }
  }

  // Step 13: the end of the moves.
  if (SearchStopped(block) || (ply == 1 && search.time_abort.load(std::memory_order_relaxed))) return 0;
  if (moves_searched == 0) {
    int value = KingAttacked(block, wtm) ? ply - kMateValue : search.draw_score_by_side[wtm];
    if (alpha <= value && value < beta) SetOneMoveLine(block, ply);
    return value;
  }
  if (fifty_move_limit) {
    int value = search.draw_score_by_side[wtm];
    if (value < beta) SetOneMoveLine(block, ply);
    return value;
  }
  int bound = kBoundUpper;
  PackedMove stored_move = best_move;
  if (alpha != original_alpha) {
    bound = kBoundExact;
    stored_move = block->pv[ply].moves[ply];
    BackUpLine(block, ply);
    RememberKiller(block, ply, stored_move);
  }
  StoreTransposition(block, ply, depth, wtm, bound, alpha, stored_move);
  return alpha;
}

int RootListEndTest(SearchBlock*) {
  const int count = search.root_candidate_count;
  int handed_out = 0;
  while (handed_out < count && (search.root_candidates[handed_out].flags & kRootHandedOut)) handed_out++;
  if (handed_out < count && (search.root_candidates[handed_out].flags & kRootMarkSplit)) return 0;
  return search.root_value >= search.iteration_score - 33 || handed_out > count / 3;
}
