// A small retrograde solver: distance to mate for every position of a set
// of men (both kings and at most two others), with the smaller sets that
// captures and promotions lead to solved first. White's king is brought
// into a1-d1-d4 (no pawns) or onto files a-d (pawns) by the board's
// symmetries, so a table holds one entry per position up to symmetry.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tb_rules.h"

namespace tbgen {

// A solved value, from the side to move's view: kDraw, a win in d plies
// (d > 0, odd) or a loss in d plies (stored as -(d + 1); -1 = checkmated).
constexpr int8_t kDraw = 0;
constexpr int8_t kUnknown = 127;
constexpr int8_t kIllegal = -128;

struct SolvedSet {
  std::string key;       // e.g. "KQ|KR": white's men, then black's
  std::vector<Man> men;  // white's king first, then white's men, black's king, black's men
  bool pawns = false;
  std::vector<int8_t> value;
};

class Solver {
 public:
  // Solves the men named by `key` and everything they convert into.
  const SolvedSet& Solve(const std::string& key);
  // The value of any position whose men form a solved set (or the colour
  // swap of one, or two bare kings).
  int8_t ValueOf(const Position& p);
  // The value of a position of the men of `set`.
  int8_t ValueIn(const SolvedSet& set, const Position& p);

 private:
  std::map<std::string, std::unique_ptr<SolvedSet>> sets_;
  const SolvedSet* Find(const std::string& key);
};

std::string KeyOf(const Position& p);
// Distance in moves (for the table bytes) of a win or loss value.
inline int MovesOf(int8_t v) { return v > 0 ? (v + 1) / 2 : (-v - 1) / 2; }

}  // namespace tbgen
