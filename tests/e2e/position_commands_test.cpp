// Setting positions from standard input and counting their move paths:
// "setboard", bare FEN lines and "perft", judged by published counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

// Runs the program as a child process on scripted standard input and judges its printed text. One
// group of tests sets positions and matches each perft total against a known count, either read
// from the suite file or written into the test. The scripts put several commands in one run, so
// the searches through the output start from the previous match to check order as well as
// presence. The last test turns a drawn board back into a FEN placement and compares it with what
// "savepos" prints for the same position.
struct PerftCase {
  std::string fen;
  int depth;
  unsigned long long count;
};

// The deepest published count of each record of the perft suite that stays
// at or below `limit` leaves.
std::vector<PerftCase> ReadPerftSuite(unsigned long long limit) {
  // A file that can't be opened gives no lines and so an empty vector, not an error; the caller
  // has to check the size.
  std::ifstream in(std::string(ZABREL_TESTDATA) + "/epd/perft.epd", std::ios::binary);
  std::vector<PerftCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    // NUL bytes are dropped before parsing, since sscanf would stop at one and the FEN would carry
    // it into the command script.
    line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
    std::stringstream fields(line);
    PerftCase c{"", 0, 0};
    std::string field;
    std::getline(fields, c.fen, ';');
    while (std::getline(fields, field, ';')) {
      int depth = 0;
      unsigned long long count = 0;
      // Each fitting field overwrites the one before, so the deepest count wins only because a
      // record lists its depths in rising order. With limit 300000 the initial position's 197281
      // at depth 4 is kept and 4865609 at depth 5 is passed over.
      if (sscanf(field.c_str(), " D%d %llu", &depth, &count) == 2 && count <= limit) {
        c.depth = depth;
        c.count = count;
      }
    }
    // Depth 0 means no field fitted the limit; such a record is dropped.
    if (c.depth > 0) cases.push_back(c);
  }
  return cases;
}

// The text on both sides pins the whole number: a total of 20 matches neither 120 nor 204. The
// time itself varies, so the string stops before it.
std::string TotalLine(unsigned long long count) { return "total moves=" + std::to_string(count) + "  time="; }

TEST(PerftCommand, SetboardThenPerftGivesThePublishedCounts) {
  std::vector<PerftCase> suite = ReadPerftSuite(300000);
  // Without this check a missing or shortened suite file would leave the loops below with little
  // or nothing to test.
  ASSERT_GT(suite.size(), 100u);
  // Every fifth record, all in one run: each setboard replaces the last.
  std::string commands;
  std::vector<PerftCase> chosen;
  for (size_t i = 0; i < suite.size(); i += 5) {
    chosen.push_back(suite[i]);
    commands += "setboard " + suite[i].fen + "\nperft " + std::to_string(suite[i].depth) + "\n";
  }
  ProgramRun run = RunZabrel(commands + "quit\n");
  ASSERT_EQ(run.exit_status, 0) << run.output;
  size_t at = 0;
  for (const PerftCase& c : chosen) {
    size_t found = run.output.find(TotalLine(c.count), at);
    ASSERT_NE(found, std::string::npos) << c.fen << " depth " << c.depth << "\n"
                                        << run.output.substr(at, 2000);
    // Moving past the match makes two successive records with equal counts need two separate total
    // lines.
    at = found + 1;
  }
}

