// Time-control commands: the limits of a single search.
#include <cstdio>
#include <cstdlib>

#include "engine/print.h"
#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"
#include "frontend/settings.h"

namespace {

int SetDepthLimit(const char* usage) {
  if (input.token_count < 2) {
    printf("%s", usage);
    return kCommandDone;
  }
  clocks.depth_limit = TextToInt(input.tokens[1]);
  LevelPrint(kPrintGeneral, "search depth set to %d.\n", clocks.depth_limit);
  return kCommandDone;
}

}  // namespace

// "st <seconds>": a fixed time per move; fractions of a second count.
int CommandSt(SearchBlock*) {
  if (input.token_count < 2) {
    printf("usage:  st <time>\n");
    return kCommandDone;
  }
  double centiseconds = atof(input.tokens[1]) * 100;
  // Held to what a clock can hold; "nan" and negative texts give 0.
  if (!(centiseconds > 0)) centiseconds = 0;
  if (centiseconds > 2147483647.0) centiseconds = 2147483647.0;
  clocks.fixed_move_time = int(centiseconds);
  LevelPrint(kPrintGeneral, "search time set to %.2f.\n", clocks.fixed_move_time / 100.0);
  return kCommandDone;
}

int CommandSd(SearchBlock*) { return SetDepthLimit("usage:  sd <depth>\n"); }

int CommandDepth(SearchBlock*) { return SetDepthLimit("usage:  depth <n>\n"); }
