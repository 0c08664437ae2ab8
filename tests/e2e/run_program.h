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
  std::string working_directory;                                 // empty: a fresh temporary directory
  int timeout_seconds = 60;
  // The most descriptors the program may hold open at once; 0 for no limit
  // of its own.
  int descriptor_limit = 0;
  // No file the program writes may grow past this many bytes (the
  // file-size limit, with the signal's default action: the program itself
  // must stand it as a full disk); 0 for none. Standard output then reaches
  // the test through a pipe.
  long long file_size_limit = 0;
  // A standard descriptor (0, 1 or 2) that the program starts without:
  // it is closed after the redirections; -1 for none.
  int closed_descriptor = -1;
};

ProgramRun RunZabrel(const std::string& standard_input, const ProgramOptions& options = {});

// A fresh empty directory under the system's temporary folder.
std::string MakeTemporaryDirectory();
std::string ReadFileText(const std::string& path);
void WriteFileText(const std::string& path, const std::string& text);

// A console game played from `script` (after "ponder off" and "sd 2", before
// "quit") in a fresh directory that also holds its log and game files, with
// the words of its game file (game.001), one per record.
struct ConsoleRun {
  ProgramRun run;
  std::string game_file;
  std::vector<std::string> records;
  bool well_formed = true;  // every record a word right-aligned in 9 columns
};
ConsoleRun Play(const std::string& script);
