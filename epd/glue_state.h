// State of the EPD command layer: the kit's current position with its
// history, the glue game whose tags the PGN commands use, the referee game
// of slave mode, and the tokens of the command line being run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "epd/kit_game.h"
#include "epd/kit_position.h"

struct EpdGlue {
  kit::Board kit;
  std::unique_ptr<kit::Game> glue_game;
  std::unique_ptr<kit::Game> referee_game;
  std::vector<std::string> tokens;
};

extern EpdGlue epd_glue;
