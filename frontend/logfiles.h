// The numbered log and game files of each game. The game file holds one
// 10-byte record per half-move: the SAN text right-aligned in 9 columns and
// a newline, or "pass".
#pragma once

#include <cstdio>

struct LogFiles {
  FILE* log_stream = nullptr;
  FILE* game_file = nullptr;
  int log_number = 0;  // the number the next PickLogNumber hands out; 0 = scan
  char log_file_name[256] = "";
  char game_file_name[256] = "";
};

extern LogFiles log_files;

int PickLogNumber();
// Opens the log ("w") and game ("w+") files of the next number in the log
// directory; an unopenable game file is fatal.
void OpenLogAndGameFiles();
void SwitchSideWithPass();
