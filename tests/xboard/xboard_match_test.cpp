// Zabrel plays whole games under xboard in match mode: against itself and
// against Fairy-Max, at the time controls interfaces send. A match passes
// when xboard ends it by itself, its debug file shows no illegal move,
// false claim, time forfeit, dead engine or stray output from Zabrel, and
// the saved game file holds every game finished and legal.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "xboard_match.h"

namespace {

std::string MakeDirectory(const std::string& parent, const std::string& name) {
  std::string path = parent + "/" + name;
  mkdir(path.c_str(), 0755);
  return path;
}

enum class Opponent { kZabrel, kFairyMax };

struct MatchCase {
  Opponent opponent;
  int games;
  std::vector<std::string> time_control;
  int timeout_seconds;
  std::vector<std::string> extra_options = {};
  std::string sent_to_first = "";  // a command xboard must have sent to Zabrel
  std::string in_first_log = "";   // a line Zabrel's log must hold
};

void PlayAndCheck(const MatchCase& match) {
  char pattern[] = "/tmp/zabrel-xboard-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string root = pattern;

  MatchSetup setup;
  setup.directory = root;
  setup.games = match.games;
  setup.time_control = match.time_control;
  setup.timeout_seconds = match.timeout_seconds;
  setup.extra_options = match.extra_options;
  setup.first = {ZABREL_BINARY, MakeDirectory(root, "first"), true};
  if (match.opponent == Opponent::kZabrel) {
    setup.second = {ZABREL_BINARY, MakeDirectory(root, "second"), true};
  } else {
    setup.second = {std::string(XBOARD_TEST_DIR) + "/fairymax-peer.sh", MakeDirectory(root, "second"), false};
  }

  MatchRecord record = RunXboardMatch(setup);
  SCOPED_TRACE("match files in " + root);
  ASSERT_FALSE(record.debug_text.empty()) << "xboard wrote no debug file:\n" << record.xboard_output;
  EXPECT_FALSE(record.timed_out) << "the match did not end within " << match.timeout_seconds << " seconds";
  EXPECT_EQ(record.exit_status, 0) << record.xboard_output;
  bool second_checked = match.opponent == Opponent::kZabrel;
  EXPECT_EQ(JoinFaults(DebugLogFaults(record.debug_text, true, second_checked)), "");
  EXPECT_EQ(JoinFaults(PgnFaults(record.pgn_text, match.games)), "") << record.pgn_text;
  EXPECT_EQ(PgnReplayFaults(record.pgn_path, match.games), "");
  if (!match.sent_to_first.empty()) {
    EXPECT_NE(record.debug_text.find(">first : " + match.sent_to_first + "\n"), std::string::npos)
        << match.sent_to_first;
  }
  if (!match.in_first_log.empty()) {
    std::ifstream log(setup.first.directory + "/log.001");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find(match.in_first_log), std::string::npos) << match.in_first_log;
  }
}

TEST(XboardMatch, SelfPlay) {
  PlayAndCheck({Opponent::kZabrel, 2, {"-tc", "0:10", "-inc", "0.1"}, 170});
}

TEST(XboardMatch, AgainstFairyMax) {
  PlayAndCheck({Opponent::kFairyMax, 2, {"-tc", "0:10", "-inc", "0.1"}, 170});
}

// xboard sends "cores 4": Zabrel searches with four threads.
TEST(XboardMatch, FourCoresAgainstFairyMax) {
  PlayAndCheck({Opponent::kFairyMax, 1, {"-tc", "0:10", "-inc", "0.1"}, 170, {"-smpCores", "4"}, "cores 4"});
}

// Both engines ponder (xboard sends "hard"); Zabrel's log shows the
// opponent's moves it predicted.
TEST(XboardMatch, PonderingAgainstFairyMax) {
  PlayAndCheck({Opponent::kFairyMax, 1, {"-tc", "0:10", "-inc", "0.1"}, 170, {"-ponderNextMove", "true"}, "hard",
                "predicted move made.\n"});
}

// xboard sends "level 40 5 0".
TEST(LongXboardMatch, Level40Moves5Minutes) {
  PlayAndCheck({Opponent::kFairyMax, 1, {"-mps", "40", "-tc", "5"}, 1500});
}

// xboard sends "level 0 2 12".
TEST(LongXboardMatch, SuddenDeath2MinutesIncrement12) {
  PlayAndCheck({Opponent::kFairyMax, 1, {"-tc", "2", "-inc", "12"}, 3000});
}

// xboard sends "st 2".
TEST(LongXboardMatch, FixedTime2Seconds) {
  PlayAndCheck({Opponent::kZabrel, 1, {"-st", "0:02"}, 1500});
}

}  // namespace
