// Storing and probing the transposition table and its path table.
#include "engine/tt.h"

#include <algorithm>

#include "engine/search_state.h"

namespace {

// Layout of the data word: value in bits 0 to 16, draft in 17 to 31, move from bit 32, bound in 53
// and 54, age in 55 to 63. PackData and the Entry readers share these constants, so a field can
// only grow by moving its neighbours.
constexpr uint64_t kValueMask = 0x1ffff;
constexpr int kDraftShift = 17;
constexpr uint64_t kDraftMask = 0x7fff;
constexpr int kMoveShift = 32;
constexpr uint64_t kMoveMask = kMoveFields;  // the move word within the entry
constexpr int kBoundShift = 53;
constexpr int kAgeShift = 55;
constexpr uint64_t kAgeMask = 0x1ff;

// The value is stored with a bias of 65536 so that it is never negative: -100 is kept as 65436 and
// read back as -100. The 17 bits hold -65536 to 65535.
constexpr int EntryValue(uint64_t data) { return int(data & kValueMask) - 65536; }
constexpr int EntryDraft(uint64_t data) { return int((data >> kDraftShift) & kDraftMask); }
constexpr PackedMove EntryMove(uint64_t data) { return PackedMove((data >> kMoveShift) & kMoveMask); }
constexpr int EntryBound(uint64_t data) { return int((data >> kBoundShift) & 3); }
constexpr int EntryAge(uint64_t data) { return int(data >> kAgeShift); }

constexpr uint64_t PackData(int value, int draft, PackedMove move, int bound, int age) {
  return (uint64_t(value + 65536) & kValueMask) | (uint64_t(draft) & kDraftMask) << kDraftShift |
         (uint64_t(move) & kMoveMask) << kMoveShift | uint64_t(bound & 3) << kBoundShift |
         (uint64_t(age) & kAgeMask) << kAgeShift;
}

inline bool TableUsable() { return tables.transposition_base && tables.transposition_entries >= 4; }

// The low key bits select a bucket of four neighbouring entries. With 524288 entries the mask is
// 131071, so the last bucket starts at entry 524284 and ends at the table's last entry.
inline TranspositionEntry* BucketOf(uint64_t key) {
  return tables.transposition_base + 4 * (key & tables.transposition_bucket_mask);
}

// Threads write without a lock. Storing key ^ data ties the two words together: if a reader gets
// the data of one write and the key word of another, the XOR in FindEntry does not give back its
// key and the entry counts as a miss. Any change to the data must therefore rewrite both words.
inline void WriteEntry(TranspositionEntry* entry, uint64_t key, uint64_t data) {
  entry->data_word.store(data, std::memory_order_relaxed);
  entry->key_xor.store(key ^ data, std::memory_order_relaxed);
}

// Finds the entry of `bucket` matching `key`; *data receives its data word.
inline TranspositionEntry* FindEntry(TranspositionEntry* bucket, uint64_t key, uint64_t* data) {
  for (int i = 0; i < 4; i++) {
    uint64_t d = bucket[i].data_word.load(std::memory_order_relaxed);
    uint64_t x = bucket[i].key_xor.load(std::memory_order_relaxed);
    if ((d ^ x) == key) {
      *data = d;
      return bucket + i;
    }
  }
  return nullptr;
}

// The entry to overwrite: the shallowest among entries of older searches,
// else the shallowest of all four; the earliest among equal drafts.
inline TranspositionEntry* ChooseVictim(TranspositionEntry* bucket, int age) {
  TranspositionEntry* old_victim = nullptr;
  TranspositionEntry* any_victim = bucket;
  int old_draft = 1 << 30, any_draft = 1 << 30;
  for (int i = 0; i < 4; i++) {
    uint64_t d = bucket[i].data_word.load(std::memory_order_relaxed);
    int draft = EntryDraft(d);
    // With drafts 9 and 3 from this search and 7 and 5 from older ones, the victim is the 5: age
    // goes before draft.
    if (EntryAge(d) != age && draft < old_draft) {
      old_draft = draft;
      old_victim = bucket + i;
    }
    if (draft < any_draft) {
      any_draft = draft;
      any_victim = bucket + i;
    }
  }
  return old_victim ? old_victim : any_victim;
}

// Saves the moves that follow the position at `ply`, taken from pv[ply - 1], which must already
// hold the line. With ply 5 and pathl 9, moves 5 to 8 are stored and the length is 4.
void StorePath(SearchBlock* block, int ply, uint64_t key, int age) {
  if (!tables.pv_path_base || tables.pv_path_entries < 16) return;
  const PvRecord& line = block->pv[ply - 1];
  PvPathEntry* group = tables.pv_path_base + 16 * (key & tables.pv_path_group_mask);
  for (int i = 0; i < 16; i++) {
    PvPathEntry* entry = group + i;
    // Takes the first entry that has this key or is not of the current age. When all 16 hold other
    // positions of this search, the path is not stored.
    if (entry->key.load(std::memory_order_relaxed) != key &&
        entry->age.load(std::memory_order_relaxed) == age)
      continue;
    int end = std::min<int>(line.pathl, kPlyArray);
    int length = std::max(0, end - ply);
    for (int j = 0; j < length; j++) entry->moves[j].store(line.moves[ply + j], std::memory_order_relaxed);
    entry->length.store(length, std::memory_order_relaxed);
    entry->key.store(key, std::memory_order_relaxed);
    entry->age.store(age, std::memory_order_relaxed);
    return;
  }
}

// Extends the line of an exact hit with the stored path of its position.
void ReadPath(SearchBlock* block, int ply, uint64_t key, int draft, int age) {
  if (!tables.pv_path_base || tables.pv_path_entries < 16) return;
  PvRecord& line = block->pv[ply - 1];
  PvPathEntry* group = tables.pv_path_base + 16 * (key & tables.pv_path_group_mask);
  for (int i = 0; i < 16; i++) {
    PvPathEntry* entry = group + i;
    if (entry->key.load(std::memory_order_relaxed) != key) continue;
    // Age -1 rules an entry out even if its key matches; StorePath can still fill it, as search
    // ages run from 0 to 511.
    if (entry->age.load(std::memory_order_relaxed) == -1) continue;
    int length = std::clamp<int>(entry->length.load(std::memory_order_relaxed), 0, kPathMoves);
    int end = std::min(ply + length, kMaxPly);
    for (int j = ply; j < end; j++) line.moves[j] = entry->moves[j - ply].load(std::memory_order_relaxed);
    line.pathl = uint8_t(end);
    if (draft != kTablebaseDraft && ply + length < kMaxPly) line.source = 0;
    // Renewing the age keeps StorePath from giving this entry to another position during the
    // current search.
    entry->age.store(age, std::memory_order_relaxed);
    return;
  }
}

}  // namespace

