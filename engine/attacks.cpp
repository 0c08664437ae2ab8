// Construction of the sliding-piece attack and mobility tables.
#include "engine/attacks.h"

#include <cstdio>
#include <cstdlib>

#include "engine/bitboards.h"

namespace {

// Sub-table sizes with an index as wide as each square's mask, plus one
// entry for the no-square slot.
constexpr int kBishopEntries = 5248;
// Four corners with 12 mask bits, 24 other edge squares with 11 and 36 inner squares with 10:
// 16384 + 49152 + 36864 = 102400.
constexpr int kRookEntries = 102400;

Bitboard bishop_attack_table[kBishopEntries + 1];
Bitboard rook_attack_table[kRookEntries + 1];
int16_t bishop_mobility_table[kBishopEntries + 1];
int16_t rook_mobility_table[kRookEntries + 1];

// Concentric rings from the edge to the four centre squares. They are disjoint and cover the
// board, so a reached square is counted exactly once.
constexpr Bitboard mobility_rings[4] = {0xff818181818181ffull, 0x007e424242427e00ull, 0x00003c24243c0000ull,
                                        0x0000001818000000ull};
constexpr int bishop_mobility_offset = 10;
// Files paired by their distance from the edge: a and h, b and g, c and f, d and e.
constexpr Bitboard mobility_file_pairs[4] = {0x8181818181818181ull, 0x4242424242424242ull,
                                             0x2424242424242424ull, 0x1818181818181818ull};
constexpr int rook_mobility_weights[4] = {1, 2, 3, 4};
// clang-format off
constexpr int16_t rook_mobility_values[48] = {-27, -23, -21, -19, -15, -10, -9, -8, -7, -6, -5, -4,
                                              -3,  -2,  -1,  0,   1,   2,   3,  4,  5,  6,  7,  8,
                                              9,   10,  11,  12,  13,  14,  15, 16, 17, 18, 19, 20,
                                              21,  22,  23,  24,  25,  26,  27, 28, 29, 30, 31, 32};
// clang-format on

struct Step {
  int file_step, rank_step;
};
constexpr Step kDiagonalSteps[4] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
constexpr Step kStraightSteps[4] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};

bool OnBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// Walks square by square in the four directions. This slow scan is the reference from which the
// tables are filled; lookups afterwards use only the hash.
Bitboard ScanRays(int square, Bitboard occupancy, const Step (&steps)[4]) {
  Bitboard attacks = 0;
  for (const Step& s : steps) {
    for (int f = FileOf(square) + s.file_step, r = RankOf(square) + s.rank_step; OnBoard(f, r);
         f += s.file_step, r += s.rank_step) {
      attacks |= square_masks[SquareAt(f, r)];
      // The test comes after the square is added, so a blocker of either side belongs to the
      // attack set.
      if (occupancy & square_masks[SquareAt(f, r)]) break;
    }
  }
  return attacks;
}

// The relevant occupancy: every ray square except the last one on the edge.
Bitboard RelevantMask(int square, const Step (&steps)[4]) {
  Bitboard mask = 0;
  for (const Step& s : steps) {
    // The loop condition looks one step ahead, which drops the last square of each ray: a man
    // there hides nothing behind it and cannot change the attack set. A rook on a1 keeps a2-a7 and
    // b1-g1, 12 squares.
    for (int f = FileOf(square) + s.file_step, r = RankOf(square) + s.rank_step;
         OnBoard(f + s.file_step, r + s.rank_step); f += s.file_step, r += s.rank_step)
      mask |= square_masks[SquareAt(f, r)];
  }
  return mask;
}

// Sums the ring weights of the reached squares, less the offset, and doubles a negative total so
// that a shut-in bishop is punished harder. With the default weights, a bishop on a1 blocked on b2
// gets 1 + 2 - 10 = -7, stored as -14; on d4 of an empty board it gets 32 - 10 = 22.
int BishopMobilityValue(Bitboard reach) {
  int v = -bishop_mobility_offset;
  for (int l = 0; l < 4; l++) v += CountSetBits(reach & mobility_rings[l]) * bishop_mobility_ring_weights[l];
  return v < 0 ? 2 * v : v;
}

