// Position set-up from FEN fields or the start position, the rebuild of the
// derived fields from the board, and the legality test of a set-up.
#include <cstdio>
#include <cstring>

#include "engine/attacks.h"
#include "engine/bitboards.h"
#include "engine/display.h"
#include "engine/hooks.h"
#include "engine/keys.h"
#include "engine/makemove.h"
#include "engine/position.h"
#include "engine/print.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "engine/thread_pool.h"

namespace {

constexpr char kPlacementAlphabet[] = "kqrbnp*PNBRQK*12345678/";
constexpr int kScratchPly = 65;

// The normal initial position with white to move and all castling rights.
void PlaceInitialPosition(SearchBlock* block) {
  static constexpr int8_t kBackRank[8] = {kRook, kKnight, kBishop, kQueen, kKing, kBishop, kKnight, kRook};
  int8_t* board = block->position.board;
  memset(board, 0, 64);
  for (int file = 0; file < 8; file++) {
    board[SquareAt(file, 0)] = kBackRank[file];
    board[SquareAt(file, 1)] = kPawn;
    board[SquareAt(file, 6)] = -kPawn;
    board[SquareAt(file, 7)] = int8_t(-kBackRank[file]);
  }
  block->repetition_count[0] = block->repetition_count[1] = 0;
  game.wtm = 1;
  block->ply_status[0] = PlyStatus{0, {3, 3}, 0};
  RebuildDerivedState(block);
}

// Reads the placement field into `board`; 1 when it is malformed.
int ReadPlacement(const char* text, int8_t board[64]) {
  int square = 56, on_rank = 0, rank = 0;
  for (const char* c = text; *c; c++) {
    const char* found = strchr(kPlacementAlphabet, *c);
    if (!found) break;
    int index = int(found - kPlacementAlphabet);
    if (*c == '/') {
      on_rank = 0;
      if (rank == 7) break;
      rank++;
      square = 56 - 8 * rank;
    } else if (index < 14) {
      if (++on_rank > 8) {
        printf("more than 8 squares on one rank\n");
        return 1;
      }
      board[square++] = int8_t(index - 6);
    } else {
      int skip = index - 13;
      on_rank += skip;
      if (on_rank > 8) {
        printf("more than 8 squares on one rank\n");
        return 1;
      }
      square += skip;
    }
  }
  return 0;
}

// The en-passant square must lie just behind a pawn of the side not to
// move that has just advanced two squares: on the sixth rank with white to
// move, the third with black to move, with the square itself and the one the
// pawn came from empty.
bool EnPassantSquareFits(const int8_t board[64], int ep, int wtm) {
  if (wtm && RankOf(ep) == 5) return board[ep - 8] == -kPawn && board[ep] == 0 && board[ep + 8] == 0;
  if (!wtm && RankOf(ep) == 2) return board[ep + 8] == kPawn && board[ep] == 0 && board[ep - 8] == 0;
  return false;
}

// A castling right needs its king and its rook on their home squares.
bool CastlingRightsFit(const int8_t board[64], const int8_t rights[2]) {
  struct Need {
    int side, bit, king, rook;
  };
  static constexpr Need kNeeds[4] = {{1, 2, E1, A1}, {1, 1, E1, H1}, {0, 2, E8, A8}, {0, 1, E8, H8}};
  for (const Need& n : kNeeds) {
    if (!(rights[n.side] & n.bit)) continue;
    int sign = n.side ? 1 : -1;
    if (board[n.rook] != sign * kRook || board[n.king] != sign * kKing) return false;
  }
  return true;
}

// An interface takes a line that begins with '#' as a comment.
const char* WarningPrefix() { return settings.xboard_mode ? "# " : ""; }

// Clears every right of `rights` whose king or rook is not at home.
void DropUnbackedCastlingRights(const int8_t board[64], int8_t rights[2]) {
  for (int side = 0; side < 2; side++) {
    if (rights[side] <= 0) continue;  // none, or a castling made in a search
    for (int bit = 1; bit <= 2; bit++) {
      int8_t alone[2] = {0, 0};
      alone[side] = int8_t(bit);
      if ((rights[side] & bit) && !CastlingRightsFit(board, alone))
        rights[side] = int8_t(rights[side] & ~bit);
    }
  }
}

// Keeps the en-passant square only when some capture onto it is legal, so
// that every en-passant capture the generators offer can be played.
void DropUnplayableEnPassant(SearchBlock* block) {
  BoardPosition& p = block->position;
  const int side = game.wtm, ep = block->ply_status[0].ep_square;
  if (!ep) return;
  block->ply_status[kScratchPly] = block->ply_status[0];
  for (Bitboard capturers = pawn_attacks[side ^ 1][ep] & p.bitboards[side][kPawn]; capturers;) {
    int from = PopLowestBit(capturers);
    PackedMove capture = PackMove(from, ep, kPawn, kPawn);
    PlayMoveAtPly(block, kScratchPly, capture, side);
    int legal = !SquareUnderFire(&p, p.king_square[side], side ^ 1);
    TakeBackMove(block, kScratchPly, capture, side);
    if (legal) return;
  }
  block->ply_status[0].ep_square = 0;
  RebuildDerivedState(block);
}

}  // namespace

