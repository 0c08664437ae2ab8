// Time targets and stop tests for the clock situations a game meets.
#include "engine/timecontrol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "engine/driver.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "frontend/game_flow.h"

namespace {

class TimeAllocation : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_clocks_ = clocks;
    saved_settings_ = settings;
    saved_move_number_ = game.move_number;
    saved_side_ = game.program_side;
    block_ = std::make_unique<SearchBlock>();
    // Every piece on the board: 2 x (2 x 3 + 2 x 3 + 2 x 5 + 9) = 62 units.
    block_->position.counts[0][0] = 31;
    block_->position.counts[1][0] = 31;
    game.program_side = kWhite;
    game.move_number = 1;
    settings.display_mask = 0;  // keep the report lines out of the test output
    settings.ponder = 0;
    search.book_search = 0;
    search.easy_move = 0;
    search.own_moves_since_book = 10;
  }
  void TearDown() override {
    clocks = saved_clocks_;
    settings = saved_settings_;
    game.move_number = saved_move_number_;
    game.program_side = saved_side_;
    search.easy_move = 0;
    search.root_candidate_count = 0;
    search.deepening_depth = 0;
    ForgetExpectedInterfaceClock();
  }
  std::unique_ptr<SearchBlock> block_;

 private:
  Clocks saved_clocks_;
  Settings saved_settings_;
  int saved_move_number_ = 1;
  int saved_side_ = 0;
};

struct TimeCase {
  const char* name;
  int sudden_death_state;
  int own_time, opponent_time;
  int moves_to_control;
  int primary_moves, primary_time;
  int increment;
  int fixed_move_time;
  int usage_percent;
  int search_type;
  int expected_target, expected_limit;
};

TEST_F(TimeAllocation, TargetsAndLimits) {
  const TimeCase cases[] = {
      // 10 minutes sudden death, full board: 60000 / (32 + 8); min(9000, 15000 + 1500, 30000).
      {"sudden death", 1, 60000, 60000, 60, 60, 180000, 0, 0, 0, kSearchNormal, 1500, 9000},
      // 60 moves in 30 minutes at move 1: base 3000, no surplus, six times the target.
      {"moves per control", 0, 180000, 180000, 60, 60, 180000, 0, 0, 0, kSearchNormal, 3000, 18000},
      // "st" fixes both limits, whatever the clock: the fixed time less a
      // tenth of it for the interface, at least 5 and at most 100.
      {"fixed time, sudden death", 1, 60000, 60000, 60, 60, 180000, 0, 1500, 0, kSearchNormal, 1400, 1400},
      {"fixed time, 60 in 30", 0, 180000, 180000, 60, 60, 180000, 0, 9000, 0, kSearchNormal, 8900, 8900},
      {"fixed time 1 s", 1, 60000, 60000, 60, 60, 180000, 0, 100, 0, kSearchNormal, 90, 90},
      {"fixed time 2 s", 1, 60000, 60000, 60, 60, 180000, 0, 200, 0, kSearchNormal, 180, 180},
      {"fixed time 0.3 s, the least margin", 1, 60000, 60000, 60, 60, 180000, 0, 30, 0, kSearchNormal, 25,
       25},
      {"fixed time 0.03 s, the least limit", 1, 60000, 60000, 60, 60, 180000, 0, 3, 0, kSearchNormal, 1, 1},
      // The short search for a ponder move: a tenth, and three times that.
      {"ponder move search", 1, 60000, 60000, 60, 60, 180000, 0, 0, 0, kSearchFindPonderMove, 150, 450},
      // A usage of 50 % adds half to the target, not to the limit.
      {"usage 50", 1, 60000, 60000, 60, 60, 180000, 0, 0, 50, kSearchNormal, 2250, 9000},
      // Nine seconds left, less than the opponent, no increment: the target is 1;
      // the limit stays min(6 x 22, 225 + 22, 450).
      {"nine seconds left", 1, 900, 1000, 60, 60, 180000, 0, 0, 0, kSearchNormal, 1, 132},
      // Far behind: the opponent has more than 32 times our time.
      {"behind 32x", 1, 60000, 2000000, 60, 60, 180000, 0, 0, 0, kSearchNormal, 15, 9000},
      // Controls that a command left at zero moves divide by one: past "move 0"
      // the secondary control's 3000 per move applies, doubled by the surplus.
      {"zero moves", 0, 180000, 180000, 0, 0, 180000, 0, 0, 0, kSearchNormal, 6000, 36000},
      // The largest clock and fixed time a command accepts, without overflow.
      {"largest clock", 1, INT32_MAX, INT32_MAX, 60, 60, 180000, 0, INT32_MAX, 0, kSearchNormal,
       INT32_MAX - 100, INT32_MAX - 100},
  };
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(c.name);
    clocks.sudden_death_state = c.sudden_death_state;
    clocks.time_left[kWhite] = c.own_time;
    clocks.time_left[kBlack] = c.opponent_time;
    clocks.moves_to_control[kWhite] = c.moves_to_control;
    clocks.primary_control_moves = c.primary_moves;
    clocks.primary_control_time = c.primary_time;
    clocks.increment = c.increment;
    clocks.fixed_move_time = c.fixed_move_time;
    clocks.usage_percent = c.usage_percent;
    TimeAllocate(block_.get(), c.search_type);
    EXPECT_EQ(clocks.time_target, c.expected_target);
    EXPECT_EQ(search.absolute_time_limit, c.expected_limit);
  }
}

