// Input during the program's own search, under an interface (piped console
// input is not read during a search).
#include <gtest/gtest.h>

#include <string>

#include "run_program.h"

namespace {

bool Contains(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

struct Session {
  ProgramRun run;
  std::string log;
};

Session RunSession(const std::string& script, int timeout) {
  std::string dir = MakeTemporaryDirectory();
  ProgramOptions options;
  options.working_directory = dir;
  options.environment = {{"ZABREL_LOG_PATH", dir}};
  options.timeout_seconds = timeout;
  Session session;
  session.run = RunZabrel(script, options);
  session.log = ReadFileText(dir + "/log.001");
  return session;
}

// A search given thirty seconds: "?" makes the program move at once, and a
// command that must wait is refused without stopping the search.
TEST(SearchInput, MoveNowAndRefusedCommand) {
  Session s = RunSession("xboard\nst 30\ne4\nsetboard 8/8/8/4k3/8/8/8/4K3 w - -\n?\n", 20);
  ASSERT_FALSE(s.run.timed_out) << "\"?\" did not stop the search";
  EXPECT_EQ(s.run.exit_status, 0);
  EXPECT_TRUE(Contains(s.run.output, "move ")) << s.run.output;
  EXPECT_TRUE(Contains(s.log, "command not legal now.\n")) << s.log;
  // The refused position was not set up: the move answers 1.e4.
  EXPECT_FALSE(Contains(s.log, "Illegal move")) << s.log;
}

// "quit" during a search ends the program when the search returns.
TEST(SearchInput, QuitDuringSearch) {
  Session s = RunSession("xboard\nst 30\ne4\nquit\n", 20);
  ASSERT_FALSE(s.run.timed_out);
  EXPECT_EQ(s.run.exit_status, 0);
}

}  // namespace
