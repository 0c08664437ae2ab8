// Construction of the constant bit tables.
#include "engine/bitboards.h"

#include <cstdlib>
#include <initializer_list>

// Holds the piece values and computes the bit tables for squares, rays, pawn structure and passed
// pawns. BuildBitMasks has to run first, because BuildRayTables and BuildNeighbourMasks assemble
// their sets from its square, file and rank masks, and the latter also uses its byte tables. Those
// two do not depend on each other. Side 0 moves toward lower ranks and side 1 toward higher ones,
// and index 64 stands for no square in the tables with 65 entries.
const int piece_code_by_side[2][7] = {{0, -1, -2, -3, -4, -5, -6}, {0, 1, 2, 3, 4, 5, 6}};
const int piece_unit_values[7] = {0, 1, 3, 3, 5, 9, 99};
// Signed by side, so values can be added up directly: a side 1 knight and a side 0 rook make 325 -
// 500 = -175.
int piece_values[7][2] = {{0, 0},      {-100, 100},   {-325, 325},    {-325, 325},
                          {-500, 500}, {-1050, 1050}, {-40000, 40000}};

Bitboard square_masks[65];
Bitboard clear_masks[65];
Bitboard rank_masks[8];
Bitboard file_masks[8];
Bitboard connected_masks[64];
uint8_t lowest_bit_in_byte[256];
uint8_t highest_bit_in_byte[256];

Bitboard pawn_attacks[2][65];
// Entry 64 is not written by the builders; it stays empty through static initialisation, as in the
// pawn and king tables.
Bitboard knight_attacks[65];
Bitboard king_attacks[65];
Bitboard ray_north[65], ray_south[65], ray_east[65], ray_west[65];
Bitboard ray_northeast[65], ray_northwest[65], ray_southeast[65], ray_southwest[65];
Bitboard diagonal_rays[65];
Bitboard orthogonal_rays[65];
Bitboard between_masks[65][65];
int8_t square_direction[65][65];

Bitboard adjacent_files_masks[64];
Bitboard attack_span_masks[2][64];
Bitboard passed_pawn_masks[2][64];
Bitboard hidden_passer_masks_right[2][8];
Bitboard hidden_passer_masks_left[2][8];
Bitboard ep_capturer_masks[64];
Bitboard passer_masks[2][2][64];
uint8_t outside_passer_table[256][256];

namespace {

bool OnBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// The larger of the file and rank distances, which is the number of king moves on an empty board.
int KingDistance(int a, int b) {
  int df = std::abs(FileOf(a) - FileOf(b));
  int dr = std::abs(RankOf(a) - RankOf(b));
  return df > dr ? df : dr;
}

// The eight directions: file step, rank step, square step, and the ray table.
struct Direction {
  // step is 8 * rank_step + file_step, the change in square number for one move along the ray.
  int file_step, rank_step, step;
  Bitboard* ray;
};

const Direction kDirections[8] = {{0, 1, 8, ray_north},       {0, -1, -8, ray_south},
                                  {1, 0, 1, ray_east},        {-1, 0, -1, ray_west},
                                  {1, 1, 9, ray_northeast},   {-1, 1, 7, ray_northwest},
                                  {1, -1, -7, ray_southeast}, {-1, -1, -9, ray_southwest}};

}  // namespace

