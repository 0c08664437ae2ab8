/*
 * Feeds whole command scripts to the program and checks the position line that savepos prints or
 * writes to a file, and the message when that file cannot be opened. Each script ends in quit, so
 * the output is complete before the test looks at its last "setboard " line.
 */
#include <gtest/gtest.h>

#include <string>

#include "run_program.h"

namespace {

// Searches from the end, so the latest position wins over earlier ones in the same output. The
// newline is left out; if none follows, the count is too large and substr stops at the end of the
// text.
std::string LastSavedPosition(const std::string& output) {
  size_t at = output.rfind("setboard ");
  if (at == std::string::npos) return "";
  size_t end = output.find('\n', at);
  return output.substr(at, end - at);
}

TEST(Savepos, WritesTheSetboardLine) {
  struct Case {
    const char* set_up;
    const char* expected;
  };
  // With no castling rights left, two spaces stand before the en-passant field ("w  - -"); with
  // some rights there is one ("w Kq -").
  const Case cases[] = {
      {"", "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"},
      {"setboard r3k2r/8/8/8/3pP3/8/8/R3K2R b KQkq e3\n", "setboard r3k2r/8/8/8/3pP3/8/8/R3K2R b KQkq e3"},
      {"setboard 4k3/8/8/8/8/8/8/4K3 w - -\n", "setboard 4k3/8/8/8/8/8/8/4K3 w  - -"},
      {"setboard r3k3/8/8/8/8/8/8/4K2R w Kq -\n", "setboard r3k3/8/8/8/8/8/8/4K2R w Kq -"},
  };
  for (const Case& c : cases) {
    ProgramRun run = RunZabrel(std::string(c.set_up) + "savepos\nquit\n");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(LastSavedPosition(run.output), c.expected) << run.output;
    EXPECT_NE(run.output.find("FEN save complete.\n"), std::string::npos);
  }
}

TEST(Savepos, FileCanBeReadBackWithInput) {
  std::string dir = MakeTemporaryDirectory();
  ProgramOptions options;
  options.working_directory = dir;
  RunZabrel("setboard 8/5k2/8/8/8/8/1P6/4K3 b - -\nsavepos saved.pos\nquit\n", options);
  EXPECT_EQ(ReadFileText(dir + "/saved.pos"), "setboard 8/5k2/8/8/8/8/1P6/4K3 b  - -\nexit\n");
  // A new process in the same directory: the position can reach it only through the file.
  ProgramRun run = RunZabrel("input saved.pos\nsavepos\nquit\n", options);
  EXPECT_EQ(LastSavedPosition(run.output), "setboard 8/5k2/8/8/8/8/1P6/4K3 b  - -") << run.output;
}

TEST(Savepos, UnwritableFileIsReported) {
  ProgramRun run = RunZabrel("savepos /nonexistent/dir/x.pos\nquit\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.output.find("unable to open /nonexistent/dir/x.pos for write.\n"), std::string::npos)
      << run.output;
}

// Taking moves back replays the game from the position that was set up,
// not from the normal initial position.
TEST(Savepos, TakingBackAfterSetboardReturnsToTheSetUpPosition) {
  // dxe3 captures en passant, so the full comparison also shows that the e3 square and all four
  // castling rights come back.
  ProgramRun run = RunZabrel(
      "ponder off\nsd 2\nsetboard r3k2r/8/8/8/3pP3/8/8/R3K2R b KQkq e3\ndxe3\nremove\nsavepos\nquit\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(LastSavedPosition(run.output), "setboard r3k2r/8/8/8/3pP3/8/8/R3K2R b KQkq e3") << run.output;
}

}  // namespace
