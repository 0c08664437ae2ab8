// The calls the EPD layer makes up into the program around it: the game
// file's records, setting up a position from FEN text, keeping the game in
// progress aside while the EPD commands borrow the root block, and waiting
// for the user's <return>. The front end fills the record when the program
// starts. Until then every hook does the least it can (no game file, no
// records, no position set up, nothing kept aside, no user), which is what
// code that runs the EPD layer without the front end gets.
#pragma once

#include <cstdio>

struct SearchBlock;

// The size of one game-file record (the front end's game file keeps them).
constexpr int kGameRecordSize = 10;

// The places where the game in progress is kept aside, one for each EPD
// command that borrows the root block.
enum EpdSavedGameSlot : int { kEpdAnalysisGame = 0, kEpdRefereeGame = 1, kEpdSavedGameSlots = 2 };

struct EpdHooks {
  // The game file (log_files.game_file), and a new one to record in.
  FILE* (*game_file)();
  void (*set_game_file)(FILE* file);
  // WriteGameRecord, ReadGameRecord, ClearGameRecords, NextGameRecordIndex.
  void (*write_game_record)(int index, const char* text);
  int (*read_game_record)(int index, char* word);
  void (*clear_game_records)();
  int (*next_game_record_index)();
  // SetUpFenText: kSetUpAccepted or kSetUpRefused.
  int (*set_up_fen_text)(SearchBlock* block, const char* fen);
  // SaveGame and RestoreGame, into and out of the slot's keeping.
  void (*save_game)(SearchBlock* root, int slot);
  void (*restore_game)(SearchBlock* root, int slot);
  // ReadingStandardInput.
  bool (*reading_standard_input)();
  // TakeInputLine with a buffer of the input's own size, the line dropped.
  int (*take_input_line)(int wait);
};

extern EpdHooks epd_hooks;
