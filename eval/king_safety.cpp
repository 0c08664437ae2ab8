// King safety: the shelter of the king's wing against the pressure of the
// enemy pieces in the middlegame, a piece/square value in the endgame; and
// the upkeep of everything derived from the personality values.
#include <cstring>

#include "engine/attacks.h"
#include "engine/bitboards.h"
#include "engine/thread_pool.h"
#include "eval/eval.h"
#include "eval/eval_terms.h"
#include "eval/eval_weights.h"

int32_t king_safety_table[16][16];

namespace {

// The values that the caches and derived tables were last built from, to
// find out what a personality change touched.
struct AppliedValues {
  EvalWeights weights;
  int32_t bishop_ring_weights[4];
  int piece_values[7][2];
  bool valid;
};
AppliedValues applied;

bool PawnValuesChanged(const EvalWeights& a, const EvalWeights& b) {
  return std::memcmp(a.pawn_psq, b.pawn_psq, sizeof(a.pawn_psq)) ||
         std::memcmp(a.pawn_duo, b.pawn_duo, sizeof(a.pawn_duo)) ||
         std::memcmp(a.pawn_isolated, b.pawn_isolated, sizeof(a.pawn_isolated)) ||
         std::memcmp(a.pawn_weak, b.pawn_weak, sizeof(a.pawn_weak)) ||
         std::memcmp(a.hidden_passer, b.hidden_passer, sizeof(a.hidden_passer)) ||
         std::memcmp(a.doubled_pawn, b.doubled_pawn, sizeof(a.doubled_pawn)) ||
         std::memcmp(a.king_safe_open_file, b.king_safe_open_file, sizeof(a.king_safe_open_file)) ||
         std::memcmp(a.king_safe_half_open_file, b.king_safe_half_open_file,
                     sizeof(a.king_safe_half_open_file));
}

// The root position's material, summed again from its board.
void RecountRootMaterial() {
  SearchBlock* root = RootBlock();
  if (!root) return;
  int material = 0;
  for (int sq = 0; sq < 64; sq++) {
    int piece = root->position.board[sq];
    if (piece > 0) material += piece_values[piece][kWhite];
    if (piece < 0) material += piece_values[-piece][kBlack];
  }
  root->position.material = material;
}

}  // namespace

// Raised whenever cached evaluation values may be stale; a block whose own
// epoch differs empties its caches before it evaluates.
std::atomic<uint32_t> eval_cache_epoch{1};

void BuildKingSafetyTable() {
  const EvalWeights& w = eval_weights;
  for (int i = 0; i < 16; i++)
    for (int j = 0; j < 16; j++)
      king_safety_table[i][j] =
          ((((w.king_safety_shield[i] + 100) * (w.king_safety_tropism[j] + 100)) / 100) * 180 - 18000) / 100;

  // Bring the values baked into tables and caches up to date.
  if (!applied.valid) {
    applied.weights = w;
    std::memcpy(applied.bishop_ring_weights, bishop_mobility_ring_weights,
                sizeof(applied.bishop_ring_weights));
    std::memcpy(applied.piece_values, piece_values, sizeof(applied.piece_values));
    applied.valid = true;
    return;
  }
  if (PawnValuesChanged(applied.weights, w)) WipePawnTable();
  if (std::memcmp(applied.weights.knight_mobility, w.knight_mobility, sizeof(w.knight_mobility)) ||
      PawnValuesChanged(applied.weights, w))
    eval_cache_epoch.fetch_add(1, std::memory_order_relaxed);
  if (std::memcmp(applied.bishop_ring_weights, bishop_mobility_ring_weights,
                  sizeof(applied.bishop_ring_weights)))
    BuildSliderAttackTables();
  if (std::memcmp(applied.piece_values, piece_values, sizeof(applied.piece_values))) RecountRootMaterial();
  applied.weights = w;
  std::memcpy(applied.bishop_ring_weights, bishop_mobility_ring_weights, sizeof(applied.bishop_ring_weights));
  std::memcpy(applied.piece_values, piece_values, sizeof(applied.piece_values));
}

void ScoreKingSafety(SearchBlock* block, int ply, int side) {
  const BoardPosition& p = block->position;
  const PawnStructureEntry& entry = block->pawn_entry;
  const EvalWeights& w = eval_weights;
  int enemy_side = Flip(side);
  int king = p.king_square[side];
  if (king >= 64) return;

  // Step 1: endgame piece/square value by where the pawns stand.
  int king_value = 0;
  if (block->all_pawns) {
    if (!(block->all_pawns & kFilesEtoH))
      king_value = w.king_psq_qside[side][king];
    else if (!(block->all_pawns & kFilesAtoD))
      king_value = w.king_psq_kside[side][king];
    else
      king_value = w.king_psq_normal[side][king];
  }

  // Step 2: the middlegame penalty, when the enemy can attack.
  int penalty = 0;
  if (block->can_attack_king[enemy_side]) {
    int rights = block->ply_status[ply].castle_rights[side];
    int shelter;
    auto smaller = [](int a, int b) { return a < b ? a : b; };
    if (rights > 0) {
      if (rights == 3)
        shelter = smaller(smaller(entry.shelter_fgh[side], entry.shelter_def[side]), entry.shelter_abc[side]);
      else if (rights == 1)
        shelter = smaller(entry.shelter_def[side], entry.shelter_fgh[side]);
      else
        shelter = smaller(entry.shelter_def[side], entry.shelter_abc[side]);
      if (shelter < 3) shelter = 3;
    } else {
      int file = FileOf(king);
      shelter = file <= 2   ? entry.shelter_abc[side]
                : file == 3 ? entry.shelter_cde[side]
                : file == 4 ? entry.shelter_def[side]
                            : entry.shelter_fgh[side];
    }
    if (shelter > 15) shelter = 15;
    int pressure = block->king_pressure[enemy_side];
    pressure = pressure < 0 ? 0 : pressure > 15 ? 15 : pressure;
    block->king_pressure[enemy_side] = pressure;
    penalty = -king_safety_table[shelter][pressure];
  }

  block->mg_total += SideSign(side) * penalty;
  block->eg_total += SideSign(side) * king_value;
}
