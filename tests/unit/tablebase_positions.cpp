/*
 * Turns a catalog row's name into a list of men, and a parallel array of squares into the inputs
 * of the index functions and the rule code. MenOfRow comes first, since its RowMen fixes the order
 * in which `squares` is read. RandomPosition redraws until Legal accepts the squares, then may
 * pick a target from EnPassantTargets.
 */
#include "tablebase_positions.h"

#include <cstring>

namespace tbtest {

RowMen MenOfRow(int row) {
  RowMen m;
  m.row = row;
  int colour = -1;
  bool has[2] = {false, false};
  for (const char* p = TablebaseCatalog[row].name; *p; p++) {
    int kind;
    // Each 'k' opens the next side, so a name must start with one: "kpkp" gives colours 0, 0, 1,
    // 1.
    if (*p == 'k')
      colour++, kind = tbgen::kK;
    else
      kind = *p == 'q'   ? tbgen::kQ
             : *p == 'r' ? tbgen::kR
             : *p == 'b' ? tbgen::kB
             : *p == 'n' ? tbgen::kN
                         : tbgen::kP;
    if (kind == tbgen::kP) m.pawns = true, has[colour] = true;
    m.men[m.count++] = tbgen::Man{int8_t(colour), int8_t(kind)};
  }
  m.both_pawns = has[0] && has[1];
  return m;
}

uint64_t IndexOf(const RowMen& m, int side, const int* squares, int ep, int invert) {
  int32_t lists[2][16] = {};
  int used[2][7] = {};
  for (int i = 0; i < m.count; i++) {
    // Equal men fill consecutive slots in RowMen order, so exchanging their squares exchanges
    // their slots.
    int c = m.men[i].colour, k = m.men[i].kind;
    if (k == tbgen::kK)
      lists[c][kKingSlot] = squares[i];
    else
      lists[c][SlotBase(k) + used[c][k]++] = squares[i];
  }
  return TablebaseCatalog[m.row].index_function[side](lists[0], lists[1], ep, invert);
}

static tbgen::Position PositionOf(const RowMen& m, int side, const int* squares, int ep) {
  tbgen::Position p;
  p.count = m.count;
  for (int i = 0; i < m.count; i++) p.men[i] = m.men[i], p.square[i] = int8_t(squares[i]);
  p.to_move = int8_t(side);
  // 127 means no target here, while the rule code's Position gets -1.
  p.ep = int8_t(ep == 127 ? -1 : ep);
  return p;
}

bool Legal(const RowMen& m, int side, const int* squares, int ep) {
  (void)ep;
  return tbgen::IsLegal(PositionOf(m, side, squares, ep));
}

std::vector<int> EnPassantTargets(const RowMen& m, int side, const int* squares) {
  std::vector<int> targets;
  if (!m.both_pawns) return targets;
  uint64_t occupied = 0;
  for (int i = 0; i < m.count; i++) occupied |= uint64_t(1) << squares[i];
  const int other = side ^ 1;
  const int step = other == tbgen::kWhiteMen ? 8 : -8;  // the way the other side's pawns move
  for (int i = 0; i < m.count; i++) {
    if (m.men[i].colour != other || m.men[i].kind != tbgen::kP) continue;
    int s = squares[i];
    int rank = s >> 3;
    if (rank != (other == tbgen::kWhiteMen ? 3 : 4)) continue;
    // For a black pawn on e5 (36) step is -8, so passed is e6 (44) and start e7 (52); a man on
    // either rules out the double step.
    int passed = s - step, start = s - 2 * step;
    if ((occupied >> passed & 1) || (occupied >> start & 1)) continue;
    bool beside = false;
    for (int j = 0; j < m.count; j++)
      if (m.men[j].colour == side && m.men[j].kind == tbgen::kP && (squares[j] >> 3) == rank &&
          (squares[j] == s - 1 || squares[j] == s + 1) &&
          ((squares[j] & 7) - (s & 7)) * ((squares[j] & 7) - (s & 7)) == 1)
        beside = true;
    if (beside) targets.push_back(passed);
  }
  return targets;
}

// With `want_ep` both sides need pawns, or the loop never ends.
void RandomPosition(const RowMen& m, int side, std::mt19937_64& rng, int* squares, int* ep, bool want_ep) {
  for (;;) {
    for (int i = 0; i < m.count; i++) squares[i] = int(rng() % 64);
    if (!Legal(m, side, squares, 127)) continue;
    *ep = 127;
    if (want_ep) {
      std::vector<int> targets = EnPassantTargets(m, side, squares);
      if (targets.empty()) continue;
      *ep = targets[rng() % targets.size()];
    }
    return;
  }
}

// A rank flip or transposition would change the direction pawns move.
int SymmetryCount(const RowMen& m) { return m.pawns ? 2 : 8; }

// The mirrors precede the transposition: g = 5 takes b1 (1) to g1 (6), then a7 (48).
int ApplySymmetry(int g, int s) {
  if (g & 1) s ^= 7;
  if (g & 2) s ^= 56;
  if (g & 4) s = (s & 7) * 8 + (s >> 3);
  return s;
}

}  // namespace tbtest
