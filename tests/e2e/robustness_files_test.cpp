// Files that are missing, empty, binary or malformed, given to the commands
// that read them: each gets a clear message and the game goes on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "run_program.h"

namespace {

// After the command under test the program must still take a move and
// answer it from a sound position.
constexpr char kMoveAfterwards[] = "sd 1\ne2e4\nquit\n";

bool AnsweredTheMove(const ProgramRun& run) {
  return run.output.find("Black(1): ") != std::string::npos && run.output.find("ERROR!") == std::string::npos;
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
      {"castling",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"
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

// A start-up file whose last line has no newline (or whose lines end in
// carriage returns only, or which ends in binary junk) runs that line and
// leaves standard input to the main loop: the interface's commands are
// answered.
TEST(RobustnessStartupFile, LastLineWithoutNewlineLeavesStandardInput) {
  static const char kJunkEnd[] = "sd 3\n\x01\xfe\x7f\x00\x80\xff\x1b[junk";
  const FileCase cases[] = {
      {"no newline", "sd 3"},
      {"carriage return only", "sd 3\r"},
      {"two carriage returns", "sd 3\r\r"},
      {"binary junk", std::string(kJunkEnd, sizeof kJunkEnd - 1)},
      {"path line without newline", "sd 3\nbookpath ."},
  };
  for (const FileCase& c : cases) {
    std::string dir = MakeTemporaryDirectory();
    WriteFileText(dir + "/.zabrelrc", c.text);
    ProgramOptions options;
    options.working_directory = dir;
    options.timeout_seconds = 30;
    ProgramRun run = RunZabrel("xboard\nprotover 2\nnew\ngo\n", options);
    EXPECT_FALSE(run.timed_out) << c.name;
    EXPECT_EQ(run.exit_status, 0) << c.name;
    EXPECT_NE(run.output.find("search depth set to 3."), std::string::npos) << c.name << "\n" << run.output;
    EXPECT_NE(run.output.find("feature done=1\n"), std::string::npos) << c.name << "\n" << run.output;
    EXPECT_NE(run.output.find("\nmove "), std::string::npos) << c.name << "\n" << run.output;
  }
}

// Files that the program opens by itself must be regular files: a named
// pipe or a directory in their place is reported and skipped, and the
// program answers and quits (a pipe would otherwise wait for a writer for
// ever).
TEST(RobustnessSpecialFiles, PipesAndDirectoriesInPlaceOfProgramFiles) {
  struct SpecialCase {
    const char* name;
    const char* command;  // what makes the program open it, after start-up
    std::string message;
  };
  const SpecialCase cases[] = {
      {"book.bin", "book on\n", "ERROR!  book file [./book.bin] is not a regular file, skipped.\n"},
      {"books.bin", "book on\n", "ERROR!  book file [./books.bin] is not a regular file, skipped.\n"},
      {"bookc.bin", "book on\n", "ERROR!  book file [./bookc.bin] is not a regular file, skipped.\n"},
      {".zabrelrc", "", "ERROR  start-up file .zabrelrc is not a regular file, skipped\n"},
      {"zabrel.zpf", "", "ERROR.  personality file zabrel.zpf is not a regular file, skipped\n"},
      {"zabrel.hlp", "help\nhelp book\n",
       "ERROR.  \"zabrel.hlp\" is not a regular file -- help unavailable\n"},
  };
  for (bool pipe : {true, false}) {
    for (const SpecialCase& c : cases) {
      std::string dir = MakeTemporaryDirectory();
      std::string path = dir + "/" + c.name;
      ASSERT_EQ(pipe ? mkfifo(path.c_str(), 0644) : mkdir(path.c_str(), 0755), 0) << path;
      ProgramOptions options;
      options.working_directory = dir;
      options.timeout_seconds = 20;
      ProgramRun run = RunZabrel(c.command + std::string(kMoveAfterwards), options);
      std::string what = std::string(pipe ? "pipe " : "directory ") + c.name;
      EXPECT_FALSE(run.timed_out) << what;
      EXPECT_EQ(run.exit_status, 0) << what << "\n" << run.output;
      EXPECT_NE(run.output.find(c.message), std::string::npos) << what << "\n" << run.output;
      // The move is answered (the report itself is an "ERROR!" line).
      EXPECT_NE(run.output.find("Black(1): "), std::string::npos) << what << "\n" << run.output;
      struct stat info;
      EXPECT_EQ(lstat(path.c_str(), &info), 0);
      EXPECT_TRUE(pipe ? S_ISFIFO(info.st_mode) : S_ISDIR(info.st_mode)) << c.name;
    }
  }
}

}  // namespace
