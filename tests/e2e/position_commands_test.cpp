// Setting positions from standard input and counting their move paths:
// "setboard", bare FEN lines and "perft", judged by published counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

struct PerftCase {
  std::string fen;
  int depth;
  unsigned long long count;
};

// The deepest published count of each record of the perft suite that stays
// at or below `limit` leaves.
std::vector<PerftCase> ReadPerftSuite(unsigned long long limit) {
  std::ifstream in(std::string(ZABREL_TESTDATA) + "/epd/perft.epd", std::ios::binary);
  std::vector<PerftCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
    std::stringstream fields(line);
    PerftCase c{"", 0, 0};
    std::string field;
    std::getline(fields, c.fen, ';');
    while (std::getline(fields, field, ';')) {
      int depth = 0;
      unsigned long long count = 0;
      if (sscanf(field.c_str(), " D%d %llu", &depth, &count) == 2 && count <= limit) {
        c.depth = depth;
        c.count = count;
      }
    }
    if (c.depth > 0) cases.push_back(c);
  }
  return cases;
}

std::string TotalLine(unsigned long long count) { return "total moves=" + std::to_string(count) + "  time="; }

TEST(PerftCommand, SetboardThenPerftGivesThePublishedCounts) {
  std::vector<PerftCase> suite = ReadPerftSuite(300000);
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
    ASSERT_NE(found, std::string::npos) << c.fen << " depth " << c.depth << "\n" << run.output.substr(at, 2000);
    at = found + 1;
  }
}

TEST(PerftCommand, KiwipeteToDepthFour) {
  ProgramRun run = RunZabrel(
      "setboard r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -\nperft 4\nquit\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.output.find(TotalLine(4085603)), std::string::npos) << run.output;
}

TEST(PerftCommand, ABareFenLineSetsThePosition) {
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
  ProgramRun run = RunZabrel("setboard k7/6p1/8/8/8/8/7P/K7 b - -\nperft 2\n", options);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.output.find(TotalLine(25)), std::string::npos) << run.output;
  EXPECT_EQ(ReadFileText(dir + "/game.001").substr(0, 10), "     pass\n");
  // The prompt shows black to move at move 1.
  EXPECT_NE(run.output.find("Black(1): "), std::string::npos) << run.output;
}

TEST(PerftCommand, UsageTextsAndDepthLimits) {
  ProgramRun run = RunZabrel("perft\nperft 0\nperft 64\nperft 1\nsetboard\nsetboard 4k3/8/8/8/8/8/8/4K3\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.output.find("usage:  perftest <depth>\n"), std::string::npos) << run.output;
  // "perft 0" and "perft 64" each print the other usage text.
  size_t first = run.output.find("usage:  perft <maxply>\n");
  ASSERT_NE(first, std::string::npos) << run.output;
  EXPECT_NE(run.output.find("usage:  perft <maxply>\n", first + 1), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(TotalLine(20)), std::string::npos) << run.output;
  size_t usage = run.output.find("usage:  setboard <fen>\n");
  ASSERT_NE(usage, std::string::npos) << run.output;
  EXPECT_NE(run.output.find("usage:  setboard <fen>\n", usage + 1), std::string::npos) << run.output;
}

// The published depth-5 count of "Kiwipete"; long.
TEST(LongPerftCommand, KiwipeteToDepthFive) {
  ProgramOptions options;
  options.timeout_seconds = 600;
  ProgramRun run = RunZabrel(
      "setboard r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -\nperft 5\nquit\n", options);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.output.find(TotalLine(193690690)), std::string::npos) << run.output;
}

}  // namespace
