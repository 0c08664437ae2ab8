// The time-control commands: the controls and clocks they set, with the
// cases a user or an interface gives.
#include <gtest/gtest.h>

#include <string>

#include "command_capture.h"
#include "engine/settings.h"
#include "engine/threads.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"
#include "test_support.h"

namespace {

// Sends time-control commands through the interpreter and checks the clock record they fill. Clock
// times are held in hundredths of a second, so a minute is 6000, and in the per-side arrays index
// 1 is white and index 0 is black. The fixture saves the clocks and three settings, then selects
// console mode, in which "time" describes a whole control instead of setting one clock as it does
// under xboard. The units typed differ from command to command, which is what many of the expected
// numbers pin down.
class TimeCommands : public testing::Test {
 protected:
  void SetUp() override {
    FreshRootBlock();
    saved_clocks_ = clocks;
    saved_xboard_ = settings.xboard_mode;
    saved_mask_ = settings.display_mask;
    saved_ponder_ = settings.ponder;
    settings.xboard_mode = 0;
    settings.display_mask = 0xcff;
  }
  void TearDown() override {
    clocks = saved_clocks_;
    settings.xboard_mode = saved_xboard_;
    settings.display_mask = saved_mask_;
    settings.ponder = saved_ponder_;
  }
  Clocks saved_clocks_;
  int saved_xboard_ = 0, saved_mask_ = 0, saved_ponder_ = 0;
};

TEST_F(TimeCommands, LevelMovesPerControl) {
  std::string out = RunLine("level 40 5 0");
  EXPECT_EQ(clocks.primary_control_moves, 40);
  // 5 minutes x 60 x 100 = 30000.
  EXPECT_EQ(clocks.primary_control_time, 30000);
  EXPECT_EQ(clocks.time_left[0], 30000);
  EXPECT_EQ(clocks.time_left[1], 30000);
  EXPECT_EQ(clocks.moves_to_control[1], 40);
  // The first control repeats: the secondary one takes the same 40 moves.
  EXPECT_EQ(clocks.secondary_control_moves, 40);
  EXPECT_EQ(clocks.increment, 0);
  EXPECT_EQ(clocks.sudden_death_state, 0);
  EXPECT_NE(out.find("40 moves/300 seconds primary time control\n"), std::string::npos) << out;
}

TEST_F(TimeCommands, LevelSuddenDeathWithIncrement) {
  std::string out = RunLine("level 0 2 12");
  // Zero moves per control selects sudden death, which is stored with a move count of 1000.
  EXPECT_EQ(clocks.sudden_death_state, 1);
  EXPECT_EQ(clocks.primary_control_moves, 1000);
  EXPECT_EQ(clocks.primary_control_time, 12000);
  // The increment is typed in seconds: 12 x 100 = 1200.
  EXPECT_EQ(clocks.increment, 1200);
  EXPECT_NE(out.find(" game/120 seconds primary time control\n"), std::string::npos) << out;
  EXPECT_NE(out.find("increment 12 seconds.\n"), std::string::npos) << out;
}

TEST_F(TimeCommands, LevelMinutesAndSecondsAndFractionalIncrement) {
  RunLine("level 0 0:30 0");
  // With a colon the time is minutes and seconds: 30 x 100 = 3000.
  EXPECT_EQ(clocks.time_left[1], 3000);
  // xboard writes "-tc 0:10 -inc 0.1" this way.
  RunLine("level 0 0:10 0.1");
  EXPECT_EQ(clocks.primary_control_time, 1000);
  // A tenth of a second is 10 hundredths; reading the increment as a whole number would lose it.
  EXPECT_EQ(clocks.increment, 10);
  RunLine("level 40 2:30 0");
  // 2 x 60 + 30 = 150 seconds, or 15000.
  EXPECT_EQ(clocks.primary_control_time, 15000);
  std::string out = RunLine("level 40");
  EXPECT_NE(out.find("usage:  level <nmoves> <stime> <inc>"), std::string::npos);
}

TEST_F(TimeCommands, ConsoleTimeTwoControls) {
  RunLine("time 40 120 20 60");
  EXPECT_EQ(clocks.primary_control_moves, 40);
  // The console form takes minutes: 120 x 6000 = 720000, and 60 x 6000 = 360000 for the second
  // control.
  EXPECT_EQ(clocks.primary_control_time, 720000);
  EXPECT_EQ(clocks.secondary_control_moves, 20);
  EXPECT_EQ(clocks.secondary_control_time, 360000);
  EXPECT_EQ(clocks.time_left[0], 720000);
  EXPECT_EQ(clocks.time_surplus, 120000);  // 20 minutes
}

TEST_F(TimeCommands, ConsoleTimeSuddenDeath) {
  std::string out = RunLine("time sd 5");
  EXPECT_EQ(clocks.sudden_death_state, 1);
  EXPECT_EQ(clocks.primary_control_moves, 1000);
  EXPECT_EQ(clocks.time_left[0], 30000);
  EXPECT_EQ(clocks.time_left[1], 30000);
  EXPECT_NE(out.find(" game/5 minutes primary time control\n"), std::string::npos) << out;
  // With fewer than three tokens the defaults stand: 60 moves in 1800 minutes.
  RunLine("time");
  EXPECT_EQ(clocks.primary_control_moves, 60);
  EXPECT_EQ(clocks.time_left[1], 180000 * 60);
}

TEST_F(TimeCommands, SettcSetsBothClocks) {
  std::string out = RunLine("settc 20 1:30 20 45");
  // White's moves and time come first, then black's. Here the colon separates hours and minutes,
  // unlike in "level": 1:30 is 90 minutes, 90 x 6000 = 540000.
  EXPECT_EQ(clocks.time_left[1], 540000);
  EXPECT_EQ(clocks.time_left[0], 270000);
  EXPECT_EQ(clocks.moves_to_control[1], 20);
  EXPECT_EQ(clocks.moves_to_control[0], 20);
  EXPECT_NE(out.find("20 moves to next time control (black)\n"), std::string::npos) << out;
}

TEST_F(TimeCommands, SmallSettings) {
  RunLine("timeleft 100 50");
  // Seconds, white first: 100 x 100 = 10000.
  EXPECT_EQ(clocks.time_left[1], 10000);
  EXPECT_EQ(clocks.time_left[0], 5000);
  RunLine("operator 5");
  EXPECT_EQ(clocks.operator_reserve, 500);
  RunLine("surplus 3");
  // Minutes, while "operator" above takes seconds: 3 x 6000 = 18000.
  EXPECT_EQ(clocks.time_surplus, 18000);
  // Switched on first, so the 0 below can only come from the node limit turning pondering off.
  settings.ponder = 1;
  RunLine("sn 50000");
  EXPECT_EQ(clocks.node_limit, 50000);
  EXPECT_EQ(settings.ponder, 0);
  RunLine("usage 80");
  // Percentages are held to the range -50 to 50, not refused.
  EXPECT_EQ(clocks.usage_percent, 50);
  RunLine("usage -80");
  EXPECT_EQ(clocks.usage_percent, -50);
  std::string out = RunLine("timebook 600 10");
  // Only the factor is rejected and becomes 0; the span of 10 is still stored.
  EXPECT_EQ(clocks.timebook_factor, 0);
  EXPECT_EQ(clocks.timebook_span, 10);
  EXPECT_NE(out.find("ERROR, factor must be >= 0 and <= 500\n"), std::string::npos);
  RunLine("flag on");
  EXPECT_EQ(clocks.flag_claims, 1);
  RunLine("flag maybe");
  // An unknown word leaves the switch as it was.
  EXPECT_EQ(clocks.flag_claims, 1);
  RunLine("flag off");
  EXPECT_EQ(clocks.flag_claims, 0);
}

TEST_F(TimeCommands, HugeNumbersAreHeldToTheClock) {
  RunLine("settc 1 999999999 1 999999999");
  // 999999999 minutes x 6000 is about 6 x 10^12, far past 32 bits; a wrapped product could come
  // out zero or negative.
  EXPECT_GT(clocks.time_left[1], 0);
  // Beyond what a clock holds, or below zero: refused, the clocks stay.
  const int white = clocks.time_left[1], black = clocks.time_left[0];
  RunLine("timeleft 99999999999 -99999999999");
  EXPECT_EQ(clocks.time_left[1], white);
  EXPECT_EQ(clocks.time_left[0], black);
  RunLine("level 0 99999999999 99999999999");
  EXPECT_GT(clocks.primary_control_time, 0);
  // Zero is allowed here, so the test accepts either a refused or a limited increment, but not a
  // wrapped negative one.
  EXPECT_GE(clocks.increment, 0);
}

TEST_F(TimeCommands, ClockShowsBothSides) {
  RunLine("level 0 5 0");
  std::string out = RunLine("clock");
  EXPECT_NE(out.find("time remaining (white): "), std::string::npos) << out;
  EXPECT_NE(out.find("time remaining (black): "), std::string::npos) << out;
  EXPECT_NE(out.find("Sudden-death time control in effect\n"), std::string::npos) << out;
}

}  // namespace