TEST(PerftCommand, KiwipeteToDepthFour) {
  ProgramRun run =
      RunZabrel("setboard r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -\nperft 4\nquit\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.output.find(TotalLine(4085603)), std::string::npos) << run.output;
}

TEST(PerftCommand, ABareFenLineSetsThePosition) {
  // The first line has all six FEN fields, the second only four; both must be accepted without the
  // word "setboard".
  ProgramRun run = RunZabrel(
      "k7/6p1/8/8/8/8/7P/K7 b - - 0 1\nperft 4\n"
      "3k4/3pp3/8/8/8/8/3PP3/3K4 w - -\nperft 3\n");
  EXPECT_EQ(run.exit_status, 0);
  size_t first = run.output.find(TotalLine(1035));
  ASSERT_NE(first, std::string::npos) << run.output;
  EXPECT_NE(run.output.find(TotalLine(378), first), std::string::npos) << run.output;
}

TEST(PerftCommand, ABadFenPrintsItsMessageAndKeepsThePreviousPosition) {
  ProgramRun run = RunZabrel(
      "setboard 3k4/3pp3/8/8/8/8/3PP3/3K4 w - -\n"
      "setboard 8/8/8/8/8/8/8/8 w - -\nperft 3\n"
      "rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\nperft 2\n"
      "setboard 3k4/3pp3/8/8/8/8/3PP3/3K4 x - -\nperft 1\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.output.find("illegal position, no white king"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("more than 8 squares on one rank"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("side to move is bad"), std::string::npos) << run.output;
  // Each count is the first position's, not the initial position's.
  size_t three = run.output.find(TotalLine(378));
  // Each search starts at the previous hit, so the totals must come in the order 378, 49, 7. If
  // one is missing, npos carries on and the later checks fail too. The initial position would have
  // given 8902, 400 and 20.
  size_t two = run.output.find(TotalLine(49), three);
  size_t one = run.output.find(TotalLine(7), two);
  EXPECT_NE(three, std::string::npos) << run.output;
  EXPECT_NE(two, std::string::npos) << run.output;
  EXPECT_NE(one, std::string::npos) << run.output;
}

TEST(PerftCommand, BlackToMoveStartsTheGameFileWithAPass) {
  std::string dir = MakeTemporaryDirectory();
  ProgramOptions options;
  options.working_directory = dir;
  // The script has no "quit", so the run must also end with status 0 when its input runs out.
  ProgramRun run = RunZabrel("setboard k7/6p1/8/8/8/8/7P/K7 b - -\nperft 2\n", options);
  EXPECT_EQ(run.exit_status, 0);
  // Each side has three king moves and two pawn moves, and neither hinders the other: 5 * 5 = 25.
  EXPECT_NE(run.output.find(TotalLine(25)), std::string::npos) << run.output;
  // The ten characters are five spaces, "pass" and the newline, so this must be the very first
  // line of the file.
  EXPECT_EQ(ReadFileText(dir + "/game.001").substr(0, 10), "     pass\n");
  // The prompt shows black to move at move 1.
  EXPECT_NE(run.output.find("Black(1): "), std::string::npos) << run.output;
}

TEST(PerftCommand, UsageTextsAndDepthLimits) {
  // A missing depth and a depth out of range give different texts. The last "setboard" has a
  // placement but no side to move, and must get the usage text just like the bare word.
  ProgramRun run = RunZabrel("perft\nperft 0\nperft 64\nperft 1\nsetboard\nsetboard 4k3/8/8/8/8/8/8/4K3\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.output.find("usage:  perftest <depth>\n"), std::string::npos) << run.output;
  // "perft 0" and "perft 64" each print the other usage text.
  size_t first = run.output.find("usage:  perft <maxply>\n");
  ASSERT_NE(first, std::string::npos) << run.output;
  EXPECT_NE(run.output.find("usage:  perft <maxply>\n", first + 1), std::string::npos) << run.output;
  // No position has been set by then, so this is the initial position's 20 moves.
  EXPECT_NE(run.output.find(TotalLine(20)), std::string::npos) << run.output;
  size_t usage = run.output.find("usage:  setboard <fen>\n");
  ASSERT_NE(usage, std::string::npos) << run.output;
  EXPECT_NE(run.output.find("usage:  setboard <fen>\n", usage + 1), std::string::npos) << run.output;
}

// The published depth-5 count of "Kiwipete"; long.
TEST(LongPerftCommand, KiwipeteToDepthFive) {
  ProgramOptions options;
  // The count is about 194 million leaves, so the run gets ten minutes.
  options.timeout_seconds = 600;
  ProgramRun run = RunZabrel(
      "setboard r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -\nperft 5\nquit\n", options);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.output.find(TotalLine(193690690)), std::string::npos) << run.output;
}

}  // namespace

namespace {

// The placements of the boards that "display" drew, as FEN placements.
std::vector<std::string> DisplayedPlacements(const std::string& output) {
  // Same order as kLetters, since the index found here picks the letter there: "<N>" is at 4 and
  // gives 'n', "-N-" is at 7 and gives 'N'.
  static const std::string kCells[] = {"<K>", "<Q>", "<R>", "<B>", "<N>", "<P>",
                                       "-P-", "-N-", "-B-", "-R-", "-Q-", "-K-"};
  static const char kLetters[] = "kqrbnpPNBRQK";
  std::vector<std::string> boards;
  std::istringstream in(output);
  std::string placement;
  int ranks = 0;
  for (std::string line; std::getline(in, line);) {
    char expected[32];
    // Only the label of the next rank due is accepted, from 8 down to 1, which skips all other
    // output and keeps the ranks in FEN order.
    snprintf(expected, sizeof expected, "   %2d  |", 8 - ranks);
    size_t at = line.find(expected);
    if (at == std::string::npos) continue;
    std::string rank;
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      // Each square takes four characters, three for the cell and one for the separator.
      std::string cell = line.substr(at + strlen(expected) + size_t(file) * 4, 3);
      const std::string* found = std::find(std::begin(kCells), std::end(kCells), cell);
      if (found == std::end(kCells)) {
        empty++;
        continue;
      }
      // A run of empty squares is written when a piece ends it, or after the loop at the edge of
      // the board: four empty, "<K>", three empty becomes "4k3".
      if (empty) rank += char('0' + empty);
      empty = 0;
      rank += kLetters[found - std::begin(kCells)];
    }
    if (empty) rank += char('0' + empty);
    placement += (ranks ? "/" : "") + rank;
    if (++ranks == 8) {
      boards.push_back(placement);
      placement.clear();
      ranks = 0;
    }
  }
  return boards;
}

// "display" shows the position now on the board, after every command that
// sets one up or changes it.
TEST(DisplayCommand, ShowsThePositionNowOnTheBoard) {
  struct Case {
    const char* name;
    const char* commands;
  };
  const Case cases[] = {
      {"setboard", "setboard 4k3/8/8/8/8/8/4P3/4K3 w - -\n"},
      {"FEN line", "8/8/3k4/8/8/3K4/8/7R b - -\n"},
      {"read", "read short.pgn\n"},
      {"flip", "setboard 4k3/8/8/8/8/8/4P3/4K3 w - -\nflip\n"},
      {"flop", "setboard 4k3/8/8/8/8/8/4P3/4K3 w - -\nflop\n"},
      {"undo", "xboard\nforce\ne4\ne5\nundo\n"},
      {"epdlrec", "epdlrec one.epd 1\n"},
  };
  for (const Case& c : cases) {
    // A new directory for each case keeps files written by one run away from the next.
    std::string dir = MakeTemporaryDirectory();
    WriteFileText(dir + "/short.pgn", "1. e4 e5 2. Nf3 *\n");
    WriteFileText(dir + "/one.epd", "6k1/5ppp/8/8/8/8/8/R3K3 w - - bm Ra8#;\n");
    ProgramOptions options;
    options.working_directory = dir;
    ProgramRun run = RunZabrel(std::string(c.commands) + "display\nsavepos\nquit\n", options);
    std::vector<std::string> boards = DisplayedPlacements(run.output);
    ASSERT_EQ(boards.size(), 1u) << c.name << run.output;
    // Searching after the last board bar finds the line from "savepos", not an earlier "setboard".
    size_t at = run.output.find("setboard ", run.output.rfind("|"));
    ASSERT_NE(at, std::string::npos) << c.name << run.output;
    std::string saved = run.output.substr(at + 9, run.output.find(' ', at + 9) - at - 9);
    EXPECT_EQ(boards[0], saved) << c.name << run.output;
    // Agreement alone would also hold if the command had done nothing, so the board must differ
    // from the initial one. The undo case still has e4 played.
    EXPECT_NE(boards[0], "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR") << c.name;
  }
}

}  // namespace
