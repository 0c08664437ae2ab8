// Passed pawns and pawn races.
#include "engine/bitboards.h"
#include "eval/eval_terms.h"
#include "eval/eval_weights.h"

namespace {

// The side's most advanced pawn on a file that holds one.
int FrontPawn(Bitboard pawns_on_file, int side) {
  // Squares rise by 8 per rank, so white's leader is the highest bit: pawns on e2 and e4 (12 and
  // 28) give 28. The set must not be empty.
  return side ? HighestBit(pawns_on_file) : LowestBit(pawns_on_file);
}

int PromotionSquare(int side, int square) { return SquareAt(FileOf(square), side ? 7 : 0); }

}  // namespace

// Trusts passer_files and pawn_files, so LoadPawnEntry has to run for the current pawns first. One
// pawn a file is scored, the front one, so doubled passers count once.
void ScorePassers(SearchBlock* block, int side, int wtm) {
  const BoardPosition& p = block->position;
  const PawnStructureEntry& entry = block->pawn_entry;
  int enemy_side = Flip(side);
  int forward = side ? 8 : -8;
  Bitboard own_pawns = p.bitboards[side][kPawn];
  Bitboard occupied = p.bitboards[kBlack][0] | p.bitboards[kWhite][0];
  Bitboard rooks = p.bitboards[kBlack][kRook] | p.bitboards[kWhite][kRook];
  int own_king = p.king_square[side], enemy_king = p.king_square[enemy_side];
  int mg = 0, eg = 0;

  for (int files = entry.passer_files[side]; files; files &= files - 1) {
    Bitboard on_file = own_pawns & file_masks[LowestBit(Bitboard(files))];
    if (!on_file) continue;
    int square = FrontPawn(on_file, side);
    int rank = RelativeRank(side, square);
    int front = square + forward;

    // Step 1: base percentages, higher with a neighbour.
    int mg_percent = 200, eg_percent = 220;
    if (own_pawns & connected_masks[square]) mg_percent = 220, eg_percent = 285;

    // Step 2: the first piece behind the pawn on its file.
    if (rooks) {
      Bitboard behind = occupied & (side ? ray_south[square] : ray_north[square]);
      if (behind) {
        // The bit nearest the pawn is the highest to the south and the lowest to the north. A rook
        // therefore counts only when nothing stands between it and the pawn.
        int piece = p.board[side ? HighestBit(behind) : LowestBit(behind)];
        if (piece == piece_code_by_side[side][kRook]) mg_percent += 20, eg_percent += 60;
        if (piece == piece_code_by_side[enemy_side][kRook]) mg_percent -= 20, eg_percent -= 60;
      }
    }

    // Step 3: the path to promotion.
    Bitboard path = side ? ray_north[square] : ray_south[square];
    if (path & occupied) {
      // The nearest blocker decides: an enemy piece directly in front costs most, an own piece
      // less, and anything farther up only lowers the endgame share. Even the worst case, an enemy
      // rook behind and an enemy blocker, leaves 85 and 65 percent, so the share stays positive.
      if (p.bitboards[enemy_side][0] & square_masks[front]) {
        mg_percent -= 95, eg_percent -= 95;
      } else if (p.bitboards[side][0] & square_masks[front]) {
        mg_percent -= 45, eg_percent -= 45;
      } else {
        eg_percent -= 25;
      }
    } else {
      eg_percent += (passer_masks[side][wtm][square] & square_masks[enemy_king]) ? 25 : 40;
    }

    // Step 4: the rank's value by the percentages; in the ending the
    // kings' distances to the square in front count too.
    mg += mg_percent * passer_value_by_rank[rank] / 100;
    // A connected pawn with its own rook behind, a clear path and the enemy king outside the mask
    // reaches 285 + 60 + 40 = 385 percent. An own king two steps nearer the front square than the
    // enemy king adds twice the rank's king weight.
    eg += eg_percent * passer_value_by_rank[rank] / 100 -
          passer_king_weight_by_rank[rank] *
              (king_distance[own_king][front] - king_distance[enemy_king][front]);
  }

  if (outside_passer_table[entry.passer_files[side]][entry.pawn_files[enemy_side]]) {
    mg += eval_weights.outside_passer[0];
    eg += eval_weights.outside_passer[1];
  }
  block->mg_total += SideSign(side) * mg;
  block->eg_total += SideSign(side) * eg;
}

// With stm set, odd distances drop by one, so the result is 1. Otherwise both must already be
// even: rank and file distances 2 and 0 give 1, but 3 and 0 give 0.
int PawnRaceStep(int stm, int king, int enemy_king) {
  int file_distance = FileOf(king) - FileOf(enemy_king);
  int rank_distance = RankOf(king) - RankOf(enemy_king);
  if (file_distance < 0) file_distance = -file_distance;
  if (rank_distance < 0) rank_distance = -rank_distance;
  if (rank_distance < 2) return 1;
  if (stm) {
    if (rank_distance & 1) rank_distance--;
    if (file_distance & 1) file_distance--;
  }
  return (rank_distance % 2 == 0 && file_distance % 2 == 0) ? 1 : 0;
}

