// State of the search shared between the driver, the tree search, the time
// control and the input polling, and the search parameters that the
// personality table exposes.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/search_block.h"
#include "engine/types.h"

// One entry of the root move list. Flags: 0x1/0x2/0x4 first, second, later
// fail low of the iteration; 0x8/0x10/0x20 the same for fail highs; 0x40 and
// 0x80 end-of-iteration marks; 0x100 handed out in the current pass.
struct RootMoveEntry {
  uint64_t nodes;
  PackedMove move;
  uint32_t flags;
};

constexpr int kRootListSize = 256;
constexpr int kTestSolutionMax = 32;
constexpr int kPvTextSize = 2048;

// Tunable search terms (personality rows).
struct SearchParameters {
  int32_t check_extension = 1;
  int32_t null_move_reduction = 3;
  int32_t lmr_min_distance = 1;
  int32_t lmr_min_reduction = 1;
  int32_t lmr_max_reduction = 2;
  int32_t prune_depth = 5;
  int32_t prune_margin[8] = {0, 120, 120, 310, 310, 400, 400, 500};
};

// The plain fields every search starts from zero (the driver's first step
// assigns it {}). The stop requests and the parallel counts that threads
// share are atomics and are cleared by their own stores beside it.
struct PerSearchFields {
  int32_t best_move_depth = 0;
  int32_t move_from_book = 0;
  int32_t split_blocks_peak = 0;  // under thread_pool_lock
  int32_t solved_iterations = 0;
  // Whether the search has sent a line (a variation or a fail line), and
  // the root move the last one began with (0 when it named none).
  int32_t line_sent = 0;
  PackedMove last_line_move = 0;
  // The newest best root move and the value it was found with.
  PackedMove improved_move = 0;
  int32_t improved_value = 0;
};

struct SearchState : PerSearchFields {
  // Stop requests, read by every search thread.
  std::atomic<int> stop_search_now{0};
  std::atomic<int> time_abort{0};
  int32_t nodes_between_checks = 1000000;
  // The nodes left until the next look at the clock, counted down by every
  // thread of the search together (each takes a small share at a time), on
  // a line of its own: the stop requests above are read at every node.
  alignas(64) std::atomic<int32_t> node_countdown{0};
  // Set when a helper thread has looked at the clock: the main thread then
  // looks at the input at its next share of the countdown.
  std::atomic<int32_t> input_look_due{0};
  // The root search.
  alignas(64) RootMoveEntry root_candidates[kRootListSize];
  int32_t root_candidate_count = 0;
  int32_t root_alpha = 0, root_beta = 0;
  int32_t root_value = 0;
  int32_t iteration_score = 0;
  int32_t search_outcome_score = 0;
  int32_t deepening_depth = 0;
  PvRecord best_line = {};
  int32_t best_move_time = 0;
  int32_t easy_move = 0;
  int32_t noise_passed = 0;
  int32_t nodes_per_second = 0;
  std::atomic<int32_t> progress_display_time{0};  // every thread may print the progress line
  int32_t last_mate_score = 0;
  int32_t root_tb_draw = 0;
  int32_t tb_root_keep_iterating = 0;
  int32_t tb_probe_limit = 0;
  int32_t draw_score_by_side[2] = {0, 0};
  int32_t book_search = 0;
  int32_t own_moves_since_book = 0;
  // Clock stamps (wall clock, centiseconds).
  int32_t own_clock_begin_time = 0;
  int32_t search_begin_time = 0;
  int32_t own_clock_end_time = 0;
  int32_t absolute_time_limit = 0;
  // Parallel search statistics.
  std::atomic<int32_t> split_count{0};
  std::atomic<int32_t> abort_count{0};
  std::atomic<int32_t> root_moves_reissued{0};        // root moves handed back by a stopped helper
  std::atomic<int32_t> root_moves_searched_again{0};  // handed-back moves handed out again
  // Driver bookkeeping.
  int32_t statistics_begin_time = 0;  // stamp for the statistics' elapsed time
  int32_t finding_ponder_move = 0;    // the short search for a ponder move runs
  int32_t predicted_count = 0;        // opponent moves predicted (pondering)
  PackedMove last_move = 0;           // the last move made in the game
  // Test positions: the moves to find (or avoid) and how long a found
  // solution must stand before the search stops early.
  PackedMove test_solutions[kTestSolutionMax] = {};
  int32_t test_solution_count = 0;
  int32_t test_avoid_moves = 0;
  // The text of the last variation printed (announcements, status line).
  char pv_text[kPvTextSize] = "";
};

extern SearchParameters search_params;
extern SearchState search;