// The interface's latency is kept back for every move still to come: in
// sudden death for the moves the clock is shared over, by moves per
// control for each move to the control, and the move before a control
// leaves it on the clock. Each case with its target and limit without
// latency and with it; the board is full (estimate 32), no pondering.
TEST_F(TimeAllocation, LatencyIsKeptInReservePerMoveToCome) {
  struct LatencyCase {
    const char* name;
    int sudden_death_state;
    int own_time;
    int moves_to_control;
    int primary_moves, primary_time;
    int increment;
    int latency;
    int target_without, limit_without;
    int target_with, limit_with;
  };
  const LatencyCase cases[] = {
      // 500 / 40 = 12, min(72, 125 + 12, 250); (500 - 40 x 7) / 40 = 5, min(30, 125 + 5, 250).
      {"5 s sudden death", 1, 500, 1000, 1000, 500, 0, 7, 12, 72, 5, 30},
      // The reserve takes the whole clock: the least search, not five.
      {"2.5 s sudden death", 1, 250, 1000, 1000, 500, 0, 7, 6, 36, 1, 6},
      // 3000 / 34 + 100 = 188; (3000 - 34 x 10) / 34 + 100 = 178; the limits
      // min(6 x target, 750 + target, 1500).
      {"sudden death, increment", 1, 3000, 1000, 1000, 12000, 100, 10, 188, 938, 178, 928},
      // Near the flag the increment is the target; its latency comes off it.
      {"sudden death, increment, 4 s", 1, 400, 1000, 1000, 12000, 100, 10, 100, 200, 90, 190},
      // 40 moves in 5 minutes at move 1: (30000 - 40 x 10) / 40 = 740, six times that.
      {"40 in 5 minutes", 0, 30000, 40, 40, 30000, 0, 10, 750, 4500, 740, 4440},
      // The move before the control may use the clock less the margin and
      // less its own latency.
      {"last move before the control", 0, 500, 1, 40, 30000, 0, 10, 450, 450, 440, 440},
      // Ten moves to the control: ten latencies kept back, (1000 - 100) / 10;
      // the limits min(6 x target, (own - reserve) / 4 + target, 500).
      {"ten moves to the control", 0, 1000, 10, 40, 30000, 0, 10, 100, 350, 90, 315},
  };
  for (const LatencyCase& c : cases) {
    SCOPED_TRACE(c.name);
    clocks.sudden_death_state = c.sudden_death_state;
    clocks.time_left[kWhite] = clocks.time_left[kBlack] = c.own_time;
    clocks.moves_to_control[kWhite] = c.moves_to_control;
    clocks.primary_control_moves = clocks.secondary_control_moves = c.primary_moves;
    clocks.primary_control_time = clocks.secondary_control_time = c.primary_time;
    clocks.increment = c.increment;
    clocks.interface_latency = 0;
    TimeAllocate(block_.get(), kSearchNormal);
    EXPECT_EQ(clocks.time_target, c.target_without);
    EXPECT_EQ(search.absolute_time_limit, c.limit_without);
    clocks.interface_latency = c.latency;
    TimeAllocate(block_.get(), kSearchNormal);
    EXPECT_EQ(clocks.time_target, c.target_with);
    EXPECT_EQ(search.absolute_time_limit, c.limit_with);
  }
}

