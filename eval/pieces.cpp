// Material and the knight, bishop, rook and queen terms.
#include "engine/attacks.h"
#include "engine/bitboards.h"
#include "eval/eval_terms.h"
#include "eval/eval_weights.h"

namespace {

// Adds material and the square, mobility, outpost and file terms of the pieces to the block's
// mg_total and eg_total, both kept in white's view. StaticScore zeroes the totals, then calls
// ScoreMaterial; the four piece scorers run later, and only when its second lazy exit is not
// taken. They rely on can_attack_king, all_pawns and a zeroed king_pressure being set beforehand.
// Closeness to the enemy king is gathered apart in king_pressure, which is not part of the totals
// here. The distance table built first supplies the index for those tropism weights.
struct DistanceTable {
  uint8_t values[65][65];
};
// Distance is the larger of the file and rank differences. Index 64 is a valid entry and counts as
// file 0 of a ninth rank: against square 0 it would give 8, so the cap at 7 keeps every result
// within 0..7.
constexpr DistanceTable MakeDistanceTable() {
  DistanceTable t{};
  for (int a = 0; a < 65; a++)
    for (int b = 0; b < 65; b++) {
      int df = (a & 7) - (b & 7), dr = (a >> 3) - (b >> 3);
      if (df < 0) df = -df;
      if (dr < 0) dr = -dr;
      int d = df > dr ? df : dr;
      t.values[a][b] = uint8_t(d > 7 ? 7 : d);
    }
  return t;
}
constexpr DistanceTable kDistance = MakeDistanceTable();

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// Outpost bonus of a knight or bishop of `side` on `square` with value v.
int OutpostBonus(const BoardPosition& p, int side, int square, int v) {
  int enemy_side = Flip(side);
  // A single enemy pawn inside the span mask cancels the whole bonus, so this test must come
  // before the pawn support tests.
  if (p.bitboards[enemy_side][kPawn] & attack_span_masks[enemy_side][square]) return 0;
  // Looking from the square with the enemy's pawn attacks finds the squares from which an own pawn
  // defends it. With v = 10 an undefended piece gets 10, a defended one 15, or 25 when no enemy
  // minor stands on this square colour.
  if (!(p.bitboards[side][kPawn] & pawn_attacks[enemy_side][square])) return v;
  Bitboard same_colour = (square_masks[square] & kDarkSquares) ? kDarkSquares : ~kDarkSquares;
  Bitboard enemy_minors = p.bitboards[enemy_side][kKnight] | p.bitboards[enemy_side][kBishop];
  if (enemy_minors & same_colour) return v + v / 2;
  return v + (v + v / 2);
}

}  // namespace

const uint8_t (&king_distance)[65][65] = kDistance.values;

void ScoreMaterial(SearchBlock* block, int wtm) {
  const BoardPosition& p = block->position;
  const EvalWeights& w = eval_weights;
  int mg, eg;
  if (wtm) {
    mg = p.material + w.wtm_bonus[0];
    eg = p.material + w.wtm_bonus[1];
  } else {
    mg = p.material - w.wtm_bonus[0];
    eg = p.material - w.wtm_bonus[1];
  }

  // Equal material maps to the centre, index 4, and differences beyond four units share the edge
  // entries. White one heavy unit up and one light piece down reads imbalance_table[5][3].
  int i = Clamp(p.heavy_units[kWhite] - p.heavy_units[kBlack] + 4, 0, 8);
  int j = Clamp(p.light_count[kWhite] - p.light_count[kBlack] + 4, 0, 8);
  int imbalance = imbalance_table[i][j];
  mg += imbalance;
  eg += imbalance;

  if (p.counts[kWhite][kBishop] >= 2) mg += kBishopPairMg, eg += kBishopPairEg;
  if (p.counts[kBlack][kBishop] >= 2) mg -= kBishopPairMg, eg -= kBishopPairEg;

  // A bishop against a knight is worth more with pawns on both wings.
  if (imbalance == 0 && p.heavy_units[kWhite] == 0 && p.light_count[kWhite] == 1) {
    Bitboard pawns = p.bitboards[kBlack][kPawn] | p.bitboards[kWhite][kPawn];
    if ((pawns & kFilesAtoC) && (pawns & kFilesFtoH)) {
      int v = wing_pawn_bishop_bonus[CountSetBits(pawns)];
      // When both sides have a bishop the two adjustments cancel, so only bishop against no bishop
      // changes the score.
      if (p.counts[kWhite][kBishop]) mg += v, eg += v;
      if (p.counts[kBlack][kBishop]) mg -= v, eg -= v;
    }
  }
  block->mg_total += mg;
  block->eg_total += eg;
}

