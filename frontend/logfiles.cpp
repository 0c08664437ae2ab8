// Log and game file numbering and the game-file records.
#include "frontend/logfiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/paths.h"
#include "engine/print.h"
#include "engine/regular_file.h"
#include "engine/settings.h"
#include "frontend/startup.h"

LogFiles log_files;

namespace {

constexpr int kNumberLimit = 100000;  // no number beyond this is tried
constexpr long kShortLogBytes = 1300;
// The widest text a record holds.
constexpr int kRecordTextWidth = kGameRecordSize - 1;

// The records of the current game file, as the file holds them (each text
// cut to the record's width); records never written are empty.
std::vector<std::array<char, kRecordTextWidth + 1>> kept_records;
// A failed write has been reported for the current game file.
bool write_failure_reported = false;

void FileName(char* out, size_t size, const char* kind, int n) {
  snprintf(out, size, "%s/%s.%03d", paths.logpath, kind, n);
}

// Any name counts as taken, a symbolic link too (even one that points
// nowhere): the program never writes through a link.
bool FileExists(const char* kind, int n) {
  char name[256];
  FileName(name, sizeof name, kind, n);
  struct stat info;
  return lstat(name, &info) == 0;
}

bool NumberInUse(int n) { return FileExists("log", n) || FileExists("game", n); }

// Whether game file `n` is missing or records no move (at most "pass"
// words): only then may its number be taken again. A link or anything
// else that is no regular file keeps its number.
bool GameFileHoldsNoMoves(int n) {
  char name[256];
  FileName(name, sizeof name, "game", n);
  struct stat info;
  if (lstat(name, &info) != 0) return errno == ENOENT;
  FILE* file = OpenRegularFile(name, "r", nullptr, O_NOFOLLOW);
  if (!file) return false;
  bool no_moves = true;
  char word[16];
  while (no_moves && fscanf(file, "%15s", word) == 1) no_moves = strcmp(word, "pass") == 0;
  fclose(file);
  return no_moves;
}

// Holds the log open on `fd` for this program: while it runs no other
// program takes the log's number. False when another program holds it.
bool LockLog(int fd) { return flock(fd, LOCK_EX | LOCK_NB) == 0; }

// Takes log `n` of an earlier run again: a regular file (no link) that can
// be written, that no running program holds, under 1300 bytes, whose game
// file records no move. The log comes back open and locked, not yet
// emptied; null when it is not to be taken.
FILE* ClaimShortLog(int n) {
  char name[256];
  FileName(name, sizeof name, "log", n);
  // No link is followed and no pipe waited on: only a regular file opens.
  // It is not emptied before it is known to be free and short.
  FILE* file = OpenRegularFile(name, "r+", nullptr, O_NOFOLLOW);
  if (!file) return nullptr;
  // The name must still be the file locked: a log removed by the program
  // that held it (and perhaps made again) is no longer this one.
  struct stat held, named;
  bool claimed = LockLog(fileno(file)) && fstat(fileno(file), &held) == 0 && lstat(name, &named) == 0 &&
                 held.st_dev == named.st_dev && held.st_ino == named.st_ino &&
                 held.st_size < kShortLogBytes && GameFileHoldsNoMoves(n);
  if (!claimed) {
    fclose(file);
    return nullptr;
  }
  return file;
}

// The number to use; `claimed_log` receives the log of an earlier short
// run when that is taken again (null for a fresh number, or when not asked
// for: the claim is then let go at once).
int PickNumber(FILE** claimed_log) {
  if (claimed_log) *claimed_log = nullptr;
  if (log_files.log_number != 0) {
    int n = log_files.log_number;
    while (n < kNumberLimit && NumberInUse(n)) n++;
    log_files.log_number = n + 1;
    return n;
  }
  // The scan stops at the first number whose files are both missing (past
  // 300 too, so that no earlier run's files are ever overwritten).
  int n = 1;
  while (n < kNumberLimit && NumberInUse(n)) n++;
  int result = n;
  if (n > 1 && FileExists("log", n - 1)) {
    if (FILE* log = ClaimShortLog(n - 1)) {
      result = n - 1;
      if (claimed_log)
        *claimed_log = log;
      else
        fclose(log);
    }
  }
  log_files.log_number = result + 1;
  return result;
}

// Whether an open of OpenLogDirectoryFile failed because the name was
// taken meanwhile (by a file, a link or anything that is no regular
// file), so that the next number is to be tried.
bool NameTaken(int error) {
  return error == EEXIST || error == ELOOP || error == ENXIO || error == EISDIR || error == EINVAL ||
         error == EWOULDBLOCK;
}

}  // namespace

