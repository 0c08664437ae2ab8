// Program entry, start-up and the orderly exit.
#pragma once

#include "engine/types.h"

constexpr const char* kVersionText = "23.4 ZV";

struct StartupState {
  int initialised = 0;        // set after the second pass over the arguments
  int feature_done_sent = 0;  // "feature done=1" already sent to an interface
  int game_has_moves = 0;
  BoardPosition saved_position = {};
};

extern StartupState startup;

// Start-up in its fixed order, then the main loop; never returns.
[[noreturn]] void Main(int argc, char** argv);
void SetUpProgram();
// Points the engine's hooks at the front end's exit, input, log and book.
void InstallFrontEndHooks();
// Stops every helper thread, waits until none runs, and exits.
[[noreturn]] void ExitProgram(int status);
