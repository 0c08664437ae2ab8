// The transposition table and the path table. Both are shared by every
// search thread without a lock: a transposition entry holds its key XOR its
// data, so an entry torn by two writers reads as a miss.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/hash_tables.h"
#include "engine/search_block.h"

// data_word bits: 0-16 value + 65536, 17-31 draft (256 = tablebase result),
// 32-52 move, 53-54 bound, 55-63 age.
struct TranspositionEntry {
  std::atomic<uint64_t> data_word;
  std::atomic<uint64_t> key_xor;
};
static_assert(sizeof(TranspositionEntry) == kTranspositionEntryBytes);

constexpr int kPathMoves = 66;

// The principal variation below one position with an exact value. age -1
// marks a free entry.
struct PvPathEntry {
  std::atomic<uint64_t> key;
  std::atomic<int32_t> length;
  std::atomic<int32_t> age;
  std::atomic<PackedMove> moves[kPathMoves];
};
static_assert(sizeof(PvPathEntry) == kPvPathEntryBytes);

enum BoundKind : int { kBoundNone = 0, kBoundLower = 1, kBoundUpper = 2, kBoundExact = 3 };
constexpr int kTablebaseDraft = 256;

// Results of ProbeTransposition.
enum ProbeResult : int { kProbeMiss = 0, kProbeCutoff = 1, kProbeAvoidNull = 2 };

// Stores the result of the node at `ply` (its position is in `block`).
void StoreTransposition(SearchBlock* block, int ply, int depth, int wtm, int bound, int value,
                        PackedMove move);
// Probes for the node at `ply`: 0 no use, 1 the stored value cuts off (in
// *value; an exact hit inside the window also fills pv[ply-1]), 2 no cut-off
// and a null move is not expected to fail high. Sets tt_move[ply].
int ProbeTransposition(SearchBlock* block, int ply, int depth, int wtm, int alpha, int beta, int* value);
// Makes sure the position in `block` has an entry whose move is `move`.
void PutPVMoveInTable(SearchBlock* block, int wtm, PackedMove move);

// Mate scores are kept relative to the stored position.
inline int MateScoreToTable(int value, int ply) {
  if (value > kMateThreshold) return value + ply - 1;
  if (value < -kMateThreshold) return value - ply + 1;
  return value;
}
inline int MateScoreFromTable(int value, int ply) {
  if (value > kMateThreshold) return value - ply + 1;
  if (value < -kMateThreshold) return value + ply - 1;
  return value;
}

// The probe key: the position key for white to move, its complement for black.
inline uint64_t ProbeKey(const SearchBlock* block, int wtm) {
  return wtm ? block->position.hash_key : ~block->position.hash_key;
}

// Starts loading the bucket of the block's position (side `wtm` to move)
// into the cache, ahead of its probe.
inline void PrefetchTransposition(const SearchBlock* block, int wtm) {
  if (!tables.transposition_base) return;
  __builtin_prefetch(tables.transposition_base +
                     4 * (ProbeKey(block, wtm) & tables.transposition_bucket_mask));
}
