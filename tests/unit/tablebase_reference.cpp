/*
 * Computes the index of an endgame position the long way, from the text of the shape table, for
 * comparison with other index code. ReferenceIndex gets a Formula from ReadFormula, turns the
 * board to a standard orientation and builds a mixed-radix number: a leading part that holds the
 * king pair, then one digit per unit of the other side. En-passant positions are numbered after
 * the whole regular range. A mismatch between the text and the counted squares is reported through
 * error, while a position that has no number gives ~0. Formulas, king pairs and block starts are
 * cached in guarded statics.
 */
#include "tablebase_reference.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "tablebase/catalog.h"
#include "tablebase_shape_texts.h"

namespace {

// One digit of the index: count men of one kind, coded together as a combination. The order in
// which units are placed can differ from the order of their digits.
struct Unit {
  std::string label;  // X, YY, p, ...
  int kind = 0;       // piece kind (1 pawns)
  int count = 0;
  int squares = 0;  // from the table
  int placed_rank = 0;
};

struct Formula {
  // When swap is set, only found and pawnless are filled besides it, and the index comes from side
  // 0's formula.
  bool found = false, swap = false, pawnless = false;
  std::string head;                   // M, Mp or KP
  std::vector<Unit> units;            // digit order
  // Entry 0 belongs to the head and entry i + 1 to units[i].
  std::vector<uint64_t> multipliers;  // as written, 0 where none
  bool ep = false;
  std::string ep_head;  // KP or M′
  std::vector<Unit> ep_units;
  uint64_t ep_radix = 0;
};

// Each division is exact, because r is itself a binomial after every step: for n = 44, k = 2 it
// goes 44, then 44 * 43 / 2 = 946.
uint64_t Binomial(int n, int k) {
  if (k < 0 || n < k) return 0;
  uint64_t r = 1;
  for (int i = 0; i < k; i++) r = r * uint64_t(n - i) / uint64_t(i + 1);
  return r;
}

std::vector<std::string> Split(const std::string& text, const std::string& by) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(by, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + by.size();
  }
}
std::string Trim(std::string s) {
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Piece kinds of the other side in the order its name lists them.
std::vector<int> KindsOf(const char* men) {
  std::vector<int> kinds;
  for (const char* p = men; *p && *p != 'k'; p++) {
    int k = *p == 'q' ? 5 : *p == 'r' ? 4 : *p == 'b' ? 3 : *p == 'n' ? 2 : 1;
    // A kind is listed once and pawns are left out, so "bbnp" gives {3, 2}: X then stands for the
    // bishops and Y for the knights.
    if (k > 1 && std::find(kinds.begin(), kinds.end(), k) == kinds.end()) kinds.push_back(k);
  }
  return kinds;
}

// "X: 62 squares (placed first); Y: 61 squares" -> squares and notes by label.
void ReadSquares(const std::string& text, std::map<std::string, int>* squares,
                 std::map<std::string, std::string>* notes) {
  for (std::string part : Split(text, ";")) {
    part = Trim(part);
    size_t colon = part.find(':');
    if (colon == std::string::npos) continue;
    std::string label = Trim(part.substr(0, colon));
    std::string rest = part.substr(colon + 1);
    (*squares)[label] = std::atoi(rest.c_str());
    size_t paren = rest.find('(');
    if (paren != std::string::npos) (*notes)[label] = rest.substr(paren + 1, rest.find(')') - paren - 1);
  }
}

// The letter picks the kind and the length gives the count: with kinds {3, 2}, "YY" is two men of
// kind 2. One trailing prime is cut first, by its length in bytes, so that it does not add to the
// count.
Unit MakeUnit(const std::string& label, const std::vector<int>& kinds) {
  Unit u;
  u.label = label;
  std::string base = label;
  const std::string prime = "′";
  if (base.size() > prime.size() && base.compare(base.size() - prime.size(), prime.size(), prime) == 0)
    base.resize(base.size() - prime.size());
  if (base[0] == 'p') {
    u.kind = 1;
    u.count = int(base.size());
  } else {
    int which = base[0] - 'X';
    u.kind = which < int(kinds.size()) ? kinds[which] : 0;
    u.count = int(base.size());
  }
  return u;
}

// The first shape that has this side and lists the row's name decides. If there is none, found
// stays false.
Formula ReadFormula(int row, int side) {
  Formula f;
  const char* name = TablebaseCatalog[row].name;
  const char* second = std::strchr(name + 1, 'k');
  std::vector<int> other_kinds = KindsOf(side == 0 ? second + 1 : name + 1);
  for (const ShapeText& s : kShapeTexts) {
    if (s.side != side) continue;
    bool listed = false;
    for (std::string r : Split(s.rows, ",")) listed = listed || Trim(r) == name;
    if (!listed) continue;
    f.found = true;
    f.pawnless = std::string(s.board) == "pawnless";
    std::string regular = s.regular;
    if (regular.rfind("index0(", 0) == 0) {
      f.swap = true;
      return f;
    }
    std::map<std::string, int> squares;
    std::map<std::string, std::string> notes;
    ReadSquares(s.units, &squares, &notes);
    std::vector<std::string> terms = Split(regular, " + ");
    for (size_t i = 0; i < terms.size(); i++) {
      std::vector<std::string> factors = Split(terms[i], " × ");
      std::string label = Trim(factors[0]);
      uint64_t multiplier = factors.size() > 1 ? std::stoull(factors[1]) : 0;
      if (i == 0) {
        f.head = label;
      } else {
        Unit u = MakeUnit(label, other_kinds);
        // A label missing from the squares text reads as 0 here, which the check in ReferenceIndex
        // then reports as a mismatch.
        u.squares = squares[label];
        f.units.push_back(u);
      }
      f.multipliers.push_back(multiplier);
    }
    // Placement order: natural, or as the notes say.
    for (size_t i = 0; i < f.units.size(); i++) f.units[i].placed_rank = int(i) * 2;
    // Natural ranks are 0, 2, 4, ..., which leaves an odd gap behind each unit. With X, Y, Z at 0,
    // 2, 4, the note "placed after Y" on X gives 3, between Y and Z.
    for (Unit& u : f.units) {
      std::string n = notes[u.label];
      if (n == "placed first") u.placed_rank = -1;
      if (n.rfind("placed after ", 0) == 0)
        for (const Unit& v : f.units)
          if (v.label == n.substr(13)) u.placed_rank = v.placed_rank + 1;
    }
    std::string ep = s.en_passant;
    if (!ep.empty()) {
      f.ep = true;
      size_t paren = ep.find('(');
      std::string inside = ep.substr(paren + 1, ep.rfind(')') - paren - 1);
      std::map<std::string, int> ep_squares;
      std::map<std::string, std::string> ep_notes;
      ReadSquares(inside, &ep_squares, &ep_notes);
      // ReadSquares passes over a part without a colon, so the radix is read separately. The 6
      // skips the word and the character after it.
      f.ep_radix = std::stoull(inside.substr(inside.find("radix") + 6));
      std::vector<std::string> ep_terms = Split(Trim(ep.substr(0, paren)), " + ");
      // T, the mover part, units..., t
      f.ep_head = Trim(Split(ep_terms[1], " × ")[0]);
      for (size_t i = 2; i + 1 < ep_terms.size(); i++) {
        Unit u = MakeUnit(Trim(Split(ep_terms[i], " × ")[0]), other_kinds);
        u.squares = ep_squares[u.label];
        f.ep_units.push_back(u);
      }
    }
    return f;
  }
  return f;
}

// Also true when both squares are the same, so KingPairs needs no separate test for that.
bool Touching(int a, int b) { return std::abs((a & 7) - (b & 7)) <= 1 && std::abs((a >> 3) - (b >> 3)) <= 1; }

// King pairs in number order: (K1, K2) of every valid pair.
const std::vector<std::pair<int, int>>& KingPairs(bool pawnless) {
  static std::vector<std::pair<int, int>> pairs[2];
  static std::once_flag once[2];
  std::call_once(once[pawnless], [&] {
    // K1 in the outer loop and K2 in the inner one leave the list sorted, as the binary search in
    // KingPairNumber requires.
    for (int k1 = 0; k1 < 64; k1++)
      for (int k2 = 0; k2 < 64; k2++) {
        if (Touching(k1, k2)) continue;
        int f1 = k1 & 7, r1 = k1 >> 3;
        // Without pawns K1 keeps to the triangle of files 0-3 with rank <= file. When it stands on
        // the diagonal, K2 may not be above it, since a reflection would give the same position
        // twice.
        if (pawnless && !(f1 <= 3 && r1 <= f1 && (f1 != r1 || (k2 & 7) >= (k2 >> 3)))) continue;
        if (!pawnless && f1 > 3) continue;
        pairs[pawnless].push_back({k1, k2});
      }
  });
  return pairs[pawnless];
}
// Gives -1 for touching kings and for a K1 outside the standard region, so the symmetry has to be
// applied first.
int KingPairNumber(bool pawnless, int k1, int k2) {
  const auto& pairs = KingPairs(pawnless);
  auto it = std::lower_bound(pairs.begin(), pairs.end(), std::make_pair(k1, k2));
  return it != pairs.end() && *it == std::make_pair(k1, k2) ? int(it - pairs.begin()) : -1;
}

// May a man of placement kind (0 p, 1 P, 2-5 pieces) stand on s beside the other king k?
bool Allowed(int kind, int k, int s) {
  if (s == k) return false;
  int df = std::abs((s & 7) - (k & 7)), dr = std::abs((s >> 3) - (k >> 3));
  // Pieces are kept only from squares where they would attack the king with no room for a blocker.
  // A rook next to the king is excluded, but one farther along the line is not, as a man may stand
  // between. Kind 1 is a pawn moving towards higher squares, attacking s + 7 and s + 9.
  switch (kind) {
    case 0:
      return s >= 8 && s < 56;
    case 1:
      return s >= 8 && s < 56 && !(k == s + 7 && (s & 7) != 0) && !(k == s + 9 && (s & 7) != 7);
    case 2:
      return !(df * dr == 2);
    case 3:
      return !(df == 1 && dr == 1);
    case 4:
      return !(df + dr == 1);
    default:
      return !(df <= 1 && dr <= 1);
  }
}
// With k1 = 63, k2 = 0 and a knight, 64 squares lose the two kings and the attacking squares 10
// and 17, which leaves 60.
int FreeSquares(int kind, int k1, int k2) {
  int n = 0;
  for (int s = 0; s < 64; s++) n += Allowed(kind, k2, s) && s != k1;
  return n;
}
int Rank(int kind, int k1, int k2, int square) {
  int n = 0;
  for (int s = 0; s < square; s++) n += Allowed(kind, k2, s) && s != k1;
  return n;
}

// Numbers a set of distinct values without regard to order: {5, 2} sorts to 2, 5 and gives C(2,1)
// + C(5,2) = 2 + 10 = 12. Values below n give codes below C(n, size), and an empty set gives 0.
uint64_t Combination(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  uint64_t code = 0;
  for (size_t i = 0; i < v.size(); i++) code += Binomial(v[i], int(i) + 1);
  return code;
}

// Group of (kind, squares) units, most significant first.
struct GroupUnit {
  int kind;
  std::vector<int> squares;
};
// GroupCode takes its digits and GroupKey its text in this order, so a group has to pass through
// here before either is used.
std::vector<GroupUnit> OrderGroup(std::vector<GroupUnit> g) {
  // Pairs first whatever the kinds, then higher kinds first.
  std::stable_sort(g.begin(), g.end(), [](const GroupUnit& a, const GroupUnit& b) {
    if (a.squares.size() != b.squares.size()) return a.squares.size() > b.squares.size();
    return a.kind > b.kind;
  });
  return g;
}
// Units do not take squares from each other, so a block also has room for codes in which two units
// share a square.
uint64_t GroupCount(const std::vector<GroupUnit>& g, int k1, int k2) {
  uint64_t c = 1;
  for (const GroupUnit& u : g) c *= Binomial(FreeSquares(u.kind, k1, k2), int(u.squares.size()));
  return c;
}
// The first unit is the highest digit: ranks 10 and 7, with 60 squares for the second unit, give
// 10 * 60 + 7 = 607. The result stays below GroupCount for the same kings.
uint64_t GroupCode(const std::vector<GroupUnit>& g, int k1, int k2) {
  uint64_t code = 0;
  for (const GroupUnit& u : g) {
    std::vector<int> v;
    for (int s : u.squares) v.push_back(Rank(u.kind, k1, k2, s));
    code = code * Binomial(FreeSquares(u.kind, k1, k2), int(u.squares.size())) + Combination(v);
  }
  return code;
}
std::string GroupKey(const std::vector<GroupUnit>& g, bool pawnless) {
  std::string key = pawnless ? "-" : "+";
  for (const GroupUnit& u : g) key += char('0' + u.kind) + std::to_string(u.squares.size());
  return key;
}
// Start of a king pair's block, and the total, by counting every earlier pair.
uint64_t BlockStart(const std::vector<GroupUnit>& g, bool pawnless, int kp, uint64_t* total) {
  static std::mutex lock;
  static std::map<std::string, std::vector<uint64_t>> starts;
  std::lock_guard<std::mutex> hold(lock);
  std::vector<uint64_t>& s = starts[GroupKey(g, pawnless)];
  // The vector gets one start per king pair and then the total, so it is never empty once built,
  // and s.back() is the size of the whole range.
  if (s.empty()) {
    uint64_t sum = 0;
    for (auto [k1, k2] : KingPairs(pawnless)) {
      s.push_back(sum);
      sum += GroupCount(g, k1, k2);
    }
    s.push_back(sum);
  }
  if (total) *total = s.back();
  return kp < 0 ? 0 : s[size_t(kp)];
}

struct Men {
  std::vector<std::pair<int, int>> men;  // (kind, square), the king as 6
  int king = -1;
  std::vector<int> Of(int kind) const {
    std::vector<int> v;
    for (auto [k, s] : men)
      if (k == kind) v.push_back(s);
    return v;
  }
};

// Each kind has three slots from (k - 1) * 3 on, and slot 15 holds the king. For "bbk" the two
// bishops come from slots 6 and 7.
Men Gather(const int32_t* list, const char* side_men) {
  Men m;
  int used[6] = {};
  for (const char* p = side_men; *p && *p != 'k'; p++) {
    int k = *p == 'q' ? 5 : *p == 'r' ? 4 : *p == 'b' ? 3 : *p == 'n' ? 2 : 1;
    m.men.push_back({k, list[(k - 1) * 3 + used[k]++]});
  }
  m.king = list[15];
  return m;
}

}  // namespace

