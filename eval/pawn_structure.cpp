// Pawn structure and the pawn hash table.
#include <atomic>
#include <cstring>

#include "engine/bitboards.h"
#include "engine/table_state.h"
#include "eval/eval.h"
#include "eval/eval_terms.h"
#include "eval/eval_weights.h"
#include "eval/pawn_entry.h"

namespace {

// An entry seen as four 64-bit words: the check word and three data words.
struct EntryWords {
  uint64_t word[4];
};
static_assert(sizeof(EntryWords) == sizeof(PawnStructureEntry));

EntryWords ToWords(const PawnStructureEntry& entry) {
  EntryWords w;
  std::memcpy(&w, &entry, sizeof(w));
  return w;
}

PawnStructureEntry FromWords(const EntryWords& w) {
  PawnStructureEntry entry;
  std::memcpy(&entry, &w, sizeof(entry));
  return entry;
}

// The table is shared by all search threads without a lock: every word is
// read and written atomically, and the check word ties the four together.
uint64_t* TableSlot(uint64_t pawn_hash_key) {
  TableSize index = TableSize(pawn_hash_key) & (tables.pawn_table_entries - 1);
  return reinterpret_cast<uint64_t*>(tables.pawn_table_base + index);
}

uint64_t LoadWord(uint64_t* word) { return std::atomic_ref<uint64_t>(*word).load(std::memory_order_relaxed); }
void StoreWord(uint64_t* word, uint64_t value) {
  std::atomic_ref<uint64_t>(*word).store(value, std::memory_order_relaxed);
}

// Number of the given pawns on the given squares.
int PawnsOn(Bitboard pawns, Bitboard squares) { return CountSetBits(pawns & squares); }

// The squares each pawn of the side can reach by single steps without
// meeting a pawn or an enemy pawn majority; the seventh rank is never
// included.
Bitboard SafeAdvanceSquares(Bitboard own, Bitboard enemy, int side) {
  int enemy_side = Flip(side);
  int forward = side ? 8 : -8;
  int seventh = side ? 6 : 1;
  Bitboard all = own | enemy;
  Bitboard advance = 0;
  Bitboard pawns = own;
  while (pawns) {
    int square = PopLowestBit(pawns);
    for (;;) {
      if (RankOf(square) == seventh) break;
      advance |= square_masks[square];
      int next = square + forward;
      if (all & square_masks[next]) break;
      if (PawnsOn(enemy, pawn_attacks[side][next]) > PawnsOn(own, pawn_attacks[enemy_side][next])) break;
      square = next;
    }
  }
  return advance;
}

}  // namespace