void ScoreKnights(SearchBlock* block, int side) {
  const BoardPosition& p = block->position;
  const EvalWeights& w = eval_weights;
  int enemy_king = p.king_square[Flip(side)];
  Bitboard own = p.bitboards[side][0];
  int mg = 0, eg = 0, pressure = 0;
  for (Bitboard knights = p.bitboards[side][kKnight]; knights;) {
    int square = PopLowestBit(knights);
    mg += w.knight_psq[kMiddlegame][side][square];
    eg += w.knight_psq[kEndgame][side][square];

    int v = w.knight_outpost[side][square];
    if (v > 0) {
      int bonus = OutpostBonus(p, side, square, v);
      mg += bonus, eg += bonus;
    }

    // Mobility: the squares the knight reaches, weighted by ring, cached
    // per square by the reachable set (the same set gives the same value).
    Bitboard reach = knight_attacks[square] & ~own;
    int m;
    // The key holds neither side nor weights. Side does not matter to the sum, but changed weights
    // need a new eval_cache_epoch, upon which RefreshEvalCaches fills the keys with all ones, a
    // set no knight can reach.
    if (block->knight_mobility_key[square] == reach) {
      m = block->knight_mobility_score[square];
    } else {
      m = -kKnightMobilityOffset;
      for (int ring = 0; ring < 4; ring++)
        m += CountSetBits(reach & mobility_rings[ring]) * w.knight_mobility[ring];
      block->knight_mobility_key[square] = reach;
      block->knight_mobility_score[square] = m;
    }
    mg += m, eg += m;

    if (block->can_attack_king[side]) pressure += w.knight_tropism[king_distance[square][enemy_king]];
  }
  block->king_pressure[side] += pressure;
  block->mg_total += SideSign(side) * mg;
  block->eg_total += SideSign(side) * eg;
}

void ScoreBishops(SearchBlock* block, int side) {
  const BoardPosition& p = block->position;
  const EvalWeights& w = eval_weights;
  int enemy_side = Flip(side);
  int enemy_king = p.king_square[enemy_side];
  Bitboard king_zone = king_attacks[enemy_king];
  Bitboard occupied = p.bitboards[kBlack][0] | p.bitboards[kWhite][0];
  Bitboard own_pawns = p.bitboards[side][kPawn];
  Bitboard enemy_pawns = p.bitboards[enemy_side][kPawn];
  bool both_wings = (block->all_pawns & kFilesAtoC) && (block->all_pawns & kFilesFtoH);
  int mg = 0, eg = 0, pressure = 0;
  for (Bitboard bishops = p.bitboards[side][kBishop]; bishops;) {
    int square = PopLowestBit(bishops);
    mg += w.bishop_psq[kMiddlegame][side][square];
    eg += w.bishop_psq[kEndgame][side][square];

    // The sign of the table entry selects the case: positive is an outpost value, negative only
    // marks a square where the trap test applies, and zero does neither.
    int v = bishop_outpost[side][square];
    if (v > 0) {
      int bonus = OutpostBonus(p, side, square, v);
      mg += bonus, eg += bonus;
    } else if (v < 0) {
      // Trapped on a7/h7 (a2/h2 for black) by a pawn on b6/g6 (b3/g3).
      int trap_pawn = FileOf(square) == 0 ? (side ? B6 : B3) : (side ? G6 : G3);
      if (enemy_pawns & square_masks[trap_pawn]) {
        mg -= w.bishop_trapped;
        eg -= w.bishop_trapped;
      }
    }

    int m = BishopMobility(square, occupied);
    // A bishop with negative mobility on these files, defended by its own pawn, loses 8 more: -6
    // becomes -14.
    if (m < 0 && (square_masks[square] & kRookFiles) && (own_pawns & pawn_attacks[enemy_side][square]))
      m -= 8;
    mg += m, eg += m;

    if (both_wings) mg += w.bishop_wing_pawns[0], eg += w.bishop_wing_pawns[1];

    if (block->can_attack_king[side]) {
      int d = king_distance[square][enemy_king];
      // The ray mask is a cheap test that spares the slider lookup. Own queens are lifted from the
      // occupancy so that a bishop behind its queen still counts; a bishop hitting the king zone
      // is weighted as if at distance 1, however far away it stands.
      if ((diagonal_rays[square] & king_zone) &&
          (BishopAttacks(square, occupied & ~p.bitboards[side][kQueen]) & king_zone))
        d = 1;
      pressure += w.bishop_tropism[d];
    }
  }
  block->king_pressure[side] += pressure;
  block->mg_total += SideSign(side) * mg;
  block->eg_total += SideSign(side) * eg;
}