// The latency is learned from the clocks an interface sends: after each of
// its moves the program reckons its own clock (the increment and the
// refill at a control counted), and the clock the interface sends before
// the next move shows what it charged beyond that. Three moves a second
// with a second of increment; the interface lags 7, 8 and 5 centiseconds.
TEST_F(TimeAllocation, LatencyLearnedFromTheInterfacesClock) {
  clocks.sudden_death_state = 0;
  clocks.primary_control_moves = clocks.secondary_control_moves = 3;
  clocks.primary_control_time = clocks.secondary_control_time = 1000;
  clocks.time_left[kWhite] = clocks.time_left[kBlack] = 1000;
  clocks.moves_to_control[kWhite] = clocks.moves_to_control[kBlack] = 3;
  clocks.increment = 100;
  clocks.interface_latency = 0;
  struct Step {
    const char* name;
    int used;      // the program's own reckoning of its move
    int reckoned;  // its clock after the move, as it reckons it
    int lag;       // what the interface charges beyond that
    int sample;    // the difference learned from, -1 none
    int latency;   // what is kept afterwards
  };
  const Step steps[] = {
      {"first move: 1000 - 100 + 100", 100, 1000, 7, 7, 7},
      {"a larger lag is kept at once", 200, 893, 8, 8, 8},
      // The control refills the clock with 1000 after its third move.
      {"refill at the control: 885 - 300 + 1000 + 100", 300, 1685, 5, 5, 7},
      {"more than the reckoning: no latency", 50, 1730, -3, 0, 5},
      // A clock set by other means (the interface's operator) is no lag.
      {"far below the reckoning", 50, 1783, 400, -1, 5},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    UpdateClocksAfterMove(step.used, kWhite);
    ASSERT_EQ(clocks.time_left[kWhite], step.reckoned);
    ExpectInterfaceClock(kWhite, clocks.time_left[kWhite]);
    // The opponent's clock tells nothing of the program's latency.
    EXPECT_EQ(LearnLatencyFromInterfaceClock(kBlack, clocks.time_left[kWhite] - 50), -1);
    const int reported = step.reckoned - step.lag;
    EXPECT_EQ(LearnLatencyFromInterfaceClock(kWhite, reported), step.sample);
    EXPECT_EQ(clocks.interface_latency, step.latency);
    // Once compared, the reckoning is spent.
    EXPECT_EQ(LearnLatencyFromInterfaceClock(kWhite, reported), -1);
    clocks.time_left[kWhite] = reported;  // the interface's clock as sent
  }
  // A clock that a command set after the move (a new game, a new time
  // control) is not compared with the reckoning.
  ExpectInterfaceClock(kWhite, 900);
  clocks.time_left[kWhite] = 1000;
  EXPECT_EQ(LearnLatencyFromInterfaceClock(kWhite, 990), -1);
  ExpectInterfaceClock(kWhite, 900);
  ForgetExpectedInterfaceClock();
  EXPECT_EQ(LearnLatencyFromInterfaceClock(kWhite, 890), -1);
  EXPECT_EQ(clocks.interface_latency, 5);
}

TEST_F(TimeAllocation, TinyTargetClearsUsagePercent) {
  clocks.sudden_death_state = 1;
  clocks.time_left[kWhite] = 900;
  clocks.time_left[kBlack] = 1000;
  clocks.usage_percent = 20;
  TimeAllocate(block_.get(), kSearchNormal);
  EXPECT_EQ(clocks.time_target, 1);
  EXPECT_EQ(clocks.usage_percent, 0);
}

TEST(RemainingMoves, EstimateByPieceUnits) {
  const int expected[][2] = {{0, 18},  {7, 18},  {8, 19},  {11, 19}, {12, 20},
                             {59, 31}, {62, 32}, {63, 32}, {90, 32}};
  for (const auto& [units, moves] : expected) EXPECT_EQ(RemainingMovesEstimate(units), moves) << units;
}

TEST(WallClock, NeverGoesBackwards) {
  int32_t previous = WallClockCentiseconds();
  for (int i = 0; i < 100000; i++) {
    int32_t now = WallClockCentiseconds();
    ASSERT_GE(now - previous, 0);
    previous = now;
  }
}

// The stop tests with a search that has run for ten seconds at depth 5.
TEST_F(TimeAllocation, StopTests) {
  search.deepening_depth = 5;
  search.root_candidate_count = 2;
  search.root_candidates[0] = {0, 1, kRootHandedOut};
  search.root_candidates[1] = {0, 2, 0};
  search.root_alpha = -40;
  search.root_value = 10;
  search.iteration_score = 0;
  search.absolute_time_limit = 100000;
  clocks.time_left[kWhite] = 100000;
  search.search_begin_time = WallClockCentiseconds() - 1000;

  clocks.time_target = 2000;
  EXPECT_EQ(ShouldStopSearch(block_.get(), 0), 0) << "half the target used";
  search.easy_move = 1;
  EXPECT_EQ(ShouldStopSearch(block_.get(), 0), 1) << "an easy move stops at 36 % of the target";
  clocks.fixed_move_time = 2000;
  EXPECT_EQ(ShouldStopSearch(block_.get(), 0), 0) << "no easy-move rule with a fixed time";
  search.easy_move = 0;
  clocks.fixed_move_time = 0;

  clocks.time_target = 500;
  search.absolute_time_limit = 900;
  EXPECT_EQ(ShouldStopSearch(block_.get(), 0), 1) << "past the absolute limit";
  search.absolute_time_limit = 100000;
  // Past the target, the score holds: stop between root moves; inside the
  // tree only while the first move is still being searched.
  search.root_candidates[1].flags = kRootHandedOut;
  EXPECT_EQ(ShouldStopSearch(block_.get(), 1), 1);
  EXPECT_EQ(ShouldStopSearch(block_.get(), 0), 0);
  // The first move is failing low: go on up to six times the target.
  search.root_candidates[0].flags |= 0x1;
  EXPECT_EQ(ShouldStopSearch(block_.get(), 1), 0);
  clocks.time_target = 150;
  EXPECT_EQ(ShouldStopSearch(block_.get(), 1), 1) << "beyond six times the target";
  // One legal move: stop from depth 2 on.
  search.root_candidate_count = 1;
  search.deepening_depth = 2;
  EXPECT_EQ(ShouldStopSearch(block_.get(), 0), 1);
  search.deepening_depth = 1;
  EXPECT_EQ(ShouldStopSearch(block_.get(), 0), 0);
}

}  // namespace
