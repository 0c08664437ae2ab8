// The retrograde solver.
#include "tb_solver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace tbgen {

namespace {

int KindOfLetter(char c) {
  switch (c) {
    case 'P':
      return kP;
    case 'N':
      return kN;
    case 'B':
      return kB;
    case 'R':
      return kR;
    case 'Q':
      return kQ;
    default:
      return kK;
  }
}
const char kLetters[] = " PNBRQK";

constexpr int kTriangle[10] = {0, 1, 2, 3, 9, 10, 11, 18, 19, 27};

// The symmetry that brings white's king home: XOR with x, then perhaps the
// reflection in the a1-h8 diagonal.
struct Symmetry {
  int x = 0;
  bool transpose = false;
  int Apply(int s) const {
    s ^= x;
    return transpose ? (s & 7) * 8 + (s >> 3) : s;
  }
};

Symmetry HomeSymmetry(int white_king, bool pawns) {
  Symmetry g;
  if (pawns) {
    g.x = (white_king & 7) >= 4 ? 7 : 0;
    return g;
  }
  g.x = ((white_king & 7) >= 4 ? 7 : 0) ^ ((white_king >> 3) >= 4 ? 56 : 0);
  int k = white_king ^ g.x;
  g.transpose = (k & 7) < (k >> 3);
  return g;
}

// Index of a home king square: 0-9 (triangle) or 0-31 (files a-d).
int HomeIndex(int s, bool pawns) {
  if (pawns) return (s >> 3) * 4 + (s & 7);
  for (int i = 0; i < 10; i++)
    if (kTriangle[i] == s) return i;
  return -1;
}
int HomeSquare(int i, bool pawns) { return pawns ? (i / 4) * 8 + i % 4 : kTriangle[i]; }

struct Layout {
  const SolvedSet* set;
  int others;  // men besides white's king
  uint32_t homes;
  uint32_t StateCount() const { return 2 * homes * (1u << (6 * others)); }
  // State number of a position whose men are in the set's order, white's king at home.
  uint32_t StateOf(const Position& p) const {
    uint32_t id = uint32_t(p.to_move) * homes + uint32_t(HomeIndex(p.square[0], set->pawns));
    for (int i = 1; i <= others; i++) id = id * 64 + uint32_t(p.square[i]);
    return id;
  }
  Position PositionOf(uint32_t id) const {
    Position p;
    p.count = others + 1;
    for (int i = 0; i <= others; i++) p.men[i] = set->men[i];
    for (int i = others; i >= 1; i--) p.square[i] = int8_t(id % 64), id /= 64;
    p.square[0] = int8_t(HomeSquare(int(id % homes), set->pawns));
    p.to_move = int8_t(id / homes);
    return p;
  }
};

}  // namespace

std::string KeyOf(const Position& p) {
  std::string side[2];
  for (int c = 0; c < 2; c++) {
    std::string s;
    for (int i = 0; i < p.count; i++)
      if (p.square[i] >= 0 && p.men[i].colour == c) s += kLetters[p.men[i].kind];
    std::sort(s.begin(), s.end(), [](char a, char b) { return KindOfLetter(a) > KindOfLetter(b); });
    side[c] = s;
  }
  return side[0] + "|" + side[1];
}

const SolvedSet* Solver::Find(const std::string& key) {
  auto it = sets_.find(key);
  return it == sets_.end() ? nullptr : it->second.get();
}