PositionSnapshot TakePositionSnapshot(const SearchBlock* block) {
  return {block->position,
          block->ply_status[0],
          {block->repetition_count[0], block->repetition_count[1]},
          game.wtm};
}

void RestorePositionSnapshot(SearchBlock* block, const PositionSnapshot& snapshot) {
  block->position = snapshot.position;
  block->ply_status[0] = snapshot.status;
  block->repetition_count[0] = snapshot.repetition_count[0];
  block->repetition_count[1] = snapshot.repetition_count[1];
  game.wtm = snapshot.wtm;
}

int ParseFen(SearchBlock* block, int field_count, const char* const fields[], int from_start_fen,
             SetUpRefusal on_refusal) {
  const PositionSnapshot before = TakePositionSnapshot(block);
  int error = 0;
  int8_t board[64] = {};
  const char* placement = field_count > 0 && fields[0] ? fields[0] : "";
  error |= ReadPlacement(placement, board);

  // Side to move; a bare placement means white to move.
  int wtm = 1;
  if (field_count > 1 && fields[1]) {
    if (fields[1][0] == 'w') {
      wtm = 1;
    } else if (fields[1][0] == 'b') {
      wtm = 0;
    } else {
      printf("side to move is bad\n");
      error = 1;
      wtm = 0;
    }
  }

  int8_t rights[2] = {0, 0};
  if (field_count > 2 && fields[2] && fields[2][0] && strcmp(fields[2], "-") != 0) {
    for (const char* c = fields[2]; *c; c++) {
      switch (*c) {
        // clang-format off
        case 'K': rights[1] |= 1; break;
        case 'Q': rights[1] |= 2; break;
        case 'k': rights[0] |= 1; break;
        case 'q': rights[0] |= 2; break;
        // clang-format on
        default:
          if (fields[2][0] != '-') {
            printf("castling status is bad.\n");
            error = 1;
          }
          break;
      }
    }
  }

  int ep = 0;
  if (field_count > 3 && fields[3] && fields[3][0] && strcmp(fields[3], "-") != 0) {
    const char* e = fields[3];
    if (e[0] == '-') {
      ep = 0;
    } else if (e[0] >= 'a' && e[0] <= 'h' && e[1] >= '1' && e[1] <= '8') {
      ep = (e[0] - 'a') + 8 * (e[1] - '1');
    } else {
      printf("enpassant status is bad.\n");
      error = 1;
    }
  }

  // Interfaces and other programs send castling rights and en-passant
  // squares that the board cannot back (a right whose king or rook has
  // left home, a square no double step can have passed): refusing the whole
  // position would leave the program on another one than its peer, so such
  // state is dropped with a warning and the rest is set up.
  memcpy(block->position.board, board, 64);
  if (ep && !EnPassantSquareFits(board, ep, wtm)) {
    printf("%swarning: en-passant square %c%c does not match board position, dropped\n", WarningPrefix(),
           'a' + FileOf(ep), '1' + RankOf(ep));
    ep = 0;
  }
  if (!CastlingRightsFit(board, rights)) {
    DropUnbackedCastlingRights(board, rights);
    printf(
        "%swarning: castling status does not match board position, the rights that do not fit are dropped\n",
        WarningPrefix());
  }
  block->ply_status[0] = PlyStatus{uint8_t(ep), {rights[0], rights[1]}, 0};
  // The square is kept only when a pawn of the side to move can capture
  // onto it.
  if (int stored = block->ply_status[0].ep_square) {
    bool capturer = false;
    for (int df = -1; df <= 1; df += 2) {
      int file = FileOf(stored) + df;
      if (file >= 0 && file < 8 && board[stored + (wtm ? -8 : 8) + df] == (wtm ? kPawn : -kPawn))
        capturer = true;
    }
    if (!capturer) block->ply_status[0].ep_square = 0;
  }

  RebuildDerivedState(block);
  game.wtm = wtm;
  int illegal = CheckPositionLegality(block);
  if (!error && !illegal) DropUnplayableEnPassant(block);

  if (error || illegal) {
    LevelPrint(kPrintAlways, "bad string = \"%s\"\n", from_start_fen ? game.start_fen : placement);
    if (on_refusal == kRefusalKeepsPosition && !from_start_fen) {
      RestorePositionSnapshot(block, before);
      LevelPrint(kPrintAlways, "Illegal position, the previous position is kept\n");
      return kSetUpRefused;
    }
    if (from_start_fen) {
      // The stored start position itself is bad: forget it.
      game.start_fen[0] = 0;
      PlaceInitialPosition(block);
    } else {
      ResetToStartPosition(block);
    }
    LevelPrint(kPrintAlways, "Illegal position, using normal initial chess position\n");
    return kSetUpRefused;
  }

  if (FILE* log = engine_hooks.log_stream()) PrintBoard(log, &block->position);
  block->repetition_count[0] = block->repetition_count[1] = 0;
  block->ply_status[0].halfmove_clock = 0;
  if (!from_start_fen) {
    search.last_mate_score = 0;
    ClearKillersAndRepetitions();
    search.best_line.pathl = 0;
    search.best_line.found_depth = 0;
    block->pv[0].pathl = 0;
    block->pv[0].found_depth = 0;
    search.own_moves_since_book = 0;
  }
  return kSetUpAccepted;
}

