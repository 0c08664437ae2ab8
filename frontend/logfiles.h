// The numbered log and game files of each game. The game file holds one
// 10-byte record per half-move: the SAN text right-aligned in 9 columns and
// a newline, or "pass". Record index of a move: 2 x move_number - wtm - 1,
// taken before the move is made, with the move number counted from the
// game's start. The records are kept in memory as well, and read from
// there: a game file that can no longer be written (a full disk) costs the
// file its copy of the game, never the game itself.
#pragma once

#include <cstdio>

#include "epd/epd_hooks.h"  // kGameRecordSize, which the EPD layer reads too

struct LogFiles {
  FILE* log_stream = nullptr;
  FILE* game_file = nullptr;
  int log_number = 0;  // the number the next PickLogNumber hands out; 0 = scan
  char log_file_name[256] = "";
  char game_file_name[256] = "";
};

extern LogFiles log_files;

// The number of the next log and game file pair. A number is handed out
// only when neither of its files exists, except that a short log (under
// 1300 bytes) left by an earlier run under the last number in use is taken
// again with its game file, when that game file records no move and no
// running program holds the log.
int PickLogNumber();
// Opens a log ("w") or, `for_reading`, a game file ("w+") of the log
// directory, never through a symbolic link and never waiting on a pipe:
// a new file is created exclusively, or with `take_over` an existing
// regular file is emptied. A log is locked (flock) for as long as it stays
// open, so that no other program takes its number. Null when that cannot
// be done (errno says why: EEXIST or ELOOP when the name is taken,
// EWOULDBLOCK when another program holds the log, EINVAL when it is no
// regular file).
FILE* OpenLogDirectoryFile(const char* name, bool take_over, bool for_reading);
// Opens the log ("w") and game ("w+") files of the next number in the log
// directory; an unopenable game file is fatal.
void OpenLogAndGameFiles();
// Closes both files of the current game (the log may already be off).
void CloseLogAndGameFiles();
// Writes `text` as record `index`, in memory and in the game file (nothing
// without a game file). The first write that fails in a game file is
// reported; the record is kept in memory all the same.
void WriteGameRecord(int index, const char* text);
// Reads the word of record `index` into `word` (at least 16 bytes);
// 0 when there is no game file or no such record.
int ReadGameRecord(int index, char* word);
// Forgets every record kept in memory: a new game file starts empty.
void ClearGameRecords();
// The side to move gives up its turn, or takes back a pass just recorded.
void SwitchSideWithPass();
// The record index of the move the side to move makes next, which is also
// the number of records the current game holds. The index counts from the
// game's start even when "mn" has changed the move number shown.
int NextGameRecordIndex();
// Shows `number` (held to 1 .. kMoveNumberMax) as the current move number;
// the game file's records keep their places.
void SetShownMoveNumber(int number);
// Whether the game holds a half-move that can be taken back: a record other
// than the "pass" that starts a game with black to move.
bool GameHasMovesToTakeBack();
