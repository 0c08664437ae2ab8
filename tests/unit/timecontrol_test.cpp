// Time targets and stop tests for the clock situations a game meets.
#include "engine/timecontrol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "engine/driver.h"
#include "engine/search_state.h"
#include "engine/settings.h"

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
