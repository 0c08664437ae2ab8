// Runs the built zabrel program as a user or an interface would: given
// standard input text, arguments and environment, in a working directory;
// returns what it printed and its exit status.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct ProgramRun {
  std::string output;  // standard output and standard error, interleaved
  int exit_status = -1;
  bool timed_out = false;
};

struct ProgramOptions {
  std::vector<std::string> arguments;
  std::vector<std::pair<std::string, std::string>> environment;  // added or replaced
  std::string working_directory;  // empty: a fresh temporary directory
  int timeout_seconds = 60;
};

ProgramRun RunZabrel(const std::string& standard_input, const ProgramOptions& options = {});

// A fresh empty directory under the system's temporary folder.
std::string MakeTemporaryDirectory();
std::string ReadFileText(const std::string& path);
void WriteFileText(const std::string& path, const std::string& text);
