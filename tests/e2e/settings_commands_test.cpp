// The engine settings seen from the console: the table sizes really
// change the program's memory, and the setting words report what they set.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

bool Contains(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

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
  // The 256 MiB table replaces the 8 MiB default one; a few pages of other
  // memory may come and go meanwhile, so allow 8 MiB of slack.
  EXPECT_GE(sizes[1] - sizes[0], (256L - 16) * 1024) << run.output;
  EXPECT_TRUE(Contains(run.output, "Black(1): ")) << run.output;
}

}  // namespace

namespace {

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The default personality file is read at every start: it sets terms and
// can do nothing else.
TEST(DefaultPersonalityFile, SetsTermsOnly) {
  std::string directory = MakeTemporaryDirectory();
  WriteFileText(directory + "/zabrel.zpf",
                "# Zabrel v23.4 ZV personality file\n"
                "personality  22       7 -> draw score\n"
                "!touch shell-ran\n"
                "savepos saved.fen\n"
                "personality save written\n"
                "log off\n"
                "personality load other\n"
                "book create games.pgn 10\n"
                "personality   2\n"
                "exit\n");
  WriteFileText(directory + "/other.zpf", "personality 22 9\n");
  ProgramOptions options;
  options.working_directory = directory;
  options.environment = {{"ZABREL_LOG_PATH", directory}};
  ProgramRun run = RunZabrel("personality list\nquit\n", options);
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_TRUE(Contains(run.output, "using default personality file \"zabrel.zpf\"\n")) << run.output;
  EXPECT_TRUE(Contains(run.output, " 22  draw score                                  7\n")) << run.output;
  // A term given no value keeps its value.
  EXPECT_TRUE(Contains(run.output, "  2  null-move reduction                         3\n")) << run.output;
  EXPECT_TRUE(Contains(run.output, "this eval term requires exactly 1 value.\n")) << run.output;
  for (const char* line : {"!touch shell-ran", "savepos saved.fen", "personality save written", "log off",
                           "personality load other", "book create games.pgn 10"})
    EXPECT_TRUE(Contains(run.output, std::string("\"") + line + "\" in zabrel.zpf ignored")) << line << "\n"
                                                                                             << run.output;
  EXPECT_FALSE(Exists(directory + "/shell-ran"));
  EXPECT_FALSE(Exists(directory + "/saved.fen"));
  EXPECT_FALSE(Exists(directory + "/written.zpf"));
  EXPECT_TRUE(Exists(directory + "/log.001"));
}

}  // namespace

namespace {

// Logging turned off and on again in the middle of a game: the files of
// the first number go, and the new game file holds the whole game.
TEST(LogCommand, OffAndOnInTheMiddleOfAGame) {
  std::string directory = MakeTemporaryDirectory();
  ProgramOptions options;
  options.working_directory = directory;
  options.environment = {{"ZABREL_LOG_PATH", directory}};
  ProgramRun run = RunZabrel(
      "ponder off\nsd 2\ne4\nlog off\nd4\nlog on\nNc3\nlog +2\nlog +2 tail.txt\nlog\nquit\n", options);
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_FALSE(Exists(directory + "/log.001"));
  EXPECT_FALSE(Exists(directory + "/game.001"));
  std::string records = ReadFileText(directory + "/game.002");
  ASSERT_EQ(records.size(), 60u) << records;
  EXPECT_EQ(records.substr(0, 10), "       e4\n");
  EXPECT_EQ(records.substr(20, 10), "       d4\n");
  EXPECT_EQ(records.substr(40, 10), "      Nc3\n");
  // The last two lines of the log: the input lines just before.
  std::string tail = ReadFileText(directory + "/tail.txt");
  EXPECT_TRUE(Contains(tail, "log +2\n")) << tail;
  EXPECT_TRUE(Contains(tail, "log +2 tail.txt\n")) << tail;
  EXPECT_EQ(std::count(tail.begin(), tail.end(), '\n'), 2) << tail;
  EXPECT_TRUE(Contains(run.output, "usage:  log on|off|n [filename]\n")) << run.output;
}

}  // namespace

namespace {

// What interfaces send for 4 GiB: the whole of it in the transposition
// table of the 64-bit program (and a search with it); the 32-bit program
// takes 1 GiB and 512 MiB.
TEST(LongTableSizes, FourGigabytesOfMemory) {
  ProgramRun run = RunZabrel("ponder off\nmemory 4096\nsd 3\ne4\nquit\n");
  EXPECT_EQ(run.exit_status, 0) << run.output;
#if defined(ZABREL_I386)
  EXPECT_TRUE(Contains(run.output, "hash table memory = 1024M bytes (64M entries).\n")) << run.output;
  EXPECT_TRUE(Contains(run.output, "pawn hash table memory = 512M bytes (16M entries).\n")) << run.output;
#else
  EXPECT_TRUE(Contains(run.output, "hash table memory = 4096M bytes (256M entries).\n")) << run.output;
#endif
  EXPECT_TRUE(Contains(run.output, "Black(1): ")) << run.output;
}

}  // namespace
