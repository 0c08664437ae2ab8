// Setting the game's position from FEN text: "setboard" and bare FEN lines.
#include <cstdio>

#include "engine/position.h"
#include "engine/print.h"
#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"
#include "frontend/settings.h"

namespace {

// What a refused FEN would otherwise overwrite.
struct PositionSnapshot {
  BoardPosition position;
  PlyStatus status;
  int32_t repetition_count[2];
  int wtm;
};

PositionSnapshot TakeSnapshot(const SearchBlock* block) {
  return {block->position, block->ply_status[0],
          {block->repetition_count[0], block->repetition_count[1]}, game.wtm};
}

void RestoreSnapshot(SearchBlock* block, const PositionSnapshot& snapshot) {
  block->position = snapshot.position;
  block->ply_status[0] = snapshot.status;
  block->repetition_count[0] = snapshot.repetition_count[0];
  block->repetition_count[1] = snapshot.repetition_count[1];
  game.wtm = snapshot.wtm;
}

// Sets the position from FEN fields. A refused FEN leaves the game as it
// was: a typing mistake must not throw the current position away.
void SetPositionFromFields(SearchBlock* block, int field_count, char** fields) {
  PositionSnapshot before = TakeSnapshot(block);
  if (ParseFen(block, field_count, fields, 0) == kSetUpRefused) {
    RestoreSnapshot(block, before);
    LevelPrint(kPrintAlways, "position refused, the previous position is kept\n");
    return;
  }
  FinishPositionSetup(block, true);
}

}  // namespace

// "setboard <fen>": the line is split again so that the slashes of the
// placement stay in one token.
int CommandSetboard(SearchBlock* block) {
  SplitCommandBuffer(kFenDelimiters);
  if (input.token_count < 3) {
    printf("usage:  setboard <fen>\n");
    return kCommandDone;
  }
  SetPositionFromFields(block, input.token_count - 1, input.tokens + 1);
  return kCommandDone;
}

// A line whose first token holds more than three '/' is a FEN.
int CommandFenLine(SearchBlock* block) {
  SplitCommandBuffer(kFenDelimiters);
  SetPositionFromFields(block, input.token_count, input.tokens);
  return kCommandDone;
}