FILE* OpenLogDirectoryFile(const char* name, bool take_over, bool for_reading) {
  int flags = (for_reading ? O_RDWR : O_WRONLY) | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC |
              (take_over ? 0 : O_EXCL);
  const int fd = open(name, flags, 0666);
  if (fd < 0) return nullptr;
  // A fresh log is locked at once. Another program may have found it
  // between its creation and the lock, as a short log to take again: it
  // is then that program's.
  if (!for_reading && !LockLog(fd)) {
    close(fd);
    errno = EWOULDBLOCK;
    return nullptr;
  }
  FILE* file = StreamIfRegular(fd, for_reading ? "w+" : "w");
  // A file taken over is emptied only now that it is known to be a
  // regular file (and, for a log, held).
  if (file && take_over && ftruncate(fileno(file), 0) != 0) {
    const int error = errno;
    fclose(file);
    errno = error;
    return nullptr;
  }
  return file;
}

int PickLogNumber() { return PickNumber(nullptr); }

void OpenLogAndGameFiles() {
  int open_error = 0;
  for (;;) {
    FILE* claimed_log;
    int n = PickNumber(&claimed_log);
    FileName(log_files.log_file_name, sizeof log_files.log_file_name, "log", n);
    FileName(log_files.game_file_name, sizeof log_files.game_file_name, "game", n);
    // A fresh number is created exclusively: another run that took the
    // same number a moment ago keeps its files, and the next number is
    // tried. A short log taken again is held already.
    if (claimed_log) {
      log_files.log_stream = claimed_log;
      if (ftruncate(fileno(claimed_log), 0) != 0) {
        fclose(claimed_log);
        log_files.log_stream = nullptr;
      }
    } else {
      log_files.log_stream = OpenLogDirectoryFile(log_files.log_file_name, false, false);
      // The game file of a number whose log another program holds is that
      // program's: it is neither made nor removed here.
      if (!log_files.log_stream && NameTaken(errno) && n + 1 < kNumberLimit) continue;
    }
    log_files.game_file = OpenLogDirectoryFile(log_files.game_file_name, claimed_log != nullptr, true);
    open_error = errno;
    if (!log_files.game_file && NameTaken(open_error) && n + 1 < kNumberLimit) {
      if (log_files.log_stream) {
        remove(log_files.log_file_name);
        fclose(log_files.log_stream);
        log_files.log_stream = nullptr;
      }
      continue;
    }
    break;
  }
  ClearGameRecords();
  if (!log_files.game_file) {
    // The path and the reason: a log directory that is not there or not
    // writable is the usual cause, and the user must see which one it is.
    printf("ERROR, unable to open game history file %s (%s), exiting\n", log_files.game_file_name,
           strerror(open_error));
    fflush(stdout);
    ExitProgram(1);
  }
}

void CloseLogAndGameFiles() {
  if (log_files.log_stream) fclose(log_files.log_stream);
  if (log_files.game_file) fclose(log_files.game_file);
  log_files.log_stream = nullptr;
  log_files.game_file = nullptr;
}

void WriteGameRecord(int index, const char* text) {
  if (!log_files.game_file || index < 0) return;
  if (size_t(index) >= kept_records.size()) kept_records.resize(size_t(index) + 1, {});
  // A text wider than the record is cut so that later records keep their
  // places.
  snprintf(kept_records[size_t(index)].data(), kRecordTextWidth + 1, "%s", text);
  FILE* file = log_files.game_file;
  clearerr(file);
  bool written = fseek(file, long(kGameRecordSize) * index, SEEK_SET) == 0 &&
                 fprintf(file, "%9.9s\n", text) == kGameRecordSize && fflush(file) == 0;
  if (!written && !write_failure_reported) {
    write_failure_reported = true;
    LevelPrint(kPrintAlways, "ERROR.  unable to write game file %s (%s), the game is kept in memory only\n",
               log_files.game_file_name, strerror(errno));
  }
}

int ReadGameRecord(int index, char* word) {
  word[0] = 0;
  if (!log_files.game_file || index < 0 || size_t(index) >= kept_records.size()) return 0;
  return sscanf(kept_records[size_t(index)].data(), "%15s", word) == 1;
}

void ClearGameRecords() {
  kept_records.clear();
  write_failure_reported = false;
}

int NextGameRecordIndex() { return 2 * (game.move_number - game.record_move_offset) - game.wtm - 1; }

void SetShownMoveNumber(int number) {
  if (number < 1) number = 1;
  if (number > kMoveNumberMax) number = kMoveNumberMax;
  game.record_move_offset += number - game.move_number;
  game.move_number = number;
}

bool GameHasMovesToTakeBack() {
  int next = NextGameRecordIndex();
  char word[16];
  if (next <= 0) return false;
  return !(next == 1 && ReadGameRecord(0, word) && strcmp(word, "pass") == 0);
}

void SwitchSideWithPass() {
  int k = NextGameRecordIndex();
  char word[16];
  if (k > 0 && ReadGameRecord(k - 1, word) && strcmp(word, "pass") == 0) {
    if (game.wtm) game.move_number--;
    game.wtm = !game.wtm;
    return;
  }
  WriteGameRecord(k, "pass");
  if (!game.wtm) game.move_number++;
  game.wtm = !game.wtm;
}
