// The command interpreter and the input buffer seen from outside: lines
// typed at standard input, lines from files, arguments and the start-up
// file, and their order.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "run_program.h"

namespace {

// Counts overlapping matches too, because the search resumes one character after each hit: "aa" in
// "aaa" counts as 2.
size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
  return count;
}

TEST(ShellEscape, RunsForAConsoleLineButNotForLinesFromFiles) {
  std::string dir = MakeTemporaryDirectory();
  WriteFileText(dir + "/commands.txt", "!echo hi-from-file\nsd 3\n");
  WriteFileText(dir + "/.zabrelrc", "!echo hi-from-rc\n");
  ProgramOptions options;
  // Both ".zabrelrc" and the relative name "commands.txt" are looked up from this directory.
  options.working_directory = dir;
  options.arguments = {"!echo hi-from-argument"};
  ProgramRun run = RunZabrel("!echo hi-from-console\ninput commands.txt\n", options);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.output.find("hi-from-console\n"), std::string::npos) << run.output;
  // The refused lines are not echoed: their texts appear nowhere.
  EXPECT_EQ(run.output.find("hi-from-file"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("hi-from-rc"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("hi-from-argument"), std::string::npos) << run.output;
  // One refusal each for the argument, the start-up file and the input file. The console line must
  // add none.
  EXPECT_EQ(CountOf(run.output, "shell escape refused"), 3u) << run.output;
  // The rest of the input file still ran.
  EXPECT_NE(run.output.find("search depth set to 3."), std::string::npos) << run.output;
}

// The program ignores the file-size limit's signal for itself (a write past
// the limit is reported instead); a command run from "!" gets it back at
// its default, as it would from a terminal.
TEST(ShellEscape, TheCommandStartsWithTheFileSizeSignalAtItsDefault) {
  std::string dir = MakeTemporaryDirectory();
  ProgramOptions options;
  options.working_directory = dir;
  ProgramRun run = RunZabrel("!grep SigIgn /proc/self/status\n", options);
  EXPECT_EQ(run.exit_status, 0);
  size_t at = run.output.find("SigIgn:");
  ASSERT_NE(at, std::string::npos) << run.output;
  unsigned long long ignored = std::stoull(run.output.substr(at + 7), nullptr, 16);
  EXPECT_EQ(ignored & (1ull << (SIGXFSZ - 1)), 0u) << run.output.substr(at, 30);
}

TEST(StartupPasses, ArgumentsAndStartupFileRunInTheirOrder) {
  std::string dir = MakeTemporaryDirectory();
  // "path" lines of the start-up file run before the tables are set up,
  // the others after the arguments' second pass.
  WriteFileText(dir + "/.zabrelrc", "st 2 # path\nst 3\n");
  ProgramOptions options;
  options.working_directory = dir;
  options.arguments = {"st 1 # log", "sd 4", "c"};
  ProgramRun run = RunZabrel("", options);
  ASSERT_EQ(run.exit_status, 0) << run.output;
  // "st 1 # log" runs in both argument passes, so its reply comes first and again after the "#
  // path" line's 2.00. The second pass then gives depth 4, the plain start-up line gives 3.00, and
  // the banner comes last.
  std::string expected_order[] = {"search time set to 1.00.", "search time set to 2.00.",
                                  "search time set to 1.00.", "search depth set to 4.",
                                  "search time set to 3.00.", "Zabrel v23.4 ZV"};
  size_t at = 0;
  for (const std::string& line : expected_order) {
    size_t found = run.output.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing in order: " << line << "\n" << run.output;
    // Moving past each match makes the repeated "1.00." entry find a second reply, after 2.00,
    // instead of matching the first one again.
    at = found + line.size();
  }
  // The ordered search above skips over extra replies, so these counts rule out a line that runs
  // in a pass too many.
  EXPECT_EQ(CountOf(run.output, "search time set to 1.00."), 2u);
  EXPECT_EQ(CountOf(run.output, "search time set to 2.00."), 1u);
  EXPECT_EQ(CountOf(run.output, "search depth set to 4."), 1u);
}

TEST(StartupPasses, AnArgumentThatIsExactlyCIsNotRun) {
  std::string dir = MakeTemporaryDirectory();
  ProgramOptions plain;
  plain.working_directory = dir;
  // The copy keeps the same directory, so the two runs differ only in the argument.
  ProgramOptions with_c = plain;
  with_c.arguments = {"c"};
  ProgramRun first = RunZabrel("sd 2\n", plain);
  ProgramRun second = RunZabrel("sd 2\n", with_c);
  ASSERT_EQ(first.exit_status, 0);
  ASSERT_EQ(second.exit_status, 0);
  // Comparing the whole output catches any reply to "c", even an error message.
  EXPECT_EQ(first.output, second.output);
}

TEST(InputLines, OverlongLineIsDroppedAndInputGoesOn) {
  // A line of 10,000 characters, then one of 600 tokens.
  std::string text = std::string(10000, 'q') + "\nsd 4\nsd 6";
  for (int i = 0; i < 600; i++) text += " x";
  text += "\n";
  ProgramRun run = RunZabrel(text);
  EXPECT_EQ(run.exit_status, 0);
  // The text stops before the limit itself, so the test does not depend on its value.
  EXPECT_NE(run.output.find("ERROR  input line longer than"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("search depth set to 4."), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("search depth set to 6."), std::string::npos) << run.output;
}

TEST(InputLines, AnInputFileRunsToItsEndThenStandardInputEnds) {
  std::string dir = MakeTemporaryDirectory();
  // The last line has no newline: it ends with the file.
  WriteFileText(dir + "/a.txt", "sd 5\nst 1");
  ProgramOptions options;
  options.working_directory = dir;
  // There is no "quit" here: the run has to end with status 0 when standard input runs out.
  ProgramRun run = RunZabrel("input a.txt\n", options);
  EXPECT_EQ(run.exit_status, 0);
  size_t five = run.output.find("search depth set to 5.");
  size_t one = run.output.find("search time set to 1.00.");
  // Both must be found before they are compared: npos is the largest size_t, so a missing second
  // reply would pass the order check.
  ASSERT_NE(five, std::string::npos) << run.output;
  ASSERT_NE(one, std::string::npos) << run.output;
  EXPECT_LT(five, one);

  // A failed "input" must leave the following standard input lines to run.
  ProgramRun missing = RunZabrel("input missing.txt\nsd 8\n", options);
  EXPECT_EQ(missing.exit_status, 0);
  EXPECT_NE(missing.output.find("file does not exist.\n"), std::string::npos) << missing.output;
  EXPECT_NE(missing.output.find("search depth set to 8."), std::string::npos) << missing.output;
}

TEST(InputLines, CrLfLinesAndEndOfInputWithoutNewline) {
  // The carriage return must not spoil the number before it, and the final "quit" has no line end
  // at all.
  ProgramRun run = RunZabrel("sd 3\r\nst 2\r\nquit");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.output.find("search depth set to 3."), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("search time set to 2.00."), std::string::npos) << run.output;
}

}  // namespace
