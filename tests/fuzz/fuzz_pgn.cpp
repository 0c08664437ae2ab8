// Fuzzes the PGN reader: the input is a PGN stream. Its first byte picks the
// scan mode; every candidate is turned into a move of the game so far and
// played, as "read" and the book builder do, and each new tag section
// starts the game again.
#include <cstdint>
#include <cstdio>

#include "engine/makemove.h"
#include "engine/position.h"
#include "engine/settings.h"
#include "frontend/input.h"
#include "frontend/pgn.h"
#include "test_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // FEN tags and abandoned comments report at the console.
  if (!freopen("/dev/null", "w", stdout)) return 0;
  AllocateTokens();
  PrepareSearchForTests();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  int mode = data[0] & 1 ? kPgnSuggestions : kPgnMainLine;
  FILE* stream = fmemopen(const_cast<uint8_t*>(data + 1), size - 1, "r");
  if (!stream) return 0;
  SearchBlock* block = FreshRootBlock();
  ScanPgn(nullptr, 0);
  int plies = 0;
  for (int result; (result = ScanPgn(stream, mode)) != kPgnEnd;) {
    if (result == kPgnTagLine) {
      if (plies > 0) {
        game.start_fen[0] = 0;
        ResetToStartPosition(block);
        ClearKillersAndRepetitions();
        plies = 0;
      }
      continue;
    }
    int move = NextPgnMove(block, input.command_buffer, 0, game.wtm);
    if (move <= 0 || result == kPgnSuggestion) continue;
    PlayMoveAtRoot(block, PackedMove(move), game.wtm);
    game.wtm ^= 1;
    plies++;
  }
  ScanPgn(stream, kPgnLineNumber);
  fclose(stream);
  return 0;
}
