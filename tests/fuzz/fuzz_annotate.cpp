// Fuzzes the annotate commands: the input is a game file. Its first byte
// picks the output (text, HTML, LaTeX), the side code and the number of
// best moves; every game is replayed and its moves searched to depth 1.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/hash_tables.h"
#include "engine/settings.h"
#include "frontend/commands.h"
#include "frontend/input.h"
#include "test_support.h"

namespace {
std::string work_directory;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!freopen("/dev/null", "w", stdout)) return 0;
  AllocateTokens();
  PrepareSearchForTests();
  // Every annotation search wipes the tables: small ones (inside the
  // allocated memory) keep the runs quick.
  tables.transposition_entries = 4096;
  tables.pv_path_entries = 256;
  WipeHashTables();
  char pattern[] = "/tmp/zabrel-fuzz-annotate-XXXXXX";
  if (mkdtemp(pattern)) work_directory = pattern;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || work_directory.empty()) return 0;
  const std::string file = work_directory + "/game.pgn";
  FILE* out = fopen(file.c_str(), "w");
  if (!out) return 0;
  fwrite(data + 1, 1, size - 1, out);
  fclose(out);
  static const char* const kWords[] = {"annotate", "annotateh", "annotatet", "annotate"};
  static const char* const kColors[] = {"w", "b", "wb", "Capablanca"};
  const int nmoves = (data[0] >> 4 & 3) - 1;  // -1 .. 2
  clocks.depth_limit = 1;
  snprintf(input.command_buffer, sizeof input.command_buffer, "%s %s %s 1-999 %s 10 %d", kWords[data[0] & 3],
           file.c_str(), kColors[data[0] >> 2 & 3], data[0] & 64 ? "-1" : "0.2", nmoves);
  CommandAnnotate();
  return 0;
}
