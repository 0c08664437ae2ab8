// The capture search: stand pat on the static score or try captures and
// queen promotions that do not lose material, best first; at its first ply
// also safe quiet checks; a side in check searches all evasions.
#include "engine/qsearch.h"

#include "engine/bitboards.h"
#include "engine/makemove.h"
#include "engine/movegen.h"
#include "engine/movepick.h"
#include "engine/search.h"
#include "engine/search_lines.h"
#include "engine/search_state.h"
#include "engine/see.h"
#include "engine/tt.h"
#include "eval/eval.h"

namespace {

// 1 when the half-move clock or a repetition makes the position a draw.
inline bool DrawnByRule(const SearchBlock* block, int ply, int wtm) {
  return block->ply_status[ply].halfmove_clock >= 4 && SearchDrawTest(block, ply, wtm) != 0;
}

// The fifty-move rule yields to a checkmate: a side in check at the limit
// that has no legal reply is mated, not drawn.
inline bool MatedAtFiftyMoveLimit(SearchBlock* block, int ply, int wtm) {
  if (block->ply_status[ply].halfmove_clock < 100 || !KingAttacked(block, wtm)) return false;
  PackedMove* start = block->list_end[ply - 1];
  return ListEvasions(block, ply, wtm, start) == start;
}

// Draw or mate found by the rules at the top of a capture-search node.
int RuleResult(SearchBlock* block, int alpha, int beta, int wtm, int ply) {
  if (MatedAtFiftyMoveLimit(block, ply, wtm)) {
    int mated = ply - kMateValue;
    if (alpha <= mated && mated < beta) SetOneMoveLine(block, ply);
    return mated;
  }
  int value = search.draw_score_by_side[wtm];
  if (value < beta) SetOneMoveLine(block, ply);
  return value;
}

}  // namespace

int CaptureSearch(SearchBlock* block, int alpha, int beta, int wtm, int ply, int checks) {
  if (ply >= kMaxPly || MoveBufferFull(block, ply)) return beta;
  // The clock and the input: a capture search can explode in positions
  // full of long-range men, and must stop as soon as the tree search does.
  if (NodeCountdownStops(block, ply)) return 0;
  // Step 1: draws by repetition and the fifty-move rule, at the first ply.
  if (checks && DrawnByRule(block, ply, wtm)) return RuleResult(block, alpha, beta, wtm, ply);

  // Step 2: stand pat.
  const int stand_pat = StaticScore(block, ply, wtm, alpha, beta);
  int best = alpha;
  if (stand_pat > alpha) {
    if (stand_pat >= beta) return stand_pat;
    best = stand_pat;
    PvRecord& line = block->pv[ply];
    line.pathl = uint8_t(ply);
    line.source = 0;
    line.found_depth = uint8_t(search.deepening_depth);
  }

  // Step 3: captures and queen promotions, keyed by victim and attacker.
  PackedMove* start = block->list_end[ply - 1];
  PackedMove* end = ListCaptures(block, ply, wtm, start);
  block->list_end[ply] = end;
  const int count = int(end - start);
  for (int i = 0; i < count; i++) {
    if (MoveCaptured(start[i]) == kKing) return beta;  // the last move was illegal
    block->order_key[i] =
        exchange_values[MoveCaptured(start[i])] * 128 - exchange_values[MovePiece(start[i])];
  }
  if (!checks && count == 0) {
    if (best != alpha) BackUpLine(block, ply);
    return stand_pat;
  }
  for (int i = 1; i < count; i++) {
    PackedMove move = start[i];
    int key = block->order_key[i];
    int j = i - 1;
    for (; j >= 0 && block->order_key[j] < key; j--) {
      start[j + 1] = start[j];
      block->order_key[j + 1] = block->order_key[j];
    }
    start[j + 1] = move;
    block->order_key[j + 1] = key;
  }

  // Step 4: search the captures that do not lose material.
  const int opponent = Flip(wtm);
  for (int i = 0; i < count; i++) {
    const PackedMove move = start[i];
    const int captured = MoveCaptured(move);
    if (exchange_values[MovePiece(move)] > exchange_values[captured] &&
        block->position.counts[wtm][0] - piece_unit_values[captured] > 0 &&
        ExchangeValue(block, move, wtm) < 0)
      continue;
    block->current_move[ply] = move;
    PlayMoveAtPly(block, ply, move, wtm);
    CountNode(block);
    int value;
    if (!checks) {
      value = -CaptureSearch(block, -beta, -best, opponent, ply + 1, 0);
    } else if (KingAttacked(block, wtm)) {
      TakeBackMove(block, ply, move, wtm);
      continue;
    } else if (KingAttacked(block, opponent)) {
      block->counters[kCounterQChecks]++;
      value = -CaptureSearchInCheck(block, -beta, -best, opponent, ply + 1);
    } else {
      value = -CaptureSearch(block, -beta, -best, opponent, ply + 1, 0);
    }
    TakeBackMove(block, ply, move, wtm);
    if (SearchStopped(block)) return 0;
    if (value > best) {
      best = value;
      if (value >= beta) return value;
    }
  }

  // Step 5: at the first ply, quiet checks that do not lose the checking man.
  if (checks) {
    end = ListQuietChecks(block, ply, wtm, start);
    block->list_end[ply] = end;
    for (PackedMove* entry = start; entry < end; entry++) {
      const PackedMove move = *entry;
      if (ExchangeValue(block, move, wtm) < 0) continue;
      block->current_move[ply] = move;
      PlayMoveAtPly(block, ply, move, wtm);
      CountNode(block);
      int value = best;
      bool legal = !KingAttacked(block, wtm);
      if (legal) {
        block->counters[kCounterQChecks]++;
        value = -CaptureSearchInCheck(block, -beta, -best, opponent, ply + 1);
      }
      TakeBackMove(block, ply, move, wtm);
      if (SearchStopped(block)) return 0;
      if (legal && value > best) {
        best = value;
        if (value >= beta) return value;
      }
    }
  }
  if (best != alpha) BackUpLine(block, ply);
  return best;
}

int CaptureSearchInCheck(SearchBlock* block, int alpha, int beta, int wtm, int ply) {
  if (ply >= kMaxPly || MoveBufferFull(block, ply)) return beta;
  if (DrawnByRule(block, ply, wtm)) return RuleResult(block, alpha, beta, wtm, ply);
  block->tt_move[ply] = 0;
  block->next_status[ply].phase = kPhaseHashMove;
  const int opponent = Flip(wtm);
  int best = alpha;
  int searched = 0;
  for (;;) {
    int phase = PickEvasion(block, ply, wtm);
    block->move_phase[ply] = uint8_t(phase);
    if (phase == kPhaseNone) break;
    const PackedMove move = block->current_move[ply];
    PlayMoveAtPly(block, ply, move, wtm);
    CountNode(block);
    int value = -CaptureSearch(block, -beta, -best, opponent, ply + 1, 0);
    TakeBackMove(block, ply, move, wtm);
    searched++;
    if (SearchStopped(block)) return 0;
    if (value > best) {
      best = value;
      if (value >= beta) return value;
    }
  }
  if (searched) {
    if (best != alpha) BackUpLine(block, ply);
    return best;
  }
  int value = KingAttacked(block, wtm) ? ply - kMateValue : search.draw_score_by_side[wtm];
  if (alpha <= value && value < beta) SetOneMoveLine(block, ply);
  return value;
}
