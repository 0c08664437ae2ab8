#include "frontend/game_flow.h"

#include "engine/threads.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"
#include "frontend/startup.h"

// Placeholder main loop: runs each line through the interpreter; the end of
// standard input ends the program.
void MainLoop() {
  for (;;) {
    if (TakeInputLine(1, input.command_buffer) < 0) ExitProgram(0);
    InterpretCommand(RootBlock());
  }
}