void BuildBitMasks() {
  for (int sq = 0; sq < 64; sq++) {
    square_masks[sq] = Bitboard(1) << sq;
    clear_masks[sq] = ~square_masks[sq];
  }
  square_masks[64] = 0;
  // Also 0, not all ones: a set combined with the no-square entry by AND becomes empty instead of
  // staying unchanged.
  clear_masks[64] = 0;
  for (int i = 0; i < 8; i++) {
    rank_masks[i] = Bitboard(0xff) << (8 * i);
    file_masks[i] = Bitboard(0x0101010101010101) << i;
  }
  for (int sq = 0; sq < 64; sq++) {
    // Squares beside, diagonally ahead of and diagonally behind the square: d3, d4, d5, f3, f4 and
    // f5 for e4. First and last rank squares, where no pawn can stand, keep an empty mask.
    connected_masks[sq] = 0;
    int rank = RankOf(sq), file = FileOf(sq);
    if (rank == 0 || rank == 7) continue;
    for (int df = -1; df <= 1; df += 2)
      for (int dr = -1; dr <= 1; dr++)
        if (OnBoard(file + df, rank + dr))
          connected_masks[sq] |= square_masks[SquareAt(file + df, rank + dr)];
  }
  for (int byte = 0; byte < 256; byte++) {
    // 8 marks a byte without bits. The loops run in opposite directions and the last write wins,
    // so 0x14 gives lowest bit 2 and highest bit 4.
    lowest_bit_in_byte[byte] = 8;
    highest_bit_in_byte[byte] = 8;
    for (int bit = 7; bit >= 0; bit--)
      if (byte & (1 << bit)) lowest_bit_in_byte[byte] = uint8_t(bit);
    for (int bit = 0; bit < 8; bit++)
      if (byte & (1 << bit)) highest_bit_in_byte[byte] = uint8_t(bit);
  }
}

void BuildRayTables() {
  for (int sq = 0; sq < 64; sq++) {
    int file = FileOf(sq), rank = RankOf(sq);
    pawn_attacks[0][sq] = pawn_attacks[1][sq] = 0;
    for (int df = -1; df <= 1; df += 2) {
      if (OnBoard(file + df, rank - 1)) pawn_attacks[0][sq] |= square_masks[SquareAt(file + df, rank - 1)];
      if (OnBoard(file + df, rank + 1)) pawn_attacks[1][sq] |= square_masks[SquareAt(file + df, rank + 1)];
    }
    knight_attacks[sq] = 0;
    for (int offset : {-17, -15, -10, -6, 6, 10, 15, 17}) {
      int target = sq + offset;
      if (target < 0 || target > 63) continue;
      // Rejects jumps that wrap round the board edge: from h1, offset 10 lands on b3, six files
      // away.
      if (std::abs(FileOf(target) - file) <= 2 && std::abs(RankOf(target) - rank) <= 2)
        knight_attacks[sq] |= square_masks[target];
    }
    king_attacks[sq] = 0;
    for (int target = 0; target < 64; target++)
      if (KingDistance(sq, target) == 1) king_attacks[sq] |= square_masks[target];
  }
  for (const Direction& d : kDirections) {
    for (int sq = 0; sq < 64; sq++) {
      Bitboard ray = 0;
      for (int f = FileOf(sq) + d.file_step, r = RankOf(sq) + d.rank_step; OnBoard(f, r);
           f += d.file_step, r += d.rank_step)
        ray |= square_masks[SquareAt(f, r)];
      d.ray[sq] = ray;
    }
    d.ray[64] = 0;
  }
  for (int sq = 0; sq < 64; sq++) {
    diagonal_rays[sq] = ray_northeast[sq] | ray_northwest[sq] | ray_southeast[sq] | ray_southwest[sq];
    // Unlike diagonal_rays, this set contains the square itself.
    orthogonal_rays[sq] = file_masks[FileOf(sq)] | rank_masks[RankOf(sq)];
    for (int b = 0; b < 64; b++) {
      between_masks[sq][b] = 0;
      // Pairs that share no line keep direction 0 and an empty between mask.
      square_direction[sq][b] = 0;
    }
  }
  for (const Direction& d : kDirections) {
    for (int a = 0; a < 64; a++) {
      Bitboard ray = d.ray[a];
      while (ray) {
        int b = PopLowestBit(ray);
        // The ray from the square before b starts at b, so the XOR leaves only what lies strictly
        // between: a1 to a4 gives a2 and a3. For neighbours, b - d.step is a itself and the result
        // is empty.
        between_masks[a][b] = d.ray[a] ^ d.ray[b - d.step];
        // The sign depends on the order of the pair: 8 from a1 to a4, -8 from a4 to a1.
        square_direction[a][b] = int8_t(d.step);
      }
    }
  }
}

