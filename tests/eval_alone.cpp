// The evaluation and the tablebases on their own: a program that links
// their libraries whole with the engine's base (board, set-up, tables), but
// not the search. It links only while neither calls into the search that
// calls them, so no circle of files runs between the engine and them. It
// scores a position and its colour reversal, and asks the tablebases about
// an ending none of whose tables is registered. Exits 0 when both answer
// as they must.
#include <cstdio>
#include <memory>

#include "engine/position.h"
#include "engine/search_block.h"
#include "engine/settings.h"
#include "eval/eval.h"
#include "tablebase/probe.h"

namespace {

// The side to move after the set-up, -1 when it is refused.
int SetUp(SearchBlock* block, const char* fen) {
  if (ParseFenText(block, fen, 0) != kSetUpAccepted) return -1;
  block->ply_status[1] = block->ply_status[0];
  ForgetPawnEntry(block);
  return game.wtm;
}

}  // namespace

int main() {
  BuildBoardTables();
  BuildKingSafetyTable();
  auto owner = std::make_unique<SearchBlock>();
  SearchBlock* block = owner.get();

  // WAC.001, and the same position with the colours reversed.
  const int wtm = SetUp(block, "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - -");
  if (wtm != 1) {
    printf("WAC.001 was refused\n");
    return 1;
  }
  const int score = StaticScore(block, 1, wtm, -99999, 99999);
  const int reversed_wtm = SetUp(block, "r4rk1/ppb4p/2p3q1/2Pp4/3Pn3/1NNQBn1P/PP3PP1/2RR3K b - -");
  if (reversed_wtm != 0) {
    printf("the reversed WAC.001 was refused\n");
    return 1;
  }
  const int reversed = StaticScore(block, 1, reversed_wtm, -99999, 99999);
  if (reversed != score) {
    printf("WAC.001 scores %d, its colour reversal %d\n", score, reversed);
    return 1;
  }

  // King and rook against king, with no table registered: no answer.
  if (SetUp(block, "8/8/8/4k3/8/8/8/R3K3 w - -") != 1) {
    printf("the KRK position was refused\n");
    return 1;
  }
  int table_score = 12345;
  if (QueryTablebase(block, 1, 1, &table_score) != 0 || table_score != 12345) {
    printf("a tablebase answered with no table registered\n");
    return 1;
  }
  printf("the evaluation and the tablebases ran without the search (score %d)\n", score);
  return 0;
}
