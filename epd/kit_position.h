// The EPD Kit's own position: a plain mailbox board with its own codes, a
// legal move generator that shares nothing with the engine's (so that each
// can check the other), execute and retract with a history, and the checks
// that a position must pass before anything plays on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// Colours.
enum Colour : int { kWhite = 0, kBlack = 1 };

// Pieces: white pawn..king 0..5, black pawn..king 6..11, empty 12.
enum PieceCode : int { kWP, kWN, kWB, kWR, kWQ, kWK, kBP, kBN, kBB, kBR, kBQ, kBK, kEmpty };

// Castling bits.
enum CastleBits : int { kWhiteShort = 1, kWhiteLong = 2, kBlackShort = 4, kBlackLong = 8 };

// Move kinds.
enum MoveKind : int {
  kNormal = 0,
  kEnPassant = 1,
  kCastleShort = 2,
  kCastleLong = 3,
  kPromoteKnight = 4,
  kPromoteBishop = 5,
  kPromoteRook = 6,
  kPromoteQueen = 7
};

constexpr int kNoEnPassant = -1;

constexpr int ColourOf(int piece) { return piece < 6 ? kWhite : kBlack; }
constexpr int KindOf(int piece) { return piece % 6; }  // 0 pawn .. 5 king
constexpr int MakePiece(int colour, int kind) { return colour * 6 + kind; }

struct Move {
  uint16_t flags = 0;
  uint16_t from = 0;
  uint16_t to = 0;
  uint16_t piece = kEmpty;
  uint16_t captured = kEmpty;
  uint16_t kind = kNormal;
};

inline bool SameMove(const Move& a, const Move& b) {
  return a.from == b.from && a.to == b.to && a.kind == b.kind;
}

struct Position {
  int8_t board[64];
  int active = kWhite;
  int castling = 0;
  int ep_square = kNoEnPassant;
  int halfmove_clock = 0;
  int fullmove_number = 1;
  int king_square[2] = {-1, -1};
};

// What a move changed that retracting it must restore.
struct HistoryEntry {
  Move move;
  int castling;
  int ep_square;
  int halfmove_clock;
  int fullmove_number;
};

// The kit's current position and the moves executed since it was set.
struct Board {
  Position position;
  std::vector<HistoryEntry> history;
};

// The normal initial position.
Position InitialPosition();

// Sets the kings and drops castling bits and an en-passant square that the
// placement cannot support.
void NormalizePosition(Position* position);

// Empty when the position can be played on, else the reason (one king a
// side, no pawns on the first or last rank, at most 16 men and 8 pawns a
// side, the side not to move not in check).
std::string PositionFault(const Position& position);

// 1 when a man of `colour` attacks `square`.
int SquareAttacked(const Position& position, int square, int colour);
int InCheck(const Position& position);

// Appends every legal move of the side to move; returns the count.
int GenerateLegalMoves(const Position& position, std::vector<Move>* moves);

// Plays a legal move (no test) and records it in the history.
void ExecuteMove(Board* board, const Move& move);
// Takes back the last move of the history; 0 when there is none.
int RetractMove(Board* board);

// Plays a move on a position without history (for search-free walks).
void ApplyMove(Position* position, const Move& move);

// The number of legal move sequences `depth` plies long (1 for depth 0).
uint64_t CountLeaves(Position* position, int depth);

// Square names.
std::string SquareName(int square);
// The square of a two-character name, -1 when it is none.
int SquareFromName(const char* text);

}  // namespace kit
