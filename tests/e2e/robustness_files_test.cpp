// Files that are missing, empty, binary or malformed, given to the commands
// that read them: each gets a clear message and the game goes on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "run_program.h"

namespace {

// After the command under test the program must still take a move and
// answer it from a sound position.
constexpr char kMoveAfterwards[] = "sd 1\ne2e4\nquit\n";

bool AnsweredTheMove(const ProgramRun& run) {
  return run.output.find("Black(1): ") != std::string::npos &&
         run.output.find("ERROR!") == std::string::npos;
}

struct FileCase {
  const char* name;
  std::string text;
};

TEST(RobustnessEvtest, BadFilesLeaveAPlayableGame) {
  std::string binary;
  for (int i = 0; i < 6000; i++) binary += char((i * 7919 + 13) % 256);
  const FileCase cases[] = {
      {"empty", ""},
      {"binary", binary},
      {"garbage", "garbage line\n8/8/8/8 w\nbm\n;;;;\n" + std::string(9000, 'x') + "\n"},
      // Accepted positions with castling rights: the evaluation test drops
      // the rights, and the game continues from the last one.
      {"castling", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"
                   "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - id \"castles\";\n"},
      {"refused", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n8/8/8/8/8/8/8/8 w - -\n"},
  };
  for (const FileCase& c : cases) {
    std::string dir = MakeTemporaryDirectory();
    WriteFileText(dir + "/positions.epd", c.text);
    ProgramOptions options;
    options.working_directory = dir;
    options.timeout_seconds = 30;
    ProgramRun run = RunZabrel(std::string("evtest positions.epd\n") + kMoveAfterwards, options);
    EXPECT_FALSE(run.timed_out) << c.name;
    EXPECT_EQ(run.exit_status, 0) << c.name << "\n" << run.output;
    EXPECT_TRUE(AnsweredTheMove(run)) << c.name << "\n" << run.output;
  }
}

TEST(RobustnessEvtest, DevicesAndMissingFilesAreRefusedAtOnce) {
  for (const char* name : {"/dev/zero", "no-such-file.epd"}) {
    ProgramOptions options;
    options.timeout_seconds = 30;
    ProgramRun run = RunZabrel(std::string("evtest ") + name + "\n" + kMoveAfterwards, options);
    EXPECT_FALSE(run.timed_out) << name;
    EXPECT_NE(run.output.find(std::string("file ") + name), std::string::npos) << run.output;
    EXPECT_TRUE(AnsweredTheMove(run)) << name << "\n" << run.output;
  }
}

// A start-up file that cannot be read is skipped, not a reason to stop.
TEST(RobustnessStartupFile, UnreadableStartupFileIsSkipped) {
  std::string dir = MakeTemporaryDirectory();
  ASSERT_EQ(system(("mkdir " + dir + "/.zabrelrc").c_str()), 0);
  ProgramOptions options;
  options.working_directory = dir;
  options.timeout_seconds = 30;
  ProgramRun run = RunZabrel(std::string(kMoveAfterwards), options);
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_TRUE(AnsweredTheMove(run)) << run.output;
}

}  // namespace
