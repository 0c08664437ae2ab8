// Development, winnability, drawish scaling and the mating net: the terms
// that look at the stage of the game rather than at single pieces.
#include "engine/bitboards.h"
#include "engine/search_state.h"
#include "eval/eval_terms.h"
#include "eval/eval_weights.h"

namespace {

bool IsDark(int square) { return (square_masks[square] & kDarkSquares) != 0; }

// A white square name seen from the side: e4 stays e4 for white and
// becomes e5 for black.
int Relative(int side, int square) { return side ? square : square ^ 56; }

bool Has(const BoardPosition& p, int side, int kind, int white_square) {
  return p.board[Relative(side, white_square)] == piece_code_by_side[side][kind];
}

// Only rook pawns on one file: the defending king's distance to the
// promotion square decides.
int JudgeRookPawns(const BoardPosition& p, int side, int wtm) {
  int enemy_side = Flip(side);
  Bitboard pawns = p.bitboards[side][kPawn];
  if ((pawns & file_masks[0]) && (pawns & file_masks[7])) return 1;
  int file = (pawns & file_masks[0]) ? 0 : 7;
  int promotion = SquareAt(file, side ? 7 : 0);
  Bitboard on_file = pawns & file_masks[file];
  int front = side ? HighestBit(on_file) : LowestBit(on_file);
  int side_to_move = wtm == side ? 1 : 0;
  int defender = king_distance[p.king_square[enemy_side]][promotion] - (side_to_move ? 0 : 1);
  if (defender <= 1) return 0;
  int king = king_distance[p.king_square[side]][promotion] - side_to_move;
  int pawn = king_distance[front][promotion] - side_to_move;
  return king >= defender && pawn >= defender - 1 ? 0 : 1;
}

}  // namespace

void ScoreDevelopment(SearchBlock* block, int ply, int side) {
  const BoardPosition& p = block->position;
  const EvalWeights& w = eval_weights;
  int enemy_side = Flip(side);
  int v = 0;

  // Step 1: the c-pawn blocked by a minor piece in a d4 opening.
  if (!Has(p, side, kPawn, E4) && Has(p, side, kPawn, D4) && Has(p, side, kPawn, C2) &&
      (Has(p, side, kKnight, C3) || Has(p, side, kBishop, C3)))
    v -= w.development_thematic;

  // Step 2: castling rights kept or lost since the root.
  int root = block->ply_status[1].castle_rights[side];
  int now = block->ply_status[ply].castle_rights[side];
  if (root > 0) {
    int m = p.counts[enemy_side][kQueen] ? 3 : 1;
    if (now == root)
      v -= w.development_not_castled * m;
    else if (now == 0)
      v -= w.development_losing_castle * m;
    else if (now > 0)
      v -= (w.development_losing_castle * m) / 2;
  }

  // Step 3: knight and rook still at home.
  if (Has(p, side, kKnight, B1) && Has(p, side, kRook, A1)) v -= kUndevelopedKnightPenalty;
  if (Has(p, side, kKnight, G1) && Has(p, side, kRook, H1)) v -= kUndevelopedKnightPenalty;

  block->mg_total += SideSign(side) * v;
}

int JudgeWinnability(SearchBlock* block, int side, int wtm) {
  const BoardPosition& p = block->position;
  int enemy_side = Flip(side);
  int units = p.counts[side][0];
  int enemy_units = p.counts[enemy_side][0];
  Bitboard pawns = p.bitboards[side][kPawn];

  if (pawns) {
    if (pawns & kFilesBtoG) return 1;
    if (units > 3) return 1;
    if (units == 3) {
      if (p.counts[side][kKnight]) return 1;
      if (enemy_units) return 1;
      // The bishop wins when it controls the promotion square of a rook pawn.
      int bishop = LowestBit(p.bitboards[side][kBishop]);
      for (int file : {0, 7}) {
        if (!(pawns & file_masks[file])) continue;
        if (IsDark(SquareAt(file, side ? 7 : 0)) == IsDark(bishop)) return 1;
      }
      return JudgeRookPawns(p, side, wtm);
    }
    if (units == 0) {
      if ((pawns & file_masks[0]) && (pawns & file_masks[7])) return 1;
    }
    return JudgeRookPawns(p, side, wtm);
  }

  if (units <= 3) return 0;
  int enemy_king = p.king_square[enemy_side];
  bool king_off_edge = enemy_king < 64 && FileOf(enemy_king) >= 1 && FileOf(enemy_king) <= 6 &&
                       RankOf(enemy_king) >= 1 && RankOf(enemy_king) <= 6;
  if (units - enemy_units <= 3 && king_off_edge) return 0;
  if (units == 6) {
    if (enemy_units == 3 && (p.counts[side][kKnight] || !p.counts[enemy_side][kKnight])) return 0;
    if (p.counts[side][kBishop]) return 1;
    return (enemy_units || p.bitboards[enemy_side][kPawn]) ? 1 : 0;
  }
  return 1;
}

int ScaleDrawishScore(SearchBlock* block, int ply, int win_flags, int score) {
  const BoardPosition& p = block->position;
  int draw_score = search.draw_score_by_side[kWhite];

  // Step 1: opposite-coloured bishops.
  if (p.counts[kBlack][0] <= 8 && p.counts[kWhite][0] <= 8 && p.counts[kBlack][kBishop] == 1 &&
      p.counts[kWhite][kBishop] == 1 &&
      IsDark(LowestBit(p.bitboards[kBlack][kBishop])) != IsDark(LowestBit(p.bitboards[kWhite][kBishop]))) {
    if (p.counts[kBlack][0] == 3 && p.counts[kWhite][0] == 3) {
      int black_pawns = p.counts[kBlack][kPawn], white_pawns = p.counts[kWhite][kPawn];
      int difference = black_pawns > white_pawns ? black_pawns - white_pawns : white_pawns - black_pawns;
      if ((black_pawns < 4 && white_pawns < 4) || difference < 2)
        score = score / 2;
      else
        score = 3 * score / 4;
    } else if (p.counts[kBlack][0] == p.counts[kWhite][0]) {
      score = 3 * score / 4;
    }
  }

  // Step 2: a side that cannot win gets no score for it.
  if (win_flags == 1 && score < draw_score) score = score / 4;
  if (win_flags == 2 && score > draw_score) score = score / 4;
  if (win_flags == 0 && score != draw_score) score = score / 4;

  // Step 3: the fifty-move rule draws near. Past 101 half-moves the
  // factor stays 0 (a draw that was not claimed is still a draw).
  int clock = block->ply_status[ply].halfmove_clock;
  if (clock > 80) {
    int factor = clock < 101 ? 101 - clock : 0;
    score = factor * score / 20 + draw_score;
  }
  return score;
}

void ScoreMatingNet(SearchBlock* block, int winner) {
  const BoardPosition& p = block->position;
  int loser = Flip(winner);
  int losing_king = p.king_square[loser];
  if (losing_king >= 64) return;
  int v;
  if (p.counts[loser][0] == 0 && p.light_count[winner] == 2 && p.counts[winner][kBishop] == 1) {
    v = IsDark(LowestBit(p.bitboards[winner][kBishop])) ? bn_mate_dark[losing_king]
                                                        : bn_mate_light[losing_king];
  } else {
    v = mate_edge_table[losing_king] -
        eval_weights.king_king_tropism * (king_distance[p.king_square[winner]][losing_king] - 3);
  }
  block->mg_total += SideSign(winner) * v;
  block->eg_total += SideSign(winner) * v;
}
