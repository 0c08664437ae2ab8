// Every number of the evaluation, written once. Boards are written as a
// player reads them from white's side (rank 8 first, files a to h); the
// code below turns them into square order and generates black's boards
// (top to bottom mirror) and the queen-side king board (left to right
// mirror) from them.
#include "eval/eval_weights.h"

namespace {

using Board = int32_t[64];

// ----- Tunable defaults -------------------------------------------------

// clang-format off
constexpr Board kPawnBoard = {
    0,  0,  0,  0,   0,   0,  0,  0,
    66, 66, 66, 66,  66,  66, 66, 66,
    10, 10, 10, 30,  30,  10, 10, 10,
    6,  6,  6,  16,  16,  6,  6,  6,
    3,  3,  3,  13,  13,  3,  3,  3,
    1,  1,  1,  10,  10,  1,  1,  1,
    0,  0,  0,  -12, -12, 0,  0,  0,
    0,  0,  0,  0,   0,   0,  0,  0};

constexpr Board kKnightBoard = {
    -29, -19, -19, -9,  -9,  -19, -19, -29,
    1,   12,  18,  22,  22,  18,  12,  1,
    1,   14,  23,  27,  27,  23,  14,  1,
    1,   14,  23,  28,  28,  23,  14,  1,
    1,   12,  21,  24,  24,  21,  12,  1,
    1,   2,   19,  17,  17,  19,  2,   1,
    1,   2,   2,   2,   2,   2,   2,   1,
    -19, -19, -19, -19, -19, -19, -19, -19};

constexpr Board kKnightOutpostBoard = {
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 1, 4, 4, 4, 4, 1, 0,
    0, 2, 6, 8, 8, 6, 2, 0,
    0, 1, 4, 4, 4, 4, 1, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0};

constexpr Board kBishopBoard = {
    0,   0,   2,  4,  4,  2,  0,   0,
    0,   8,   6,  8,  8,  6,  8,   0,
    2,   6,   12, 10, 10, 12, 6,   2,
    4,   8,   10, 16, 16, 10, 8,   4,
    4,   8,   10, 16, 16, 10, 8,   4,
    2,   6,   12, 10, 10, 12, 6,   2,
    0,   8,   6,  8,  8,  6,  8,   0,
    -10, -10, -8, -6, -6, -8, -10, -10};

constexpr Board kQueenBoard = {
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 4, 4, 4, 4, 0, 0,
    0, 4, 4, 6, 6, 4, 4, 0,
    0, 4, 6, 8, 8, 6, 4, 0,
    0, 4, 6, 8, 8, 6, 4, 0,
    0, 4, 4, 6, 6, 4, 4, 0,
    0, 0, 4, 4, 4, 4, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0};

constexpr Board kKingNormalBoard = {
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -10, -10, -10, -10, -10, -10, -40,
    -40, -10, 60,  60,  60,  60,  -10, -40,
    -40, -10, 60,  60,  60,  60,  -10, -40,
    -40, -10, 40,  40,  40,  40,  -10, -40,
    -40, -10, 20,  20,  20,  20,  -10, -40,
    -40, -10, -10, -10, -10, -10, -10, -40,
    -40, -40, -40, -40, -40, -40, -40, -40};

// King with every pawn on the king side (files e-h); the queen-side board
// is its left-to-right mirror.
constexpr Board kKingKingsideBoard = {
    -60, -40, -20, -20, -20, -20, -20, -20,
    -60, -40, -20, 20,  40,  40,  40,  40,
    -60, -40, -20, 20,  60,  60,  60,  40,
    -60, -40, -20, 20,  60,  60,  60,  40,
    -60, -40, -20, 20,  40,  40,  40,  40,
    -60, -40, -20, 20,  20,  20,  20,  20,
    -60, -40, -20, 0,   0,   0,   0,   0,
    -60, -40, -20, -20, -20, -20, -20, -20};
// clang-format on

// Passed pawn values by white's rank (listed; no term reads them).
constexpr int32_t kPassedPawnRankMg[8] = {0, 0, 0, 20, 80, 120, 200, 0};
constexpr int32_t kPassedPawnRankEg[8] = {0, 2, 2, 24, 95, 145, 234, 0};

// ----- Fixed tables ----------------------------------------------------

// clang-format off
constexpr Board kBishopOutpostBoard = {
    0,  0, 0, 0, 0, 0, 0, 0,
    -1, 0, 0, 0, 0, 0, 0, -1,
    0,  1, 3, 3, 3, 3, 1, 0,
    0,  3, 5, 5, 5, 5, 3, 0,
    0,  1, 3, 3, 3, 3, 1, 0,
    0,  0, 1, 1, 1, 1, 0, 0,
    0,  0, 0, 0, 0, 0, 0, 0,
    0,  0, 0, 0, 0, 0, 0, 0};
// clang-format on

// By white's rank (rank 1 first); black's rows are these reversed.
constexpr int32_t kCandidateBonusMg[8] = {0, 4, 4, 8, 16, 36, 0, 0};
constexpr int32_t kCandidateBonusEg[8] = {0, 9, 9, 16, 32, 48, 0, 0};
// Penalty to white's king shelter by the rank of black's front pawn.
constexpr int32_t kStormByRank[8] = {0, 0, 3, 2, 1, 0, 0, 0};

// Written in square order (rank 1 first): the losing king's square.
// clang-format off
constexpr Board kMateEdge = {
    200, 180, 160, 140, 140, 160, 180, 200,
    180, 160, 140, 120, 120, 140, 160, 180,
    160, 140, 120, 100, 100, 120, 140, 160,
    140, 120, 100, 100, 100, 100, 120, 140,
    140, 120, 100, 100, 100, 100, 120, 140,
    160, 140, 120, 100, 100, 120, 140, 160,
    180, 160, 140, 120, 120, 140, 160, 180,
    200, 180, 160, 140, 140, 160, 180, 200};

// Bishop and knight mate with a dark-squared bishop (a1 dark), square order.
constexpr Board kBnMateDark = {
    99, 90, 80, 70, 60, 50, 40, 30,
    90, 80, 70, 60, 50, 40, 30, 40,
    80, 70, 60, 50, 40, 30, 40, 50,
    70, 60, 50, 40, 30, 40, 50, 60,
    60, 50, 40, 30, 40, 50, 60, 70,
    50, 40, 30, 40, 50, 60, 70, 80,
    40, 30, 40, 50, 60, 70, 80, 90,
    30, 40, 50, 60, 70, 80, 90, 99};
// clang-format on

// ----- Generation of the mirrored forms --------------------------------

// A board written rank 8 first becomes white's board in square order;
// black's board is white's mirrored top to bottom.
constexpr void SideBoards(int32_t out[2][64], const Board& written) {
  for (int sq = 0; sq < 64; sq++) {
    out[kWhite][sq] = written[sq ^ 56];
    out[kBlack][sq] = written[sq];
  }
}

constexpr void PhaseSideBoards(int32_t out[2][2][64], const Board& written) {
  SideBoards(out[kMiddlegame], written);
  SideBoards(out[kEndgame], written);
}

constexpr void RankPair(int32_t out[2][8], const int32_t (&white)[8]) {
  for (int rank = 0; rank < 8; rank++) {
    out[kWhite][rank] = white[rank];
    out[kBlack][rank] = white[7 - rank];
  }
}

template <int N>
constexpr void Copy(int32_t (&out)[N], const int32_t (&in)[N]) {
  for (int i = 0; i < N; i++) out[i] = in[i];
}

constexpr EvalWeights MakeDefaultWeights() {
  EvalWeights w{};
  w.wtm_bonus[0] = 5, w.wtm_bonus[1] = 8;

  PhaseSideBoards(w.pawn_psq, kPawnBoard);
  RankPair(w.passed_pawn_rank[kMiddlegame], kPassedPawnRankMg);
  RankPair(w.passed_pawn_rank[kEndgame], kPassedPawnRankEg);
  w.pawn_duo[0] = 4, w.pawn_duo[1] = 8;
  w.pawn_isolated[0] = 18, w.pawn_isolated[1] = 21;
  w.pawn_weak[0] = 8, w.pawn_weak[1] = 18;
  w.pawn_can_promote = 525;
  w.outside_passer[0] = 20, w.outside_passer[1] = 60;
  w.hidden_passer[0] = 0, w.hidden_passer[1] = 40;
  w.doubled_pawn[0] = 5, w.doubled_pawn[1] = 6;

  PhaseSideBoards(w.knight_psq, kKnightBoard);
  SideBoards(w.knight_outpost, kKnightOutpostBoard);
  Copy(w.knight_tropism, {0, 3, 3, 2, 1, 0, 0, 0});
  Copy(w.knight_mobility, {1, 2, 3, 4});

  PhaseSideBoards(w.bishop_psq, kBishopBoard);
  Copy(w.bishop_tropism, {0, 2, 2, 1, 0, 0, 0, 0});
  w.bishop_wing_pawns[0] = 18, w.bishop_wing_pawns[1] = 36;
  w.bishop_trapped = 174;

  w.rook_open_file[0] = 35, w.rook_open_file[1] = 20;
  Copy(w.rook_tropism, {0, 4, 3, 2, 1, 1, 1, 1});
  w.rook_half_open_file[0] = 10, w.rook_half_open_file[1] = 10;
  w.rook_on_7th[0] = 25, w.rook_on_7th[1] = 35;
  w.rook_behind_passer[0] = 10, w.rook_behind_passer[1] = 36;
  w.rook_trapped = 60;

  PhaseSideBoards(w.queen_psq, kQueenBoard);
  Copy(w.queen_tropism, {0, 6, 5, 4, 3, 2, 2, 2});

  SideBoards(w.king_psq_normal, kKingNormalBoard);
  SideBoards(w.king_psq_kside, kKingKingsideBoard);
  for (int side = 0; side < 2; side++)
    for (int sq = 0; sq < 64; sq++) w.king_psq_qside[side][sq] = w.king_psq_kside[side][sq ^ 7];
  Copy(w.king_safety_shield, {0, 7, 14, 21, 28, 35, 42, 49, 56, 63, 70, 77, 84, 91, 98, 105});
  Copy(w.king_safety_tropism, {0, 1, 2, 3, 4, 5, 11, 20, 32, 47, 65, 86, 110, 137, 167, 200});
  Copy(w.king_safe_open_file, {6, 5, 4, 4, 4, 4, 5, 6});
  Copy(w.king_safe_half_open_file, {4, 4, 3, 3, 3, 3, 4, 4});
  w.king_king_tropism = 10;

  w.development_thematic = 12;
  w.development_losing_castle = 20;
  w.development_not_castled = 20;
  return w;
}

struct SideTable {
  int32_t values[2][64];
};
constexpr SideTable MakeBishopOutpost() {
  SideTable t{};
  SideBoards(t.values, kBishopOutpostBoard);
  return t;
}
struct RankTable {
  int32_t values[2][8];
};
constexpr RankTable MakeRankPair(const int32_t (&white)[8]) {
  RankTable t{};
  RankPair(t.values, white);
  return t;
}

constexpr SideTable kBishopOutpost = MakeBishopOutpost();
constexpr RankTable kCandidateMg = MakeRankPair(kCandidateBonusMg);
constexpr RankTable kCandidateEg = MakeRankPair(kCandidateBonusEg);
constexpr RankTable kStorm = MakeRankPair(kStormByRank);

struct SquareTable {
  int32_t values[64];
};
// The light-squared bishop drives the king to a8 and h1: the dark table
// mirrored left to right.
constexpr SquareTable MakeBnMateLight() {
  SquareTable t{};
  for (int sq = 0; sq < 64; sq++) t.values[sq] = kBnMateDark[sq ^ 7];
  return t;
}
constexpr SquareTable kBnMateLight = MakeBnMateLight();

}  // namespace

