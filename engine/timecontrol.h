// Time allocation before a search and the stop tests during it. All times
// are centiseconds of WallClockCentiseconds.
#pragma once

#include <cstdint>

#include "engine/search_block.h"

// A hard limit below this (centiseconds) means the clock is near the flag:
// the search then looks at the clock more often.
constexpr int kNearFlagLimit = 100;

// A monotonic clock in centiseconds, counted from the first call. Compare
// two readings only by their difference.
int32_t WallClockCentiseconds();

// Sets clocks.time_target and search.absolute_time_limit for the search of
// the program's side (game.program_side). search_type 2 is the short search
// for a move to ponder on.
void TimeAllocate(SearchBlock* block, int search_type);

// The same limits, set quietly and before the root move list is scored:
// scoring the list can take long in positions full of long-range men, and
// the hard limit holds there as well. TimeAllocate sets them again.
void SetPreliminaryTimeLimits(const SearchBlock* block, int search_type);

// 1 to stop the search now, 0 to go on. The tree search passes
// between_moves 0; the root move picker passes 1.
int ShouldStopSearch(SearchBlock* block, int between_moves);

// The interface's latency: an interface charges the program's clock for
// more than the program reckons it thought (the time the move takes to
// reach it, a display that holds it up). After its move the program
// expects its clock to stand at its own reckoning, which counts the
// increment and the refill at a control; the clock the interface sends
// before the next move tells the difference. clocks.interface_latency
// keeps the largest recent difference and TimeAllocate keeps it in
// reserve for every move to come.
//
// The program's own reckoning of `side`'s clock right after its move.
void ExpectInterfaceClock(int side, int32_t reckoned);
// The clock the interface sends for `side`; compared with the expectation
// when one stands for that side and the clock has not been set since.
// Returns the difference it learned from, or -1 when there was none.
int LearnLatencyFromInterfaceClock(int side, int32_t reported);
// Drops the expectation (a new time control or game).
void ForgetExpectedInterfaceClock();

// The remaining-moves estimate from the piece units of both sides.
int RemainingMovesEstimate(int piece_units);
