/*
 * Stores the shared directory paths and tests open files.
 */
#include "frontend/paths.h"

#include <sys/stat.h>

#include <cstdio>

Paths paths;

void SetPath(char (&path)[kPathSize], const char* text) { snprintf(path, kPathSize, "%s", text); }

// Asks the open descriptor, not a name; a failed fstat gives false.
bool IsRegularFile(FILE* file) {
  struct stat status;
  return fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
}
