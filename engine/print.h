// Leveled printing and the small text formatters of scores, times, node
// counts and sizes. Each formatter writes into a static buffer of its own
// and returns it: use the text before calling the same formatter again.
#pragma once

#include <cstdint>

// Message levels, bits of the display mask.
enum PrintLevel : int {
  kPrintTime = 1,
  kPrintChanges = 2,
  kPrintVariation = 4,
  kPrintStats = 8,
  kPrintExtStats = 16,
  kPrintMoves = 32,
  kPrintMoveNumbers = 64,
  kPrintGeneral = 128,
  kPrintNodes = 256,
  kPrintPly1 = 512,
  kPrintAlways = 4095
};

// Prints to standard output when any bit of `level` is in the display mask,
// and always copies the message to the open log file.
void LevelPrint(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The progress line of a search ends in a carriage return and stays on the
// screen until the next message, which first wipes all `width` characters.
void NoteProgressLineShown(int width);

const char* FormatScorePadded(int score, int wtm);
const char* FormatScoreShort(int score, int wtm);
const char* FormatCentiseconds(unsigned cs);
const char* FormatCentisecondsShort(unsigned cs);
const char* FormatNodeCount(uint64_t n);
const char* FormatHoursMinutesSeconds(unsigned cs);
const char* FormatSize(uint64_t n, int powers_of_two);
