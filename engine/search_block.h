// The search block: the one record a search thread works on. It holds the
// position and everything the search keeps per ply. The root block holds
// the game between searches; split blocks are private copies for helpers.
#pragma once

#include <atomic>

#include "engine/spinlock.h"
#include "engine/types.h"
#include "eval/pawn_entry.h"

// Move-selection state of one ply. Phases: 2 hash move, 3 generate
// captures, 4 good captures, 5 first killer, 6 second killer, 7 generate
// quiet moves, 8 generate evasions, 9 the rest.
struct MoveSelectionState {
  int32_t phase;
  int32_t captures_left;
  PackedMove* next_capture;
};

// A principal variation: moves[p] is the move made at ply p. source: 0
// searched to its end, 1 ends in a hash hit, 2 ends in a tablebase result.
struct PvRecord {
  PackedMove moves[kPlyArray];
  uint8_t source;
  uint8_t pathl;        // one past the last move
  uint8_t found_depth;  // iteration depth at which the line was set
};

struct KillerPair {
  PackedMove recent;
  PackedMove previous;
};

// Statistics counters of a search, cleared by the driver before a search.
enum SearchCounter : int {
  kCounterFailHigh,       // fh
  kCounterFailHighFirst,  // fh_first
  kCounterEvals,          // evals
  kCounterTbProbes,       // tb_probes
  kCounterTbHits,         // tb_hits
  kCounterExtensions,     // extensions
  kCounterQChecks,        // qchecks
  kCounterReduced,        // reduced
  kCounterPruned,         // pruned
  kCounterCount
};

struct SearchBlock {
  BoardPosition position;
  uint64_t hash_key_at_ply[kStatusArray];
  uint64_t repetition_keys[2][128];
  Bitboard all_pawns;
  // Written only by the owning thread; read by others for totals.
  std::atomic<uint64_t> node_count;
  uint64_t pawn_hash_key_at_ply[kStatusArray];
  uint64_t knight_mobility_key[64];
  PawnStructureEntry pawn_entry;
  PlyStatus ply_status[kStatusArray];
  MoveSelectionState next_status[kPlyArray];
  PvRecord pv[kPlyArray];
  int32_t knight_mobility_score[64];
  int32_t repetition_count[2];
  PackedMove current_move[kPlyArray];
  PackedMove tt_move[kPlyArray];
  PackedMove* list_end[kPlyArray];
  int64_t counters[kCounterCount];
  KillerPair killer_moves[kPlyArray];
  PackedMove move_buffer[kMoveBufferSize];
  int32_t order_key[256];
  uint8_t checked_at_ply[kPlyArray];
  uint8_t move_phase[kPlyArray];
  int32_t split_best_value;
  int32_t king_pressure[2];
  int32_t can_attack_king[2];
  int32_t mg_total, eg_total;
  // The evaluation caches above hold values of this epoch (see
  // RefreshEvalCaches); the skill setting's time burn works on these words.
  uint32_t eval_cache_epoch;
  uint64_t skill_burn_words[10];
  int32_t root_entry_index;
  int32_t node_countdown;  // nodes left of the share this thread took from the shared countdown
  int64_t thread_number;
  char root_move_san[16];
  char root_progress_text[16];
  SearchBlock* helpers[kThreadMax];
  SearchBlock* parent_block;
  // Read by the owner at every node; set by a sibling that fails high.
  alignas(64) std::atomic<int32_t> stop_flag;
  std::atomic<int32_t> in_use;
  // The split point: its lock and what the helpers read and count there,
  // on lines of their own.
  alignas(64) SpinLock block_lock;
  std::atomic<int32_t> helper_count;
  std::atomic<int32_t> split_moves_done;  // moves taken for a search so far
  // The best value any thread of the split has proved inside the window so
  // far: the others search against it instead of the alpha of the offer.
  std::atomic<int32_t> split_shared_alpha;
  int32_t split_alpha, split_beta, split_value, split_wtm, split_depth, split_ply;
  PackedMove split_best_move;
};

// Counts one node in the block's own counter (only the owner writes it).
inline void CountNode(SearchBlock* block) {
  block->node_count.store(block->node_count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}
