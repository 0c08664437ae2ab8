// Runs one command line through the interpreter at the root block and
// returns what it printed on standard output.
#pragma once

#include <string>

std::string RunLine(const char* line);
inline std::string RunLine(const std::string& line) { return RunLine(line.c_str()); }
