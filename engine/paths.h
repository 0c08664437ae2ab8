// The book, log and tablebase directories.
#pragma once

#include <cstddef>
#include <cstdio>

constexpr size_t kPathSize = 128;

struct Paths {
  char bookpath[kPathSize] = ".";
  char logpath[kPathSize] = ".";
  char tbpath[kPathSize] = "./TB";
};

extern Paths paths;

// True when the open stream is a regular file (not a device, a pipe or a
// directory, which would be read forever or not at all).
bool IsRegularFile(FILE* file);
// Opens a regular file for reading; otherwise prints why not ("file %s does
// not exist." or "file %s is not a regular file.") and returns null.
FILE* OpenRegularFileForReading(const char* file_name);

// The longest file name that a command may give. A longer one is refused
// whole rather than cut, since a cut name names another file.
constexpr size_t kLongestFileName = kPathSize - 1;
// True for a file name of `length` characters that a command may give;
// otherwise false, after a message that names the limit.
bool FileNameFits(size_t length);

// Copies text into a path buffer, cut to fit.
void SetPath(char (&path)[kPathSize], const char* text);
