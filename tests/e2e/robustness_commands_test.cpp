#include <gtest/gtest.h>

#include <string>

#include "run_program.h"

namespace {

// Analysis runs without end: its input is read even from a pipe, so a
// script can end it.
TEST(RobustCommands, PipedAnalysisEndsOnExitAndAtEndOfInput) {
  for (const char* script : {"analyze\nexit\nquit\n", "analyze\ne4\nback\n"}) {
    ProgramOptions options;
    options.timeout_seconds = 30;
    ProgramRun run = RunZabrel(script, options);
    EXPECT_FALSE(run.timed_out) << script;
    EXPECT_EQ(run.exit_status, 0) << run.output;
  }
}

TEST(RobustCommands, DevicesAreNotReadAsFiles) {
  for (const char* command : {"test /dev/zero", "input /dev/zero", "evtest /dev/zero"}) {
    ProgramOptions options;
    options.timeout_seconds = 30;
    ProgramRun run = RunZabrel(std::string(command) + "\nquit\n", options);
    EXPECT_FALSE(run.timed_out) << command;
    EXPECT_EQ(run.exit_status, 0) << command;
    EXPECT_NE(run.output.find("file /dev/zero is not a regular file.\n"), std::string::npos) << run.output;
  }
}

// Move numbers index the game file: a number below 1 would put the records
// before its start, a huge one past any offset. Both are refused.
TEST(RobustCommands, MoveNumbersStayInTheGameFile) {
  std::string dir = MakeTemporaryDirectory();
  ProgramOptions options;
  options.working_directory = dir;
  ProgramRun run = RunZabrel("ponder off\nsd 1\nmn -3\ne4\nquit\n", options);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.output.find("the move number must be a whole number from 1 to 100000, not \"-3\""),
            std::string::npos)
      << run.output;
  EXPECT_EQ(ReadFileText(dir + "/game.001").substr(0, 10), "       e4\n");
  run = RunZabrel("mn 2147483647\nquit\n");
  EXPECT_NE(run.output.find("not \"2147483647\"; nothing changed.\n"), std::string::npos) << run.output;
}

}  // namespace
