// The engine settings seen from the console: the table sizes really
// change the program's memory, and the setting words report what they set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

bool Contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// The resident sizes in KiB that "!grep VmRSS /proc/$PPID/status" lines
// printed, in order (the shell's parent is the program).
std::vector<long> ResidentSizes(const std::string& output) {
  std::vector<long> sizes;
  for (size_t at = output.find("VmRSS:"); at != std::string::npos; at = output.find("VmRSS:", at + 1))
    sizes.push_back(strtol(output.c_str() + at + 6, nullptr, 10));
  return sizes;
}

TEST(TableSizes, HashReallyTakesTheMemoryAndTheSearchStillWorks) {
  ProgramRun run = RunZabrel(
      "ponder off\n"
      "!grep VmRSS /proc/$PPID/status\n"
      "hash 256M\n"
      "!grep VmRSS /proc/$PPID/status\n"
      "sd 5\n"
      "e4\n"
      "quit\n");
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_TRUE(Contains(run.output, "hash table memory = 256M bytes (16M entries).\n")) << run.output;
  std::vector<long> sizes = ResidentSizes(run.output);
  ASSERT_EQ(sizes.size(), 2u) << run.output;
  // The 256 MiB table replaces the 8 MiB default one.
  EXPECT_GE(sizes[1] - sizes[0], (256L - 8) * 1024) << run.output;
  EXPECT_TRUE(Contains(run.output, "Black(1): ")) << run.output;
}

}  // namespace