// The weighted count is an index into rook_mobility_values, not the score itself. The largest sum
// is 48, for a rook on the d or e file of an empty board (32 for its file, 16 for the rest of its
// rank), and the initial -1 makes that the last index, 47. Raising a weight would need a longer
// value table.
int RookMobilityValue(Bitboard reach) {
  int c = -1;
  for (int l = 0; l < 4; l++) c += CountSetBits(reach & mobility_file_pairs[l]) * rook_mobility_weights[l];
  return rook_mobility_values[c];
}

// Everything that differs between bishop and rook, so that one builder serves both. The pointers
// refer to the file's global tables, which the builder fills through them.
struct SliderTables {
  const char* name;
  const Step (&steps)[4];
  Bitboard* masks;
  const Bitboard* magics;
  int32_t* shifts;
  Bitboard** attack_index;
  int16_t** mobility_index;
  Bitboard* attack_table;
  int16_t* mobility_table;
  int entries;
  // Scores a reach set that includes the slider's own square.
  int (*mobility)(Bitboard reach);
};

// Gives each square a sub-table of 2^n entries, n being the size of its mask, packed end to end in
// the shared arrays. Every subset of the mask is scanned once and stored under its hashed index,
// for attacks and mobility alike.
void BuildOnePiece(const SliderTables& t) {
  int next = 0;
  // Scratch for the collision check, sized for the largest mask (2^12 subsets). An entry counts as
  // written only if its stamp equals the current one, so raising the stamp for each square
  // discards the old entries without clearing the arrays. The stamp is raised before first use, so
  // the zero-initialised entries never match.
  static Bitboard written_occupancy[4096];
  static int written_stamp[4096];
  static int stamp = 0;
  for (int s = 0; s < 64; s++) {
    t.masks[s] = RelevantMask(s, t.steps);
    // No mask has more than 12 squares, the case of a rook in a corner.
    int squares[12];
    int n = 0;
    for (Bitboard m = t.masks[s]; m;) squares[n++] = PopLowestBit(m);
    // Keeps the top n bits of the product, an index from 0 to 2^n - 1; 12 mask squares give a
    // shift of 52.
    t.shifts[s] = 64 - n;
    t.attack_index[s] = t.attack_table + next;
    t.mobility_index[s] = t.mobility_table + next;
    next += 1 << n;
    stamp++;
    // Bit i of k says whether squares[i] is occupied, so k runs through all subsets of the mask: k
    // = 5 occupies squares[0] and squares[2].
    for (int k = 0; k < (1 << n); k++) {
      Bitboard occupancy = 0;
      for (int i = 0; i < n; i++)
        if (k & (1 << i)) occupancy |= square_masks[squares[i]];
      Bitboard attacks = ScanRays(s, occupancy, t.steps);
      // Must stay the same formula as in BishopIndex and RookIndex. The masking they do is not
      // needed here, because occupancy is already a subset of the mask.
      int index = int((occupancy * t.magics[s]) >> t.shifts[s]);
      // Two occupancies may share an index as long as their attack sets are equal, as when they
      // differ only behind a blocker. Different sets would make one lookup wrong, so the build
      // stops.
      if (written_stamp[index] == stamp && t.attack_index[s][index] != attacks) {
        printf("oops!  %s attack table: occupancies %#llx and %#llx of square %d share an index\n", t.name,
               (unsigned long long)written_occupancy[index], (unsigned long long)occupancy, s);
        exit(1);
      }
      written_stamp[index] = stamp;
      written_occupancy[index] = occupancy;
      t.attack_index[s][index] = attacks;
      // The slider's own square is added to the reach, so its placement counts in the score too.
      // Because mobility depends only on the square and the attack set, sharing an index is
      // harmless here as well.
      t.mobility_index[s][index] = int16_t(t.mobility(attacks | square_masks[s]));
    }
  }
  // No square: an empty mask whose single entry is the empty set.
  t.masks[64] = 0;
  // The masked occupancy is 0, so any shift yields index 0; 63 is used because shifting a 64-bit
  // value by 64 is undefined.
  t.shifts[64] = 63;
  // This slot lies just past the last real sub-table, which is why the arrays have one element
  // more than the entry count.
  t.attack_index[64] = t.attack_table + t.entries;
  t.mobility_index[64] = t.mobility_table + t.entries;
  t.attack_table[t.entries] = 0;
  t.mobility_table[t.entries] = 0;
}

}  // namespace

