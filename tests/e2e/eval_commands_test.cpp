// The "score" and "evtest" commands seen from the console.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "run_program.h"

namespace {

// The placement of a FEN line as 64 characters, a8 first ('.' empty).
std::string Squares(const std::string& fen_line) {
  std::string placement = fen_line.substr(0, fen_line.find(' '));
  std::string squares;
  for (char c : placement) {
    if (c == '/') continue;
    if (c >= '1' && c <= '8')
      squares.append(size_t(c - '0'), '.');
    else
      squares += c;
  }
  return squares;
}

char At(const std::string& squares, const char* name, bool mirrored) {
  int file = name[0] - 'a', rank = name[1] - '1';
  if (mirrored) file = 7 - file;
  return squares[size_t((7 - rank) * 8 + file)];
}

// The one-winged development rule: a d4 pawn without an e4 pawn and the
// c-pawn shut in behind a minor piece on c3 (for black d5, e5, c7, c6),
// in the position or in its mirror image.
bool HasBlockedCPawn(const std::string& fen_line) {
  std::string s = Squares(fen_line);
  for (bool mirrored : {false, true}) {
    if (At(s, "d4", mirrored) == 'P' && At(s, "e4", mirrored) != 'P' && At(s, "c2", mirrored) == 'P' &&
        (At(s, "c3", mirrored) == 'N' || At(s, "c3", mirrored) == 'B'))
      return true;
    if (At(s, "d5", mirrored) == 'p' && At(s, "e5", mirrored) != 'p' && At(s, "c7", mirrored) == 'p' &&
        (At(s, "c6", mirrored) == 'n' || At(s, "c6", mirrored) == 'b'))
      return true;
  }
  return false;
}

TEST(ScoreCommand, PrintsEveryTermAndTheTotal) {
  ProgramRun run = RunZabrel("score\nquit\n");
  EXPECT_EQ(run.exit_status, 0);
  for (const char* row : {"note: scores are for the white side\n", "material.......", "pawns..........",
                          "passed pawns...", "knights........", "bishops........", "rooks..........",
                          "queens.........", "kings..........", "development....", "pawn races.....",
                          "  +--------------------------+--------------------------+\n", "total.........."})
    EXPECT_NE(run.output.find(row), std::string::npos) << row << "\n" << run.output;
}

TEST(EvtestCommand, ReportsAMissingFile) {
  ProgramRun run = RunZabrel("evtest no-such-file.epd\nquit\n");
  EXPECT_NE(run.output.find("file no-such-file.epd does not exist.\n"), std::string::npos) << run.output;
}

// A position whose evaluation is the same under mirroring and colour
// reversal prints nothing; the blocked c-pawn of a d4 opening is a
// one-winged rule and is reported with its four scores.
TEST(EvtestCommand, PrintsOnlyPositionsThatScoreDifferently) {
  std::string dir = MakeTemporaryDirectory();
  WriteFileText(dir + "/positions.epd",
                "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - ; id \"symmetric\";\n"
                "2kr2nr/pp1n1ppp/2p1p3/q7/1b1P1B2/P1N2Q1P/1PP1BPP1/R3K2R w - - ; id \"c-pawn\";\n");
  ProgramOptions options;
  options.working_directory = dir;
  ProgramRun run = RunZabrel("evtest positions.epd\nquit\n", options);
  EXPECT_EQ(run.output.find("symmetric"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("FEN = 2kr2nr/pp1n1ppp/2p1p3/q7/1b1P1B2/P1N2Q1P/1PP1BPP1/R3K2R w - -"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("id=\"c-pawn\"  wtm=1  score=77  88 (flop)  88 (flip)  77 (flop)\n"),
            std::string::npos)
      << run.output;
}

// Over the whole Win at Chess suite, the only positions reported are those
// of the one-winged rule.
TEST(EvtestCommand, WinAtChessDiffersOnlyByTheBlockedCPawn) {
  ProgramRun run = RunZabrel("evtest " + std::string(ZABREL_TESTDATA) + "/epd/wac.epd\nquit\n");
  std::istringstream lines(run.output);
  int reported = 0;
  for (std::string line; std::getline(lines, line);) {
    size_t at = line.find("FEN = ");
    if (at == std::string::npos) continue;
    reported++;
    EXPECT_TRUE(HasBlockedCPawn(line.substr(at + 6))) << line;
  }
  EXPECT_GT(reported, 0) << run.output;
}

}  // namespace
