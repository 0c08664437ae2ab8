// The evaluation terms on positions whose values follow by hand from the
// rules of each term.
#include "eval/eval_terms.h"

#include "engine/attacks.h"
#include "engine/bitboards.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "eval/eval.h"
#include "eval/eval_weights.h"
#include "eval_fixture.h"

namespace {

class EvalTerms : public EvalTest {
 protected:
  SearchBlock* b() { return position.block; }
  // Sets the position and the per-evaluation fields that the piece terms
  // expect StaticScore to have set.
  int Load(const std::string& fen) {
    int wtm = position.Set(fen);
    RefreshEvalCaches(b());
    SetAttackFlags(b());
    b()->all_pawns = b()->position.bitboards[kBlack][kPawn] | b()->position.bitboards[kWhite][kPawn];
    b()->king_pressure[0] = b()->king_pressure[1] = 0;
    LoadPawnEntry(b());
    b()->mg_total = b()->eg_total = 0;
    return wtm;
  }
};

TEST_F(EvalTerms, KingSafetyTableHoldsTheQuotedValues) {
  EXPECT_EQ(king_safety_table[0][0], 0);
  EXPECT_EQ(king_safety_table[0][15], 360);
  EXPECT_EQ(king_safety_table[3][15], 473);
  EXPECT_EQ(king_safety_table[8][8], 189);
  EXPECT_EQ(king_safety_table[15][0], 189);
  EXPECT_EQ(king_safety_table[15][15], 927);
}

TEST_F(EvalTerms, IsolatedPawnsOnOneFilePayNoDoubledPenalty) {
  Load("4k3/8/8/8/4P3/8/4P3/4K3 w - -");
  // e4 13 + e2 -12; each pawn isolated (18, 21) and on a file without an
  // enemy pawn (half again: 9, 10).
  EXPECT_EQ(b()->pawn_entry.pawn_mg, 13 - 12 - 2 * (18 + 9));
  EXPECT_EQ(b()->pawn_entry.pawn_eg, 13 - 12 - 2 * (21 + 10));
  EXPECT_EQ(b()->pawn_entry.passer_files[kWhite], 1 << 4);
  EXPECT_EQ(b()->pawn_entry.pawn_files[kWhite], 1 << 4);
  EXPECT_EQ(b()->pawn_entry.pawnless_files, 0xff & ~(1 << 4));
}

TEST_F(EvalTerms, WeakAndCandidatePawns) {
  struct Case {
    const char* fen;
    int mg, eg;
    int passers, candidates;  // white's files
  };
  const Case cases[] = {
      // d3 cannot advance past c5's guard of d4 and has no pawn to come
      // up beside it: weak (8, 18) on a file without an enemy pawn (4 more).
      // e4 is a passer; c5 is isolated on a half-open file.
      // White: d3 10 - 8 - 4 + 4 duo / 10 - 18 + 8; e4 13 + 4 / 13 + 8.
      // Black: c5 3 - 18 - 9 / 3 - 21 - 10.
      {"4k3/8/8/2p5/4P3/3P4/8/4K3 w - -", (2 + 17) - (3 - 27), (0 + 21) - (3 - 31), 1 << 4, 0},
      // c4 on a half-open file, its helper d4 against the single d6 pawn:
      // a candidate (8, 16 on the fourth rank).
      // White: c4 3 + 4 + 8 / 3 + 8 + 16; d4 13 + 4 / 13 + 8.
      // Black: d6 10 - 18 / 10 - 21 (isolated; the d-file has a white pawn).
      {"4k3/8/3p4/8/2PP4/8/8/4K3 w - -", (15 + 17) - (10 - 18), (27 + 21) - (10 - 21), 0, 1 << 2},
      // e6 blocked by e7 with f5 behind it to break through: a hidden
      // passer (0, 40). f5 is weak (f6 is guarded by e7).
      // White: e6 30 + 4 / 30 + 8 + 40; f5 6 - 8 - 4 + 4 / 6 - 18 + 8.
      // Black: e7 -12 - 18 / -12 - 21.
      {"4k3/4p3/4P3/5P2/8/8/8/4K3 w - -", (34 - 2) - (-30), (78 - 4) - (-33), 0, 0},
  };
  for (const Case& c : cases) {
    Load(c.fen);
    const PawnStructureEntry& e = b()->pawn_entry;
    EXPECT_EQ(e.pawn_mg, c.mg) << c.fen;
    EXPECT_EQ(e.pawn_eg, c.eg) << c.fen;
    EXPECT_EQ(e.passer_files[kWhite], c.passers) << c.fen;
    EXPECT_EQ(e.candidate_files[kWhite], c.candidates) << c.fen;
  }
}

TEST_F(EvalTerms, ShelterOfEachWing) {
  // White f2, g2, h2 and a black pawn storming on g4.
  Load("4k3/8/8/8/6p1/8/5PPP/4K3 w - -");
  const PawnStructureEntry& e = b()->pawn_entry;
  // White: open files a-e 6 5 4 4 4; f and h: own pawn at home 0 plus
  // half of the half-open value (3 / 2, 4 / 2); g: storm from the fourth
  // rank 2.
  EXPECT_EQ(e.shelter_abc[kWhite], 6 + 5 + 4);
  EXPECT_EQ(e.shelter_cde[kWhite], 4 + 4 + 4);
  EXPECT_EQ(e.shelter_def[kWhite], 4 + 4 + 1);
  EXPECT_EQ(e.shelter_fgh[kWhite], 1 + 2 + 2);
  // Black: no pawns of its own on f and h (3, 4); on g its own pawn has
  // left its second and third ranks (2); white's pawns at home storm 0.
  EXPECT_EQ(e.shelter_fgh[kBlack], 3 + 2 + 4);
}

TEST_F(EvalTerms, PassedPawnPathAndNeighbours) {
  struct Case {
    const char* fen;
    int mg;
  };
  // A white pawn on e5 (35 by rank); black pawns on a7 and h7 keep it from
  // being an outside passer. Blocked by an enemy piece: 105%; by its own
  // piece: 155%; free path: 200%.
  const Case cases[] = {
      {"4k3/p6p/4n3/4P3/8/8/8/K7 w - -", 105 * 35 / 100},
      {"4k3/p6p/4N3/4P3/8/8/8/K7 w - -", 155 * 35 / 100},
      {"4k3/p6p/8/4P3/8/8/8/K7 w - -", 200 * 35 / 100},
      {"4k3/p6p/8/4P3/4P3/8/8/K7 w - -", 200 * 35 / 100},  // doubled: the front pawn only
  };
  for (const Case& c : cases) {
    int wtm = Load(c.fen);
    ScorePassers(b(), kWhite, wtm);
    EXPECT_EQ(b()->mg_total, c.mg) << c.fen;
  }
  // Two outside passers (a4, h4 against d- and e-pawns) get the bonus once.
  int wtm = Load("4k3/3pp3/8/8/P6P/8/8/4K3 w - -");
  ScorePassers(b(), kWhite, wtm);
  EXPECT_EQ(b()->mg_total, 2 * (200 * 15 / 100) + 20);
}

TEST_F(EvalTerms, PawnRacesCountMovesToPromotion) {
  struct Case {
    const char* fen;
    int eg;
  };
  // White king behind its pawn, black king far outside the square.
  const Case cases[] = {
      {"8/8/8/8/8/8/1P5k/K7 w - -", 525 + 50 - 10 * 5},  // b2: one move less, d = 5
      {"8/8/8/8/8/1P6/7k/K7 w - -", 525 + 50 - 10 * 5},  // b3: d = 5
      {"8/8/8/8/1P6/8/7k/K7 w - -", 525 + 50 - 10 * 4},  // b4: d = 4
      {"7K/7p/8/8/8/8/P7/k7 w - -", 0},                  // equal runners: no bonus
      {"8/8/8/3K4/8/3P4/8/7k w - -", 525},               // king two ranks ahead, closer
      {"7K/8/3p4/8/3k4/8/8/8 b - -", -525},              // the same for black
  };
  for (const Case& c : cases) {
    int wtm = Load(c.fen);
    ScorePawnRaces(b(), wtm);
    EXPECT_EQ(b()->eg_total, c.eg) << c.fen;
  }
  EXPECT_EQ(PawnRaceStep(1, E4, E6), 1);
  EXPECT_EQ(PawnRaceStep(0, E3, E6), 0);  // odd rank distance, side not to move
  EXPECT_EQ(PawnRaceStep(0, E2, E6), 1);
  EXPECT_EQ(KingCatchesPawn(E5, E6, E8, 1), 1);
  EXPECT_EQ(KingCatchesPawn(A5, H4, A8, 1), 0);
}

TEST_F(EvalTerms, KnightOutpostAndMobility) {
  // e5 knight: square 28, outpost 8 + (8 + 4) = 20 (defended, no enemy
  // minor on dark squares), mobility 20 - 16 = 4.
  Load("4k3/8/8/4N3/3P4/8/8/4K3 w - -");
  ScoreKnights(b(), kWhite);
  EXPECT_EQ(b()->mg_total, 28 + 20 + 4);
  EXPECT_EQ(b()->eg_total, 28 + 20 + 4);
  // A dark-squared enemy bishop leaves the defended outpost 8 + 4.
  Load("4k3/8/8/4N3/3P4/8/8/b3K3 w - -");
  ScoreKnights(b(), kWhite);
  EXPECT_EQ(b()->mg_total, 28 + 12 + 4);
  // a1 knight: two ring-1 squares, 2 x 2 - 16 = -12, square value -19.
  Load("4k3/8/8/8/8/8/8/N3K3 w - -");
  ScoreKnights(b(), kWhite);
  EXPECT_EQ(b()->mg_total, -19 - 12);
  // The cache gives the same value again.
  ScoreKnights(b(), kWhite);
  EXPECT_EQ(b()->mg_total, 2 * (-19 - 12));
  // A knight with every square taken by its own men (-16), first in a
  // new block: the empty cache must not pass for that (empty) square set.
  EvalBlock fresh;
  fresh.Set("4k3/8/8/8/8/1P6/2P5/N3K3 w - -");
  RefreshEvalCaches(fresh.block);
  ScoreKnights(fresh.block, kWhite);
  EXPECT_EQ(fresh.block->mg_total, -19 - 16);
}

TEST_F(EvalTerms, RookTrappedByItsKing) {
  for (auto [fen, trapped] : {std::pair{"4k3/8/8/8/8/8/8/RK6 w - -", true},
                              {"4k3/8/8/8/8/8/8/R2K4 w - -", false},
                              {"4k3/8/8/8/8/8/8/5KR1 w - -", true},
                              {"4k3/8/8/8/8/8/8/4K1R1 w - -", false}}) {
    Load(fen);
    ScoreRooks(b(), kWhite);
    const BoardPosition& p = b()->position;
    int rook = LowestBit(p.bitboards[kWhite][kRook]);
    int expected = 35 + RookMobility(rook, p.bitboards[0][0] | p.bitboards[1][0]) - (trapped ? 60 : 0);
    EXPECT_EQ(b()->mg_total, expected) << fen;
  }
}

TEST_F(EvalTerms, QueenFarFromTheKingLosesCloseness) {
  Load("7k/6p1/8/8/8/8/8/QR4K1 w - -");  // queen and rook: 14 units, can attack
  ASSERT_EQ(b()->can_attack_king[kWhite], 1);
  ScoreQueens(b(), kWhite);
  EXPECT_EQ(b()->mg_total, 8 - 7 - 7);
  EXPECT_EQ(b()->king_pressure[kWhite], 2);  // distance 7
}

TEST_F(EvalTerms, KingShelterByCastlingRightsAndFile) {
  Load("4k3/8/8/8/8/8/8/4K3 w - -");
  PawnStructureEntry& e = b()->pawn_entry;
  b()->can_attack_king[kBlack] = 1;
  b()->all_pawns = 0;
  struct Case {
    int king, rights, shelter;
  };
  e.shelter_abc[kWhite] = 5, e.shelter_cde[kWhite] = 6, e.shelter_def[kWhite] = 7, e.shelter_fgh[kWhite] = 0;
  const Case cases[] = {
      {E1, 3, 3},   // both rights, full shelter on the king side: raised to 3
      {E1, 2, 5},   // long only: the smaller of d-f and a-c
      {E1, 0, 7},   // e-file: d-f
      {D1, 0, 6},   // d-file: c-e
      {B1, -2, 5},  // castled in the search: by file
  };
  for (const Case& c : cases) {
    b()->position.king_square[kWhite] = c.king;
    b()->ply_status[1].castle_rights[kWhite] = int8_t(c.rights);
    b()->king_pressure[kBlack] = 9;
    b()->mg_total = b()->eg_total = 0;
    ScoreKingSafety(b(), 1, kWhite);
    EXPECT_EQ(b()->mg_total, -king_safety_table[c.shelter][9]) << c.king << " " << c.rights;
  }
  b()->can_attack_king[kBlack] = 0;
  b()->mg_total = 0;
  ScoreKingSafety(b(), 1, kWhite);
  EXPECT_EQ(b()->mg_total, 0);
}

TEST_F(EvalTerms, KingEndgameTableByPawnWings) {
  struct Case {
    const char* fen;
    int value;
  };
  // White king on g2 (black king on b8): g2 is -10 in the normal table,
  // 0 with king-side pawns, and -40 (b2 of the king-side table) with
  // queen-side pawns; no pawns: 0.
  const Case cases[] = {
      {"1k6/8/8/8/8/8/P5K1/8 w - -", -40},
      {"1k6/8/8/8/8/8/6KP/8 w - -", 0},
      {"1k6/8/8/8/8/8/P5KP/8 w - -", -10},
      {"1k6/8/8/8/8/8/6K1/8 w - -", 0},
  };
  for (const Case& c : cases) {
    Load(c.fen);
    ScoreKingSafety(b(), 1, kWhite);
    EXPECT_EQ(b()->eg_total, c.value) << c.fen;
  }
}

TEST_F(EvalTerms, DevelopmentByCastlingRights) {
  Load("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  struct Case {
    int root, now, enemy_queen, penalty;
  };
  const Case cases[] = {{3, 3, 0, 20}, {3, 3, 1, 60}, {3, 0, 0, 20},
                        {3, 1, 1, 30}, {3, -5, 1, 0}, {0, 0, 1, 0}};
  for (const Case& c : cases) {
    b()->ply_status[1].castle_rights[kWhite] = int8_t(c.root);
    b()->ply_status[3].castle_rights[kWhite] = int8_t(c.now);
    b()->position.counts[kBlack][kQueen] = int8_t(c.enemy_queen);
    b()->mg_total = 0;
    ScoreDevelopment(b(), 3, kWhite);
    EXPECT_EQ(b()->mg_total, -c.penalty) << c.root << " " << c.now;
  }
  // The c-pawn blocked behind a knight on c3 in a d4 opening; knights at
  // home beside their rooks.
  Load("4k3/8/8/8/3P4/2N5/2P5/RN2K1NR w - -");
  ScoreDevelopment(b(), 1, kWhite);
  EXPECT_EQ(b()->mg_total, -12 - 12 - 12);
}

TEST_F(EvalTerms, WinnabilityOfKnownEndings) {
  struct Case {
    const char* fen;
    int side;
    int can_win;
  };
  const Case cases[] = {
      {"8/8/3k4/8/8/8/8/1NN1K3 w - -", kWhite, 0},  // two knights
      {"7k/8/6K1/8/8/8/7P/1B6 w - -", kWhite, 0},   // wrong bishop, king in the corner
      {"7k/8/6K1/8/8/8/7P/2B5 w - -", kWhite, 1},   // right bishop
      {"k7/8/8/8/8/8/P7/4K3 w - -", kWhite, 0},     // rook pawn, king in the corner
      {"8/8/3k4/8/8/8/8/Q3K3 w - -", kWhite, 1},    // queen
      {"8/8/3k4/8/8/8/8/BN2K3 w - -", kWhite, 1},   // bishop and knight
      {"8/8/3k4/8/2b5/8/8/4K2R w - -", kWhite, 0},  // rook against bishop, king off the edge
      {"3k4/8/8/8/2b5/8/8/4K2R w - -", kWhite, 1},  // the same with the king on the edge
      {"8/8/3k4/8/8/8/8/4K3 w - -", kWhite, 0},     // bare king
      {"8/8/3k4/8/8/8/4P3/4K3 w - -", kWhite, 1},   // centre pawn
  };
  for (const Case& c : cases) {
    int wtm = Load(c.fen);
    EXPECT_EQ(JudgeWinnability(b(), c.side, wtm), c.can_win) << c.fen;
  }
}

TEST_F(EvalTerms, DrawishScaling) {
  // Opposite bishops, 5 pawns against 4: halved.
  Load("6k1/p3bppp/8/8/8/8/PP3PPP/5BK1 w - -");
  EXPECT_EQ(ScaleDrawishScore(b(), 1, 3, 100), 50);
  // Fifty-move rule, draw score 0 and 10.
  Load("4k3/8/8/8/8/8/4P3/4K3 w - -");
  struct Case {
    int clock, draw, score, expected;
  };
  const Case cases[] = {{80, 0, 100, 100}, {81, 0, 100, 100}, {81, 10, 100, 110},
                        {100, 0, 100, 5},  {101, 0, 100, 0},  {200, 10, 100, 10}};
  for (const Case& c : cases) {
    b()->ply_status[1].halfmove_clock = uint8_t(c.clock);
    search.draw_score_by_side[kWhite] = c.draw;
    EXPECT_EQ(ScaleDrawishScore(b(), 1, 3, c.score), c.expected) << c.clock;
  }
  search.draw_score_by_side[kWhite] = 0;
  b()->ply_status[1].halfmove_clock = 0;
  EXPECT_EQ(ScaleDrawishScore(b(), 1, 1, -100), -25);  // white alone can win
  EXPECT_EQ(ScaleDrawishScore(b(), 1, 1, 100), 100);
  EXPECT_EQ(ScaleDrawishScore(b(), 1, 2, 100), 25);
  EXPECT_EQ(ScaleDrawishScore(b(), 1, 0, -100), -25);
}

TEST_F(EvalTerms, WholeEvaluationOfSmallEndings) {
  // Two bare kings: the side-to-move bonus (8), a quarter of it.
  EXPECT_EQ(position.Score(position.Set("8/8/8/4k3/8/8/8/4K3 w - -")), 2);
  EXPECT_EQ(position.Score(position.Set("8/8/8/4k3/8/8/8/4K3 b - -")), 2);
  // KBNK, light bishop: 650 + 8 + imbalance 126, plus the mating net that
  // drives the king to a8/h1 (99) and away from h8 (30).
  EXPECT_EQ(position.Score(position.Set("k7/8/8/8/8/8/8/KBN5 w - -")), 650 + 8 + 126 + 99);
  EXPECT_EQ(position.Score(position.Set("7k/8/8/8/8/8/8/KBN5 w - -")), 650 + 8 + 126 + 30);
}

TEST_F(EvalTerms, SkillNoiseAndItsLimits) {
  EvalBlock e;
  int wtm = e.Set("8/8/8/4k3/8/8/8/4K3 w - -");
  settings.skill_level = 1;
  int low = 1000, high = -1000;
  for (int i = 0; i < 100; i++) {
    int s = e.Score(wtm);
    low = std::min(low, s), high = std::max(high, s);
  }
  EXPECT_GE(low, 0);
  EXPECT_LE(high, 98);
  EXPECT_LT(low, high);
  // Values no command would set are held to 1..100.
  settings.skill_level = -10;
  int s = e.Score(wtm);
  EXPECT_GE(s, 0);
  EXPECT_LE(s, 98);
  settings.skill_level = 1000;
  EXPECT_EQ(e.Score(wtm), 2);
  settings.skill_level = 100;
}

}  // namespace