void ScoreRooks(SearchBlock* block, int side) {
  const BoardPosition& p = block->position;
  const EvalWeights& w = eval_weights;
  int enemy_side = Flip(side);
  int enemy_king = p.king_square[enemy_side];
  int own_king = p.king_square[side];
  Bitboard king_zone = king_attacks[enemy_king];
  Bitboard occupied = p.bitboards[kBlack][0] | p.bitboards[kWhite][0];
  Bitboard own_pawns = p.bitboards[side][kPawn];
  Bitboard enemy_pawns = p.bitboards[enemy_side][kPawn];
  Bitboard own_heavies = p.bitboards[side][kRook] | p.bitboards[side][kQueen];
  int mg = 0, eg = 0, pressure = 0;
  for (Bitboard rooks = p.bitboards[side][kRook]; rooks;) {
    int square = PopLowestBit(rooks);
    int file = FileOf(square);
    int rank = RelativeRank(side, square);

    // Own pawns are tested first: a file holding one earns nothing, whatever the enemy has there.
    if (!(own_pawns & file_masks[file])) {
      if (!(enemy_pawns & file_masks[file]))
        mg += w.rook_open_file[0], eg += w.rook_open_file[1];
      else
        mg += w.rook_half_open_file[0], eg += w.rook_half_open_file[1];
    }

    if (rank == 6) {
      mg += w.rook_on_7th[0], eg += w.rook_on_7th[1];
    } else if (rank == 0 && own_king < 64 && RankOf(own_king) == RankOf(square)) {
      // A rook shut in by its own uncastled king.
      int king_file = FileOf(own_king);
      // Trapped means the rook is on the edge side of its king. King g1 (file 6) traps a rook on
      // h1 but not f1; king c1 (file 2) traps a1 and b1; a king on the d or e file traps neither
      // rook.
      bool trapped = king_file <= 4 ? (king_file < 3 && file < king_file) : file > king_file;
      if (trapped) mg -= w.rook_trapped, eg -= w.rook_trapped;
    }

    int m = RookMobility(square, occupied);
    mg += m, eg += m;

    if (block->can_attack_king[side]) {
      int d = king_distance[square][enemy_king];
      // Own rooks and queens are both transparent here, so the rear piece of a doubled pair also
      // gets distance 1.
      if ((orthogonal_rays[square] & king_zone) && (RookAttacks(square, occupied & ~own_heavies) & king_zone))
        d = 1;
      pressure += w.rook_tropism[d];
    }
  }
  block->king_pressure[side] += pressure;
  block->mg_total += SideSign(side) * mg;
  block->eg_total += SideSign(side) * eg;
}

void ScoreQueens(SearchBlock* block, int side) {
  const BoardPosition& p = block->position;
  const EvalWeights& w = eval_weights;
  int enemy_king = p.king_square[Flip(side)];
  int mg = 0, eg = 0, pressure = 0;
  for (Bitboard queens = p.bitboards[side][kQueen]; queens;) {
    int square = PopLowestBit(queens);
    mg += w.queen_psq[kMiddlegame][side][square];
    eg += w.queen_psq[kEndgame][side][square];
    if (block->can_attack_king[side]) {
      pressure += w.queen_tropism[king_distance[square][enemy_king]];
      int df = FileOf(square) - FileOf(enemy_king), dr = RankOf(square) - RankOf(enemy_king);
      // Ranges from 7 beside the king on a file or rank down to -6 in the opposite corner. Queen
      // d1 against king g8 gives 8 - 3 - 7 = -2. Unlike the tropism weight, this goes straight
      // into both phase scores.
      int closeness = 8 - (df < 0 ? -df : df) - (dr < 0 ? -dr : dr);
      mg += closeness, eg += closeness;
    }
  }
  block->king_pressure[side] += pressure;
  block->mg_total += SideSign(side) * mg;
  block->eg_total += SideSign(side) * eg;
}
