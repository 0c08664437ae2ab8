// The "score" command: the evaluation of the root position term by term.
#include "engine/print.h"
#include "engine/settings.h"
#include "eval/eval.h"
#include "eval/eval_terms.h"
#include "eval/eval_weights.h"
#include "frontend/commands.h"

namespace {

struct TermValues {
  int mg, eg;
};

// One side's part of a term: the change of the totals across the call.
template <typename Term>
TermValues Measure(int32_t* mg_sum, int32_t* eg_sum, Term term) {
  int mg = *mg_sum, eg = *eg_sum;
  term();
  return {*mg_sum - mg, *eg_sum - eg};
}

int Blended(TermValues v, int phase) { return (v.mg * phase + v.eg * (kPhaseMax - phase)) / kPhaseMax; }

void PrintRow(const char* title, TermValues white, TermValues black, int phase) {
  int white_comp = Blended(white, phase), black_comp = Blended(black, phase);
  LevelPrint(kPrintGeneral, title, FormatScorePadded(white_comp + black_comp, 1));
  LevelPrint(kPrintGeneral, " %s", FormatScorePadded(white_comp, 1));
  LevelPrint(kPrintGeneral, " %s", FormatScorePadded(white.mg, 1));
  LevelPrint(kPrintGeneral, " %s  |", FormatScorePadded(white.eg, 1));
  LevelPrint(kPrintGeneral, " %s", FormatScorePadded(black_comp, 1));
  LevelPrint(kPrintGeneral, " %s", FormatScorePadded(black.mg, 1));
  LevelPrint(kPrintGeneral, " %s  |\n", FormatScorePadded(black.eg, 1));
}

// A row whose term takes the side as its only varying argument.
template <typename Term>
void TermRow(SearchBlock* block, const char* title, int phase, Term term) {
  TermValues black = Measure(&block->mg_total, &block->eg_total, [&] { term(kBlack); });
  TermValues white = Measure(&block->mg_total, &block->eg_total, [&] { term(kWhite); });
  PrintRow(title, white, black, phase);
}

}  // namespace

void CommandScore(SearchBlock* block) {
  int wtm = game.wtm;
  const BoardPosition& p = block->position;

  // Step 1: the header and the material row.
  LevelPrint(kPrintGeneral, "note: scores are for the white side\n");
  LevelPrint(kPrintGeneral, "                       ");
  LevelPrint(kPrintGeneral, " +-----------white----------+");
  LevelPrint(kPrintGeneral, "-----------black----------+\n");
  block->mg_total = 0;
  block->eg_total = 0;
  ScoreMaterial(block, wtm);
  LevelPrint(kPrintGeneral, "material.......%s", FormatScorePadded(block->mg_total, 1));
  LevelPrint(kPrintGeneral, "  |    comp     mg      eg   |");
  LevelPrint(kPrintGeneral, "    comp     mg      eg   |\n");

  // Step 2: the whole evaluation, in white's view.
  game.program_side = Flip(wtm);
  block->ply_status[1] = block->ply_status[0];
  int total = StaticScore(block, 1, wtm, -99999, 99999);
  if (!wtm) total = -total;

  // Step 3: the rows measure each term from zero. The block's pawn entry
  // is rebuilt by the pawn row and restored afterwards, so that its cached
  // copy stays true to its key.
  PawnStructureEntry kept_entry = block->pawn_entry;
  SetAttackFlags(block);
  block->all_pawns = p.bitboards[kBlack][kPawn] | p.bitboards[kWhite][kPawn];
  block->mg_total = 0;
  block->eg_total = 0;
  block->king_pressure[kBlack] = 0;
  block->king_pressure[kWhite] = 0;
  block->pawn_entry.pawn_mg = 0;
  block->pawn_entry.pawn_eg = 0;
  int phase = PositionPhase(p);

  // Step 4: the rows.
  PawnStructureEntry& entry = block->pawn_entry;
  TermValues pawn_black = Measure(&entry.pawn_mg, &entry.pawn_eg, [&] { ScorePawnStructure(block, kBlack); });
  TermValues pawn_white = Measure(&entry.pawn_mg, &entry.pawn_eg, [&] { ScorePawnStructure(block, kWhite); });
  PrintRow("pawns..........%s  |", pawn_white, pawn_black, phase);
  TermRow(block, "passed pawns...%s  |", phase, [&](int side) { ScorePassers(block, side, wtm); });
  TermRow(block, "knights........%s  |", phase, [&](int side) { ScoreKnights(block, side); });
  TermRow(block, "bishops........%s  |", phase, [&](int side) { ScoreBishops(block, side); });
  TermRow(block, "rooks..........%s  |", phase, [&](int side) { ScoreRooks(block, side); });
  TermRow(block, "queens.........%s  |", phase, [&](int side) { ScoreQueens(block, side); });
  TermRow(block, "kings..........%s  |", phase, [&](int side) { ScoreKingSafety(block, 1, side); });
  TermRow(block, "development....%s  |", phase, [&](int side) { ScoreDevelopment(block, 1, side); });

  // Step 5: pawn races, in the endings where the evaluation runs them.
  int races = 0;
  if ((!p.counts[kWhite][0] && entry.passer_files[kBlack]) ||
      (!p.counts[kBlack][0] && entry.passer_files[kWhite])) {
    int eg = block->eg_total;
    ScorePawnRaces(block, wtm);
    races = block->eg_total - eg;
  }
  LevelPrint(kPrintGeneral, "pawn races.....%s", FormatScorePadded(races, 1));

  // Step 6: the total.
  LevelPrint(kPrintGeneral, "  +--------------------------+--------------------------+\n");
  LevelPrint(kPrintGeneral, "total..........%s\n", FormatScorePadded(total, 1));
  block->pawn_entry = kept_entry;
}