int KingCatchesPawn(int pawn, int king, int promotion, int pawn_side_to_move) {
  int moves = RankOf(pawn) - RankOf(promotion);
  if (moves < 0) moves = -moves;
  // The king moves first here and gains a step: a pawn four ranks from promotion is caught from
  // distance 5, but only from 4 when the pawn moves first.
  if (!pawn_side_to_move) moves++;
  return moves >= king_distance[king][promotion] ? 1 : 0;
}

void ScorePawnRaces(SearchBlock* block, int wtm) {
  const BoardPosition& p = block->position;
  const PawnStructureEntry& entry = block->pawn_entry;
  int promote_value = eval_weights.pawn_can_promote;
  // 8 means no runner. Real counts stay below it, and the 100 given to a blocked rook pawn can
  // never replace it.
  int best[2] = {8, 8};
  int tempo[2] = {0, 0};

  for (int side = kBlack; side <= kWhite; side++) {
    int enemy_side = Flip(side);
    int sign = SideSign(side);
    int king = p.king_square[side], enemy_king = p.king_square[enemy_side];
    Bitboard pawns = p.bitboards[side][kPawn];

    // Step 1: king and pawns against the bare king.
    if (pawns && !p.bitboards[enemy_side][kPawn] && !p.counts[kBlack][0] && !p.counts[kWhite][0]) {
      for (Bitboard scan = pawns; scan;) {
        int pawn = PopLowestBit(scan);
        int ranks_ahead = side ? RankOf(king) - RankOf(pawn) : RankOf(pawn) - RankOf(king);
        if (ranks_ahead <= 0) continue;
        int file = FileOf(pawn);
        int promotion = PromotionSquare(side, pawn);
        // A rook pawn wins only with its king on the neighbouring file and nearer the corner than
        // the enemy king; the tests further down are skipped for it.
        if (file == 0 || file == 7) {
          if (FileOf(king) == (file == 0 ? 1 : 6) &&
              king_distance[king][promotion] < king_distance[enemy_king][promotion]) {
            block->eg_total += sign * promote_value;
            return;
          }
          continue;
        }
        if (king_distance[king][pawn] < king_distance[enemy_king][pawn]) {
          // The nearer king wins when two ranks ahead of its pawn, or one ahead on its sixth rank,
          // as with a white king on e6 and a pawn on e5.
          if (ranks_ahead >= 2 || RankOf(king) == (side ? 5 : 2)) {
            block->eg_total += sign * promote_value;
            return;
          }
        }
        if (ranks_ahead == 1 && PawnRaceStep(wtm == side, king, enemy_king)) {
          block->eg_total += sign * promote_value;
          return;
        }
      }
    }

    // Step 2: runners the enemy king cannot catch.
    if (p.counts[enemy_side][0] || !entry.passer_files[side]) continue;
    for (int files = entry.passer_files[side]; files; files &= files - 1) {
      int file = LowestBit(Bitboard(files));
      Bitboard on_file = pawns & file_masks[file];
      if (!on_file) continue;
      int square = FrontPawn(on_file, side);
      // The king is tested against the mask for either side to move. Different answers mean the
      // move decides the race, which tempo records even for a pawn that is caught now.
      bool in_now = (passer_masks[side][wtm][square] & square_masks[enemy_king]) != 0;
      bool in_other = (passer_masks[side][1 - wtm][square] & square_masks[enemy_king]) != 0;
      tempo[side] = in_now != in_other;
      if (in_now) continue;
      int moves = side ? 7 - RankOf(square) : RankOf(square);
      if ((side ? ray_north[square] : ray_south[square]) & square_masks[king]) {
        moves += 1;
        if (file == 0 || file == 7) moves = 100;
      }
      // The double step saves a move: from the second rank 6 becomes 5.
      if (RelativeRank(side, square) == 1) moves -= 1;
      if (moves < best[side]) best[side] = moves;
    }
  }

  // Step 3: the faster runner wins the race.
  if (best[kBlack] == 8 && best[kWhite] == 8) return;
  if (tempo[kBlack] && tempo[kWhite]) return;
  int white = best[kWhite], black = best[kBlack];
  auto bonus = [promote_value](int moves) { return promote_value + 50 - 10 * moves; };
  if (white < 8 && black == 8) {
    block->eg_total += bonus(white);
  } else if (black < 8 && white == 8) {
    block->eg_total -= bonus(black);
  } else if (white < 8 && black < 8) {
    // Between two runners the quicker one scores only if its own tempo is 0 and the slower one's
    // is 1. Equal counts change nothing.
    if (white < black && tempo[kBlack] == 1 && tempo[kWhite] == 0)
      block->eg_total += bonus(white);
    else if (black < white && tempo[kWhite] == 1 && tempo[kBlack] == 0)
      block->eg_total -= bonus(black);
  }
}