uint64_t ReferenceIndex(int row, int side, const int32_t* first_list, const int32_t* second_list,
                        int ep_square, int invert, std::string* error) {
  static std::mutex lock;
  static std::map<int, Formula> formulas;
  Formula f;
  {
    // The formula is copied out and the lock released at the end of this block. The recursive call
    // below takes the same mutex, which cannot be locked twice by one thread.
    std::lock_guard<std::mutex> hold(lock);
    auto it = formulas.find(2 * row + side);
    if (it == formulas.end()) it = formulas.emplace(2 * row + side, ReadFormula(row, side)).first;
    f = it->second;
  }
  if (!f.found) {
    *error = "no shape lists this row";
    return ~uint64_t(0);
  }
  // The lists change places and so does the orientation. Side 0's men in the name are then read
  // from second_list, so this fits rows in which both sides have the same men.
  if (f.swap) return ReferenceIndex(row, 0, second_list, first_list, ep_square, 1 - invert, error);
  const char* name = TablebaseCatalog[row].name;
  const char* second_men = std::strchr(name + 1, 'k') + 1;
  Men mover = Gather(side == 0 ? first_list : second_list, side == 0 ? name + 1 : second_men);
  Men other = Gather(side == 0 ? second_list : first_list, side == 0 ? second_men : name + 1);
  // Step 1: the symmetry.
  auto apply = [&](auto&& map) {
    for (Men* m : {&mover, &other}) {
      m->king = map(m->king);
      for (auto& man : m->men) man.second = map(man.second);
    }
    // 127 means no en-passant square and must not be mapped, or the tests for it further down
    // would fail.
    if (ep_square != 127) ep_square = map(ep_square);
  };
  if (f.pawnless) {
    // Brings the mover's king to files 0-3 and ranks 0-3: from 62 (file 6, rank 7), x is 63 and
    // the king lands on 1.
    int x = ((mover.king & 7) >= 4 ? 7 : 0) ^ ((mover.king >> 3) >= 4 ? 56 : 0);
    apply([x](int s) { return s ^ x; });
    // Read after the mirroring, because the triangle test assumes a king already in that quarter.
    // A king on 25 (file 1, rank 3) lies outside the triangle and is transposed to 11.
    int a = mover.king, b = other.king;
    bool in_triangle = (a & 7) <= 3 && (a >> 3) <= (a & 7);
    if (!(in_triangle && ((a & 7) != (a >> 3) || (b & 7) >= (b >> 3))))
      apply([](int s) { return (s & 7) * 8 + (s >> 3); });
  } else {
    // Pawns have a direction, so only the files may be folded. The 56 merely undoes a board handed
    // over upside down.
    int x = ((mover.king & 7) >= 4 ? 7 : 0) ^ (invert ? 56 : 0);
    apply([x](int s) { return s ^ x; });
  }
  const int k1 = mover.king, k2 = other.king;
  std::vector<int> mover_pawns = mover.Of(1), other_pawns = other.Of(1);
  // Step 2: the mover part.
  uint64_t m_part, m_range;
  bool pawns_used = false;
  // With flip the kings and the squares are mirrored together, so that pawns moving down are
  // counted as moving up, the way Allowed expects. g is taken by value, which leaves the caller's
  // squares unchanged.
  auto group_part = [&](std::vector<GroupUnit> g, bool flip, uint64_t* range) -> uint64_t {
    int a = k1, b = k2;
    if (flip) {
      a ^= 56, b ^= 56;
      for (auto& u : g)
        for (int& s : u.squares) s ^= 56;
    }
    g = OrderGroup(g);
    int kp = KingPairNumber(f.pawnless, a, b);
    if (kp < 0) return ~uint64_t(0);
    return BlockStart(g, f.pawnless, kp, range) + GroupCode(g, a, b);
  };
  if (f.head == "M") {
    std::vector<GroupUnit> g;
    for (int k = 5; k >= 1; k--)
      if (!mover.Of(k).empty()) g.push_back({k, mover.Of(k)});
    m_part = group_part(g, side == 1 && !mover_pawns.empty(), &m_range);
  } else if (f.head == "Mp") {
    m_part = group_part({{0, other_pawns}}, true, &m_range);
    pawns_used = true;
  } else {
    // A pair number of -1 turns into ~0 and is caught by the check below. The ranges are the
    // lengths of the two king-pair lists.
    m_part = uint64_t(KingPairNumber(f.pawnless, k1, k2));
    m_range = f.pawnless ? 462 : 1806;
  }
  if (m_part == ~uint64_t(0)) return m_part;
  (void)pawns_used;
  // Step 3: the units, placed in their order, appended in digit order.
  std::vector<int> placed = {k1, k2};
  for (auto [k, s] : mover.men) placed.push_back(s);
  for (int s : other_pawns) placed.push_back(s);
  std::vector<size_t> by_placement(f.units.size());
  for (size_t i = 0; i < by_placement.size(); i++) by_placement[i] = i;
  std::stable_sort(by_placement.begin(), by_placement.end(),
                   [&](size_t a, size_t b) { return f.units[a].placed_rank < f.units[b].placed_rank; });
  std::vector<uint64_t> values(f.units.size()), radices(f.units.size());
  for (size_t i : by_placement) {
    const Unit& u = f.units[i];
    std::vector<int> squares = u.kind == 1 ? other_pawns : other.Of(u.kind);
    std::vector<int> v;
    int expected;
    // Pawns are numbered on the 48 squares of ranks 2 to 7 less the mover's pawns: with one of
    // those on 12, a pawn on 20 gets 20 - 8 - 1 = 11 out of 47.
    if (u.kind == 1) {
      for (int s : squares)
        v.push_back(s - 8 -
                    int(std::count_if(mover_pawns.begin(), mover_pawns.end(), [s](int q) { return q < s; })));
      expected = 48 - int(mover_pawns.size());
    } else {
      // Pieces skip every occupied square: with men on 1, 10 and 40, a piece on 20 gets 20 - 2 =
      // 18 out of 61.
      for (int s : squares)
        v.push_back(s - int(std::count_if(placed.begin(), placed.end(), [s](int q) { return q < s; })));
      expected = 64 - int(placed.size());
      // Added only after the whole unit is numbered, since Combination expects men of one unit not
      // to be discounted against each other.
      for (int s : squares) placed.push_back(s);
    }
    if (expected != u.squares || int(squares.size()) != u.count) {
      std::ostringstream out;
      out << "unit " << u.label << " runs over " << expected << " squares, the table says " << u.squares;
      *error = out.str();
    }
    values[i] = Combination(v);
    radices[i] = Binomial(u.squares, u.count);
  }
  uint64_t index = m_part, product = 1;
  // Values were found in placement order but are joined in digit order, so the last unit listed
  // changes fastest.
  for (size_t i = 0; i < f.units.size(); i++) index = index * radices[i] + values[i], product *= radices[i];
  // The written multipliers are the products of the radices after them.
  for (size_t i = 0; i < f.multipliers.size(); i++) {
    if (!f.multipliers[i]) continue;
    uint64_t after = 1;
    // Multiplier i belongs to term i, and units[i] is the term after it, so the product starts at
    // j = i.
    for (size_t j = i; j < f.units.size(); j++) after *= radices[j];
    if (after != f.multipliers[i]) *error = "a multiplier does not match the radices";
  }
  if (!f.ep || ep_square == 127) return index;
  // Step 4: the en-passant block.
  const uint64_t regular_range = m_range * product;
  const int e = ep_square;
  std::vector<int> mine = mover_pawns;
  std::sort(mine.begin(), mine.end());
  int code = -1, capturer = -1;
  // The pawns are sorted, so if two can capture, the one on the lower square is used. Codes 0-6
  // capture towards lower files and 7-13 towards higher ones: a side 0 pawn on 33 gives 0 for e =
  // 40 and 8 for e = 42.
  for (int c : mine) {
    if (side == 0) {
      if (e == c + 7 && (c & 7) != 0)
        code = (c & 7) - 1;
      else if (e == c + 9 && (c & 7) != 7)
        code = (c & 7) + 7;
    } else {
      if (c == e + 9 && (c & 7) != 0)
        code = (c & 7) - 1;
      else if (c == e + 7 && (c & 7) != 7)
        code = (c & 7) + 7;
    }
    if (code >= 0) {
      capturer = c;
      break;
    }
  }
  if (code < 0) return ~uint64_t(0);
  const int captured = side == 0 ? e - 8 : e + 8, behind = side == 0 ? e + 8 : e - 8;
  // These four squares lie on ranks 2 to 7 and are closed to the remaining pawns, which leaves 48
  // - 4 = 44 for them. The pawn just passed over e from behind, so both are empty.
  std::vector<int> ep_squares = {capturer, captured, e, behind};
  std::vector<int> a_values, rest_mine;
  for (int s : mine)
    if (s != capturer) {
      a_values.push_back(
          s - 8 - int(std::count_if(ep_squares.begin(), ep_squares.end(), [s](int q) { return q < s; })));
      rest_mine.push_back(s);
    }
  std::vector<int> b_values;
  bool dropped = false;
  for (int s : other_pawns) {
    if (s == captured && !dropped) {
      dropped = true;
      continue;
    }
    int below = int(std::count_if(ep_squares.begin(), ep_squares.end(), [s](int q) { return q < s; })) +
                int(std::count_if(rest_mine.begin(), rest_mine.end(), [s](int q) { return q < s; }));
    b_values.push_back(s - 8 - below);
  }
  const int m = int(a_values.size()), o = int(b_values.size());
  // The capture code is the lowest digit, then the mover's other pawns, then the other side's
  // pawns without the captured one. With one extra mover pawn and nothing else, the radix is 14 *
  // 44 = 616.
  const uint64_t t =
      uint64_t(code) + 14 * Combination(a_values) + 14 * Binomial(44, m) * Combination(b_values);
  const uint64_t term_radix = 14 * Binomial(44, m) * Binomial(44 - m, o);
  if (term_radix != f.ep_radix) *error = "the en-passant term radix does not match";
  uint64_t e_index;
  if (f.ep_head == "KP") {
    e_index = uint64_t(KingPairNumber(false, k1, k2));
  } else {
    std::vector<GroupUnit> g;
    // Stops at kind 2, because the mover's pawns are already coded in t.
    for (int k = 5; k >= 2; k--)
      if (!mover.Of(k).empty()) g.push_back({k, mover.Of(k)});
    e_index = group_part(g, false, nullptr);
  }
  // Both empty squares count as taken, since no piece can stand on them either.
  std::vector<int> ep_placed = {k1, k2, e, behind};
  for (auto [k, s] : mover.men) ep_placed.push_back(s);
  for (int s : other_pawns) ep_placed.push_back(s);
  for (const Unit& u : f.ep_units) {
    std::vector<int> squares = other.Of(u.kind), v;
    for (int s : squares)
      v.push_back(s - int(std::count_if(ep_placed.begin(), ep_placed.end(), [s](int q) { return q < s; })));
    if (64 - int(ep_placed.size()) != u.squares)
      *error = "an en-passant unit runs over other squares than the table says";
    for (int s : squares) ep_placed.push_back(s);
    e_index = e_index * Binomial(u.squares, u.count) + Combination(v);
  }
  // Adding regular_range puts each en-passant number behind the regular ones, with t as the lowest
  // digit.
  return regular_range + e_index * term_radix + t;
}
