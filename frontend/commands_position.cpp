// Setting the game's position from FEN text: "setboard" and bare FEN lines.
#include <cstdio>

#include "engine/position.h"
#include "engine/print.h"
#include "engine/settings.h"
#include "frontend/commands.h"
#include "frontend/game_flow.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"

namespace {

// xboard writes the positions of some variants without the en-passant
// field ("... w - 0 1"): a number where the square belongs is the move
// clock, and the position has no en-passant square.
bool IsNumber(const char* text) {
  if (!*text) return false;
  for (; *text; text++)
    if (*text < '0' || *text > '9') return false;
  return true;
}

// Sets the position from FEN fields. A refused FEN leaves the game as it
// was: a typing mistake must not throw the current position away.
int SetPositionFromFields(SearchBlock* block, int field_count, char** fields, bool from_interface = true) {
  const char* completed[8];
  if (field_count >= 4 && field_count < 8 && IsNumber(fields[3])) {
    for (int i = 0; i < 3; i++) completed[i] = fields[i];
    completed[3] = "-";
    for (int i = 3; i < field_count; i++) completed[i + 1] = fields[i];
    fields = const_cast<char**>(completed);
    field_count++;
  }
  if (ParseFen(block, field_count, fields, 0, kRefusalKeepsPosition) == kSetUpRefused) {
    if (from_interface) RefusePositionForInterface();
    return kSetUpRefused;
  }
  game.position_refused = 0;
  // A game's FEN tag sets the position of the game being read, whose Result
  // tag may have come first; a typed position starts a game without one.
  if (from_interface) ClearGameResult();
  FinishPositionSetup(block, true);
  return kSetUpAccepted;
}

}  // namespace

// "setboard <fen>": the line is split again so that the slashes of the
// placement stay in one token.
int CommandSetboard(SearchBlock* block) {
  SplitCommandBuffer(kFenDelimiters);
  if (input.token_count < 3) {
    // An interface sent a position the program cannot hold.
    if (settings.xboard_mode) {
      RefusePositionForInterface();
      return kCommandDone;
    }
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

int SetUpFenText(SearchBlock* block, const char* fen) {
  snprintf(input.command_buffer, sizeof input.command_buffer, "setboard %s", fen);
  SplitCommandBuffer(kFenDelimiters);
  if (input.token_count < 3) return kSetUpRefused;
  return SetPositionFromFields(block, input.token_count - 1, input.tokens + 1, false);
}