void ScorePawnStructure(SearchBlock* block, int side) {
  const BoardPosition& p = block->position;
  PawnStructureEntry& entry = block->pawn_entry;
  const EvalWeights& w = eval_weights;
  int enemy_side = Flip(side);
  int forward = side ? 8 : -8;
  int seventh = side ? 6 : 1;
  int sixth = side ? 5 : 2;
  Bitboard own = p.bitboards[side][kPawn];
  Bitboard enemy = p.bitboards[enemy_side][kPawn];
  Bitboard all = own | enemy;
  int mg = 0, eg = 0;

  // Step 1: the file sets of this side are rebuilt.
  entry.pawn_files[side] = 0;
  entry.candidate_files[side] = 0;
  entry.passer_files[side] = 0;

  // Step 2: safe advance squares and the pawn files.
  Bitboard advance = SafeAdvanceSquares(own, enemy, side);
  for (Bitboard pawns = own; pawns;) entry.pawn_files[side] |= uint8_t(1 << FileOf(PopLowestBit(pawns)));

  // Step 3: each pawn.
  for (Bitboard pawns = own; pawns;) {
    int square = PopLowestBit(pawns);
    int file = FileOf(square);
    Bitboard file_mask = file_masks[file];
    bool enemy_on_file = (enemy & file_mask) != 0;

    mg += w.pawn_psq[kMiddlegame][side][square];
    eg += w.pawn_psq[kEndgame][side][square];
    entry.pawnless_files &= uint8_t(~(1 << file));

    bool isolated = (own & adjacent_files_masks[square]) == 0;
    if (isolated) {
      mg -= w.pawn_isolated[0];
      eg -= w.pawn_isolated[1];
      if (!enemy_on_file) {
        mg -= w.pawn_isolated[0] / 2;
        eg -= w.pawn_isolated[1] / 2;
      }
    } else {
      // Weak: no square ahead of it that its own pawns hold, and no pawn
      // that can come up beside it to defend it.
      bool weak = true;
      Bitboard ahead = advance & (side ? ray_north[square] : ray_south[square]);
      while (ahead) {
        int t = PopLowestBit(ahead);
        int defenders = PawnsOn(own, pawn_attacks[enemy_side][t]);
        if (defenders >= 1 && defenders >= PawnsOn(enemy, pawn_attacks[side][t])) {
          weak = false;
          break;
        }
      }
      if (weak && (pawn_attacks[enemy_side][square] & advance)) weak = false;
      if (weak) {
        mg -= w.pawn_weak[0];
        eg -= w.pawn_weak[1];
        if (!enemy_on_file) mg -= w.pawn_weak[0] / 2;
      }
      if (CountSetBits(own & file_mask) > 1) {
        mg -= w.doubled_pawn[0];
        eg -= w.doubled_pawn[1];
      }
      if (own & connected_masks[square]) {
        mg += w.pawn_duo[0];
        eg += w.pawn_duo[1];
      }
    }

    bool passed = (enemy & passed_pawn_masks[side][square]) == 0;
    if (passed) entry.passer_files[side] |= uint8_t(1 << file);

    // Candidate: a pawn on a half-open file that can advance until its
    // helpers outnumber the enemy pawns that stop it.
    if (!passed && !enemy_on_file && !isolated && !(pawn_attacks[side][square] & enemy)) {
      int attackers = 1, helpers = 0;
      int t = square;
      for (;;) {
        if (RankOf(t) == seventh || (all & square_masks[t + forward])) break;
        helpers = CountSetBits(pawn_attacks[enemy_side][t] & advance);
        attackers = PawnsOn(enemy, pawn_attacks[side][t]);
        if (attackers > 0) break;
        t += forward;
      }
      if (attackers <= helpers && !(enemy & passed_pawn_masks[side][t + forward])) {
        entry.candidate_files[side] |= uint8_t(1 << file);
        mg += candidate_bonus_mg[side][RankOf(square)];
        eg += candidate_bonus_eg[side][RankOf(square)];
      }
    }

    // Hidden passed pawn: a sixth-rank pawn blocked by a pawn, with a pawn
    // beside it ready to break through.
    if (RankOf(square) == sixth && (enemy & square_masks[square + forward])) {
      bool hidden = false;
      if (file < 7 && (own & square_masks[square - forward + 1]) &&
          !(enemy & hidden_passer_masks_right[side][file]))
        hidden = true;
      else if (file > 0 && (own & square_masks[square - forward - 1]) &&
               !(enemy & hidden_passer_masks_left[side][file]))
        hidden = true;
      if (hidden) {
        mg += w.hidden_passer[0];
        eg += w.hidden_passer[1];
      }
    }
  }

  // Step 4: shelter in front of each possible king position.
  int second = side ? 1 : 6;
  int third = side ? 2 : 5;
  int file_value[8];
  for (int file = 0; file < 8; file++) {
    Bitboard file_mask = file_masks[file];
    Bitboard own_here = own & file_mask;
    Bitboard enemy_here = enemy & file_mask;
    if (!own_here && !enemy_here) {
      file_value[file] = w.king_safe_open_file[file];
      continue;
    }
    int v = 0;
    if (enemy_here) {
      int front = enemy_side ? HighestBit(enemy_here) : LowestBit(enemy_here);
      v += storm_by_rank[side][RankOf(front)];
    } else {
      v += w.king_safe_half_open_file[file] / 2;
    }
    if (own_here) {
      if (own_here & rank_masks[second])
        v += 0;
      else if (own_here & rank_masks[third])
        v += 1;
      else
        v += 2;
    } else {
      v += w.king_safe_half_open_file[file];
    }
    file_value[file] = v;
  }
  entry.shelter_abc[side] = uint8_t(file_value[0] + file_value[1] + file_value[2]);
  entry.shelter_cde[side] = uint8_t(file_value[2] + file_value[3] + file_value[4]);
  entry.shelter_def[side] = uint8_t(file_value[3] + file_value[4] + file_value[5]);
  entry.shelter_fgh[side] = uint8_t(file_value[5] + file_value[6] + file_value[7]);

  // Step 5: this side's scores join the entry's totals, in white's view.
  entry.pawn_mg += mg * SideSign(side);
  entry.pawn_eg += eg * SideSign(side);
}

void LoadPawnEntry(SearchBlock* block) {
  uint64_t key = block->position.pawn_hash_key;
  PawnStructureEntry& entry = block->pawn_entry;
  if (entry.key_check == key) return;

  // A table without entries (failed allocation) is not probed; the entry
  // is computed every time instead.
  uint64_t* slot = tables.pawn_table_entries && tables.pawn_table_base ? TableSlot(key) : nullptr;
  if (slot) {
    EntryWords stored;
    for (int i = 0; i < 4; i++) stored.word[i] = LoadWord(slot + i);
    if ((stored.word[0] ^ stored.word[1] ^ stored.word[2] ^ stored.word[3]) == key) {
      entry = FromWords(stored);
      entry.key_check = key;
      return;
    }
  }

  entry = {};
  entry.key_check = key;
  entry.pawnless_files = 255;
  ScorePawnStructure(block, kBlack);
  ScorePawnStructure(block, kWhite);
  if (slot) {
    EntryWords computed = ToWords(entry);
    computed.word[0] = key ^ computed.word[1] ^ computed.word[2] ^ computed.word[3];
    for (int i = 0; i < 4; i++) StoreWord(slot + i, computed.word[i]);
  }
}

void WipePawnTable() {
  if (!tables.pawn_table_base) return;
  uint64_t* words = reinterpret_cast<uint64_t*>(tables.pawn_table_base);
  uint64_t count = uint64_t(tables.pawn_table_entries) * 4;
  for (uint64_t i = 0; i < count; i++) StoreWord(words + i, 0);
}

void ForgetPawnEntry(SearchBlock* block) { block->pawn_entry.key_check = ~block->position.pawn_hash_key; }
