// The destruction suites: positions built to break engines (too many
// pieces, kings in check, bad castling and en-passant fields, broken
// placements). Each is set up, counted and scored; a refused one must
// leave the previous position in place.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "long_range_positions.h"
#include "run_program.h"
#include "xboard_session.h"

namespace {

constexpr char kStart[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// The position set before each record, with its published counts: a
// refused record must leave it, not the start position, on the board.
constexpr char kBefore[] = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

std::vector<std::string> SuiteFens(const std::string& name) {
  std::ifstream in(std::string(ZABREL_TESTDATA) + "/epd/" + name, std::ios::binary);
  std::vector<std::string> fens;
  std::string line;
  while (std::getline(in, line)) {
    std::string fen = line.substr(0, line.find(';'));
    if (fen.find_first_not_of(" \t\r") != std::string::npos) fens.push_back(fen);
  }
  return fens;
}

// The text printed from one perft line to the next.
std::vector<std::string> PerftSegments(const std::string& output) {
  std::vector<std::string> segments;
  size_t from = 0, at;
  while ((at = output.find("total moves=", from)) != std::string::npos) {
    size_t end = output.find('\n', at);
    segments.push_back(output.substr(from, end - from));
    from = end;
  }
  return segments;
}

void CheckSuite(const std::string& name, bool bare_lines) {
  std::vector<std::string> fens = SuiteFens(name);
  ASSERT_GT(fens.size(), 100u) << name;
  std::string commands;
  for (const std::string& fen : fens) {
    commands += std::string("setboard ") + kBefore + "\n";
    commands += (bare_lines ? "" : "setboard ") + fen + "\nperft 1\nperft 2\nscore\n";
  }
  ProgramOptions options;
  options.timeout_seconds = 120;
  ProgramRun run = RunZabrel(commands + "setboard " + kStart + "\nsd 1\ne2e4\nquit\n", options);
  ASSERT_FALSE(run.timed_out) << name;
  ASSERT_EQ(run.exit_status, 0) << name
                                << run.output.substr(run.output.size() > 4000 ? run.output.size() - 4000 : 0);
  std::vector<std::string> segments = PerftSegments(run.output);
  ASSERT_EQ(segments.size(), 2 * fens.size()) << name;
  int refused = 0;
  for (size_t i = 0; i < fens.size(); i++) {
    const std::string& set_up = segments[2 * i];
    if (set_up.find("Illegal position, the previous position is kept") == std::string::npos) continue;
    refused++;
    // The previous position stayed: 48 moves, 2039 two-move paths.
    EXPECT_NE(set_up.find("total moves=48 "), std::string::npos) << fens[i] << set_up;
    EXPECT_NE(segments[2 * i + 1].find("total moves=2039 "), std::string::npos) << fens[i];
  }
  EXPECT_GT(refused, 10) << name;
  EXPECT_LT(refused, int(fens.size())) << name;
  EXPECT_NE(run.output.find("Black(1): "), std::string::npos) << name;
  EXPECT_EQ(run.output.find("ERROR!"), std::string::npos) << name;
}

TEST(RobustnessPositions, DestructionSuitesAsSetboardLines) {
  CheckSuite("destruction-test.epd", false);
  CheckSuite("destructive.epd", false);
}

TEST(RobustnessPositions, DestructionSuitesAsBareFenLines) {
  CheckSuite("destruction-test.epd", true);
  CheckSuite("destructive.epd", true);
}

// A bound that only a search that never stops exceeds.
constexpr int kHangBoundMs = 30000;

// At the console, with a second per move: the search ends on its time, as
// the time used shows.
TEST(RobustnessPositions, LongRangeMenSearchEndsOnTimeAtTheConsole) {
  for (const std::string& fen : LongRangePositions()) {
    ProgramOptions options;
    options.timeout_seconds = kHangBoundMs / 1000;
    ProgramRun run = RunZabrel("ponder off\nsetboard " + fen + "\nst 1\ngo\nquit\n", options);
    ASSERT_FALSE(run.timed_out) << fen;
    EXPECT_EQ(run.exit_status, 0) << fen;
    EXPECT_EQ(run.output.find("llegal position"), std::string::npos) << fen;
    EXPECT_NE(run.output.find("time used:"), std::string::npos) << fen << run.output;
  }
}

// Under xboard: the time limit, "?" (move now), "quit" and "new" each end
// the search; the move played is legal, as pgn-extract judges it.
TEST(RobustnessPositions, LongRangeMenSearchStopsUnderXboard) {
  for (const std::string& fen : LongRangePositions()) {
    for (const char* stop : {"st 1", "?", "quit", "new"}) {
      XboardSession session;
      Handshake(session);
      session.Send("force");
      session.Send("setboard " + fen);
      // With "?" and "quit" the time alone would let the search run far
      // beyond the bound.
      session.Send(std::string(stop) == "st 1" ? "st 1" : "st 1000");
      session.Send("go");
      if (std::string(stop) == "quit") {
        EXPECT_EQ(session.Quit(), 0) << fen << session.Transcript();
        continue;
      }
      if (std::string(stop) == "new") {
        // The search is dropped for the new game, which answers a ping.
        session.Send("new");
        session.Send("ping 1");
        EXPECT_NE(session.Await("^pong 1$", kHangBoundMs), "") << fen << session.Transcript();
        EXPECT_EQ(session.Quit(), 0) << fen;
        continue;
      }
      if (std::string(stop) == "?") session.Send("?");
      const std::string move = session.Await("^move (\\S+)$", kHangBoundMs);
      ASSERT_NE(move, "") << fen << " " << stop << session.Transcript();
      EXPECT_EQ(ReplayFaults({move.substr(5)}, fen), "") << fen << " " << move;
      EXPECT_EQ(session.Quit(), 0) << fen;
    }
  }
}

}  // namespace
