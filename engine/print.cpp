// Leveled printing and text formatters.
#include "engine/print.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/hooks.h"
#include "engine/settings.h"

namespace {
// LevelPrint takes this with an exchange, so of several threads printing at once just one wipes
// the line.
std::atomic<int> progress_line_width{0};  // 0: no progress line on the screen
// The log file (by its inode) whose failed write was last said.
std::atomic<unsigned long long> log_failure_said{0};

// A log that can no longer be written (a full disk, the file-size limit)
// is said on the screen once for each log file; the messages go on there.
void ReportFailedLogWrite(FILE* log, int error) {
  struct stat info;
  // When fstat fails, ~0 stands in for the inode, so such logs count as one file.
  const unsigned long long inode = fstat(fileno(log), &info) == 0 ? info.st_ino : ~0ull;
  // The exchange tests and records in one step: two threads failing on the same log print one
  // message.
  if (log_failure_said.exchange(inode) == inode) return;
  // Plain printf, since LevelPrint would write to the failing log again.
  printf("ERROR.  unable to write the log file (%s), the log is incomplete\n", strerror(error));
  fflush(stdout);
}
}  // namespace

// A failed printf can make the width negative, which `%*s` would take as left-justified padding;
// it is kept as 0.
void NoteProgressLineShown(int width) { progress_line_width.store(width > 0 ? width : 0); }

void LevelPrint(int level, const char* format, ...) {
  va_list args;
  if (settings.display_mask & level) {
    // A masked message leaves the progress line standing. With width 40 this prints a return, 40
    // blanks and a return.
    if (int width = progress_line_width.exchange(0)) printf("\r%*s\r", width, "");
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
  }
  fflush(stdout);
  if (FILE* log = engine_hooks.log_stream()) {
    // vprintf has used up the arguments, so the log needs a fresh va_start.
    va_start(args, format);
    vfprintf(log, format, args);
    va_end(args);
    // The flush brings out a write error while errno still belongs to it.
    if (fflush(log) != 0) ReportFailedLogWrite(log, errno);
  }
}

namespace {

// The score cases shared by the padded and the short form.
struct ScoreTexts {
  const char* pawns;
  const char* plus_infinity;
  const char* minus_infinity;
  const char* mate;
  const char* minus_mate;
  const char* minus_mate_in;
  const char* mate_in;
};

// Pawn scores up to 9999.99 and two-digit mates fill seven columns, the infinities eight.
constexpr ScoreTexts kPaddedTexts = {"%7.2f",   " +infnty",  " -infnty", "   Mate",
                                     "  -Mate", " -Mat%.2d", "  Mat%.2d"};
constexpr ScoreTexts kShortTexts = {"%+.2f", "+infnty", "-infnty", "Mate", "-Mate", "-Mat%.2d", "Mat%.2d"};

void FormatScore(char* out, size_t size, int score, int wtm, const ScoreTexts& t) {
  int m = std::abs(score);
  // The text takes the view of the side with wtm 1: score -150 with wtm 0 prints as +1.50 in the
  // short form.
  int s = wtm ? score : -score;
  // The search scores a mated side ply - kMateValue, so kMateValue - 4 in the last case gives 4 /
  // 2, "Mat02" for wtm 1 and "-Mat02" for wtm 0.
  if (m < kMateThreshold)
    snprintf(out, size, t.pawns, s / 100.0);
  else if (m > kMateValue)
    snprintf(out, size, "%s", s >= 0 ? t.plus_infinity : t.minus_infinity);
  else if (score == kMatesAtOnce)
    snprintf(out, size, "%s", wtm ? t.mate : t.minus_mate);
  else if (score == kMatedAtRoot)
    snprintf(out, size, "%s", wtm ? t.minus_mate : t.mate);
  else if (score <= 0)
    snprintf(out, size, wtm ? t.minus_mate_in : t.mate_in, (kMateValue - m) / 2);
  else
    snprintf(out, size, wtm ? t.mate_in : t.minus_mate_in, (kMateValue - score) / 2);
}

}  // namespace

const char* FormatScorePadded(int score, int wtm) {
  static char text[32];
  FormatScore(text, sizeof text, score, wtm, kPaddedTexts);
  return text;
}

const char* FormatScoreShort(int score, int wtm) {
  static char text[32];
  FormatScore(text, sizeof text, score, wtm, kShortTexts);
  return text;
}

const char* FormatCentiseconds(unsigned cs) {
  static char time_text[32];
  // Below a minute hundredths are shown, above it they are dropped: 5999 gives " 59.99", 12345
  // gives "  2:03".
  if (cs < 6000)
    snprintf(time_text, sizeof time_text, "%6.2f", cs / 100.0);
  else
    snprintf(time_text, sizeof time_text, "%3u:%02u", cs / 6000, (cs / 100) % 60);
  return time_text;
}

const char* FormatCentisecondsShort(unsigned cs) {
  static char text[32];
  // The same split without padding: 550 gives "5.50".
  if (cs < 6000)
    snprintf(text, sizeof text, "%.2f", cs / 100.0);
  else
    snprintf(text, sizeof text, "%u:%02u", cs / 6000, (cs / 100) % 60);
  return text;
}

const char* FormatNodeCount(uint64_t n) {
  static char text[32];
  // Thousands are cut, millions rounded: 999999 gives "999K", 1260000 gives "1.3M".
  if (n < 1000)
    snprintf(text, sizeof text, "%d", int(n));
  else if (n >= 1000000)
    snprintf(text, sizeof text, "%.1fM", double(n) / 1000000.0);
  else
    snprintf(text, sizeof text, "%dK", int(n / 1000));
  return text;
}

const char* FormatHoursMinutesSeconds(unsigned cs) {
  static char text[32];
  // Hundredths are cut first: 366199 becomes 3661 seconds, "  1:01:01".
  unsigned seconds = cs / 100;
  snprintf(text, sizeof text, "%3u:%02u:%02u", seconds / 3600, (seconds / 60) % 60, seconds % 60);
  return text;
}

const char* FormatSize(uint64_t n, int powers_of_two) {
  static char text[32];
  unsigned long long v = n;
  // M is used just for exact millions: 2000000 gives "2M", 2500000 "2500K"; a remainder below a
  // thousand is dropped, so 1500 gives "1K".
  if (!powers_of_two) {
    if (v >= 1000000 && v % 1000000 == 0)
      snprintf(text, sizeof text, "%lluM", v / 1000000);
    else if (v >= 1000)
      snprintf(text, sizeof text, "%lluK", v / 1000);
    else
      snprintf(text, sizeof text, "%llu", v);
  } else {
    // Likewise in steps of 1024: 2097152 gives "2M", 1572864 "1536K".
    if (v < 1024)
      snprintf(text, sizeof text, "%llu", v);
    else if (v < 1048576 || v % 1048576 != 0)
      snprintf(text, sizeof text, "%lluK", v / 1024);
    else
      snprintf(text, sizeof text, "%lluM", v / 1048576);
  }
  return text;
}