int ParseFenText(SearchBlock* block, const char* text, int from_start_fen) {
  char copy[256];
  snprintf(copy, sizeof copy, "%s", text ? text : "");
  const char* fields[8];
  int count = 0;
  for (char* field = strtok(copy, " ;\t\r\n"); field && count < 8; field = strtok(nullptr, " ;\t\r\n"))
    fields[count++] = field;
  return ParseFen(block, count, fields, from_start_fen);
}

void RebuildDerivedState(SearchBlock* block) {
  BoardPosition& p = block->position;
  // A board filled in by hand may not back the stored rights: a right
  // without its king and rook at home, or an en-passant square without the
  // pawn that passed it, would let the make routines move men that are not
  // there, so such state is dropped.
  PlyStatus& status0 = block->ply_status[0];
  DropUnbackedCastlingRights(p.board, status0.castle_rights);
  if (status0.ep_square && !EnPassantSquareFits(p.board, status0.ep_square, RankOf(status0.ep_square) == 5))
    status0.ep_square = 0;
  p.material = 0;
  p.hash_key = 0;
  p.pawn_hash_key = 0;
  memset(p.bitboards, 0, sizeof p.bitboards);
  for (int sq = 0; sq < 64; sq++) {
    int code = p.board[sq];
    if (code == 0) continue;
    int side = code > 0, kind = code > 0 ? code : -code;
    p.bitboards[side][kind] |= square_masks[sq];
    p.bitboards[side][0] |= square_masks[sq];
    p.hash_key ^= hash_keys[side][kind][sq];
    if (kind == kPawn) p.pawn_hash_key ^= hash_keys[side][kind][sq];
    p.material += piece_values[kind][side];
  }
  p.king_square[1] = LowestBit(p.bitboards[1][kKing]);
  p.king_square[0] = LowestBit(p.bitboards[0][kKing]);
  const PlyStatus& status = block->ply_status[0];
  if (status.ep_square) p.hash_key ^= en_passant_keys[status.ep_square];
  for (int side = 1; side >= 0; side--) {
    int rights = status.castle_rights[side] > 0 ? status.castle_rights[side] : 0;
    if (!(rights & 1)) p.hash_key ^= castle_keys[0][side];
    if (!(rights & 2)) p.hash_key ^= castle_keys[1][side];
  }
  int total = 0;
  for (int side = 0; side < 2; side++) {
    int units = 0;
    for (int kind = 1; kind <= 6; kind++) {
      p.counts[side][kind] = int8_t(CountSetBits(p.bitboards[side][kind]));
      if (kind >= kKnight && kind <= kQueen) units += p.counts[side][kind] * piece_unit_values[kind];
      total += p.counts[side][kind];
    }
    p.counts[side][0] = int8_t(units);
    p.heavy_units[side] = uint8_t(p.counts[side][kRook] + 2 * p.counts[side][kQueen]);
    p.light_count[side] = uint8_t(p.counts[side][kKnight] + p.counts[side][kBishop]);
  }
  p.TotalAllPieces = uint8_t(total);
  block->repetition_count[0] = block->repetition_count[1] = 0;
}

