/*
 * Starts the program with empty standard input, so that only its start-up and its exit at end of
 * input are seen: the banner, the xboard greeting, the numbered files and the exit status. Tests
 * that inspect files name the directory themselves, to look into it after the run.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "run_program.h"

namespace {

TEST(Startup, BannerAndCleanExitAtEndOfInput) {
  ProgramRun run = RunZabrel("");
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.output.find("\nZabrel v23.4 ZV (1 cpus)\n\n"), std::string::npos) << run.output;
}

TEST(Startup, XboardAnnouncesFeatureDoneZeroFirst) {
  ProgramOptions with_variable;
  with_variable.environment = {{"ZABREL_XBOARD", "1"}};
  ProgramOptions with_argument;
  with_argument.arguments = {"xboard"};
  for (const ProgramOptions& options : {with_variable, with_argument}) {
    ProgramRun run = RunZabrel("", options);
    EXPECT_EQ(run.exit_status, 0);
    // With position 0, rfind can match only at the very start, so a later feature line does not
    // count.
    EXPECT_EQ(run.output.rfind("feature done=0\n", 0), 0u) << run.output;
  }
}

TEST(Startup, OpensNumberedLogAndGameFiles) {
  std::string dir = MakeTemporaryDirectory();
  ProgramOptions options;
  // RunZabrel also makes this directory the default log path, which is why both files are expected
  // here.
  options.working_directory = dir;
  ProgramRun run = RunZabrel("", options);
  EXPECT_EQ(run.exit_status, 0);
  struct stat info;
  EXPECT_EQ(stat((dir + "/log.001").c_str(), &info), 0);
  EXPECT_EQ(stat((dir + "/game.001").c_str(), &info), 0);
  // The log holds a copy of the banner.
  EXPECT_NE(ReadFileText(dir + "/log.001").find("Zabrel v23.4 ZV"), std::string::npos);
}

TEST(Startup, NeverOverwritesAnEarlierRunsGameFile) {
  std::string dir = MakeTemporaryDirectory();
  // Occupies number 001, so the run has to move on to 002 and leave these bytes alone.
  WriteFileText(dir + "/game.001", "  keep me\n");
  ProgramOptions options;
  options.working_directory = dir;
  EXPECT_EQ(RunZabrel("", options).exit_status, 0);
  EXPECT_EQ(ReadFileText(dir + "/game.001"), "  keep me\n");
  struct stat info;
  EXPECT_EQ(stat((dir + "/game.002").c_str(), &info), 0);
}

TEST(Startup, UnwritableLogDirectoryIsFatal) {
  ProgramOptions options;
  // Missing parent directories make the open fail for every user, even root, whom permissions
  // would not stop.
  options.environment = {{"ZABREL_LOG_PATH", "/nonexistent/zabrel/logs"}};
  ProgramRun run = RunZabrel("", options);
  EXPECT_EQ(run.exit_status, 1);
  // The message names the file it could not open, and why.
  EXPECT_NE(run.output.find("ERROR, unable to open game history file /nonexistent/zabrel/logs/game.001 "
                            "(No such file or directory), exiting\n"),
            std::string::npos)
      << run.output;
}

}  // namespace
