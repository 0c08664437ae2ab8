// Fuzzes the readers of outside text: the first line is FEN text for
// ParseFenText; when the position is accepted, every further line is move
// text for ParseMoveText for the side to move, the moves found are played, and
// the position is walked by perft, written out as SAN and evaluated.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/makemove.h"
#include "engine/movegen.h"
#include "engine/movetext.h"
#include "engine/perft.h"
#include "engine/position.h"
#include "engine/settings.h"
#include "eval/eval.h"
#include "frontend/input.h"
#include "test_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The readers report every fault at the console.
  if (!freopen("/dev/null", "w", stdout)) return 0;
  AllocateTokens();
  PrepareSearchForTests();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  SearchBlock* block = FreshRootBlock();
  size_t end = text.find('\n');
  std::string fen = text.substr(0, end);
  if (SetUpFen(block, fen.c_str()) != kSetUpAccepted) return 0;

  int side = game.wtm;
  perft_total = 0;
  PerftCount(block, 1, 2, side);
  PackedMove moves[kMaxMovesPerPosition];
  block->ply_status[1] = block->ply_status[0];
  PackedMove* last = ListQuietMoves(block, 1, side, ListCaptures(block, 1, side, moves));
  for (PackedMove* m = moves; m < last; m++) MoveToSan(block, *m, 0, side);
  ForgetPawnEntry(block);
  StaticScore(block, 0, side, -99999, 99999);

  int ply = 0;
  while (end != std::string::npos && ply < 60) {
    size_t next = text.find('\n', end + 1);
    std::string line = text.substr(end + 1, next == std::string::npos ? std::string::npos : next - end - 1);
    end = next;
    PackedMove move = ParseMoveText(block, line.c_str(), ply, side, 1, 0);
    if (!move) continue;
    PlayMoveAtPly(block, ply, move, side);
    side = Flip(side);
    ply++;
  }
  return 0;
}
