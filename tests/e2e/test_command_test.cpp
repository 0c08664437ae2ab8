// The "test" command over a small EPD file: answers judged right and wrong,
// records without operations reported, and a summary whose figures add up
// to what the searches printed.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "run_program.h"

namespace {

// Five records: a mate in one, a wrong "best" move, a move avoided, a move
// wrongly avoided, and WAC.001 (mate in two); one line without bm/am.
constexpr const char* kProblems =
    "6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8#; id \"back rank\";\n"
    "4k3/8/8/3q4/8/8/8/3QK3 w - - bm Kf1; id \"queen left hanging\";\n"
    "4k3/8/8/3q4/8/8/8/3QK3 w - - am Kf1; id \"avoid the king move\";\n"
    "no operations on this line\n"
    "4k3/8/8/3q4/8/8/8/3QK3 w - - am Qxd5; id \"avoid the capture\";\n"
    "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - acd 5; bm Qg6; id \"WAC.001\"; ce 32764; dm "
    "2;\n";

long long SummaryNumber(const std::string& output, const std::string& label) {
  const size_t at = output.find(label);
  if (at == std::string::npos) return -1;
  size_t i = at + label.size();
  while (i < output.size() && (output[i] == '.' || output[i] == ' ')) i++;
  return std::stoll(output.substr(i));
}

TEST(TestCommand, SmallEpdFileSummary) {
  const std::string dir = MakeTemporaryDirectory();
  WriteFileText(dir + "/problems.epd", kProblems);
  ProgramOptions options;
  options.working_directory = dir;
  options.timeout_seconds = 120;
  const ProgramRun run = RunZabrel("ponder off\nsd 4\ntest problems.epd\nquit\n", options);
  const std::string& out = run.output;
  ASSERT_FALSE(run.timed_out) << out;
  EXPECT_EQ(run.exit_status, 0);

  EXPECT_NE(out.find("! back rank "), std::string::npos) << out;
  EXPECT_NE(out.find("Error am/bm field missing, input string follows\nno operations on this line\n"),
            std::string::npos)
      << out;
  // Right, wrong, right, wrong, right, each with the counts so far.
  const char* verdicts[] = {"solution correct (1/1).", "solution incorrect (1/2).", "solution correct (2/3).",
                            "solution incorrect (2/4).", "solution correct (3/5)."};
  size_t from = 0;
  for (const char* verdict : verdicts) {
    const size_t at = out.find(std::string("----------------------> ") + verdict, from);
    ASSERT_NE(at, std::string::npos) << verdict << "\n" << out;
    from = at;
  }
  EXPECT_NE(out.find("test results summary:\n\n"), std::string::npos);
  EXPECT_EQ(SummaryNumber(out, "total positions searched"), 5);
  EXPECT_EQ(SummaryNumber(out, "number right"), 3);
  EXPECT_EQ(SummaryNumber(out, "number wrong"), 2);
  EXPECT_EQ(SummaryNumber(out, "percentage right"), 60);
  EXPECT_EQ(SummaryNumber(out, "percentage wrong"), 40);
  EXPECT_NE(out.find("average search depth..............         4.0\n"), std::string::npos) << out;

  // The total is the sum of the node counts the five searches reported.
  long long sum = 0;
  int searches = 0;
  static const std::regex nodes(R"(  n=(\d+))");
  for (std::sregex_iterator it(out.begin(), out.end(), nodes), end; it != end; ++it, ++searches)
    sum += std::stoll((*it)[1]);
  EXPECT_EQ(searches, 5);
  const long long total = SummaryNumber(out, "total nodes searched");
  EXPECT_EQ(total, sum);
  // Speed: 100 x nodes / time, from the printed total time (seconds).
  static const std::regex time_line(R"(total time\.+ +([0-9]+)\.([0-9][0-9])\n)");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(out, match, time_line)) << out;
  const long long centiseconds = std::stoll(match[1]) * 100 + std::stoll(match[2]);
  EXPECT_EQ(SummaryNumber(out, "nodes per second"), 100 * total / (centiseconds > 0 ? centiseconds : 1));
}

// "st" fixes the target and the absolute limit of every search to its time,
// less the margin the move needs to reach the interface.
TEST(TestCommand, FixedSearchTimeSetsBothLimits) {
  const std::string dir = MakeTemporaryDirectory();
  WriteFileText(dir + "/opening.epd", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e4;\n");
  ProgramOptions options;
  options.working_directory = dir;
  const ProgramRun run = RunZabrel("ponder off\nst 1\ntest opening.epd\nquit\n", options);
  ASSERT_FALSE(run.timed_out);
  EXPECT_NE(run.output.find("time limit 0.90 (+0.00) (0.90)\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("total positions searched..........           1\n"), std::string::npos)
      << run.output;
}

TEST(TestCommand, MissingFile) {
  const ProgramRun run = RunZabrel("test no-such-file.epd\nquit\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.output.find("file no-such-file.epd does not exist.\n"), std::string::npos) << run.output;
}

}  // namespace
