// Basic types of the engine: squares, sides, pieces, the packed move word,
// the position record and the per-ply irreversible state.
#pragma once

#include <cstddef>
#include <cstdint>

using Bitboard = uint64_t;
using PackedMove = uint32_t;

// The two programs differ only here: the thread maximum and the width of
// table sizes.
#if defined(ZABREL_I386)
constexpr int kThreadMax = 16;
using TableSize = uint32_t;
#else
constexpr int kThreadMax = 1024;
using TableSize = uint64_t;
#endif

constexpr int kSplitBlocksPerThread = 64;
constexpr int kMaxPly = 64;       // deepest ply the search reaches
constexpr int kPlyArray = 65;     // per-ply arrays: plies 0..64
constexpr int kStatusArray = 67;  // keys and statuses: scratch ply 65 writes 66
constexpr int kMoveBufferSize = 5120;
constexpr int kNoSquare = 64;

enum Side : int { kBlack = 0, kWhite = 1 };

enum PieceKind : int { kNone = 0, kPawn = 1, kKnight = 2, kBishop = 3, kRook = 4, kQueen = 5, kKing = 6 };

// Squares by name, a1 = 0 .. h8 = 63.
// clang-format off
enum Square : int {
  A1, B1, C1, D1, E1, F1, G1, H1,
  A2, B2, C2, D2, E2, F2, G2, H2,
  A3, B3, C3, D3, E3, F3, G3, H3,
  A4, B4, C4, D4, E4, F4, G4, H4,
  A5, B5, C5, D5, E5, F5, G5, H5,
  A6, B6, C6, D6, E6, F6, G6, H6,
  A7, B7, C7, D7, E7, F7, G7, H7,
  A8, B8, C8, D8, E8, F8, G8, H8
};
// clang-format on

constexpr int FileOf(int square) { return square & 7; }
constexpr int RankOf(int square) { return square >> 3; }
constexpr int SquareAt(int file, int rank) { return rank * 8 + file; }
constexpr int Flip(int side) { return side ^ 1; }

// PackedMove: from bits 0-5, to 6-11, piece 12-14, captured 15-17,
// promote 18-20. A captured value of 1 with an empty destination is en
// passant; a king move of two files is castling.
constexpr int MoveFrom(PackedMove m) { return m & 63; }
constexpr int MoveTo(PackedMove m) { return (m >> 6) & 63; }
constexpr int MovePiece(PackedMove m) { return (m >> 12) & 7; }
constexpr int MoveCaptured(PackedMove m) { return (m >> 15) & 7; }
constexpr int MovePromote(PackedMove m) { return (m >> 18) & 7; }
constexpr PackedMove kTacticalMask = 0x1f8000;
constexpr bool IsTactical(PackedMove m) { return (m & kTacticalMask) != 0; }
// The fields above; bits beyond them are marks the tables may carry.
constexpr PackedMove kMoveFields = 0x1fffff;
constexpr bool SameMove(PackedMove a, PackedMove b) { return (a & kMoveFields) == (b & kMoveFields); }
constexpr PackedMove PackMove(int from, int to, int piece, int captured = 0, int promote = 0) {
  return PackedMove(from) | PackedMove(to) << 6 | PackedMove(piece) << 12 | PackedMove(captured) << 15 |
         PackedMove(promote) << 18;
}

// Scores, in the view of the side to move. Being mated at ply p scores
// p - kMateValue, so a mate in n moves from the root is kMateValue - 2n.
constexpr int kMateValue = 32768;
constexpr int kMatesAtOnce = 32766;      // the move found mates
constexpr int kMatedAtRoot = -32767;     // the side to move is mated
constexpr int kMateThreshold = 32468;    // larger magnitudes are mates
constexpr int kNearMateBound = 32702;    // larger magnitudes are mates before ply 66
constexpr int kMatedSoonBound = -32753;  // lower scores are mated before ply 15

// The position part of every search block. The invariants between the sets,
// the board and the counts are kept by the make routines and re-established
// by RebuildDerivedState.
struct BoardPosition {
  Bitboard bitboards[2][7];  // [side][0] all men of the side, [1..6] by kind
  uint64_t hash_key;
  uint64_t pawn_hash_key;
  int32_t material;        // centipawns, white positive
  int32_t king_square[2];  // 64 when the side has no king
  int8_t board[64];        // +kind white, -kind black
  int8_t counts[2][7];     // [0] piece units of N, B, R, Q; [1..6] men by kind
  uint8_t heavy_units[2];  // rooks + 2 x queens
  uint8_t light_count[2];  // knights + bishops
  uint8_t TotalAllPieces;  // all men, kings and pawns included
};

// Irreversible state of one ply. castle_rights: bit 1 short, bit 2 long;
// a negative -p records that the side castled in the search at ply p.
struct PlyStatus {
  uint8_t ep_square;        // 0 = none
  int8_t castle_rights[2];  // black, white
  uint8_t halfmove_clock;
};
