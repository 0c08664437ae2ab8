// Positions full of long-range men that the program accepts, in which the
// capture search explodes: they test that every search stops in time.
#pragma once

#include <string>
#include <vector>

inline const std::vector<std::string>& LongRangePositions() {
  static const std::vector<std::string> positions = {
      "rnbqkbnr/qqqqqqqq/8/8/8/8/QQQQQQQQ/RNBQKBNR w KQkq - 0 1",  // queens on the second ranks
      "rnbqkbnr/bbbbbbbb/8/8/8/8/BBBBBBBB/RNBQKBNR w KQkq - 0 1",  // bishops on the second ranks
      "rnbqkbnr/rrrrrrrr/8/8/8/8/RRRRRRRR/RNBQKBNR b KQkq - 0 1",  // rooks, black to move
      "rnbqkbnr/rrrrqqqq/8/8/8/8/RRRRQQQQ/RNBQKBNR w KQkq - 0 1",  // rooks and queens
      "r1bqkb1r/qqqqqqqq/8/8/8/8/QQQQQQQQ/R1BQKB1R w KQkq - 0 1",  // queens, no knights
  };
  return positions;
}
