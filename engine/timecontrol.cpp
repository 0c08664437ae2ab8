// Time allocation and the stop tests of the search.
#include "engine/timecontrol.h"

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "engine/driver.h"
#include "engine/print.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "engine/threads.h"

namespace {

// Behind on time: when the opponent's clock exceeds ours by the factor, the
// target is divided by the divisor. Tried in order.
struct BehindOnTimeRow {
  double factor;
  int divisor;
};
constexpr BehindOnTimeRow kBehindOnTime[] = {{32, 96}, {16, 48}, {8, 24}, {4, 12}, {2, 6}, {1.5, 3}};

// Seconds with two decimals below a minute, else minutes and seconds.
const char* FormatSurplus(int cs) {
  static char text[32];
  if (cs < 6000)
    snprintf(text, sizeof(text), "%6.2f", cs / 100.0);
  else
    snprintf(text, sizeof(text), "%3u:%02u", unsigned(cs) / 6000, (unsigned(cs) / 100) % 60);
  return text;
}

// Times kept in the 32-bit clock fields.
int32_t ClampTime(int64_t cs) { return int32_t(std::clamp<int64_t>(cs, INT32_MIN, INT32_MAX)); }

// A divisor that a command could have left at zero counts as one.
int AtLeastOne(int value) { return value > 0 ? value : 1; }

// What a move must leave on the clock for the time the interface and the
// system take to pass the move on: a tenth of the clock, at least 5 and at
// most 100 centiseconds. The increment only arrives after the move.
int64_t LatencyMargin(int64_t own) { return std::clamp<int64_t>(own / 10, 5, 100); }

int CountHandedOutRootMoves() {
  int handed_out = 0;
  for (int i = 0; i < search.root_candidate_count; i++)
    if (search.root_candidates[i].flags & kRootHandedOut) handed_out++;
  return handed_out;
}

}  // namespace

int32_t WallClockCentiseconds() {
  // CLOCK_MONOTONIC neither jumps with the time of day nor goes backwards;
  // counting from the first call keeps the 32-bit value far from wrapping.
  static const int64_t base = [] {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 100 + now.tv_nsec / 10000000;
  }();
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int32_t(int64_t(now.tv_sec) * 100 + now.tv_nsec / 10000000 - base);
}

namespace {

// A difference above this (centiseconds) is no latency but a clock that
// was set by other means; nothing is learned from it.
constexpr int64_t kLatencyCeiling = 100;

struct ExpectedClock {
  bool set = false;
  int side = 0;
  int32_t reckoned = 0;
};

ExpectedClock expected_clock;

}  // namespace

void ExpectInterfaceClock(int side, int32_t reckoned) { expected_clock = {true, side, reckoned}; }

void ForgetExpectedInterfaceClock() { expected_clock = {}; }

int LearnLatencyFromInterfaceClock(int side, int32_t reported) {
  if (!expected_clock.set || expected_clock.side != side) return -1;
  const ExpectedClock expected = expected_clock;
  expected_clock = {};
  // A clock that a command has set since is no longer the reckoning.
  if (clocks.time_left[side] != expected.reckoned) return -1;
  const int64_t difference = int64_t(expected.reckoned) - reported;
  if (difference > kLatencyCeiling) return -1;
  // A clock that shows more than the reckoning (the interface rounds, or
  // counts less) shows no latency.
  const int sample = int(std::max<int64_t>(difference, 0));
  // The reserve rises at once to a larger latency and comes down slowly,
  // a quarter of the way to a smaller one each move: one quick move of
  // an interface that lags is no reason to spend the reserve.
  int& latency = clocks.interface_latency;
  if (sample >= latency)
    latency = sample;
  else
    latency -= (latency - sample + 3) / 4;
  return sample;
}

int RemainingMovesEstimate(int piece_units) {
  int units = std::clamp(piece_units, 0, 63);
  return 18 + std::max(0, units / 4 - 1);
}

