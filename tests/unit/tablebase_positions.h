// Positions of a catalog row for the tablebase tests: the row's men in the
// order of its name (the first side white), the lists the index functions
// take, the symmetries the index scheme folds, and legality by the table
// generator's own rules.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "tablebase/catalog.h"
#include "tests/tbgen/tb_rules.h"

namespace tbtest {

struct RowMen {
  int row = 0;
  int count = 0;
  bool pawns = false, both_pawns = false;
  tbgen::Man men[tbgen::kMaxMen];
};
RowMen MenOfRow(int row);

// The index of a position of the row's men (squares in the order of
// RowMen), with the side to move of table side `side`.
uint64_t IndexOf(const RowMen& m, int side, const int* squares, int ep, int invert = 0);
bool Legal(const RowMen& m, int side, const int* squares, int ep);
// En-passant targets the engine would set: a pawn of the side not to move
// that may have just made its double step, with a pawn of the side to move
// beside it.
std::vector<int> EnPassantTargets(const RowMen& m, int side, const int* squares);
// A random legal position (and en-passant target, or 127 for none).
void RandomPosition(const RowMen& m, int side, std::mt19937_64& rng, int* squares, int* ep, bool want_ep);

// The symmetries of the scheme: 8 for tables without pawns, the file mirror
// for tables with pawns.
int SymmetryCount(const RowMen& m);
int ApplySymmetry(int g, int square);

}  // namespace tbtest