// Brings the live men of p into the order of `set`, white's king at home.
static bool Arrange(const SolvedSet& set, const Position& p, Position* out) {
  Position q;
  q.count = int(set.men.size());
  bool used[kMaxMen] = {};
  for (int i = 0; i < q.count; i++) {
    q.men[i] = set.men[i];
    int found = -1;
    for (int j = 0; j < p.count && found < 0; j++)
      if (!used[j] && p.square[j] >= 0 && p.men[j].colour == set.men[i].colour &&
          p.men[j].kind == set.men[i].kind)
        found = j;
    if (found < 0) return false;
    used[found] = true;
    q.square[i] = p.square[found];
  }
  q.to_move = p.to_move;
  Symmetry g = HomeSymmetry(q.square[0], set.pawns);
  for (int i = 0; i < q.count; i++) q.square[i] = int8_t(g.Apply(q.square[i]));
  // With white's king on the diagonal the reflection keeps it at home: of
  // the two forms the smaller one stands for both.
  if (!set.pawns && (q.square[0] & 7) == (q.square[0] >> 3)) {
    int8_t t[kMaxMen];
    for (int i = 0; i < q.count; i++) t[i] = int8_t((q.square[i] & 7) * 8 + (q.square[i] >> 3));
    if (std::lexicographical_compare(t, t + q.count, q.square, q.square + q.count))
      for (int i = 0; i < q.count; i++) q.square[i] = t[i];
  }
  *out = q;
  return true;
}

int8_t Solver::ValueIn(const SolvedSet& set, const Position& p) {
  Position r;
  if (!Arrange(set, p, &r)) std::exit(3);
  Layout layout{&set, r.count - 1, set.pawns ? 32u : 10u};
  return set.value[layout.StateOf(r)];
}

int8_t Solver::ValueOf(const Position& p) {
  std::string key = KeyOf(p);
  if (key == "K|K") return kDraw;
  const SolvedSet* set = Find(key);
  Position q = p;
  if (!set) {
    // The colour swap: black's men become white's on the turned board.
    for (int i = 0; i < q.count; i++) {
      q.men[i].colour ^= 1;
      if (q.square[i] >= 0) q.square[i] ^= 56;
    }
    q.to_move ^= 1;
    set = Find(KeyOf(q));
    if (!set) {
      std::fprintf(stderr, "no solved set for %s\n", key.c_str());
      std::exit(2);
    }
  }
  Position r;
  if (!Arrange(*set, q, &r)) std::exit(3);
  Layout layout{set, r.count - 1, set->pawns ? 32u : 10u};
  return set->value[layout.StateOf(r)];
}

