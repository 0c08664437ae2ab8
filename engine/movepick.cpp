// Move selection in phases. The moves of ply p live in move_buffer from
// list_end[p-1] to list_end[p]; an entry set to 0 has been handed out or is
// to be skipped. order_key[i] is the sort key of the ply's i-th entry.
#include "engine/movepick.h"

#include <cstdio>

#include "engine/movegen.h"
#include "engine/print.h"
#include "engine/see.h"

namespace {

// Has to lie below every other order key: the capture phase walks exactly captures_left entries
// from the start of the list, so the zeroed hash move must sort behind all of them.
constexpr int kHashMoveKey = -999999;

// Ranks by the captured man first and the capturing piece second, the cheaper capturer ahead. With
// a victim worth 3, capturers worth 1 and 9 give 3*128-1 = 383 and 3*128-9 = 375.
inline int CaptureOrderKey(PackedMove move) {
  return exchange_values[MoveCaptured(move)] * 128 - exchange_values[MovePiece(move)];
}

// Sorts a list and its keys together by descending key; equal keys keep
// their generation order.
void SortByKey(PackedMove* list, int* keys, int count) {
  for (int i = 1; i < count; i++) {
    PackedMove move = list[i];
    int key = keys[i];
    int j = i - 1;
    // The strict comparison keeps the sort stable: keys 5, 7, 5 become 7, 5, 5 with the two fives
    // in their old order.
    while (j >= 0 && keys[j] < key) {
      list[j + 1] = list[j];
      keys[j + 1] = keys[j];
      j--;
    }
    list[j + 1] = move;
    keys[j + 1] = key;
  }
}

inline bool FitsHere(const SearchBlock* block, int ply, int wtm, PackedMove move) {
  return move != 0 && MoveFitsPosition(block, ply, wtm, move);
}

}  // namespace

// Works as a resumable state machine: each call enters at the stored phase, falls through phases
// that yield nothing, and stores where to resume before it returns. It reads list_end[ply - 1], so
// ply must be at least 1.
int PickMove(SearchBlock* block, int ply, int wtm) {
  MoveSelectionState& state = block->next_status[ply];
  const PackedMove tt_move = block->tt_move[ply];
  switch (state.phase) {
    case kPhaseHashMove:
      // Advanced before the fit test, so the hash move is tried once whether or not it is
      // accepted.
      state.phase = kPhaseGenerateCaptures;
      if (tt_move) {
        block->current_move[ply] = tt_move;
        if (MoveFitsPosition(block, ply, wtm, tt_move)) return kPhaseHashMove;
      }
      [[fallthrough]];
    case kPhaseGenerateCaptures: {
      state.phase = kPhaseCaptures;
      PackedMove* start = block->list_end[ply - 1];
      PackedMove* end = ListCaptures(block, ply, wtm, start);
      block->list_end[ply] = end;
      state.captures_left = 0;
      int count = int(end - start);
      for (int i = 0; i < count; i++) {
        if (start[i] == tt_move) {
          block->order_key[i] = kHashMoveKey;
          start[i] = 0;
        } else {
          block->order_key[i] = CaptureOrderKey(start[i]);
          state.captures_left++;
        }
      }
      SortByKey(start, block->order_key, count);
      state.next_capture = start;
    }
      [[fallthrough]];
    case kPhaseCaptures:
      while (state.captures_left > 0) {
        PackedMove* entry = state.next_capture++;
        PackedMove move = *entry;
        // Handing out the last capture must already move the phase on, because the return below
        // skips the assignment after the loop.
        if (--state.captures_left == 0) state.phase = kPhaseKiller1;
        // Taking a man worth at least as much as the capturer cannot lose material, so the
        // exchange is computed only for the other captures. A losing capture keeps its nonzero
        // entry and is handed out in kPhaseRest.
        if (exchange_values[MovePiece(move)] <= exchange_values[MoveCaptured(move)] ||
            ExchangeValue(block, move, wtm) >= 0) {
          *entry = 0;
          block->current_move[ply] = move;
          return kPhaseCaptures;
        }
      }
      state.phase = kPhaseKiller1;
      [[fallthrough]];
    case kPhaseKiller1: {
      PackedMove killer = block->killer_moves[ply].recent;
      if (killer != tt_move && FitsHere(block, ply, wtm, killer)) {
        block->current_move[ply] = killer;
        state.phase = kPhaseKiller2;
        return kPhaseKiller1;
      }
    }
      [[fallthrough]];
    case kPhaseKiller2: {
      PackedMove killer = block->killer_moves[ply].previous;
      // No comparison with the recent killer is needed, since UpdateKillers never stores the same
      // move in both slots.
      if (killer != tt_move && FitsHere(block, ply, wtm, killer)) {
        block->current_move[ply] = killer;
        state.phase = kPhaseGenerateQuiet;
        return kPhaseKiller2;
      }
    }
      [[fallthrough]];
    case kPhaseGenerateQuiet:
      state.phase = kPhaseGenerateQuiet;
      // Quiet moves are appended behind the captures, and the cursor then returns to the start of
      // the ply's list, so the losing captures left there come before the quiet moves.
      block->list_end[ply] = ListQuietMoves(block, ply, wtm, block->list_end[ply]);
      state.phase = kPhaseRest;
      state.next_capture = block->list_end[ply - 1];
      [[fallthrough]];
    case kPhaseRest: {
      const PackedMove recent = block->killer_moves[ply].recent;
      const PackedMove previous = block->killer_moves[ply].previous;
      PackedMove* end = block->list_end[ply];
      for (PackedMove* entry = state.next_capture; entry < end; entry++) {
        PackedMove move = *entry;
        // A quiet hash move and the killers still have nonzero entries in the list, so they are
        // filtered by value here; captures already handed out are recognised by their 0.
        if (move == 0 || move == tt_move || move == recent || move == previous) continue;
        block->current_move[ply] = move;
        *entry = 0;
        state.next_capture = entry + 1;
        return kPhaseRest;
      }
      state.next_capture = end;
      return kPhaseNone;
    }
    default:
      LevelPrint(kPrintAlways, "oops!  next_status.phase is bad! [normal %d]\n", state.phase);
      return kPhaseNone;
  }
}