constinit EvalWeights eval_weights = MakeDefaultWeights();
constinit const EvalWeights default_eval_weights = MakeDefaultWeights();

const int32_t imbalance_table[9][9] = {{-126, -126, -126, -126, -126, -126, -126, -126, -42},
                                       {-126, -126, -126, -126, -126, -126, -126, -42, 42},
                                       {-126, -126, -126, -126, -126, -126, -42, 42, 84},
                                       {-126, -126, -126, -126, -104, -42, 42, 84, 126},
                                       {-126, -126, -126, -88, 0, 88, 126, 126, 126},
                                       {-126, -84, -42, 42, 104, 126, 126, 126, 126},
                                       {-84, -42, 42, 126, 126, 126, 126, 126, 126},
                                       {-42, 42, 126, 126, 126, 126, 126, 126, 126},
                                       {42, 126, 126, 126, 126, 126, 126, 126, 126}};

const int32_t wing_pawn_bishop_bonus[17] = {0, 40, 40, 35, 30, 24, 16, 12, 10, 8, 7, 6, 5, 4, 3, 2, 1};

// The generated tables, seen through the names the terms use.
const int32_t (&candidate_bonus_mg)[2][8] = kCandidateMg.values;
const int32_t (&candidate_bonus_eg)[2][8] = kCandidateEg.values;
const int32_t (&storm_by_rank)[2][8] = kStorm.values;
const int32_t (&bishop_outpost)[2][64] = kBishopOutpost.values;
const int32_t (&mate_edge_table)[64] = kMateEdge;
const int32_t (&bn_mate_dark)[64] = kBnMateDark;
const int32_t (&bn_mate_light)[64] = kBnMateLight.values;

const int32_t passer_value_by_rank[8] = {0, 3, 3, 15, 35, 60, 100, 0};
const int32_t passer_king_weight_by_rank[8] = {0, 0, 0, 2, 7, 19, 31, 0};

const Bitboard mobility_rings[4] = {0xff818181818181ffULL, 0x007e424242427e00ULL, 0x00003c24243c0000ULL,
                                    0x0000001818000000ULL};

const int32_t skill_burn_passes[10] = {40000, 20000, 10000, 4000, 2000, 800, 400, 200, 100, 0};
