// The "evtest" command: the evaluation of every position of a file must not
// change when the board is mirrored left to right or its colours reversed.

#include <cstdio>
#include <cstring>

#include "engine/display.h"
#include "engine/paths.h"
#include "engine/position.h"
#include "engine/print.h"
#include "engine/settings.h"
#include "eval/eval.h"
#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"

namespace {

// Token slots of the position lines, apart from the interpreter's own
// (the "flip" and "flop" commands run in between).
char token_text[kTokenSlots][kTokenSize];
char* token_slots[kTokenSlots];

void RunCommand(SearchBlock* block, const char* command) {
  snprintf(input.command_buffer, sizeof input.command_buffer, "%s", command);
  InterpretCommand(block);
}

int Evaluate(SearchBlock* block) {
  ForgetPawnEntry(block);
  return StaticScore(block, 0, game.wtm, -99999, 99999);
}

}  // namespace

void CommandEvtest(SearchBlock* block, const char* file_name) {
  FILE* file = OpenRegularFileForReading(file_name);
  if (!file) return;
  for (int i = 0; i < kTokenSlots; i++) token_slots[i] = token_text[i];

  char line[kInputBufferSize];
  while (fgets(line, sizeof line, file)) {
    line[strcspn(line, "\n")] = '\0';
    if (char* cr = strchr(line, '\r')) *cr = ' ';
    if (!strcmp(line, "end")) break;

    int count = SplitIntoTokens(line, token_slots, " ;");
    if (count == 0) continue;
    const char* id = nullptr;
    for (int i = 2; i + 1 < count; i++)
      if (!strcmp(token_slots[i], "id")) {
        id = token_slots[i + 1];
        break;
      }
    // A refused line has already been reported; measuring the start
    // position in its place would only hide that.
    if (ParseFen(block, count, token_slots, 0) == kSetUpRefused) continue;

    // Mirroring moves kings and rooks off their home squares, so the
    // rights go; the keys are rebuilt to match, since the game goes on
    // from the last position of the file.
    for (int ply = 0; ply <= 1; ply++) {
      block->ply_status[ply].castle_rights[kBlack] = 0;
      block->ply_status[ply].castle_rights[kWhite] = 0;
    }
    RebuildDerivedState(block);
    game.program_side = game.wtm;
    int wtm = game.wtm;
    int scores[4];
    scores[0] = Evaluate(block);
    RunCommand(block, "flop");
    scores[1] = Evaluate(block);
    RunCommand(block, "flip");
    scores[2] = Evaluate(block);
    RunCommand(block, "flop");
    scores[3] = Evaluate(block);

    bool equal = scores[0] == scores[1] && scores[0] == scores[2] && scores[0] == scores[3];
    if (!equal) {
      RunCommand(block, "flip");
      LevelPrint(kPrintAlways, "FEN = %s\n", line);
      PrintBoard(stdout, &block->position);
      if (id) LevelPrint(kPrintAlways, "id=%s  ", id);
      LevelPrint(kPrintAlways, "wtm=%d  score=%d  %d (flop)  %d (flip)  %d (flop)\n", wtm, scores[0],
                 scores[1], scores[2], scores[3]);
    }
  }
  fclose(file);
  SetInputStream(nullptr);
}
