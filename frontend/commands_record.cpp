// Saving the position as a command line that sets it up again.
#include <cstdio>
#include <cstring>

#include "engine/search_block.h"
#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"
#include "frontend/settings.h"

namespace {

// The position as FEN text: placement, side to move, castling rights and
// the en-passant square (no move counters).
void WritePositionText(const SearchBlock* block, char* text, size_t size) {
  static constexpr char kPieceLetters[] = "kqrbnp.PNBRQK";
  size_t used = 0;
  auto put = [&](char c) {
    if (used + 1 < size) text[used++] = c;
  };
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      int code = block->position.board[rank * 8 + file];
      if (code == 0) {
        empty++;
        continue;
      }
      if (empty) put(char('0' + empty));
      empty = 0;
      put(kPieceLetters[code + 6]);
    }
    if (empty) put(char('0' + empty));
    if (rank) put('/');
  }
  put(' ');
  put(game.wtm ? 'w' : 'b');
  put(' ');
  const PlyStatus& status = block->ply_status[0];
  int white = status.castle_rights[1] > 0 ? status.castle_rights[1] : 0;
  int black = status.castle_rights[0] > 0 ? status.castle_rights[0] : 0;
  if (white & 1) put('K');
  if (white & 2) put('Q');
  if (black & 1) put('k');
  if (black & 2) put('q');
  if (!white && !black) {
    put(' ');
    put('-');
  }
  put(' ');
  if (status.ep_square) {
    put(char('a' + (status.ep_square & 7)));
    put(char('1' + (status.ep_square >> 3)));
  } else {
    put('-');
  }
  text[used] = 0;
}

}  // namespace

// "savepos": standard output, "*" (the game's start position) or a file.
int CommandSavepos(SearchBlock* block) {
  char fen[kTextSize];
  WritePositionText(block, fen, sizeof fen);
  if (input.token_count > 1 && strcmp(input.tokens[1], "*") == 0) {
    snprintf(game.start_fen, sizeof game.start_fen, "%s", fen);
    return kCommandDone;
  }
  if (input.token_count < 2) {
    printf("setboard %s\n", fen);
    printf("FEN save complete.\n");
    fflush(stdout);
    return kCommandDone;
  }
  FILE* file = fopen(input.tokens[1], "w");
  if (!file) {
    printf("unable to open %s for write.\n", input.tokens[1]);
    fflush(stdout);
    return kCommandDone;
  }
  fprintf(file, "setboard %s\nexit\n", fen);
  fclose(file);
  printf("FEN save complete.\n");
  fflush(stdout);
  return kCommandDone;
}
