// Edit mode: board-editing lines (the xboard "edit" sub-protocol) change
// the root block's board; the position is rebuilt when editing ends.
#include <cstring>

#include "engine/display.h"
#include "engine/position.h"
#include "engine/print.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/logfiles.h"

namespace {

// The men of the initial position on the first rank, a1 to h1.
constexpr int kInitialBackRank[8] = {kRook, kKnight, kBishop, kQueen, kKing, kBishop, kKnight, kRook};

// The square named by the first two characters of `text`, or -1.
int ParseSquare(const char* text) {
  if (text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8') return -1;
  return SquareAt(text[0] - 'a', text[1] - '1');
}

// The kind a piece letter stands for (either case; 'x' empties), or -1.
int KindOfLetter(char letter) {
  // clang-format off
  switch (letter) {
    case 'x': case 'X': return kNone;
    case 'p': case 'P': return kPawn;
    case 'n': case 'N': return kKnight;
    case 'b': case 'B': return kBishop;
    case 'r': case 'R': return kRook;
    case 'q': case 'Q': return kQueen;
    case 'k': case 'K': return kKing;
    default: return -1;
  }
  // clang-format on
}

// Castling rights that the placement of the men allows. When the first two
// and last two ranks are full, only the initial arrangement castles;
// otherwise every king on its home square with a rook on a home corner.
void InferCastlingRights(SearchBlock* block) {
  const int8_t* board = block->position.board;
  PlyStatus& status = block->ply_status[0];
  status.castle_rights[kWhite] = status.castle_rights[kBlack] = 0;
  status.ep_square = 0;
  bool ranks_full = true;
  for (int rank : {0, 1, 6, 7})
    for (int file = 0; file < 8; file++) ranks_full &= board[SquareAt(file, rank)] != 0;
  if (ranks_full) {
    bool initial = true;
    for (int file = 0; file < 8; file++) {
      initial &= board[SquareAt(file, 0)] == kInitialBackRank[file];
      initial &= board[SquareAt(file, 7)] == -kInitialBackRank[file];
    }
    if (initial) status.castle_rights[kWhite] = status.castle_rights[kBlack] = 3;
    return;
  }
  for (int side : {kWhite, kBlack}) {
    int sign = side == kWhite ? 1 : -1;
    int home = side == kWhite ? 0 : 7;
    if (board[SquareAt(4, home)] != sign * kKing) continue;
    if (board[SquareAt(0, home)] == sign * kRook) status.castle_rights[side] |= 2;
    if (board[SquareAt(7, home)] == sign * kRook) status.castle_rights[side] |= 1;
  }
}

// Rebuilds the position from the edited board; an impossible one gives way
// to the position held before the editing, so that the game goes on.
bool FinishEditing(SearchBlock* block, const PositionSnapshot& before) {
  InferCastlingRights(block);
  RebuildDerivedState(block);
  if (CheckPositionLegality(block)) {
    RestorePositionSnapshot(block, before);
    LevelPrint(kPrintAlways, "Illegal position, the previous position is kept\n");
    return false;
  }
  if (log_files.log_stream) PrintBoard(log_files.log_stream, &block->position);
  game.move_number = 1;
  block->repetition_count[kWhite] = block->repetition_count[kBlack] = 0;
  block->ply_status[0].halfmove_clock = 0;
  block->ply_status[1] = block->ply_status[0];
  search.own_moves_since_book = 0;
  return true;
}

// Puts a man of `kind` (0 empties) for `side` on the square named by
// `square_text`.
void PlaceMan(SearchBlock* block, const char* token, const char* square_text, int kind, int side) {
  int square = ParseSquare(square_text);
  if (square < 0) {
    printf("unrecognized square %s\n", token);
    return;
  }
  block->position.board[square] = int8_t(side == kWhite ? kind : -kind);
}

}  // namespace

bool CommandEdit(SearchBlock* block) {
  const PositionSnapshot before = TakePositionSnapshot(block);
  int side = kWhite;
  char line[kInputBufferSize];
  for (;;) {
    if (ReadingStandardInput() && !settings.xboard_mode)
      printf("edit(%s): ", side == kWhite ? "white" : "black");
    fflush(stdout);
    // The end of input ends the editing as "end" does, so that the game
    // never goes on with a half-built position.
    if (TakeInputLine(1, line) < 0) break;
    input.token_count = SplitIntoTokens(line, input.tokens, kMoveDelimiters);
    if (input.token_count == 0) continue;
    const char* token = input.tokens[0];
    if (settings.xboard_mode) LevelPrint(kPrintGeneral, "edit.command:%s\n", token);
    size_t length = strlen(token);
    if (!strcmp(token, "white")) {
      side = kWhite;
    } else if (!strcmp(token, "black")) {
      side = kBlack;
    } else if (!strcmp(token, "#")) {
      memset(block->position.board, 0, sizeof block->position.board);
    } else if (!strcmp(token, "c")) {
      side = Flip(side);
    } else if (!strcmp(token, "end") || !strcmp(token, ".")) {
      break;
    } else if (!strcmp(token, "d")) {
      PrintBoard(stdout, &block->position);
    } else if (length == 3) {
      int kind = KindOfLetter(token[0]);
      if (kind >= 0) PlaceMan(block, token, token + 1, kind, side);
    } else if (length == 2) {
      PlaceMan(block, token, token, kPawn, side);
    } else {
      printf("unrecognized piece %s\n", token);
    }
  }
  return FinishEditing(block, before);
}