int PickEvasion(SearchBlock* block, int ply, int wtm) {
  MoveSelectionState& state = block->next_status[ply];
  const PackedMove tt_move = block->tt_move[ply];
  switch (state.phase) {
    case kPhaseHashMove:
      if (tt_move) {
        state.phase = kPhaseGenerateEvasions;
        block->current_move[ply] = tt_move;
        if (MoveFitsPosition(block, ply, wtm, tt_move)) return kPhaseHashMove;
      }
      [[fallthrough]];
    case kPhaseGenerateEvasions: {
      PackedMove* start = block->list_end[ply - 1];
      PackedMove* end = ListEvasions(block, ply, wtm, start);
      block->list_end[ply] = end;
      state.phase = kPhaseRest;
      int count = int(end - start);
      for (int i = 0; i < count; i++) {
        PackedMove move = start[i];
        int key;
        if (tt_move && move == tt_move) {
          key = kHashMoveKey;
          // Zeroed so that the kPhaseRest loop passes over the move already returned as the hash
          // move.
          start[i] = 0;
        } else if (exchange_values[MovePiece(move)] > exchange_values[MoveCaptured(move)]) {
          // A losing exchange keeps its negative result as the key, for example -200; one that
          // breaks even or better gets the ordinary capture key instead.
          key = ExchangeValue(block, move, wtm);
          if (key >= 0) key = CaptureOrderKey(move);
        } else {
          key = CaptureOrderKey(move);
        }
        block->order_key[i] = key;
      }
      SortByKey(start, block->order_key, count);
      state.next_capture = start;
    }
      [[fallthrough]];
    case kPhaseRest: {
      PackedMove* end = block->list_end[ply];
      for (PackedMove* entry = state.next_capture; entry < end; entry++) {
        if (*entry == 0) continue;
        block->current_move[ply] = *entry;
        // Entries are not cleared here, so this cursor alone prevents a move from being returned
        // twice.
        state.next_capture = entry + 1;
        return kPhaseRest;
      }
      state.next_capture = end;
      return kPhaseNone;
    }
    default:
      std::printf("oops!  next_status.phase is bad! [evasion %d]\n", state.phase);
      return kPhaseNone;
  }
}

void UpdateKillers(SearchBlock* block, int ply, PackedMove move) {
  if (IsTactical(move)) return;
  KillerPair& killers = block->killer_moves[ply];
  // Without this test, repeating the recent killer A with B as previous would leave A in both
  // slots, losing B and making PickMove return A twice. A new move C turns A, B into C, A.
  if (killers.recent == move) return;
  killers.previous = killers.recent;
  killers.recent = move;
}
