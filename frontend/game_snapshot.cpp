// Saving and restoring the game in progress around commands that borrow it.
#include "frontend/game_snapshot.h"

#include <cstring>

#include "engine/search_state.h"
#include "frontend/logfiles.h"

// Copies the running game out of the root block and the global game, search, clock and settings
// objects into a SavedGame, and later writes it back over whatever a command left there. The two
// functions mirror each other field by field, so a field added to one needs its counterpart in the
// other. RestoreGame expects a SavedGame that SaveGame has filled.
void SaveGame(SearchBlock* root, SavedGame& saved) {
  saved.position = root->position;
  saved.status = root->ply_status[0];
  memcpy(saved.repetition_keys, root->repetition_keys, sizeof saved.repetition_keys);
  memcpy(saved.repetition_count, root->repetition_count, sizeof saved.repetition_count);
  saved.root_line = root->pv[0];
  saved.best_line = search.best_line;
  saved.last_move = search.last_move;
  saved.wtm = game.wtm;
  saved.move_number = game.move_number;
  saved.record_move_offset = game.record_move_offset;
  saved.game_over = game.game_over;
  saved.program_side = game.program_side;
  saved.ponder_move = game.ponder_move;
  memcpy(saved.start_fen, game.start_fen, kTextSize);
  memcpy(saved.game_result_text, game.game_result_text, kTextSize);
  saved.players = players;
  saved.tags = game_tags;
  // Without this, a SavedGame used a second time would keep the earlier game's moves in front of
  // the new ones.
  saved.records.clear();
  const int records = NextGameRecordIndex();
  for (int k = 0; k < records; k++) {
    char word[kTextSize];
    // The first record that cannot be read ends the copy, so the saved list has no gaps and its
    // index k stays the record number.
    if (!ReadGameRecord(k, word)) break;
    saved.records.push_back(word);
  }
  for (int side = 0; side < 2; side++) {
    saved.time_left[side] = clocks.time_left[side];
    saved.moves_to_control[side] = clocks.moves_to_control[side];
  }
  saved.swindle_on = settings.swindle_on;
  saved.depth_limit = clocks.depth_limit;
}

void RestoreGame(SearchBlock* root, const SavedGame& saved) {
  root->position = saved.position;
  // One saved status fills both plies, the same state FinishEditing leaves after an edit.
  root->ply_status[0] = root->ply_status[1] = saved.status;
  memcpy(root->repetition_keys, saved.repetition_keys, sizeof saved.repetition_keys);
  memcpy(root->repetition_count, saved.repetition_count, sizeof saved.repetition_count);
  // These keys are not saved; all ones replaces those left from the borrowed position.
  for (uint64_t& key : root->knight_mobility_key) key = ~uint64_t(0);
  root->pv[0] = saved.root_line;
  search.best_line = saved.best_line;
  search.last_move = saved.last_move;
  game.wtm = saved.wtm;
  game.move_number = saved.move_number;
  game.record_move_offset = saved.record_move_offset;
  game.game_over = saved.game_over;
  game.program_side = saved.program_side;
  game.ponder_move = saved.ponder_move;
  memcpy(game.start_fen, saved.start_fen, kTextSize);
  memcpy(game.game_result_text, saved.game_result_text, kTextSize);
  players = saved.players;
  game_tags = saved.tags;
  // Rewrites records 0 to size - 1 in place; with 12 saved, record 12 and later are not touched
  // here.
  for (size_t k = 0; k < saved.records.size(); k++) WriteGameRecord(int(k), saved.records[k].c_str());
  for (int side = 0; side < 2; side++) {
    clocks.time_left[side] = saved.time_left[side];
    clocks.moves_to_control[side] = saved.moves_to_control[side];
  }
  settings.swindle_on = saved.swindle_on;
  clocks.depth_limit = saved.depth_limit;
}