int CheckPositionLegality(SearchBlock* block) {
  const BoardPosition& p = block->position;
  int illegal = 0;
  for (int side = 1; side >= 0; side--) {
    const char* name = side ? "white" : "black";
    const Bitboard(&b)[7] = p.bitboards[side];
    int pawns = CountSetBits(b[kPawn]), knights = CountSetBits(b[kKnight]),
        bishops = CountSetBits(b[kBishop]);
    int rooks = CountSetBits(b[kRook]), queens = CountSetBits(b[kQueen]), kings = CountSetBits(b[kKing]);
    auto fault = [&](const char* format) {
      LevelPrint(kPrintAlways, format, name);
      illegal = 1;
    };
    if (pawns > 8) fault("illegal position, too many %s pawns\n");
    if (pawns + knights > 10) fault("illegal position, too many %s knights\n");
    if (pawns + bishops > 10) fault("illegal position, too many %s bishops\n");
    if (pawns + rooks > 10) fault("illegal position, too many %s rooks\n");
    if (pawns + queens > 10) fault("illegal position, too many %s queens\n");
    if (kings == 0) fault("illegal position, no %s king\n");
    if (kings > 1) fault("illegal position, too many %s kings\n");
    if (pawns + knights + bishops + rooks + queens > 15) fault("illegal position, too many %s pieces\n");
    if (b[kPawn] & (rank_masks[0] | rank_masks[7]))
      fault("illegal position, %s pawns on first/eighth rank(s)\n");
  }
  if (illegal) return 1;
  int mover = game.wtm;
  if (SquareUnderFire(&p, p.king_square[mover ^ 1], mover)) {
    LevelPrint(kPrintAlways, "ERROR side not on move is in check!\n");
    return 1;
  }
  return 0;
}

void BuildBoardTables() {
  BuildBitMasks();
  BuildSliderAttackTables();
  BuildRayTables();
  BuildNeighbourMasks();
  BuildKeyTables();
}

void ResetToStartPosition(SearchBlock* block) {
  if (game.start_fen[0])
    ParseFenText(block, game.start_fen, 1);
  else
    PlaceInitialPosition(block);
  for (uint64_t& key : block->knight_mobility_key) key = ~uint64_t(0);
}

void ClearKillersAndRepetitions() {
  SearchBlock* root = RootBlock();
  if (!root) return;
  for (KillerPair& pair : root->killer_moves) pair = KillerPair{0, 0};
  memset(root->repetition_keys, 0, sizeof root->repetition_keys);
}
