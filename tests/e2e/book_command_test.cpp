// The book as a user meets it: building book.bin from real games with the
// book command and playing from it, the book options, and damaged book
// files, after which the program plays on from its search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "run_program.h"
#include "unit/test_files.h"

namespace {

ProgramRun RunIn(const std::string& dir, const std::string& script) {
  ProgramOptions options;
  options.working_directory = dir;
  options.timeout_seconds = 120;
  return RunZabrel(script, options);
}

std::string BuildBook(const std::string& dir) {
  ProgramRun run =
      RunIn(dir, "book create " + std::string(ZABREL_TESTDATA) + "/pgn/capablanca.pgn 20\nquit\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.output.find("parsed "), std::string::npos) << run.output;
  return ReadBytes(dir + "/book.bin");
}

TEST(BookCommand, BuildsABookAndPlaysFromIt) {
  std::string dir = MakeTemporaryDirectory();
  // Built and used in one run: the new book.bin is the book at once.
  ProgramRun run = RunIn(dir, "book create " + std::string(ZABREL_TESTDATA) +
                                  "/pgn/capablanca.pgn 20\nponder off\nsd 3\ngo\nquit\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.output.find("book contains "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("               book moves {"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("               book   0.0s"), std::string::npos) << run.output;
  // A later run finds it in the book directory.
  run = RunIn(dir, "ponder off\nsd 3\ne4\nquit\n");
  EXPECT_EQ(run.output.find("unable to open book file [./book.bin]"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("               book   0.0s"), std::string::npos) << run.output;
  // Switched off, the same position is searched.
  run = RunIn(dir, "book off\nponder off\nsd 3\ngo\nquit\n");
  EXPECT_NE(run.output.find("book file disabled."), std::string::npos);
  EXPECT_EQ(run.output.find("book moves {"), std::string::npos) << run.output;
  run = RunIn(dir, "book off\nbook on\nponder off\nsd 3\ngo\nquit\n");
  EXPECT_NE(run.output.find("book file enabled."), std::string::npos);
  EXPECT_NE(run.output.find("               book   0.0s"), std::string::npos) << run.output;
}

TEST(BookCommand, OptionsAndTheirUsageTexts) {
  std::string dir = MakeTemporaryDirectory();
  struct Case {
    std::string line, answer;
  };
  const std::vector<Case> cases = {
      {"book random 0", "play best book line after search.\n"},
      {"book random 1", "choose from book moves randomly (using weights.)\n"},
      {"book random 7", "valid options are 0-1.\n"},
      {"book random", "usage:  book random <n>\n"},
      {"book trigger 12", "search book moves if the most popular was not played\nat least 12 times.\n"},
      {"book width 3", "choose from 3 best moves.\n"},
      {"book width", "usage:  book width <n>\n"},
      {"book mask accept", "usage:  book mask accept|reject value\n"},
      {"book frobnicate", "usage:  book [option] [filename] [maxply] [minplay]\n"},
      {"book create", "usage:  <binfile> create <pgn-filename> maxply [minplay] [win/lose %]\n"},
      {"book create nothere.pgn 10", "file nothere.pgn does not exist.\n"},
      {"bookw",
       "frequency (freq)..............1.00\nstatic evaluation (eval)......0.10\n"
       "learning (learn)..............1.00\n"},
      {"bookw eval 0.25\nbookw", "static evaluation (eval)......0.25\n"},
      {"mode match\nbookw", "frequency (freq)..............0.20\n"},
      {"mode tournament\nmode", "tournament mode.\n"},
      {"mode nonsense", "usage:  mode normal|tournament|match\nnormal mode.\n"},
      {"learn 0", "book learning disabled\n"},
      {"learn 1", "book learning enabled\n"},
  };
  for (const Case& c : cases) {
    ProgramRun run = RunIn(dir, c.line + "\nquit\n");
    EXPECT_EQ(run.exit_status, 0) << c.line;
    EXPECT_NE(run.output.find(c.answer), std::string::npos) << c.line << "\n" << run.output;
  }
}

TEST(BookCommand, DamagedBooksGiveAMessageAndThePositionIsSearched) {
  std::string built = MakeTemporaryDirectory();
  const std::string good = BuildBook(built);
  ASSERT_GT(good.size(), 131076u);
  // The start position's cluster: the one index entry that the opening
  // moves use is the first cluster in the file whose records match; take
  // every non-empty index entry and damage each in turn where it matters.
  std::vector<size_t> slots;
  for (size_t slot = 0; slot < 32768; slot++)
    if (Get32(good, 4 * slot) != 0xFFFFFFFFu) slots.push_back(slot);
  ASSERT_FALSE(slots.empty());
  struct Case {
    std::string name;
    std::string bytes;
    std::string message;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", "", "is too short to be a book"});
  cases.push_back({"short", good.substr(0, 5000), "is too short to be a book"});
  std::string old_version = good;
  Put32(old_version, good.size() - 4, 22u << 16);
  cases.push_back({"old version", old_version, "ERROR!  book.bin not made by version 23.0 or later"});
  std::string past_end = good, huge_count = good, cut = good.substr(0, 131072 + 40);
  for (size_t slot : slots) {
    Put32(past_end, 4 * slot, 0x7FFFFF00u);
    Put32(huge_count, Get32(good, 4 * slot), 0xFFFFFFFFu);
  }
  Put32(cut, cut.size() - 4, 23u << 16 | 4);
  cases.push_back({"offsets past the end", past_end, "ERROR!  book file damaged"});
  cases.push_back({"counts beyond the file", huge_count, "ERROR!  book file damaged"});
  cases.push_back({"cut after the first cluster", cut, "ERROR!  book file damaged"});
  for (const Case& c : cases) {
    std::string dir = MakeTemporaryDirectory();
    WriteBytes(dir + "/book.bin", c.bytes);
    ProgramRun run = RunIn(dir, "ponder off\nsd 2\ngo\nquit\n");
    EXPECT_EQ(run.exit_status, 0) << c.name << "\n" << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.name << "\n" << run.output;
    // The move came from a search.
    EXPECT_NE(run.output.find("White(1): "), std::string::npos) << c.name;
    EXPECT_NE(run.output.find("depth   time  score"), std::string::npos) << c.name << "\n" << run.output;
    EXPECT_EQ(run.output.find("book   0.0s"), std::string::npos) << c.name << "\n" << run.output;
    // Reading a book never changes it.
    EXPECT_EQ(ReadBytes(dir + "/book.bin"), c.bytes) << c.name;
  }
}

TEST(BookCommand, FailedBuildKeepsTheOldBookAndSaysSo) {
  std::string dir = MakeTemporaryDirectory();
  const std::string good = BuildBook(dir);
  WriteBytes(dir + "/empty.pgn", "[Event \"none\"]\n");
  ProgramRun run = RunIn(dir, "book create empty.pgn 20\nponder off\nsd 3\ngo\nquit\n");
  EXPECT_NE(run.output.find("ERROR - empty input PGN file"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("book contains"), std::string::npos) << run.output;
  EXPECT_EQ(ReadBytes(dir + "/book.bin"), good);
  // The old book is still the one in use.
  EXPECT_NE(run.output.find("               book   0.0s"), std::string::npos) << run.output;
}

// Numbers that are no numbers or lie outside their range are refused with
// the range before anything is built; a build whose filters keep no
// position leaves the old book. Each case is checked against the book's
// bytes.
TEST(BookCommand, BadNumbersAndEmptyResultsBuildNothing) {
  std::string dir = MakeTemporaryDirectory();
  const std::string good = BuildBook(dir);
  const std::string games = std::string(ZABREL_TESTDATA) + "/pgn/worldchamp1886.pgn";
  struct Case {
    std::string arguments, message;
  };
  const std::string maxply = "ERROR, maxply must be a whole number from 1 to 2147483647, not \"";
  const std::string minplay = "ERROR, minplay must be a whole number from 0 to 2147483647, not \"";
  const std::string percent = "ERROR, the win/lose percentage must be a number from 0 to 10000, not \"";
  const std::vector<Case> cases = {
      {"abc", maxply + "abc\""},
      {"0", maxply + "0\""},
      {"-5", maxply + "-5\""},
      {"10x", maxply + "10x\""},
      {"2147483648", maxply + "2147483648\""},
      {"30 99999999999", minplay + "99999999999\""},
      {"30 2147483648", minplay + "2147483648\""},
      {"30 1e308", minplay + "1e308\""},
      {"30 inf", minplay + "inf\""},
      {"30 nan", minplay + "nan\""},
      {"30 -inf", minplay + "-inf\""},
      {"30 -1", minplay + "-1\""},
      {"30 2 nan", percent + "nan\""},
      {"30 2 -inf", percent + "-inf\""},
      {"30 2 1e308", percent + "1e308\""},
      {"30 2 -10", percent + "-10\""},
      {"30 2 10001", percent + "10001\""},
      // Numbers in range whose filters keep nothing.
      {"30 2000000", "ERROR - the book would contain no position (minplay=2000000, win/lose=0.0%)."},
      {"1 21 50", "ERROR - the book would contain no position (minplay=21, win/lose=50.0%)."},
  };
  for (const Case& c : cases) {
    ProgramRun run =
        RunIn(dir, "book create " + games + " " + c.arguments + "\nponder off\nsd 3\ngo\nquit\n");
    EXPECT_EQ(run.exit_status, 0) << c.arguments;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n" << run.output;
    EXPECT_EQ(run.output.find("ERROR - empty input PGN file"), std::string::npos) << c.arguments;
    EXPECT_EQ(run.output.find("book contains"), std::string::npos) << c.arguments << "\n" << run.output;
    EXPECT_EQ(ReadBytes(dir + "/book.bin"), good) << c.arguments;
    // The old book is still the one in use.
    EXPECT_NE(run.output.find("               book   0.0s"), std::string::npos) << c.arguments << run.output;
  }
  // The largest values of the ranges are taken.
  ProgramRun run = RunIn(dir, "book create " + games + " 2147483647 0 100\nquit\n");
  EXPECT_NE(run.output.find("book contains "), std::string::npos) << run.output;
  EXPECT_NE(ReadBytes(dir + "/book.bin"), good);
}

// The book's random choice varies with the time of day, not with the time
// since the program started: separate runs at different seconds play
// different book moves, and runs 13 seconds apart the same ones. The runs
// see a chosen time of day through a preloaded stand-in clock.
TEST(BookCommand, RandomChoiceFollowsTheTimeOfDay) {
  std::string dir = MakeTemporaryDirectory();
  // Two first moves of equal weight.
  std::string games;
  for (int i = 0; i < 4; i++)
    games +=
        "[Site \"s\"]\n[Result \"1-0\"]\n\n1. e4 e5 1-0\n\n[Site \"s\"]\n[Result \"1-0\"]\n\n1. d4 d5 "
        "1-0\n\n";
  WriteFileText(dir + "/games.pgn", games);
  ProgramRun run = RunIn(dir, "book create games.pgn 2\nquit\n");
  ASSERT_NE(run.output.find("book contains 4 unique positions."), std::string::npos) << run.output;
  auto first_book_move = [&](long long seconds) {
    ProgramOptions options;
    options.working_directory = dir;
    options.environment = {{"LD_PRELOAD", ZABREL_TIME_SHIM},
                           {"ZABREL_FAKE_TIME_OF_DAY", std::to_string(seconds)}};
    ProgramRun played = RunZabrel("ponder off\nsd 2\ngo\nquit\n", options);
    const size_t at = played.output.find("               book   0.0s");
    EXPECT_NE(at, std::string::npos) << played.output;
    if (at == std::string::npos) return std::string();
    const size_t line_end = played.output.find('\n', at);
    const std::string line = played.output.substr(at, line_end - at);
    return line.find(" e4") != std::string::npos   ? std::string("e4")
           : line.find(" d4") != std::string::npos ? std::string("d4")
                                                   : line;
  };
  const long long noon = 1700000000;  // a day of November 2023
  std::vector<std::string> moves;
  for (int k = 0; k < 13; k++) {
    moves.push_back(first_book_move(noon + k));
    EXPECT_TRUE(moves.back() == "e4" || moves.back() == "d4") << moves.back();
    EXPECT_EQ(first_book_move(noon + k + 13), moves.back()) << k;
  }
  EXPECT_NE(std::count(moves.begin(), moves.end(), "e4"), 0);
  EXPECT_NE(std::count(moves.begin(), moves.end(), "d4"), 0);
}

}  // namespace

namespace {

// A build whose writes fail (the file size limit, with its signal ignored)
// says so and leaves the old book; one killed by the limit leaves it too.
TEST(BookCommand, WriteFailureAndInterruptionLeaveTheOldBook) {
  std::string dir = MakeTemporaryDirectory();
  const std::string good = BuildBook(dir);  // 20 plies
  const std::string build = std::string("'") + ZABREL_BINARY + "' 'book create " + ZABREL_TESTDATA +
                            "/pgn/capablanca.pgn 40' quit > out.txt 2>&1";
  const size_t limit = good.size() + 20000;  // room for the sort run, not for the new book
  const std::string limited =
      "cd '" + dir + "' && TMPDIR='" + dir + "' prlimit --fsize=" + std::to_string(limit) + " ";
  ASSERT_EQ(std::system(("bash -c \"trap '' XFSZ; " + limited + build + "\"").c_str()), 0);
  const std::string said = ReadBytes(dir + "/out.txt");
  EXPECT_NE(said.find("ERROR!  write failed, disk probably full."), std::string::npos) << said;
  EXPECT_EQ(said.find("book contains"), std::string::npos) << said;
  EXPECT_EQ(ReadBytes(dir + "/book.bin"), good);
  // Killed in the middle of writing.
  std::system(("bash -c \"" + limited + build + "\"").c_str());
  EXPECT_EQ(ReadBytes(dir + "/book.bin"), good);
}

}  // namespace