void BuildNeighbourMasks() {
  for (int sq = 0; sq < 64; sq++) {
    int file = FileOf(sq), rank = RankOf(sq);
    Bitboard neighbours = 0;
    if (file > 0) neighbours |= file_masks[file - 1];
    if (file < 7) neighbours |= file_masks[file + 1];
    adjacent_files_masks[sq] = neighbours;

    Bitboard above = 0, below = 0;
    for (int r = rank + 1; r < 8; r++) above |= rank_masks[r];
    for (int r = rank - 1; r >= 0; r--) below |= rank_masks[r];
    bool edge_rank = rank == 0 || rank == 7;
    // Squares on the adjacent files from which a pawn of the given side could still advance to
    // attack this square. Side 0 pawns come from above, side 1 pawns from below.
    attack_span_masks[0][sq] = edge_rank ? 0 : neighbours & above;
    attack_span_masks[1][sq] = edge_rank ? 0 : neighbours & below;
    Bitboard three_files = neighbours | file_masks[file];
    // The squares ahead of a pawn on its own and the adjacent files; with no enemy pawn among them
    // it is passed.
    passed_pawn_masks[0][sq] = three_files & below;
    passed_pawn_masks[1][sq] = three_files & above;

    ep_capturer_masks[sq] = 0;
    // Only ranks 4 and 5 can receive a double step; the mask holds the squares beside the pawn
    // where a capturing pawn would stand.
    if (rank == 3 || rank == 4) {
      if (file > 0) ep_capturer_masks[sq] |= square_masks[sq - 1];
      if (file < 7) ep_capturer_masks[sq] |= square_masks[sq + 1];
    }

    for (int side = 0; side < 2; side++)
      for (int stm = 0; stm < 2; stm++) passer_masks[side][stm][sq] = 0;
    if (!edge_rank) {
      // Pawn moves to promotion; the double step saves one from the starting rank, so that rank
      // also counts 5.
      int white_moves = rank == 1 ? 5 : 7 - rank;
      int black_moves = rank == 6 ? 5 : rank;
      for (int t = 0; t < 64; t++) {
        int df = std::abs(FileOf(t) - file);
        int white_distance = df > 7 - RankOf(t) ? df : 7 - RankOf(t);
        int black_distance = df > RankOf(t) ? df : RankOf(t);
        // Squares from which the enemy king catches a lone passer, indexed by pawn side and side
        // to move. A white pawn on e5 needs 3 moves, so with white to move the king must be within
        // 3 of e8, and with black to move within 4.
        if (white_distance <= white_moves) passer_masks[1][1][sq] |= square_masks[t];
        if (white_distance <= white_moves + 1) passer_masks[1][0][sq] |= square_masks[t];
        if (black_distance <= black_moves) passer_masks[0][0][sq] |= square_masks[t];
        if (black_distance <= black_moves + 1) passer_masks[0][1][sq] |= square_masks[t];
      }
    }
  }
  for (int file = 0; file < 8; file++) {
    for (int side = 0; side < 2; side++) {
      // The two ranks just before promotion for each side, taken on up to two files to the right
      // and left. Files beyond the board add nothing.
      Bitboard ranks = side == 0 ? rank_masks[1] | rank_masks[2] : rank_masks[5] | rank_masks[6];
      Bitboard right = 0, left = 0;
      if (file + 1 < 8) right |= file_masks[file + 1];
      if (file + 2 < 8) right |= file_masks[file + 2];
      if (file - 1 >= 0) left |= file_masks[file - 1];
      if (file - 2 >= 0) left |= file_masks[file - 2];
      hidden_passer_masks_right[side][file] = right & ranks;
      hidden_passer_masks_left[side][file] = left & ranks;
    }
  }
  for (int a = 0; a < 256; a++) {
    for (int b = 0; b < 256; b++) {
      int count = 0;
      // The bytes are sets of files. A point is given when a reaches at least two files further
      // out than b on the low side, and another on the high side: 0x81 against 0x18 counts 2.
      if (a != 0 && (b == 0 || lowest_bit_in_byte[a] < lowest_bit_in_byte[b] - 1)) count++;
      if (a != 0 && (b == 0 || highest_bit_in_byte[a] > highest_bit_in_byte[b] + 1)) count++;
      // A single file facing an empty b would pass both tests, so it is held to 1.
      if (a != 0 && (a & (a - 1)) == 0 && count > 0) count = 1;
      outside_passer_table[a][b] = uint8_t(count);
    }
  }
}
