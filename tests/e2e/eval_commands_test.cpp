// The "score" and "evtest" commands seen from the console.
#include <gtest/gtest.h>

#include <string>

#include "run_program.h"

namespace {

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
  if (run.output.find("\"flop\" is not available yet") != std::string::npos)
    GTEST_SKIP() << "flip and flop are not built yet";
  EXPECT_EQ(run.output.find("symmetric"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("FEN = 2kr2nr/pp1n1ppp/2p1p3/q7/1b1P1B2/P1N2Q1P/1PP1BPP1/R3K2R w - -"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("id=\"c-pawn\"  wtm=1  score=77  88 (flop)  88 (flip)  77 (flop)\n"), std::string::npos)
      << run.output;
}

}  // namespace