namespace {

// The target and hard limit of a fixed time per move: the fixed time less
// the latency margin worked out from it, at least 1 centisecond.
int32_t FixedTimeLimit(int32_t fixed_move_time) {
  const int64_t fixed = fixed_move_time;
  return ClampTime(std::max<int64_t>(1, fixed - LatencyMargin(fixed)));
}

// What TimeAllocate works out; `surplus` and `extra` only go into its report.
struct TimeLimits {
  int64_t target;
  int64_t absolute;
  int64_t surplus;
  int64_t extra;
};

// Steps 1 to 7 of the allocation (TimeAllocate adds the report and the
// floor). With `report` false nothing is printed.
TimeLimits ComputeTimeLimits(const SearchBlock* block, int search_type, bool report) {
  // 64-bit arithmetic: clock values are only held to 32 bits, and the
  // products below must not overflow.
  const int side = game.program_side;
  const int64_t own = clocks.time_left[side];
  const int64_t opp = clocks.time_left[Flip(side)];
  const int64_t mtc = AtLeastOne(clocks.moves_to_control[side]);
  const int64_t latency = std::max(0, clocks.interface_latency);
  const int64_t increment = clocks.increment;
  const int est = RemainingMovesEstimate(block->position.counts[0][0] + block->position.counts[1][0]);
  // The next control tops the clock up right after this move: the clock
  // need not last beyond it.
  const bool control_follows = clocks.sudden_death_state != 1 && clocks.moves_to_control[side] == 1;
  // Kept back for every move to the control: the operator's time and the
  // interface's latency. In sudden death the operator's share counts every
  // move of the stored control; the latency counts the moves the clock is
  // shared over.
  const int64_t reserve =
      mtc * (clocks.sudden_death_state == 1 ? clocks.operator_reserve : clocks.operator_reserve + latency);
  int64_t surplus = 0;
  int64_t target;

  // Step 1: the target per move, in sudden death or by moves per control.
  if (clocks.sudden_death_state == 1 && clocks.increment == 0) {
    const int64_t moves = settings.ponder ? est + 2 : est + 8;
    target = (own - moves * latency) / moves;
  } else {
    if (clocks.sudden_death_state == 1) {
      const int64_t moves = settings.ponder ? est - 4 : est + 2;
      target = (own - reserve - moves * latency) / moves + increment;
      // Near the flag the increment is what a move may use; its latency is
      // paid out of it.
      const int64_t net_increment = increment - latency;
      if (own < increment + 500) {
        target = net_increment;
        if (own < increment + 250) target = net_increment / 2;
      }
      if (own - latency - target < 50) target = std::max<int64_t>(own - latency - 50, 5);
    } else {
      const int64_t base =
          game.move_number > clocks.primary_control_moves
              ? (clocks.secondary_control_time - reserve) / AtLeastOne(clocks.secondary_control_moves)
              : (clocks.primary_control_time - reserve) / AtLeastOne(clocks.primary_control_moves);
      const int64_t avail = own - reserve;
      surplus = std::max<int64_t>(0, avail - mtc * base);
      const int64_t per_move = (avail + mtc * increment) / mtc;
      target = surplus < clocks.time_surplus ? std::min(base, per_move) : std::min(2 * base, per_move);
    }
    if (increment > 200 && search.own_moves_since_book < 2) target = int64_t(double(target) * 1.2);
  }
  // Step 2: a least target, and the hard limit. A target that the latency
  // reserve has used up is the least search there is.
  if (target < 1) target = latency > 0 ? 1 : 5;
  int64_t absolute = std::min({6 * target, surplus / 2 + (own - reserve) / 4 + target, own / 2});
  // The move before a control may use what the clock holds, less a margin;
  // and no move may use the margin itself, nor its own latency.
  if (control_follows) absolute = std::max(absolute, own - reserve - LatencyMargin(own));
  if (clocks.fixed_move_time == 0)
    absolute = std::max<int64_t>(0, std::min(absolute, own - LatencyMargin(own) - latency));
  // Step 3: the usage percentage, in floating point.
  if (clocks.usage_percent != 0) target = int64_t(double(target) * (1.0 + clocks.usage_percent / 100.0));
  // Step 4: extra time for the first moves out of book.
  int64_t extra = 0;
  if (clocks.timebook_factor != 0 && clocks.timebook_span > 0 &&
      search.own_moves_since_book < clocks.timebook_span) {
    extra =
        (clocks.timebook_factor * ((clocks.timebook_span - search.own_moves_since_book) * target + target) /
         clocks.timebook_span) /
        100;
    target += extra;
  }
  // Step 5: behind on time. Not before a control: the opponent's clock may
  // already hold the next control's time, and this clock gets it next.
  if (settings.tournament_mode != 1 && !settings.playing_computer && !control_follows) {
    for (const BehindOnTimeRow& row : kBehindOnTime) {
      if (double(opp) > row.factor * double(own)) {
        target /= row.divisor;
        if (report)
          LevelPrint(kPrintGeneral, "Zabrel is behind %4.1f on time, reducing by 1/%d.\n", row.factor,
                     row.divisor);
        break;
      }
    }
    if (increment == 0 && own < opp && own < 3000) {
      target /= 2;
      if (own < 2000) {
        target /= 2;
        if (own < 1000) target = 1;
      }
    }
  }
  // Step 6: a fixed time per move, less the margin that the move needs to
  // reach the interface in time; a tenth for the short ponder-move search.
  if (clocks.fixed_move_time != 0) target = absolute = FixedTimeLimit(clocks.fixed_move_time);
  if (search_type == kSearchFindPonderMove || search.book_search) {
    target /= 10;
    absolute = 3 * target;
  }
  // Step 7: the target is capped by the hard limit and, under moves per
  // control, by three moves' share of the primary control.
  int64_t cap = target;
  if (clocks.sudden_death_state == 0 && clocks.fixed_move_time == 0)
    cap = std::min<int64_t>(
        cap, 3 * int64_t(clocks.primary_control_time) / AtLeastOne(clocks.primary_control_moves));
  target = std::min(cap, absolute);
  return {target, absolute, surplus, extra};
}

}  // namespace