Bitboard bishop_masks[65];
Bitboard rook_masks[65];
int32_t bishop_shifts[65];
int32_t rook_shifts[65];
Bitboard* bishop_attack_index[65];
Bitboard* rook_attack_index[65];
int16_t* bishop_mobility_index[65];
int16_t* rook_mobility_index[65];
// Read only while the bishop table is being built, so a change takes effect only if it is made
// before BuildSliderAttackTables runs.
int32_t bishop_mobility_ring_weights[4] = {1, 2, 3, 4};

// Multipliers found by a search over sparse random words; with indexes as
// wide as the masks, occupancies that share an index share the attack set
// (checked again as the tables are built).
// clang-format off
const Bitboard bishop_magics[65] = {
    0x0002020202020200ull, 0x2021041400404100ull, 0x2214810212001004ull, 0x10020a0e04039002ull,
    0x020c052000520044ull, 0x0a010c2024010515ull, 0x4002010402421105ull, 0x0820108888084000ull,
    0x0020288248280120ull, 0x12400810440989a4ull, 0xc491040124010a20ull, 0x0001a40410942040ull,
    0x0408c405a0000a00ull, 0x0004043004102014ull, 0x0407010410020a20ull, 0x0021402404040408ull,
    0x0020804042040100ull, 0x0002604802080228ull, 0x0418102102040014ull, 0x1808000107410024ull,
    0x4004004880a04002ull, 0x041200448a012000ull, 0x040c060210828804ull, 0x000a010020840402ull,
    0x002004c020842400ull, 0x0888022020441910ull, 0x0084020004002400ull, 0x2154080028220040ull,
    0x0010840000802000ull, 0x1008004008090800ull, 0x0042068890680800ull, 0x000a002880442600ull,
    0x0002300604402802ull, 0x0402180400212103ull, 0x0046008200100420ull, 0x9000020080080081ull,
    0x04280a0401141100ull, 0x0060080180023200ull, 0x8001881204208a02ull, 0x0102084600044200ull,
    0x021104a044402080ull, 0x808044304410480aull, 0x9a40802801001800ull, 0x4800402018010900ull,
    0x000020020410c080ull, 0x0060010200200200ull, 0x0444184841400108ull, 0x0204410220200202ull,
    0x4000441404402108ull, 0x0022404a08200040ull, 0x008308405c104402ull, 0x0404048442020000ull,
    0x00002050a2020104ull, 0x0000402809410200ull, 0x2051102208940804ull, 0x2494218c01020026ull,
    0x0000240100882000ull, 0x0000408084104208ull, 0x00c0040021180800ull, 0x0810000001058820ull,
    0x28000c1840050100ull, 0x6040202008414841ull, 0x01102004d0020841ull, 0x08041862081a0010ull,
    0};
// clang-format on