const SolvedSet& Solver::Solve(const std::string& key) {
  if (const SolvedSet* done = Find(key)) return *done;
  auto set = std::make_unique<SolvedSet>();
  set->key = key;
  for (int c = 0; c < 2; c++) {
    std::string part = c == 0 ? key.substr(0, key.find('|')) : key.substr(key.find('|') + 1);
    for (char ch : part) {
      set->men.push_back(Man{int8_t(c), int8_t(KindOfLetter(ch))});
      if (ch == 'P') set->pawns = true;
    }
  }
  // White's king leads the list.
  std::stable_sort(set->men.begin(), set->men.end(), [](const Man& a, const Man& b) {
    if (a.colour != b.colour) return a.colour < b.colour;
    return a.kind > b.kind;
  });
  // Solve first what captures and promotions lead to.
  for (size_t i = 0; i < set->men.size(); i++) {
    if (set->men[i].kind == kK) continue;
    Position p;
    p.count = int(set->men.size());
    for (int j = 0; j < p.count; j++) p.men[j] = set->men[j], p.square[j] = int8_t(j);
    p.square[i] = -1;
    std::string smaller = KeyOf(p);
    if (smaller != "K|K") {
      // Solved with the stronger men white's; the other order is the colour swap.
      Position swapped = p;
      for (int j = 0; j < p.count; j++) swapped.men[j].colour ^= 1;
      std::string other = KeyOf(swapped);
      if (!Find(smaller) && !Find(other)) Solve(smaller.find('|') >= other.find('|') ? smaller : other);
    }
    if (set->men[i].kind == kP)
      for (int k = kN; k <= kQ; k++) {
        Position q = p;
        q.square[i] = int8_t(i);
        q.men[i].kind = int8_t(k);
        Solve(KeyOf(q));
      }
  }
  SolvedSet* s = set.get();
  sets_[key] = std::move(set);
  Layout layout{s, int(s->men.size()) - 1, s->pawns ? 32u : 10u};
  const uint32_t states = layout.StateCount();
  s->value.assign(states, kUnknown);
  std::vector<std::vector<uint32_t>> pending(128);  // re-examined at a later depth
  std::vector<uint32_t> last, next;
  Move moves[256];

  // The value of a child position, wherever it lies.
  auto child_value = [&](const Position& child) -> int8_t {
    bool converted = child.count != int(s->men.size());
    for (int i = 0; i < child.count && !converted; i++)
      converted = child.square[i] < 0 || child.men[i].kind != s->men[i].kind;
    if (converted) return ValueOf(child);
    Position r;
    Arrange(*s, child, &r);
    return s->value[layout.StateOf(r)];
  };
  // Loss depth when every move reaches a win of the other side, else -1.
  auto loss_depth = [&](const Position& p) -> int {
    int n = LegalMoves(p, moves), worst = 0;
    for (int i = 0; i < n; i++) {
      int8_t v = child_value(AfterMove(p, moves[i]));
      if (v == kUnknown || v <= 0) return -1;
      worst = std::max(worst, int(v));
    }
    return worst + 1;
  };

  // Depth 0: illegal positions, mates and stalemates; wins and losses that
  // only conversions decide are put off to their depth.
  for (uint32_t id = 0; id < states; id++) {
    Position p = layout.PositionOf(id);
    if (!IsLegal(p)) {
      s->value[id] = kIllegal;
      continue;
    }
    int n = LegalMoves(p, moves);
    if (n == 0) {
      s->value[id] = InCheck(p) ? int8_t(-1) : kDraw;
      if (s->value[id] < 0) last.push_back(id);
      continue;
    }
    int best_win = 0, worst_loss = 0;
    bool all_converted_losses = true;
    for (int i = 0; i < n; i++) {
      Position c = AfterMove(p, moves[i]);
      if (moves[i].captured < 0 && !moves[i].promote) {
        all_converted_losses = false;
        continue;
      }
      int8_t v = ValueOf(c);
      if (v < 0) {
        int d = -v - 1 + 1;
        if (!best_win || d < best_win) best_win = d;
      }
      if (v <= 0)
        all_converted_losses = false;
      else
        worst_loss = std::max(worst_loss, int(v) + 1);
    }
    if (best_win)
      pending[best_win].push_back(id);
    else if (all_converted_losses)
      pending[worst_loss].push_back(id);
  }
  // Depth by depth: the moves taken back from the positions decided at the
  // depth before give the candidates, each checked by its moves.
  int8_t from[32];
  for (int depth = 1; depth < 127; depth++) {
    next.clear();
    auto decide = [&](uint32_t id) {
      if (s->value[id] != kUnknown) return;
      Position p = layout.PositionOf(id);
      if (depth & 1) {
        int n = LegalMoves(p, moves);
        for (int i = 0; i < n; i++) {
          int8_t v = child_value(AfterMove(p, moves[i]));
          if (v < 0 && v != kIllegal && -v - 1 == depth - 1) {
            s->value[id] = int8_t(depth);
            next.push_back(id);
            return;
          }
        }
      } else {
        int d = loss_depth(p);
        if (d == depth) {
          s->value[id] = int8_t(-depth - 1);
          next.push_back(id);
        } else if (d > depth && d < 127) {
          pending[d].push_back(id);
        }
      }
    };
    for (uint32_t id : pending[depth]) decide(id);
    for (uint32_t id : last) {
      Position p = layout.PositionOf(id);
      const int mover = p.to_move ^ 1;  // the side that made the last move
      for (int i = 0; i < p.count; i++) {
        if (p.men[i].colour != mover) continue;
        int n = UnmoveSquares(p, i, from);
        for (int j = 0; j < n; j++) {
          Position q = p;
          q.square[i] = from[j];
          q.to_move = int8_t(mover);
          q.ep = -1;
          Position r;
          Arrange(*s, q, &r);
          uint32_t qid = layout.StateOf(r);
          if (s->value[qid] == kUnknown) decide(qid);
        }
      }
    }
    if (next.empty() && depth > 2) {
      bool more = false;
      for (int d = depth + 1; d < 128 && !more; d++) more = !pending[d].empty();
      if (!more) break;
    }
    std::swap(last, next);
  }
  for (int8_t& v : s->value)
    if (v == kUnknown) v = kDraw;
  return *s;
}

}  // namespace tbgen
