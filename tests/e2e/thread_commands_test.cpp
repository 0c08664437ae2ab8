// The thread commands at the console, searches with helper threads that stop
// on time, and searches with helper threads that the interface ends in their
// middle.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run_program.h"
#include "xboard_session.h"

namespace {

// The match ignores position and count, so a test using this shows that a text was printed, not
// when or how often.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Follows the pointer size of the test build: 1024 with 8-byte pointers, otherwise 16. The program
// under test must be built for the same width, or the limit messages below won't match.
const int kThreadLimit = sizeof(void*) == 8 ? 1024 : 16;

TEST(ThreadCommands, MessagesAndLimits) {
  const ProgramRun run = RunZabrel(
      "mt 2000\nmt 0\ncores 3\nsmpmt\nsmpgroup\nsmpgroup 3\nsmproot 0\nsmproot 1\nsmpnice 0\nsmpnice 1\n"
      "smpsn 500\nsmpsn\nquit\n");
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 0);
  const std::string& out = run.output;
  EXPECT_TRUE(Contains(out, "Warning--  xboard 'cores' option disabled\n")) << out;
  EXPECT_TRUE(Contains(out, "ERROR - Zabrel was compiled with CPUS=" + std::to_string(kThreadLimit) +
                                ".  mt can not exceed this value.\n"))
      << out;
  // The error above doesn't leave the setting unchanged: "mt 2000" is expected to be cut to the
  // limit, which gives 1024 with 8-byte pointers.
  EXPECT_TRUE(Contains(out, "max threads set to " + std::to_string(kThreadLimit) + ".\n")) << out;
  EXPECT_TRUE(Contains(out, "parallel threads disabled.\n")) << out;
  // Only "cores 3" asks for three threads, so this text shows that the value is still applied
  // despite the warning.
  EXPECT_TRUE(Contains(out, "max threads set to 3.\n")) << out;
  EXPECT_TRUE(Contains(out, "usage:  smpmt=<threads>\n")) << out;
  EXPECT_TRUE(Contains(out, "usage:  smpgroup <threads>\n")) << out;
  EXPECT_TRUE(Contains(out, "maximum thread group size set to 3.\n")) << out;
  EXPECT_TRUE(Contains(out, "SMP search split at ply > 1.\n")) << out;
  EXPECT_TRUE(Contains(out, "SMP search split at ply >= 1.\n")) << out;
  EXPECT_TRUE(Contains(out, "SMP keep extra threads spinning when idle.\n")) << out;
  EXPECT_TRUE(Contains(out, "SMP terminate extra threads when idle.\n")) << out;
  EXPECT_TRUE(Contains(out, "minimum nodes before a split 500.\n")) << out;
  EXPECT_TRUE(Contains(out, "usage:  smpsn <nodes>\n")) << out;
}

TEST(ThreadCommands, BannerAndFeatureFollowTheThreadSetting) {
  ProgramOptions options;
  // Given as an argument, the thread count is in place before the first input line, so both the
  // banner and the feature line can reflect it.
  options.arguments = {"mt=4"};
  const ProgramRun run = RunZabrel("xboard\nprotover 2\nquit\n", options);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(Contains(run.output, "Zabrel v23.4 ZV (4 cpus)")) << run.output;
  EXPECT_TRUE(Contains(run.output, "tellicsnoalias set 1 Zabrel v23.4 ZV (4 cpus)")) << run.output;
  EXPECT_TRUE(Contains(run.output, "feature smp=0\n")) << run.output;
  // Without the argument the expected feature is smp=1. "cores 2" comes after "protover 2", so the
  // features are requested before the thread count changes.
  const ProgramRun plain = RunZabrel("xboard\nprotover 2\ncores 2\nquit\n");
  EXPECT_TRUE(Contains(plain.output, "feature smp=1\n")) << plain.output;
}

// Games at the console with helper threads: they start, play and end with
// the program, whether they persist between searches or not.
TEST(ThreadCommands, ConsoleGamesWithHelpers) {
  for (const char* nice : {"smpnice 1", "smpnice 0"}) {
    const ProgramRun run = RunZabrel(std::string("ponder off\n") + nice +
                                     "\nmt 4\nsmpsn 500\nsd 6\ne4\nd4\nmt 2\nNc3\nmt 6\nNf3\nquit\n");
    ASSERT_FALSE(run.timed_out) << nice;
    EXPECT_EQ(run.exit_status, 0) << run.output;
    EXPECT_FALSE(Contains(run.output, "Illegal move")) << run.output;
    // "mt 4" includes the main thread, leaving helpers 1, 2 and 3 to start.
    EXPECT_TRUE(Contains(run.output, "starting thread 1 2 3 <done>\n")) << run.output;
    size_t replies = 0;
    // Starting from "Black(1): " skips earlier text, and searching from at + 1 keeps the same
    // match from being counted twice. If the first answer is absent, the count stays 0.
    for (size_t at = run.output.find("Black(1): "); at != std::string::npos;
         at = run.output.find("Black(", at + 1))
      replies++;
    // One answer for each of e4, d4, Nc3 and Nf3; further matches are allowed.
    EXPECT_GE(replies, 4u) << run.output;
  }
}

