// The game in progress as a whole, for commands that borrow the root block
// and the game record to replay other games ("annotate", book building,
// EPD analysis, a refused "read") and must give the game back as they
// found it: position, repetition list, side, move number, records, start
// position, tags and result, clocks' move counts, and the two search
// settings that annotation overrides.
#pragma once

#include <string>
#include <vector>

#include "engine/search_block.h"
#include "engine/settings.h"
#include "frontend/pgn.h"

struct SavedGame {
  BoardPosition position;
  PlyStatus status;
  uint64_t repetition_keys[2][128];
  int32_t repetition_count[2];
  PvRecord root_line;
  PvRecord best_line;
  PackedMove last_move;
  int wtm, move_number, record_move_offset, game_over, program_side;
  PackedMove ponder_move;
  char start_fen[kTextSize];
  char game_result_text[kTextSize];
  Players players;
  GameTagState tags;
  std::vector<std::string> records;
  int time_left[2], moves_to_control[2];
  int swindle_on, depth_limit;
};

void SaveGame(SearchBlock* root, SavedGame& saved);
// Puts the saved game back; the game file's records are rewritten from
// the saved ones.
void RestoreGame(SearchBlock* root, const SavedGame& saved);
