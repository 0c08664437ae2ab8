// The book, log and tablebase directories.
#pragma once

#include <cstddef>

constexpr size_t kPathSize = 128;

struct Paths {
  char bookpath[kPathSize] = ".";
  char logpath[kPathSize] = ".";
  char tbpath[kPathSize] = "./TB";
};

extern Paths paths;

// Copies text into a path buffer, cut to fit.
void SetPath(char (&path)[kPathSize], const char* text);