void StoreTransposition(SearchBlock* block, int ply, int depth, int wtm, int bound, int value,
                        PackedMove move) {
  if (!TableUsable()) return;
  const int age = tables.search_age;
  // The clamp matters because PackData only masks the draft: a depth of -1 would otherwise be
  // stored as 32767 and satisfy nearly every later probe.
  uint64_t data =
      PackData(MateScoreToTable(value, ply), std::clamp(depth, 0, int(kDraftMask)), move, bound, age);
  uint64_t key = ProbeKey(block, wtm);
  TranspositionEntry* bucket = BucketOf(key);
  uint64_t old;
  // A position already in the bucket is overwritten in place, whatever its draft, so it does not
  // take up a second entry.
  TranspositionEntry* entry = FindEntry(bucket, key, &old);
  if (!entry) entry = ChooseVictim(bucket, age);
  WriteEntry(entry, key, data);
  if (bound == kBoundExact && move != 0) StorePath(block, ply, key, age);
}

int ProbeTransposition(SearchBlock* block, int ply, int depth, int wtm, int alpha, int beta, int* value) {
  // Cleared before any return, so that a miss leaves no move from an earlier node at this ply.
  block->tt_move[ply] = 0;
  if (!TableUsable()) return kProbeMiss;
  const int age = tables.search_age;
  uint64_t key = ProbeKey(block, wtm);
  uint64_t data;
  TranspositionEntry* entry = FindEntry(BucketOf(key), key, &data);
  if (!entry) return kProbeMiss;
  // A hit from an older search is moved to the current age, which stops ChooseVictim from
  // preferring it as a leftover.
  if (EntryAge(data) != age) {
    data = (data & ~(kAgeMask << kAgeShift)) | uint64_t(age) << kAgeShift;
    WriteEntry(entry, key, data);
  }
  block->tt_move[ply] = EntryMove(data);
  const int bound = EntryBound(data);
  const int draft = EntryDraft(data);
  int stored = EntryValue(data);
  int advice = kProbeMiss;
  // An upper bound below beta suggests that a null-move search would not reach beta either. The
  // draft need only match that reduced search: at depth 10 with a reduction of 3, draft 6 is
  // enough.
  if ((bound == kBoundUpper || bound == kBoundExact) &&
      draft >= depth - search_params.null_move_reduction - 1 && stored < beta)
    advice = kProbeAvoidNull;
  if (draft < depth) return advice;
  int v = MateScoreFromTable(stored, ply);
  *value = v;
  switch (bound) {
    case kBoundExact:
      // An exact value ends the node in any case, but only one inside the window can become part
      // of the principal variation, so only then is the line rebuilt: the move leading here, then
      // the stored path.
      if (alpha < v && v < beta) {
        PvRecord& line = block->pv[ply - 1];
        line.moves[ply - 1] = block->current_move[ply - 1];
        line.pathl = uint8_t(ply);
        line.source = draft == kTablebaseDraft ? 2 : 1;
        line.found_depth = uint8_t(search.deepening_depth);
        ReadPath(block, ply, key, draft, age);
      }
      return kProbeCutoff;
    // An upper bound of 15 settles the node when alpha is 20, but not when alpha is 10, since the
    // true value may still lie above it.
    case kBoundUpper:
      if (v <= alpha) return kProbeCutoff;
      break;
    case kBoundLower:
      if (v >= beta) return kProbeCutoff;
      break;
    // Move-only entries from PutPVMoveInTable arrive here: they supply a move but cannot cut off,
    // even at depth 0.
    default:
      break;
  }
  return advice;
}

void PutPVMoveInTable(SearchBlock* block, int wtm, PackedMove move) {
  if (!TableUsable()) return;
  uint64_t key = ProbeKey(block, wtm);
  TranspositionEntry* bucket = BucketOf(key);
  uint64_t data;
  TranspositionEntry* entry = FindEntry(bucket, key, &data);
  if (entry) {
    // Only the move is replaced; value, draft, bound and age stay, so the result of the earlier
    // search remains usable.
    data = (data & ~(kMoveMask << kMoveShift)) | (uint64_t(move) & kMoveMask) << kMoveShift;
    WriteEntry(entry, key, data);
    return;
  }
  // A move-only entry of the current search: the next iteration probes the
  // line's positions first, and draft 0 leaves it the first victim of its age.
  WriteEntry(ChooseVictim(bucket, tables.search_age), key,
             PackData(0, 0, move, kBoundNone, tables.search_age));
}
