// Numbering of the log and game files across runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "run_program.h"

namespace {

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

std::string Numbered(const std::string& dir, const char* kind, int n) {
  char name[32];
  snprintf(name, sizeof name, "/%s.%03d", kind, n);
  return dir + name;
}

// Runs the program with nothing to do in a directory prepared with earlier
// runs' files; returns the number whose log received this run's banner.
int NumberTakenBy(const std::string& dir) {
  ProgramOptions options;
  options.working_directory = dir;
  ProgramRun run = RunZabrel("", options);
  EXPECT_EQ(run.exit_status, 0) << run.output;
  for (int n = 1; n < 400; n++)
    if (Exists(Numbered(dir, "log", n)) && ReadFileText(Numbered(dir, "log", n)).find("Zabrel v") != std::string::npos)
      return n;
  return 0;
}

TEST(GameFiles, ShortLastLogIsReusedLongOneIsNot) {
  struct Case {
    size_t last_log_bytes;
    int expected;
  };
  for (Case c : {Case{100, 4}, Case{1299, 4}, Case{1300, 5}, Case{5000, 5}}) {
    std::string dir = MakeTemporaryDirectory();
    for (int n = 1; n <= 3; n++) WriteFileText(Numbered(dir, "log", n), std::string(2000, 'x'));
    WriteFileText(Numbered(dir, "log", 4), std::string(c.last_log_bytes, 'y'));
    EXPECT_EQ(NumberTakenBy(dir), c.expected) << c.last_log_bytes;
    // An earlier run's long logs are never touched.
    EXPECT_EQ(ReadFileText(Numbered(dir, "log", 3)), std::string(2000, 'x'));
  }
}

TEST(GameFiles, NumberWithOnlyAGameFileIsSkipped) {
  std::string dir = MakeTemporaryDirectory();
  WriteFileText(Numbered(dir, "log", 1), std::string(3000, 'x'));
  WriteFileText(Numbered(dir, "game", 2), "       e4\n");
  EXPECT_EQ(NumberTakenBy(dir), 3);
  EXPECT_EQ(ReadFileText(Numbered(dir, "game", 2)), "       e4\n");
}

TEST(GameFiles, ScanGoesPastThreeHundredRatherThanOverwrite) {
  std::string dir = MakeTemporaryDirectory();
  for (int n = 1; n <= 300; n++) WriteFileText(Numbered(dir, "log", n), std::string(1400, 'x'));
  EXPECT_EQ(NumberTakenBy(dir), 301);
  EXPECT_EQ(ReadFileText(Numbered(dir, "log", 300)), std::string(1400, 'x'));
}

}  // namespace
