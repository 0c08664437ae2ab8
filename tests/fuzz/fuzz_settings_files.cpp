// Fuzzes the readers of the settings files: the bytes are the default
// personality file (read at start-up, terms only), then the help file that
// "help" pages through (with and without a topic taken from the bytes),
// then a log file read back by "log +n". The personality table is put
// back after every input.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/settings.h"
#include "engine/threads.h"
#include "eval/eval.h"
#include "eval/personality.h"
#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"
#include "frontend/logfiles.h"
#include "test_support.h"

namespace {

std::vector<int32_t> saved_terms;

void ForEachTerm(void (*visit)(int32_t* value)) {
  for (const PersonalityRow& row : personality_table) {
    if (!row.title || !row.values) continue;
    for (int i = 0; i < (row.count ? row.count : 1); i++) visit(row.values + i);
  }
}

void WriteFile(const char* name, const uint8_t* data, size_t size) {
  FILE* file = fopen(name, "wb");
  if (!file) abort();
  fwrite(data, 1, size, file);
  fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!freopen("/dev/null", "w", stdout)) return 0;
  char pattern[] = "/tmp/zabrel-fuzz-settings-XXXXXX";
  if (!mkdtemp(pattern) || chdir(pattern) != 0) abort();
  AllocateTokens();
  PrepareSearchForTests();
  ForEachTerm([](int32_t* value) { saved_terms.push_back(*value); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteFile("zabrel.zpf", data, size);
  LoadDefaultPersonality(RootBlock());
  static size_t at;
  at = 0;
  ForEachTerm([](int32_t* value) { *value = saved_terms[at++]; });
  BuildKingSafetyTable();

  // Help never waits for input under an interface.
  WriteFile("zabrel.hlp", data, size);
  settings.xboard_mode = 1;
  InterpretLine(RootBlock(), "help");
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string topic = text.substr(0, text.find_first_of(" \t\r\n;=/"));
  if (!topic.empty() && topic.find('\0') == std::string::npos)
    InterpretLine(RootBlock(), ("help " + topic.substr(0, 100)).c_str());
  settings.xboard_mode = 0;

  WriteFile("log.fuzz", data, size);
  snprintf(log_files.log_file_name, sizeof log_files.log_file_name, "log.fuzz");
  InterpretLine(RootBlock(), "log +7");
  InterpretLine(RootBlock(), "log +100000");
  return 0;
}
