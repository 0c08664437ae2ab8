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

// Copies text into a path buffer, cut to fit.
void SetPath(char (&path)[kPathSize], const char* text);
