/*
 * Stores the shared directory paths and screens files by name length and kind before they are
 * read.
 */
#include "engine/paths.h"

#include <sys/stat.h>

#include <cstdio>

Paths paths;

// Text of 128 characters or more keeps its first 127.
void SetPath(char (&path)[kPathSize], const char* text) { snprintf(path, kPathSize, "%s", text); }

bool FileNameFits(size_t length) {
  if (length <= kLongestFileName) return true;
  printf("ERROR  file name longer than %d characters, nothing opened\n", int(kLongestFileName));
  return false;
}

bool IsRegularFile(FILE* file) {
  struct stat status;
  // Queries the open stream, not the name; a failed fstat counts as not regular.
  return fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
}

FILE* OpenRegularFileForReading(const char* file_name) {
  FILE* file = fopen(file_name, "r");
  if (!file) {
    printf("file %s does not exist.\n", file_name);
    return nullptr;
  }
  if (!IsRegularFile(file)) {
    printf("file %s is not a regular file.\n", file_name);
    fclose(file);
    return nullptr;
  }
  // The caller now owns the stream and must close it.
  return file;
}
