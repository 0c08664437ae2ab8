// StaticScore: the driver of the evaluation.
#include <atomic>

#include "engine/bitboards.h"
#include "engine/keys.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "eval/eval.h"
#include "eval/eval_terms.h"
#include "eval/eval_weights.h"

namespace {

constexpr int kLazyMaterialMargin = 320;
constexpr int kLazyQuietMargin = 102;
constexpr int kLazyAttackMargin = 114;

// The skill setting as the evaluation reads it: a personality line may
// store any number, so it is held to 1..100 here.
int SkillLevel() {
  int skill = settings.skill_level;
  return skill < 1 ? 1 : skill > 100 ? 100 : skill;
}

// Costs time in proportion to how weak the program is to play; the words
// are the block's own so that threads do not share them.
void BurnSkillTime(SearchBlock* block, int skill) {
  uint64_t* words = block->skill_burn_words;
  for (int pass = skill_burn_passes[skill / 10]; pass > 0; pass--)
    for (int i = 0; i < 9; i++) words[i] *= words[i + 1];
}

// Random noise in white's favour that weakens the play at low skill.
int AddSkillNoise(int score, int skill) {
  uint64_t r = LaggedFibonacci32();
  int noise = int(((r * 100 * uint64_t(100 - skill)) >> 32) / 100);
  return noise + score * skill / 100;
}

int Blend(const SearchBlock* block, int phase) {
  return (block->mg_total * phase + block->eg_total * (kPhaseMax - phase)) / kPhaseMax;
}

int ForSideToMove(int score, int wtm) { return wtm ? score : -score; }

}  // namespace

void SetAttackFlags(SearchBlock* block) {
  const BoardPosition& p = block->position;
  for (int side = kBlack; side <= kWhite; side++) {
    int units = p.counts[side][0];
    block->can_attack_king[side] =
        (p.counts[side][kQueen] && units > 13) || (p.counts[side][kRook] >= 2 && units > 15) ? 1 : 0;
  }
}

int PositionPhase(const BoardPosition& p) {
  int phase = p.counts[kBlack][0] + p.counts[kWhite][0];
  return phase < kPhaseMax ? phase : kPhaseMax;
}

void RefreshEvalCaches(SearchBlock* block) {
  uint32_t epoch = eval_cache_epoch.load(std::memory_order_relaxed);
  if (block->eval_cache_epoch == epoch) return;
  for (int sq = 0; sq < 64; sq++) block->knight_mobility_key[sq] = ~uint64_t(0);
  ForgetPawnEntry(block);
  for (int i = 0; i < 10; i++) block->skill_burn_words[i] = uint64_t(i + 1);
  block->eval_cache_epoch = epoch;
}

int StaticScore(SearchBlock* block, int ply, int wtm, int alpha, int beta) {
  const BoardPosition& p = block->position;

  // Step 1: first lazy exit, on material alone.
  int material = ForSideToMove(p.material, wtm);
  if (material + kLazyMaterialMargin < alpha || material - kLazyMaterialMargin > beta) return material;

  RefreshEvalCaches(block);
  SetAttackFlags(block);
  block->counters[kCounterEvals]++;

  // Step 2: the material term starts the totals.
  block->mg_total = 0;
  block->eg_total = 0;
  ScoreMaterial(block, wtm);

  int skill = SkillLevel();
  if (skill < 100) BurnSkillTime(block, skill);

  // Step 3: can either side still win?
  int win_flags = 3;
  if (p.counts[kBlack][0] < 13 && p.counts[kWhite][0] < 13) {
    bool pawns_only = !p.counts[kBlack][0] && !p.counts[kWhite][0] &&
                      (p.bitboards[kBlack][kPawn] & kFilesBtoG) && (p.bitboards[kWhite][kPawn] & kFilesBtoG);
    if (!pawns_only) {
      int heavy = p.heavy_units[kWhite] - p.heavy_units[kBlack];
      int light = p.light_count[kWhite] - p.light_count[kBlack];
      if ((heavy == 1 || heavy == -1) && heavy == -light) {
        if (!p.bitboards[kBlack][kPawn]) win_flags = 1;
        if (!p.bitboards[kWhite][kPawn]) win_flags &= 2;
      }
      if (win_flags) {
        if (!JudgeWinnability(block, kWhite, wtm)) win_flags &= 2;
        if (!JudgeWinnability(block, kBlack, wtm)) win_flags &= 1;
      }
    }
  }

  block->all_pawns = p.bitboards[kBlack][kPawn] | p.bitboards[kWhite][kPawn];

  // Step 4: pawnless endings with material to mate.
  if (!block->all_pawns && (p.counts[kBlack][0] > 3 || p.counts[kWhite][0] > 3)) {
    if (p.material > 0) ScoreMatingNet(block, kWhite);
    if (p.material < 0) ScoreMatingNet(block, kBlack);
    int score = block->eg_total;
    int draw_score = search.draw_score_by_side[kWhite];
    if (score > draw_score && !(win_flags & 1)) score = score / 4;
    if (score < draw_score && !(win_flags & 2)) score = score / 4;
    block->eg_total = score;
    if (skill < 100) score = AddSkillNoise(score, skill);
    return ForSideToMove(score, wtm);
  }

  // Step 5: pawn structure, passed pawns and races.
  if (block->all_pawns) {
    LoadPawnEntry(block);
    const PawnStructureEntry& entry = block->pawn_entry;
    block->mg_total += entry.pawn_mg;
    block->eg_total += entry.pawn_eg;
    if (entry.passer_files[kBlack]) ScorePassers(block, kBlack, wtm);
    if (entry.passer_files[kWhite]) ScorePassers(block, kWhite, wtm);
    if ((!p.counts[kWhite][0] && entry.passer_files[kBlack]) ||
        (!p.counts[kBlack][0] && entry.passer_files[kWhite]))
      ScorePawnRaces(block, wtm);
  }

  // Step 6: development, middlegame only.
  ScoreDevelopment(block, ply, kBlack);
  ScoreDevelopment(block, ply, kWhite);

  // Step 7: blend and the second lazy exit.
  int phase = PositionPhase(p);
  int score = Blend(block, phase);
  int margin = (block->can_attack_king[kBlack] || block->can_attack_king[kWhite]) ? phase + kLazyAttackMargin
                                                                                  : kLazyQuietMargin;
  if (block->split_ply < 6) margin += phase;
  int estimate = ForSideToMove(score, wtm);
  if (!(alpha >= estimate + margin || beta <= estimate - margin)) {
    // Step 8: pieces and kings.
    block->king_pressure[kBlack] = 0;
    block->king_pressure[kWhite] = 0;
    for (int side = kBlack; side <= kWhite; side++) {
      ScoreKnights(block, side);
      ScoreBishops(block, side);
      ScoreRooks(block, side);
      ScoreQueens(block, side);
    }
    ScoreKingSafety(block, ply, kBlack);
    ScoreKingSafety(block, ply, kWhite);
    score = Blend(block, phase);
  }

  // Step 9: drawish endings scaled, skill noise, the side to move's view.
  score = ScaleDrawishScore(block, ply, win_flags, score);
  if (skill < 100) score = AddSkillNoise(score, skill);
  return ForSideToMove(score, wtm);
}
