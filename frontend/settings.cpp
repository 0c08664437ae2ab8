/*
 * Defines the front end's shared state and keeps a copy of eight settings: RecordPerGameSettings
 * takes the copy from the live settings, and RestorePerGameSettings writes it back over whatever
 * was changed since.
 */
#include "frontend/settings.h"

GameState game;
Players players;
Clocks clocks;
Settings settings;
ModeFlags modes;

namespace {

PerGameSettings PerGameValues(const Settings& s) {
  // The values are matched by position, so their order must follow the fields of PerGameSettings.
  return {s.book_width,   s.kibitz_level, s.ics_channel,   s.resign_threshold,
          s.resign_moves, s.draw_moves,   s.book_learning, s.accept_draws};
}

// The defaults until start-up records the values it ends with.
PerGameSettings recorded_per_game = PerGameValues(Settings{});

}  // namespace

void RecordPerGameSettings() { recorded_per_game = PerGameValues(settings); }

void RestorePerGameSettings() {
  const PerGameSettings& r = recorded_per_game;
  settings.book_width = r.book_width;
  settings.kibitz_level = r.kibitz_level;
  settings.ics_channel = r.ics_channel;
  settings.resign_threshold = r.resign_threshold;
  settings.resign_moves = r.resign_moves;
  settings.draw_moves = r.draw_moves;
  settings.book_learning = r.book_learning;
  settings.accept_draws = r.accept_draws;
}
