// The main loop, for now without games: each line is run as a command. The
// end of standard input runs "end"; the end of an "input" file returns to
// standard input.
#include <cstdio>

#include "engine/print.h"
#include "engine/threads.h"
#include "frontend/game_flow.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"
#include "frontend/logfiles.h"
#include "frontend/settings.h"
#include "frontend/startup.h"

void MainLoop() {
  for (;;) {
    startup.saved_position = RootBlock()->position;
    const char* side = game.wtm ? "White" : "Black";
    if (!settings.xboard_mode) {
      printf("%s(%d): ", side, game.move_number);
      fflush(stdout);
    }
    bool from_file = !ReadingStandardInput();
    int taken = TakeInputLine(1, input.command_buffer);
    if (log_files.log_stream) {
      fprintf(log_files.log_stream, "%s(%d): %s\n", side, game.move_number, input.command_buffer);
      fflush(log_files.log_stream);
    }
    if (taken < 0) {
      if (from_file) continue;
      InterpretLine(RootBlock(), "end");
      continue;
    }
    input.command_from_stdin = input.last_line_from_stdin;
    InterpretCommand(RootBlock());
  }
}