void SetPreliminaryTimeLimits(const SearchBlock* block, int search_type) {
  const TimeLimits limits = ComputeTimeLimits(block, search_type, false);
  clocks.time_target = std::max<int32_t>(1, ClampTime(limits.target));
  search.absolute_time_limit = ClampTime(limits.absolute);
}

void TimeAllocate(SearchBlock* block, int search_type) {
  const TimeLimits limits = ComputeTimeLimits(block, search_type, true);
  const int64_t surplus = limits.surplus;
  const int64_t extra = limits.extra;
  clocks.time_target = ClampTime(limits.target);
  search.absolute_time_limit = ClampTime(limits.absolute);
  // Step 8: report the limits.
  if (search_type != kSearchFindPonderMove) {
    char line[256];
    int n = 0;
    if (clocks.sudden_death_state == 0)
      n += snprintf(line + n, sizeof(line) - n, "              time surplus %s  ",
                    FormatSurplus(ClampTime(surplus)));
    else
      n += snprintf(line + n, sizeof(line) - n, "              ");
    n += snprintf(line + n, sizeof(line) - n, "time limit %s",
                  FormatCentisecondsShort(unsigned(std::max(clocks.time_target, 0))));
    n += snprintf(line + n, sizeof(line) - n, " (+%s)",
                  FormatCentisecondsShort(unsigned(ClampTime(std::max<int64_t>(extra, 0)))));
    n += snprintf(line + n, sizeof(line) - n, " (%s)",
                  FormatCentisecondsShort(unsigned(std::max(search.absolute_time_limit, 0))));
    if (clocks.usage_percent != 0) n += snprintf(line + n, sizeof(line) - n, "/(%d)", clocks.usage_percent);
    if (search.easy_move) n += snprintf(line + n, sizeof(line) - n, " [easy move]");
    LevelPrint(kPrintGeneral, "%s\n", line);
  }
  // Step 9: a target below two centiseconds becomes one, at plain usage.
  if (clocks.time_target < 2) {
    clocks.time_target = 1;
    clocks.usage_percent = 0;
  }
}

namespace {

int StopTestsOnRootList(SearchBlock* block, int between_moves) {
  const int64_t t = WallClockCentiseconds() - search.search_begin_time;
  const int64_t target = clocks.time_target;
  const int depth = search.deepening_depth;
  PrintProgressLineIfDue(block);
  // A single legal move needs no deeper search.
  if (search.root_candidate_count == 1 && !search.book_search && !modes.annotating && !modes.pondering &&
      depth > 1)
    return 1;
  const int only_first_handed_out = CountHandedOutRootMoves() == 1 ? 1 : between_moves;
  if (modes.pondering || modes.analyzing) return 0;
  // The hard limit holds from the first iteration on: near the flag even a
  // shallow search can take longer than the clock allows.
  if (t > search.absolute_time_limit) return 1;
  if (depth <= 2) return 0;
  const uint32_t first_flags = search.root_candidate_count > 0 ? search.root_candidates[0].flags : 0;
  if (search.easy_move && clocks.fixed_move_time == 0 && t >= target * 36 / 100) return 1;
  if (t >= target) {
    if (clocks.fixed_move_time) return 1;
    if (search.root_value == search.root_alpha && !(first_flags & kRootFailLowFlags) &&
        CountHandedOutRootMoves() == 1)
      return 1;
    if (search.root_value >= search.iteration_score && !(first_flags & kRootFailLowFlags))
      return only_first_handed_out;
    if (t > 6 * target || clocks.time_left[game.program_side] < t + 300) return 1;
  }
  return 0;
}

}  // namespace

// The tests read the root list, which the helpers of a root split change:
// between moves the caller holds the root block's lock already, otherwise
// it is taken here.
int ShouldStopSearch(SearchBlock* block, int between_moves) {
  SearchBlock* root = RootBlock();
  if (between_moves || !root) return StopTestsOnRootList(block, between_moves);
  SpinLockAcquire(root->block_lock);
  const int stop = StopTestsOnRootList(block, between_moves);
  SpinLockRelease(root->block_lock);
  return stop;
}
