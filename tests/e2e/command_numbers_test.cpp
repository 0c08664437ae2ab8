// Numbers in command arguments: a value out of range or no number at all is
// refused with a message, and the command changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "run_program.h"

namespace {

struct RefusedCase {
  const char* line;
  const char* refusal;  // part of the message
  const char* change;   // what the command prints when it does change something
};

TEST(CommandNumbers, UnusableValuesAreRefusedAndChangeNothing) {
  const RefusedCase cases[] = {
      {"level -5 -3 -2", "the number of moves must be", "time control"},
      {"level abc def ghi", "the number of moves must be", "time control"},
      {"level 40 abc 0", "the time must be", "time control"},
      {"level 40 5 -2", "the increment must be", "time control"},
      {"settc -1 -1 -1 -1", "the number of moves must be", "time remaining:"},
      {"settc 20 -1:30 20 45", "the time must be", "time remaining:"},
      {"time 40 abc", "the time must be", "time control"},
      {"time -40 120", "the number of moves must be", "time control"},
      {"timeleft -5 10", "the time must be", "time remaining"},
      {"sd -1", "the depth must be", "search depth set to"},
      {"depth x", "the depth must be", "search depth set to"},
      {"sn -1", "the number of nodes must be", "search nodes set to"},
      {"sn 1e30", "the number of nodes must be", "search nodes set to"},
      {"st -5", "the time must be", "search time set to"},
      {"st nan", "the time must be", "search time set to"},
      {"operator -5", "the reserve must be", "reserving"},
      {"resign abc", "the resignation threshold must be", "resign after"},
      {"resign 5 -1", "the number of moves must be", "resign after"},
      {"mn abc", "the move number must be", "move number set to"},
      {"mn 0", "the move number must be", "move number set to"},
      {"mn 2147483647", "the move number must be", "move number set to"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.line);
    // "clock" afterwards shows both clocks, which the default control sets.
    ProgramRun run = RunZabrel(std::string(c.line) + "\nclock\nquit\n");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_NE(run.output.find(c.refusal), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("; nothing changed.\n"), std::string::npos) << run.output;
    size_t clock = run.output.find("time remaining (white)");
    ASSERT_NE(clock, std::string::npos) << run.output;
    EXPECT_EQ(run.output.substr(0, clock).find(c.change), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("time remaining (white):   0:30:00  (60 more moves)"), std::string::npos)
        << run.output;
  }
}

// The values the commands take are still taken.
TEST(CommandNumbers, UsableValuesAreTaken) {
  ProgramRun run = RunZabrel(
      "level 40 5 0\nlevel 0 0:30 0.5\nsettc 20 1:30 20 45\nsd 0\nsn 0\nst 2.5\noperator 1:30\nresign 9 5\n"
      "mn 12\nquit\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output.find("nothing changed"), std::string::npos) << run.output;
  for (const char* shown :
       {"40 moves/300 seconds primary time control", " game/30 seconds primary time control",
        "time remaining:  90:00 (white).", "search depth set to 0.", "search nodes set to 0.",
        "search time set to 2.50.", "reserving 90 seconds per move", "resign after 5 consecutive",
        "move number set to 12"})
    EXPECT_NE(run.output.find(shown), std::string::npos) << shown << "\n" << run.output;
}

// A perft whose argument is no depth counts nothing; before, the slashes
// split "8/8/8" into the depth 8, a count that does not end.
TEST(CommandNumbers, PerftNeedsAWholeDepth) {
  for (const char* line : {"perft 8/8/8/8/8/8/8/8", "perft 8/8/8", "perft 3x", "perft -2"}) {
    SCOPED_TRACE(line);
    ProgramOptions options;
    options.timeout_seconds = 30;
    ProgramRun run = RunZabrel(std::string(line) + "\nquit\n", options);
    EXPECT_FALSE(run.timed_out);
    EXPECT_NE(run.output.find("usage:  perft <maxply>\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("total moves="), std::string::npos) << run.output;
  }
}

}  // namespace