// clang-format off
const Bitboard rook_magics[65] = {
    0x0080001020400080ull, 0x0440001000402000ull, 0x6880100408200080ull, 0x0d000449100100a0ull,
    0x8200080420020010ull, 0x02000804037a0030ull, 0x0480008002000100ull, 0x80800c8001482300ull,
    0x0002002504408200ull, 0x8020401000402002ull, 0x0020808010002000ull, 0x200a800804100080ull,
    0x0205001100080004ull, 0x0422000802001005ull, 0x00a1800200010080ull, 0x2003003100004882ull,
    0x0000208000401080ull, 0x0220008040002084ull, 0x0020008020100088ull, 0x0210008010800800ull,
    0x4004008080040800ull, 0x8048808002000400ull, 0x2008040042010810ull, 0x00204a0008408401ull,
    0x0000802080004000ull, 0x0008500540002000ull, 0x0088200100110440ull, 0x0005002100100008ull,
    0x0801040180080080ull, 0x0064001500090d00ull, 0x5004100400820108ull, 0x1822218600290044ull,
    0x0002008102002040ull, 0x2103062082004201ull, 0x800c408202002010ull, 0x0800801000800803ull,
    0x0000040080800800ull, 0x0014000200808004ull, 0x4202800200800100ull, 0x0080408112000854ull,
    0x4001400021818000ull, 0x1000400020008080ull, 0x0002084080120020ull, 0x8a01002010010008ull,
    0x1086000804120020ull, 0x0022000410020008ull, 0x0004482102140010ull, 0x0002008428520001ull,
    0x3400210040800100ull, 0x0020802041020200ull, 0x4400802000100280ull, 0x1050280010008180ull,
    0x0006040008008080ull, 0x0404800400020080ull, 0x8106000408010200ull, 0x8010010044008200ull,
    0x2001008000204413ull, 0x0104400119006081ull, 0x0040800a00104022ull, 0x0041001000200409ull,
    0x8021001410080023ull, 0x090100422c000813ull, 0x0000211008009204ull, 0x4000092c84050046ull,
    0};
// clang-format on

void BuildSliderAttackTables() {
  // BuildBitMasks must have run before this, since the masks, occupancies and attack sets are all
  // put together from square_masks. The initialisers follow the field order of SliderTables.
  BuildOnePiece({"bishop", kDiagonalSteps, bishop_masks, bishop_magics, bishop_shifts, bishop_attack_index,
                 bishop_mobility_index, bishop_attack_table, bishop_mobility_table, kBishopEntries,
                 BishopMobilityValue});
  BuildOnePiece({"rook", kStraightSteps, rook_masks, rook_magics, rook_shifts, rook_attack_index,
                 rook_mobility_index, rook_attack_table, rook_mobility_table, kRookEntries,
                 RookMobilityValue});
}

// Starts from the target square and looks outward with each kind of move, keeping the men of that
// kind found there. Sliders are stopped by the first man in the way, so one standing behind
// another is not reported.
Bitboard AttackersOf(const BoardPosition* position, int square) {
  const Bitboard(&b)[2][7] = position->bitboards;
  Bitboard occupied = b[0][0] | b[1][0];
  // Pawn attacks are looked up with the opposite side's table: a side 0 pawn attacks the square
  // exactly when it stands where a side 1 pawn on that square would attack.
  Bitboard attackers = (pawn_attacks[1][square] & b[0][kPawn]) | (pawn_attacks[0][square] & b[1][kPawn]) |
                       (knight_attacks[square] & (b[0][kKnight] | b[1][kKnight])) |
                       (king_attacks[square] & (b[0][kKing] | b[1][kKing]));
  Bitboard diagonal = b[0][kBishop] | b[1][kBishop] | b[0][kQueen] | b[1][kQueen];
  // The empty-board rays are a cheap first test; the table lookup is made only when a bishop or
  // queen shares a diagonal with the square.
  if (diagonal_rays[square] & diagonal) attackers |= BishopAttacks(square, occupied) & diagonal;
  Bitboard straight = b[0][kRook] | b[1][kRook] | b[0][kQueen] | b[1][kQueen];
  if (orthogonal_rays[square] & straight) attackers |= RookAttacks(square, occupied) & straight;
  return attackers;
}
