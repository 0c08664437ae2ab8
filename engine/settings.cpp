/*
 * Holds the one definition of each global that settings.h declares extern.
 */
#include "engine/settings.h"

GameState game;
Players players;
Clocks clocks;
Settings settings;
ModeFlags modes;
