// The main loop and the flow of a game.
#pragma once

// Records the per-game settings (at start-up) or starts the next game.
void ResetForNextGame(int at_startup);
// Reads and runs lines until the program ends; never returns.
[[noreturn]] void MainLoop();
