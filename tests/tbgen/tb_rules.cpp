// Attacks, legality, moves and moves taken back for positions of few men.
#include "tb_rules.h"

namespace tbgen {

namespace {

constexpr int kKnightSteps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
constexpr int kKingSteps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
constexpr int kDiagonal[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr int kStraight[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// The one is widened before the shift, since an int could not be shifted by 32 or more. s has to
// lie in 0 to 63.
Squares Bit(int s) { return Squares(1) << s; }

// File and rank are stepped apart, so a step over the board's edge is dropped and not wrapped onto
// the next rank. A knight on h1 (7) keeps only f2 (13) and g3 (22).
Squares Steps(int from, const int (*steps)[2], int n) {
  Squares r = 0;
  int f = from & 7, k = from >> 3;
  for (int i = 0; i < n; i++) {
    int nf = f + steps[i][0], nk = k + steps[i][1];
    if (nf >= 0 && nf < 8 && nk >= 0 && nk < 8) r |= Bit(nk * 8 + nf);
  }
  return r;
}

Squares Rays(int from, const int (*dirs)[2], Squares occupied) {
  Squares r = 0;
  for (int i = 0; i < 4; i++) {
    int f = (from & 7) + dirs[i][0], k = (from >> 3) + dirs[i][1];
    while (f >= 0 && f < 8 && k >= 0 && k < 8) {
      r |= Bit(k * 8 + f);
      // The test follows the adding, so the first man met, of either colour, counts as attacked
      // and nothing behind it does.
      if (occupied & Bit(k * 8 + f)) break;
      f += dirs[i][0], k += dirs[i][1];
    }
  }
  return r;
}

// Attacks that do not depend on other men, worked out once per square. The pawn entries hold the
// two capture squares and not the pushes.
struct StepTables {
  Squares knight[64], king[64], pawn[2][64];
  StepTables() {
    for (int s = 0; s < 64; s++) {
      knight[s] = Steps(s, kKnightSteps, 8);
      king[s] = Steps(s, kKingSteps, 8);
      const int up[2][2] = {{-1, 1}, {1, 1}}, down[2][2] = {{-1, -1}, {1, -1}};
      pawn[kWhiteMen][s] = Steps(s, up, 2);
      pawn[kBlackMen][s] = Steps(s, down, 2);
    }
  }
};
const StepTables tables;

}  // namespace

Squares Occupied(const Position& p) {
  Squares o = 0;
  for (int i = 0; i < p.count; i++)
    if (p.square[i] >= 0) o |= Bit(p.square[i]);
  return o;
}

// Only bishop, rook and queen look at `occupied`. Squares held by men of the same colour are
// included, so callers that want moves must mask them out.
Squares Attacks(int kind, int colour, int from, Squares occupied) {
  switch (kind) {
    case kP:
      return tables.pawn[colour][from];
    case kN:
      return tables.knight[from];
    case kB:
      return Rays(from, kDiagonal, occupied);
    case kR:
      return Rays(from, kStraight, occupied);
    case kQ:
      return Rays(from, kDiagonal, occupied) | Rays(from, kStraight, occupied);
    default:
      return tables.king[from];
  }
}

bool SquareAttacked(const Position& p, int square, int by_colour) {
  Squares occupied = Occupied(p);
  for (int i = 0; i < p.count; i++)
    if (p.square[i] >= 0 && p.men[i].colour == by_colour &&
        (Attacks(p.men[i].kind, by_colour, p.square[i], occupied) & Bit(square)))
      return true;
  return false;
}

// Gives -1 when the list has no such king. The callers here pass the result straight on as a
// square, so both kings must be on the board.
int KingOf(const Position& p, int colour) {
  for (int i = 0; i < p.count; i++)
    if (p.men[i].kind == kK && p.men[i].colour == colour) return p.square[i];
  return -1;
}

bool IsLegal(const Position& p) {
  Squares seen = 0;
  for (int i = 0; i < p.count; i++) {
    int s = p.square[i];
    if (s < 0) continue;
    if (seen & Bit(s)) return false;
    seen |= Bit(s);
    if (p.men[i].kind == kP && (s < 8 || s > 55)) return false;
  }
  // King attacks count too, so adjacent kings are refused by this same test.
  return !SquareAttacked(p, KingOf(p, p.to_move ^ 1), p.to_move);
}

bool InCheck(const Position& p) { return SquareAttacked(p, KingOf(p, p.to_move), p.to_move ^ 1); }

Position AfterMove(const Position& p, const Move& m) {
  Position q = p;
  if (m.captured >= 0) q.square[m.captured] = -1;
  const int from = p.square[m.man];
  q.square[m.man] = m.to;
  if (m.promote) q.men[m.man].kind = m.promote;
  q.ep = -1;
  // A double step is the only pawn move that changes the number by 16: e2 (12) to e4 (28) gives e3
  // (20). The target is set whether or not an enemy pawn stands ready to take.
  if (p.men[m.man].kind == kP && (m.to - from == 16 || from - m.to == 16)) q.ep = int8_t((from + m.to) / 2);
  q.to_move = p.to_move ^ 1;
  return q;
}

// There is no bound on the writing, so `out` must have room for every legal move.
int LegalMoves(const Position& p, Move* out) {
  const Squares occupied = Occupied(p);
  int man_on[64];
  for (int s = 0; s < 64; s++) man_on[s] = -1;
  for (int i = 0; i < p.count; i++)
    if (p.square[i] >= 0) man_on[p.square[i]] = i;
  Squares own = 0;
  for (int i = 0; i < p.count; i++)
    if (p.square[i] >= 0 && p.men[i].colour == p.to_move) own |= Bit(p.square[i]);
  int n = 0;
  // Each candidate is played and kept only if the mover's own king is not attacked afterwards.
  // This covers pins, checks that must be answered, and en passant, where two men leave their
  // squares at once.
  auto add = [&](int man, int to, int captured, int promote, bool ep) {
    Move m{int8_t(man), int8_t(to), int8_t(captured), int8_t(promote), ep};
    Position q = AfterMove(p, m);
    if (!SquareAttacked(q, KingOf(q, p.to_move), p.to_move ^ 1)) out[n++] = m;
  };
  for (int i = 0; i < p.count; i++) {
    const int from = p.square[i];
    if (from < 0 || p.men[i].colour != p.to_move) continue;
    if (p.men[i].kind == kP) {
      const int up = p.to_move == kWhiteMen ? 8 : -8;
      const int last = p.to_move == kWhiteMen ? 7 : 0, start = p.to_move == kWhiteMen ? 1 : 6;
      auto pawn_to = [&](int to, int captured, bool ep) {
        if ((to >> 3) == last)
          for (int k = kQ; k >= kN; k--) add(i, to, captured, k, false);
        else
          add(i, to, captured, 0, ep);
      };
      // The double step is nested here because both squares ahead have to be empty.
      if (!(occupied & Bit(from + up))) {
        pawn_to(from + up, -1, false);
        if ((from >> 3) == start && !(occupied & Bit(from + 2 * up))) add(i, from + 2 * up, -1, 0, false);
      }
      Squares targets = tables.pawn[p.to_move][from];
      while (targets) {
        int to = __builtin_ctzll(targets);
        targets &= targets - 1;
        // In en passant the captured pawn stands behind the target: white taking on d6 (43) finds
        // it on d5 (35), so its index comes from `to - up`.
        if (man_on[to] >= 0 && p.men[man_on[to]].colour != p.to_move && p.men[man_on[to]].kind != kK)
          pawn_to(to, man_on[to], false);
        else if (to == p.ep && man_on[to - up] >= 0)
          pawn_to(to, man_on[to - up], true);
      }
      continue;
    }
    Squares targets = Attacks(p.men[i].kind, p.to_move, from, occupied) & ~own;
    while (targets) {
      int to = __builtin_ctzll(targets);
      targets &= targets - 1;
      int captured = man_on[to];
      if (captured >= 0 && p.men[captured].kind == kK) continue;  // never in a legal position
      add(i, to, captured, 0, false);
    }
  }
  return n;
}

// Piece moves run the same both ways, so the empty squares attacked from `to` are the possible
// origins. Pawns need their own case. Whether the earlier position was legal is left to the
// caller.
int UnmoveSquares(const Position& p, int man_index, int8_t* from_out) {
  const Squares occupied = Occupied(p);
  const int to = p.square[man_index];
  const Man man = p.men[man_index];
  int n = 0;
  if (man.kind == kP) {
    const int back = man.colour == kWhiteMen ? -8 : 8;
    const int from = to + back;
    // An origin on the first or last rank is impossible for a pawn, so a white pawn still on its
    // second rank has no move to take back.
    if (from < 8 || from > 55 || (occupied & Bit(from))) return 0;
    from_out[n++] = int8_t(from);
    const int double_rank = man.colour == kWhiteMen ? 3 : 4;
    if ((to >> 3) == double_rank && !(occupied & Bit(from + back))) from_out[n++] = int8_t(from + back);
    return n;
  }
  Squares sources = Attacks(man.kind, man.colour, to, occupied) & ~occupied;
  while (sources) {
    from_out[n++] = int8_t(__builtin_ctzll(sources));
    sources &= sources - 1;
  }
  return n;
}

}  // namespace tbgen
