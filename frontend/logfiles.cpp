// Log and game file numbering and the game-file records.
#include "frontend/logfiles.h"

#include <sys/stat.h>

#include <cstring>

#include "engine/print.h"
#include "frontend/paths.h"
#include "frontend/settings.h"
#include "frontend/startup.h"

LogFiles log_files;

namespace {

bool FileExists(const char* kind, int n) {
  char name[256];
  snprintf(name, sizeof name, "%s/%s.%03d", paths.logpath, kind, n);
  struct stat info;
  return stat(name, &info) == 0;
}

}  // namespace

// A number is handed out only when neither of its files exists, except that
// the last number of an earlier run whose log stayed short (under 1300
// bytes) is taken again, files and all.
int PickLogNumber() {
  if (log_files.log_number != 0) return log_files.log_number++;
  int n = 1;
  while (n < 300 && (FileExists("log", n) || FileExists("game", n))) n++;
  int result = n;
  if (n > 1) {
    char name[256];
    snprintf(name, sizeof name, "%s/log.%03d", paths.logpath, n - 1);
    struct stat info;
    if (stat(name, &info) == 0 && S_ISREG(info.st_mode) && info.st_size < 1300) result = n - 1;
  }
  log_files.log_number = result + 1;
  return result;
}

void OpenLogAndGameFiles() {
  int n = PickLogNumber();
  snprintf(log_files.log_file_name, sizeof log_files.log_file_name, "%s/log.%03d", paths.logpath, n);
  snprintf(log_files.game_file_name, sizeof log_files.game_file_name, "%s/game.%03d", paths.logpath, n);
  log_files.log_stream = fopen(log_files.log_file_name, "w");
  log_files.game_file = fopen(log_files.game_file_name, "w+");
  if (!log_files.game_file) {
    printf("ERROR, unable to open game history file, exiting\n");
    fflush(stdout);
    ExitProgram(1);
  }
}

void SwitchSideWithPass() {
  int k = 2 * game.move_number - game.wtm - 1;
  if (k > 0 && log_files.game_file) {
    char record[11] = "";
    fseek(log_files.game_file, 10L * (k - 1), SEEK_SET);
    if (fscanf(log_files.game_file, "%10s", record) == 1 && strcmp(record, "pass") == 0) {
      if (game.wtm) game.move_number--;
      game.wtm = !game.wtm;
      return;
    }
  }
  if (log_files.game_file) {
    fseek(log_files.game_file, 10L * k, SEEK_SET);
    fprintf(log_files.game_file, "%9s\n", "pass");
    fflush(log_files.game_file);
  }
  if (!game.wtm) game.move_number++;
  game.wtm = !game.wtm;
}