// "quit" while four threads search a long fixed time: the program ends at
// once and cleanly.
TEST(ThreadCommands, QuitDuringASearchWithHelpers) {
  ProgramOptions options;
  // Well under the 120 seconds of "st 120", so a program that finished its search before obeying
  // "quit" would time out here.
  options.timeout_seconds = 40;
  const ProgramRun run = RunZabrel("xboard\nprotover 2\nmt 4\nsmpnice 0\nst 120\ngo\nquit\n", options);
  EXPECT_FALSE(run.timed_out) << run.output;
  EXPECT_EQ(run.exit_status, 0) << run.output;
}

// As many threads as the machine has cores, up to eight.
int ThreadsForTheMachine() { return int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)); }

// Every number that `pattern`'s first group matches in `text`.
std::vector<double> NumbersAfter(const std::string& text, const std::string& pattern) {
  std::vector<double> numbers;
  const std::regex expression(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), expression); it != std::sregex_iterator();
       ++it)
    numbers.push_back(std::stod((*it)[1].str()));
  return numbers;
}

// A series of fixed-time searches with helper threads: each stops within a
// few centiseconds of its limit, as a search with one thread does. The
// limit (4 s less the program's margin) lies where the program looks at
// the clock least often, every tenth of a second of all threads' nodes;
// there a search whose helpers lost sight of the clock ran over by 0.4 to
// 1 s on average over such a series, and by several seconds at worst. The
// bound is on the mean over eight searches, 0.2 s: clearly below that, and
// far above what the mended program needs (about 0.01 s with eight
// threads; a search with one thread may run over by up to a tenth of a
// second here, twice that when a loaded machine halves its speed), so that
// scheduling delays of a second in all still pass.
TEST(ThreadCommands, FixedTimeSearchesWithHelpersStopOnTime) {
  const int threads = ThreadsForTheMachine();
  if (threads < 2) GTEST_SKIP() << "one core: no helper threads";
  const int searches = 8;
  std::string script = "ponder off\nmt " + std::to_string(threads) + "\nst 4\n";
  for (int i = 0; i < searches; i++) script += "go\n";
  ProgramOptions options;
  options.timeout_seconds = 240;
  const ProgramRun run = RunZabrel(script + "quit\n", options);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 0) << run.output;
  // The limit of each search, and the time its statistics line reports.
  const std::vector<double> limits = NumbersAfter(run.output, R"(time limit ([0-9]+\.[0-9]+))");
  const std::vector<double> times = NumbersAfter(run.output, R"(time=([0-9]+\.[0-9]+))");
  ASSERT_EQ(limits.size(), size_t(searches)) << run.output;
  ASSERT_EQ(times.size(), size_t(searches)) << run.output;
  double over = 0;
  std::ostringstream report;
  for (int i = 0; i < searches; i++) {
    EXPECT_GT(limits[size_t(i)], 3.0);  // the long-search rule of the clock looks
    over += times[size_t(i)] - limits[size_t(i)];
    report << ' ' << times[size_t(i)] << '/' << limits[size_t(i)];
  }
  EXPECT_LT(over / searches, 0.2) << threads << " threads, time/limit:" << report.str();
}

// "?" and "quit" from the interface while helper threads search a long
// fixed time: answered at once, whether the main thread searches or waits
// for its helpers at a split at that moment.
TEST(ThreadCommands, MoveNowAndQuitDuringASearchWithHelpersAreAnsweredAtOnce) {
  const std::string threads = std::to_string(ThreadsForTheMachine());
  for (const bool move_now : {true, false}) {
    SCOPED_TRACE(move_now ? "?" : "quit");
    XboardSession session;
    Handshake(session);
    session.Send("new");
    session.Send("post");
    session.Send("mt " + threads);
    session.Send("st 120");
    session.Send("go");
    // A thinking line, and a second more: the search runs deep, its helpers
    // busy.
    ASSERT_NE(session.Await("^\\s*[0-9]+ ", 60000), "") << session.Transcript();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto sent = std::chrono::steady_clock::now();
    const auto seconds = [&] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    };
    if (move_now) {
      session.Send("?");
      EXPECT_NE(session.Await("^move ", 30000), "") << session.Transcript();
      EXPECT_LT(seconds(), 3.0);
      EXPECT_EQ(session.Quit(), 0);
    } else {
      EXPECT_EQ(session.Quit(), 0);  // sends "quit"
      EXPECT_LT(seconds(), 3.0);
    }
  }
}

}  // namespace
