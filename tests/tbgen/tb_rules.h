// The rules of chess as the table generator and the tablebase tests need
// them, written apart from the engine's own move generator so that the
// tables they produce check the engine's index functions independently:
// positions of a few men without castling, their legality, moves and
// moves taken back.
#pragma once

#include <cstdint>

namespace tbgen {

using Squares = uint64_t;
enum { kWhiteMen = 0, kBlackMen = 1 };  // colour of a man: white moves up the board
enum { kP = 1, kN = 2, kB = 3, kR = 4, kQ = 5, kK = 6 };

constexpr int kMaxMen = 6;

struct Man {
  int8_t colour;
  int8_t kind;
};

// A position: the squares of a fixed list of men, the side to move and the
// en-passant target (-1 for none).
struct Position {
  int count = 0;
  Man men[kMaxMen] = {};
  int8_t square[kMaxMen] = {};
  int8_t to_move = kWhiteMen;
  int8_t ep = -1;
};

Squares Occupied(const Position& p);
// The squares a man of `kind` and `colour` on `from` attacks.
Squares Attacks(int kind, int colour, int from, Squares occupied);
bool SquareAttacked(const Position& p, int square, int by_colour);
int KingOf(const Position& p, int colour);
// No two men on one square, pawns on ranks 2 to 7, kings apart, and the
// side not to move not in check.
bool IsLegal(const Position& p);
bool InCheck(const Position& p);

struct Move {
  int8_t man;  // index of the moving man
  int8_t to;
  int8_t captured;  // index of the captured man, or -1
  int8_t promote;   // kind, or 0
  bool ep_capture;
};
// The legal moves of the side to move; returns their number.
int LegalMoves(const Position& p, Move* out);
// The position after a move (men keep their indexes; a captured man stays
// in the list with square -1).
Position AfterMove(const Position& p, const Move& m);

// Squares from which the man on `man_index` may have come by a move that
// neither captured nor promoted, the board otherwise as it stands.
int UnmoveSquares(const Position& p, int man_index, int8_t* from_out);

}  // namespace tbgen
