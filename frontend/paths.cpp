#include "frontend/paths.h"

#include <cstdio>

Paths paths;

void SetPath(char (&path)[kPathSize], const char* text) { snprintf(path, kPathSize, "%s", text); }
