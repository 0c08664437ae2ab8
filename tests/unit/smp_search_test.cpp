// The parallel search: the same mates with one and eight threads, many
// short searches while the thread settings change, and the root move that a
// fail-high at a root split leaves unfinished.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/driver.h"
#include "engine/hash_tables.h"
#include "engine/makemove.h"
#include "engine/movegen.h"
#include "engine/movetext.h"
#include "engine/position.h"
#include "engine/search.h"
#include "engine/search_state.h"
#include "engine/search_steps.h"
#include "engine/settings.h"
#include "engine/split.h"
#include "engine/threads.h"
#include "engine/timecontrol.h"
#include "frontend/game_flow.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"
#include "test_support.h"

namespace {

struct EpdProblem {
  std::string fen, best, id;
  int mate_moves = 0;  // the "dm" operation, 0 when absent
};

std::vector<EpdProblem> WinAtChess() {
  std::vector<EpdProblem> problems;
  std::ifstream in(TestDataPath("epd/wac.epd"));
  std::string text;
  while (std::getline(in, text)) {
    const size_t bm = text.find(" bm ");
    const size_t id = text.find(" id \"");
    if (bm == std::string::npos || id == std::string::npos) continue;
    size_t end = 0;
    for (int field = 0; field < 4; field++) end = text.find(' ', end + 1);
    EpdProblem p;
    p.fen = text.substr(0, end) + " 0 1";
    const size_t bm_end = text.find_first_of(" ;", bm + 4);
    p.best = text.substr(bm + 4, bm_end - bm - 4);
    p.id = text.substr(id + 5, text.find('"', id + 5) - id - 5);
    const size_t dm = text.find(" dm ");
    if (dm != std::string::npos) p.mate_moves = std::stoi(text.substr(dm + 4));
    problems.push_back(p);
  }
  return problems;
}

class SmpSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareSearchForTests();
    AllocateTokens();
    settings.display_mask = getenv("ZABREL_TEST_SHOW") ? 0xfff : 0;
    settings.draw_score = 0;
    clocks.fixed_move_time = 360000;  // the depth limit ends every search
    search.book_search = 1;
    game.search_only_move = 0;
  }
  void TearDown() override {
    EndHelperThreads(-1);
    clocks.depth_limit = 0;
    settings = Settings();
    settings.smpmt_threads = 0;
  }

  // A command line, as the console would give it.
  int Run(const char* line) {
    const unsigned mask = settings.display_mask;
    settings.display_mask = 0;
    const int result = InterpretLine(RootBlock(), line);
    settings.display_mask = mask;
    return result;
  }

  int SetUpPosition(const std::string& fen) {
    EXPECT_EQ(SetUpSearchPosition(RootBlock(), fen.c_str()), kSetUpAccepted) << fen;
    return game.wtm;
  }

  int SearchToDepth(int wtm, int depth) { return SearchRootToDepth(wtm, depth); }

  // For the tests of the clock looks: nodes are counted on split blocks as
  // helpers count them, one block after another from this thread, in a
  // search whose time is over, so that the first look at the clock stops
  // it.
  static constexpr int kInterval = 20000;
  void StartASearchPastItsTime() {
    search.stop_search_now = 0;
    search.time_abort = 0;
    search.deepening_depth = 6;
    search.search_begin_time = WallClockCentiseconds() - 1000;
    search.absolute_time_limit = 100;
    clocks.time_target = 100;
    clocks.fixed_move_time = 0;
    modes.pondering = 0;
    modes.analyzing = 0;
    search.nodes_between_checks = kInterval;
    RestartNodeCountdown(RootBlock());
  }
  void EndTheSearch() {
    search.stop_search_now = 0;
    search.time_abort = 0;
    thread_pool.split_rules.threads = 0;
  }
  // A split block of the root for helper thread t, as a split hands it out.
  static SearchBlock* ShareFor(int t) {
    EXPECT_TRUE(AllocateThreadBlocks(t));
    SpinLockAcquire(thread_pool.thread_pool_lock);
    SearchBlock* block = AllocateSplitBlock(RootBlock(), t);
    SpinLockRelease(thread_pool.thread_pool_lock);
    EXPECT_NE(block, nullptr);
    block->thread_number = t;
    block->parent_block = RootBlock();
    return block;
  }
  // The share is done: what is left of the node count goes back, and so
  // does the block.
  static void GiveBack(SearchBlock* block) {
    GiveBackUnusedShare(block);
    SpinLockAcquire(thread_pool.thread_pool_lock);
    block->in_use = 0;
    thread_pool.blocks_in_use--;
    SpinLockRelease(thread_pool.thread_pool_lock);
  }
};

TEST_F(SmpSearch, OneAndEightThreadsFindTheSameShortMates) {
  std::vector<EpdProblem> mates;
  for (const EpdProblem& p : WinAtChess())
    if (p.mate_moves > 0 && p.mate_moves <= 5) mates.push_back(p);
  ASSERT_GE(mates.size(), 40u);
  Run("smpsn 200");
  for (const EpdProblem& p : mates) {
    int values[2];
    PackedMove moves[2];
    const int threads[2] = {1, 8};
    for (int run = 0; run < 2; run++) {
      const std::string command = "mt " + std::to_string(threads[run]);
      Run(command.c_str());
      const int wtm = SetUpPosition(p.fen);
      values[run] = SearchToDepth(wtm, 2 * p.mate_moves + 5);
      moves[run] = RootBlock()->pv[0].moves[1];
    }
    const int wtm = SetUpPosition(p.fen);
    const PackedMove best = ParseMoveText(RootBlock(), p.best.c_str(), 1, wtm, 1, 0);
    ASSERT_NE(best, 0u) << p.id << " " << p.best;
    EXPECT_EQ(values[0], 32768 - 2 * p.mate_moves) << p.id;
    EXPECT_EQ(values[1], values[0]) << p.id;
    EXPECT_EQ(moves[0], best) << p.id;
    EXPECT_EQ(moves[1], moves[0]) << p.id;
  }
}

TEST_F(SmpSearch, ManyShortSearchesWhileTheThreadSettingsChange) {
  const std::vector<EpdProblem> problems = WinAtChess();
  ASSERT_GE(problems.size(), 200u);
  Run("smpsn 20");
  srand(12345);
  int splits = 0;
  for (int i = 0; i < 1000; i++) {
    // Between searches: the thread count (now and then none, or more
    // threads than the machine has), pondering and smpnice change.
    if (i % 3 == 0) {
      const int counts[] = {0, 1, 2, 3, 4, 8, 12};
      const std::string command = "mt " + std::to_string(counts[rand() % 7]);
      ASSERT_EQ(Run(command.c_str()), kCommandDone);
    }
    if (i % 5 == 0) Run(rand() % 2 ? "smpnice 1" : "smpnice 0");
    if (i % 7 == 0) settings.ponder = rand() % 2;
    if (i % 11 == 0) Run(rand() % 2 ? "smproot 1" : "smproot 0");
    if (i % 13 == 0) Run(rand() % 2 ? "smpgroup 2" : "smpgroup 4");
    const EpdProblem& p = problems[size_t(i) % problems.size()];
    const int wtm = SetUpPosition(p.fen);
    SearchToDepth(wtm, 2 + i % 3);
    splits += search.split_count.load();
    const PackedMove move = RootBlock()->pv[0].moves[1];
    ASSERT_NE(move, 0u) << "search " << i << " " << p.id;
    ASSERT_TRUE(IsLegalRootMove(RootBlock(), 1, wtm, move)) << "search " << i << " " << p.id;
  }
  // The searches did share their nodes.
  EXPECT_GT(splits, 100);
}

TEST_F(SmpSearch, AFailHighAtARootSplitSearchesTheUnfinishedMoveAgain) {
  Run("mt 8");
  Run("smpsn 100");
  Run("smproot 1");
  bool seen = false;
  for (const EpdProblem& p : WinAtChess()) {
    const int wtm = SetUpPosition(p.fen);
    SearchToDepth(wtm, 6);
    const int reissued = search.root_moves_reissued.load();
    // Every move that a stopped helper handed back was handed out again in
    // the search that followed the fail-high.
    EXPECT_EQ(search.root_moves_searched_again.load(), reissued) << p.id;
    if (reissued > 0) {
      seen = true;
      break;
    }
  }
  EXPECT_TRUE(seen) << "no root split failed high while another helper searched a root move";
}

// The move loop's extension, reduction and futility decision, which the
// tree search and the search of a split point share, from a table of made
// moves (one thread or many, the decision is the same).
TEST_F(SmpSearch, TheSharedMoveStepExtendsReducesAndPrunes) {
  search_params = SearchParameters();  // check extension 1, reductions 1 and 2, futility below depth 5
  struct Case {
    const char* fen;
    const char* move;
    int phase, in_check, moves_before, depth, alpha, prune_here;
    int checked, ext, prune;
  };
  const Case cases[] = {
      // A rook check no black man can answer by taking the rook: extended.
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "Ra8", kPhaseRest, 0, 5, 6, 0, 1, 1, 1, 0},
      // The king takes a checking rook next to it: a late quiet move.
      {"4k3/8/8/8/8/8/8/3RK3 w - - 0 1", "Rd8", kPhaseRest, 0, 5, 6, 0, 1, 1, -2, 0},
      // Quiet king moves: the second and third of the node lose one ply, the
      // fourth on two; the first is left alone.
      {"4k3/p7/8/8/8/8/P7/4K3 w - - 0 1", "Kd2", kPhaseRest, 0, 1, 6, 0, 1, 0, -1, 0},
      {"4k3/p7/8/8/8/8/P7/4K3 w - - 0 1", "Kd2", kPhaseRest, 0, 2, 6, 0, 1, 0, -1, 0},
      {"4k3/p7/8/8/8/8/P7/4K3 w - - 0 1", "Kd2", kPhaseRest, 0, 3, 6, 0, 1, 0, -2, 0},
      {"4k3/p7/8/8/8/8/P7/4K3 w - - 0 1", "Kd2", kPhaseRest, 0, 0, 2, 500, 1, 0, 0, 0},
      // Near the leaves the reduction would reach the capture search: none.
      {"4k3/p7/8/8/8/8/P7/4K3 w - - 0 1", "Kd2", kPhaseRest, 0, 3, 2, 0, 1, 0, 0, 0},
      // Out of the phase of late moves, or in check: neither.
      {"4k3/p7/8/8/8/8/P7/4K3 w - - 0 1", "Kd2", kPhaseKiller1, 0, 3, 6, 500, 1, 0, 0, 0},
      {"4k3/p7/8/8/8/8/P7/4K3 w - - 0 1", "Kd2", kPhaseRest, 1, 3, 3, 500, 1, 0, 0, 0},
      // A passed pawn is not reduced.
      {"4k3/8/8/8/8/8/P7/4K3 w - - 0 1", "a4", kPhaseRest, 0, 3, 6, 0, 1, 0, 0, 0},
      // Even material and a margin of 120 at depth 2: dropped when alpha is
      // 120 or more, and never where the node may not prune.
      {"4k3/p7/8/8/8/8/P7/4K3 w - - 0 1", "Kd2", kPhaseRest, 0, 3, 2, 120, 1, 0, 0, 1},
      {"4k3/p7/8/8/8/8/P7/4K3 w - - 0 1", "Kd2", kPhaseRest, 0, 3, 2, 119, 1, 0, 0, 0},
      {"4k3/p7/8/8/8/8/P7/4K3 w - - 0 1", "Kd2", kPhaseRest, 0, 3, 2, 120, 0, 0, 0, 0},
      // A margin of 310 at depth 3 (reduced by one as well), none from depth 5.
      {"4k3/p7/8/8/8/8/P7/4K3 w - - 0 1", "Kd2", kPhaseRest, 0, 1, 3, 310, 1, 0, -1, 1},
      {"4k3/p7/8/8/8/8/P7/4K3 w - - 0 1", "Kd2", kPhaseRest, 0, 1, 3, 309, 1, 0, -1, 0},
      {"4k3/p7/8/8/8/8/P7/4K3 w - - 0 1", "Kd2", kPhaseRest, 0, 3, 5, 5000, 1, 0, -2, 0},
  };
  SearchBlock* root = RootBlock();
  for (const Case& c : cases) {
    const int wtm = SetUpPosition(c.fen);
    root->ply_status[1] = root->ply_status[0];
    const PackedMove move = ParseMoveText(root, c.move, 1, wtm, 1, 0);
    ASSERT_NE(move, 0u) << c.fen << " " << c.move;
    for (int64_t& counter : root->counters) counter = 0;
    root->checked_at_ply[2] = uint8_t(1 - c.checked);
    PlayMoveAtPly(root, 1, move, wtm);
    const MoveDepthChange change = ExtendReduceOrPrune(root, 1, c.depth, wtm, move, c.phase, c.in_check != 0,
                                                       c.moves_before, c.alpha, c.prune_here != 0);
    TakeBackMove(root, 1, move, wtm);
    const std::string what = std::string(c.fen) + " " + c.move + " after " + std::to_string(c.moves_before) +
                             " at depth " + std::to_string(c.depth) + ", alpha " + std::to_string(c.alpha);
    EXPECT_EQ(root->checked_at_ply[2], c.checked) << what;
    EXPECT_EQ(change.ext, c.ext) << what;
    EXPECT_EQ(change.prune, c.prune != 0) << what;
    EXPECT_EQ(root->counters[kCounterExtensions], c.ext > 0 ? 1 : 0) << what;
    EXPECT_EQ(root->counters[kCounterReduced], c.ext < 0 ? 1 : 0) << what;
    EXPECT_EQ(root->counters[kCounterPruned], c.prune) << what;
  }
}

// The same step on the split path: many helpers share every node they can,
// and the searches still find a mate, never one shorter than the known
// mate, with a legal first move, having extended, reduced and pruned along
// the way. (Shared nodes may settle on a longer mate.)
TEST_F(SmpSearch, SplitNodesExtendReduceAndPruneAndStaySound) {
  std::vector<EpdProblem> mates;
  for (const EpdProblem& p : WinAtChess())
    if (p.mate_moves > 0 && p.mate_moves <= 3) mates.push_back(p);
  ASSERT_GE(mates.size(), 20u);
  Run("mt 4");
  Run("smpsn 20");
  Run("smproot 1");
  int64_t splits = 0, extended = 0, reduced = 0, pruned = 0;
  for (const EpdProblem& p : mates) {
    const int wtm = SetUpPosition(p.fen);
    const int value = SearchToDepth(wtm, 2 * p.mate_moves + 5);
    splits += search.split_count.load();
    extended += RootBlock()->counters[kCounterExtensions];
    reduced += RootBlock()->counters[kCounterReduced];
    pruned += RootBlock()->counters[kCounterPruned];
    const PackedMove move = RootBlock()->pv[0].moves[1];
    EXPECT_LE(value, 32768 - 2 * p.mate_moves) << p.id;
    EXPECT_GT(value, 32000) << p.id;
    EXPECT_TRUE(IsLegalRootMove(RootBlock(), 1, wtm, move)) << p.id;
  }
  EXPECT_GT(splits, 0);
  EXPECT_GT(extended, 0);
  EXPECT_GT(reduced, 0);
  EXPECT_GT(pruned, 0);
}

// A split block cleared for reuse is as new: every field zero, the
// knight-mobility keys marking an empty cache, the lock free.
TEST_F(SmpSearch, AClearedSplitBlockIsAsNew) {
  std::unique_ptr<SearchBlock> block(new SearchBlock());
  memset(static_cast<void*>(block.get()), 0x5a, sizeof(SearchBlock));
  ClearSplitBlock(block.get());
  EXPECT_EQ(block->position.hash_key, 0u);
  EXPECT_EQ(block->pv[7].pathl, 0);
  EXPECT_EQ(block->current_move[3], 0u);
  EXPECT_EQ(block->move_buffer[kMoveBufferSize - 1], 0u);
  EXPECT_EQ(block->killer_moves[5].recent, 0u);
  for (int64_t counter : block->counters) EXPECT_EQ(counter, 0);
  for (SearchBlock* helper : block->helpers) EXPECT_EQ(helper, nullptr);
  EXPECT_EQ(block->parent_block, nullptr);
  EXPECT_EQ(block->split_best_move, 0u);
  EXPECT_EQ(block->split_ply, 0);
  for (uint64_t key : block->knight_mobility_key) EXPECT_EQ(key, ~uint64_t(0));
  EXPECT_EQ(block->node_count.load(), 0u);
  EXPECT_EQ(block->stop_flag.load(), 0);
  EXPECT_EQ(block->in_use.load(), 0);
  EXPECT_EQ(block->helper_count.load(), 0);
  EXPECT_EQ(block->split_moves_done.load(), 0);
  EXPECT_EQ(block->split_shared_alpha.load(), 0);
  EXPECT_EQ(block->block_lock.word.load(), 0);
}

TEST_F(SmpSearch, ThreadCommandsAndTheirLimits) {
  EXPECT_EQ(Run("mt 2000"), kCommandDone);
  EXPECT_EQ(settings.smpmt_threads, kThreadMax);
  EXPECT_EQ(settings.feature_smp, 0);
  Run("cores 3");
  EXPECT_EQ(settings.smpmt_threads, 3);
  Run("smpmt=2");
  EXPECT_EQ(settings.smpmt_threads, 2);
  Run("mt -4");
  EXPECT_EQ(settings.smpmt_threads, 0);
  Run("smpgroup 6");
  EXPECT_EQ(settings.smpgroup_limit, 6);
  Run("smproot 0");
  EXPECT_EQ(settings.smproot_enabled, 0);
  Run("smpnice 0");
  EXPECT_EQ(settings.smpnice_enabled, 0);
  Run("smpsn 1234");
  EXPECT_EQ(settings.smpsn_nodes, 1234);
}

// "mt 0" and a lower count end the helpers beyond it; with smpnice off they
// persist between searches, and raising the count again starts the missing
// ones (and never waits for a thread that does not come).
TEST_F(SmpSearch, HelpersPersistEndAndRestartExactly) {
  Run("smpnice 0");
  Run("mt 4");
  int wtm = SetUpPosition(WinAtChess()[0].fen);
  SearchToDepth(wtm, 3);
  EXPECT_EQ(thread_pool.running_helper_threads.load(), 3);
  Run("mt 2");
  // The two helpers beyond the count end by themselves.
  while (thread_pool.running_helper_threads.load() > 1) SpinPause();
  EXPECT_EQ(thread_pool.running_helper_threads.load(), 1);
  Run("mt 4");
  SearchToDepth(wtm, 3);
  EXPECT_EQ(thread_pool.running_helper_threads.load(), 3);
  EXPECT_EQ(thread_pool.started_helper_threads.load(), 3);
  Run("mt 0");
  while (thread_pool.running_helper_threads.load() > 0) SpinPause();
  EXPECT_EQ(thread_pool.idle_threads.load(), 0);
  // smpnice on and pondering off: the helpers end after each search.
  Run("smpnice 1");
  settings.ponder = 0;
  Run("mt 3");
  SearchToDepth(wtm, 3);
  EXPECT_EQ(thread_pool.running_helper_threads.load(), 0);
  EXPECT_EQ(thread_pool.idle_threads.load(), 0);
}

// Every thread counts down the one countdown, and a fresh split block goes
// on with it: however the nodes fall on the threads and their shares, the
// clock is looked at once the threads together have searched the interval
// (less the shares still in the threads' hands), one thread exactly on its
// node.
TEST_F(SmpSearch, AllThreadsCountDownOneCountdown) {
  StartASearchPastItsTime();
  struct Case {
    int threads;
    int share_nodes;  // nodes a helper searches in one split block; 0: one block for all
  } const cases[] = {{1, 0}, {8, 0}, {8, 600}, {3, 5000}, {2, 19999}};
  for (const Case& c : cases) {
    SCOPED_TRACE("threads " + std::to_string(c.threads) + ", shares of " + std::to_string(c.share_nodes));
    search.stop_search_now = 0;
    search.time_abort = 0;
    thread_pool.split_rules.threads = c.threads;
    RestartNodeCountdown(RootBlock());
    std::vector<SearchBlock*> blocks;
    std::vector<int> counted(size_t(c.threads), 0);
    for (int t = 1; t <= c.threads; t++) blocks.push_back(ShareFor(t));
    int nodes = 0;
    bool stopped = false;
    while (!stopped && nodes < 20 * kInterval) {
      const size_t t = size_t(nodes % c.threads);
      if (c.share_nodes && counted[t] == c.share_nodes) {
        GiveBack(blocks[t]);
        blocks[t] = ShareFor(int(t) + 1);
        counted[t] = 0;
      }
      counted[t]++;
      nodes++;
      stopped = NodeCountdownStops(blocks[t], 8);
    }
    for (SearchBlock* block : blocks) GiveBack(block);
    EXPECT_TRUE(stopped) << "no thread looked at the clock in " << nodes << " nodes";
    if (!stopped) continue;
    EXPECT_EQ(search.time_abort.load(), 1);
    if (c.threads == 1) {
      EXPECT_EQ(nodes, kInterval);
    } else {
      EXPECT_LE(nodes, kInterval + 1);
      EXPECT_GE(nodes, kInterval - 256 * c.threads);
    }
  }
  EndTheSearch();
}

// The owner of a split waits for its helpers (here one that comes back
// only when the search is stopped, or after a while): meanwhile it looks
// at the clock, and the main thread answers the lines that end a search;
// any other line waits for the search.
TEST_F(SmpSearch, AnOwnerWaitingForItsHelpersStopsOnTimeAndOnEndingLines) {
  StartASearchPastItsTime();
  struct Case {
    const char* what;
    bool time_over;
    const char* pending;  // input lines already read
    bool stops;
    bool time_abort;
    bool quits;
  } const cases[] = {
      {"time over", true, "", true, true, false},
      {"move now", false, "?\n", true, true, false},
      {"quit", false, "quit\n", true, false, true},
      {"force", false, "force\n", true, false, false},
      {"result", false, "result 1-0 {White mates}\n", true, false, false},
      {"status", false, "post\n", false, false, false},
  };
  settings.xboard_mode = 1;
  modes.own_search_active = 1;
  search.own_moves_since_book = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    search.stop_search_now = 0;
    search.time_abort = 0;
    game.quit_requested = 0;
    game_flow.search_interrupt = 0;
    search.search_begin_time = WallClockCentiseconds() - (c.time_over ? 1000 : 0);
    ClearInputBuffer();
    snprintf(input.pending_input, sizeof input.pending_input, "%s", c.pending);
    input.pending_length = int(strlen(c.pending));
    memset(input.pending_from_stdin, 1, size_t(input.pending_length));
    thread_pool.split_rules.threads = 2;
    SearchBlock* split = ShareFor(0);
    split->thread_number = 0;
    split->helper_count = 1;
    ThreadWord(0).store(kThreadIdle);
    const int wait_limit = c.stops ? 300 : 30;  // centiseconds
    std::atomic<int> waited{-1};
    std::thread helper([&] {
      const int begin = WallClockCentiseconds();
      while (!search.stop_search_now.load() && WallClockCentiseconds() - begin < wait_limit) NapBriefly();
      waited = WallClockCentiseconds() - begin;
      split->helper_count.store(0, std::memory_order_release);
    });
    HelperThreadLoop(0, split);
    helper.join();
    GiveBack(split);
    EXPECT_EQ(search.stop_search_now.load(), c.stops ? 1 : 0) << "waited " << waited.load() << " cs";
    if (c.stops) {
      EXPECT_LT(waited.load(), wait_limit);
    }
    EXPECT_EQ(search.time_abort.load(), c.time_abort ? 1 : 0);
    EXPECT_EQ(game.quit_requested.load(), c.quits ? 1 : 0);
    // A line that ends the search is taken; any other stays for the search.
    EXPECT_EQ(std::string(input.pending_input), c.stops ? "" : c.pending);
  }
  ClearInputBuffer();
  game.quit_requested = 0;
  game_flow.search_interrupt = 0;
  modes.own_search_active = 0;
  settings.xboard_mode = 0;
  EndTheSearch();
}

}  // namespace

namespace {

// The status request's split tree: the root's lists down to its split
// point, then one line per helper with the list it works on.
TEST(SplitTree, ListsThePathAndTheHelpers) {
  SearchBlock* root = PrepareSearchForTests();
  AllocateThreadBlocks(1);
  thread_pool.split_rules.threads = 8;
  search.root_candidate_count = 3;
  search.root_candidates[0].flags = kRootHandedOut;
  search.root_candidates[1].flags = 0;
  search.root_candidates[2].flags = 0;
  // Plies 2 and 3 of the root block: 4 moves (one handed out) and 6 (three).
  PackedMove* moves = root->move_buffer;
  for (int i = 0; i < 10; i++) moves[i] = PackedMove(100 + i);
  moves[0] = 0;
  moves[4] = moves[5] = moves[6] = 0;
  root->list_end[1] = moves;
  root->list_end[2] = moves + 4;
  root->list_end[3] = moves + 10;
  root->split_ply = 3;
  SearchBlock* helpers[2] = {thread_pool.split_blocks[1 + 64], thread_pool.split_blocks[2 + 64]};
  const int numbers[2] = {2, 5};
  for (int h = 0; h < 2; h++) {
    SearchBlock* b = helpers[h];
    b->thread_number = numbers[h];
    b->list_end[3] = b->move_buffer;
    b->list_end[4] = b->move_buffer + 5;
    for (int i = 0; i < 5; i++) b->move_buffer[i] = i < 2 + h ? 0 : PackedMove(200 + i);
    root->helpers[numbers[h]] = b;
  }
  testing::internal::CaptureStdout();
  PrintSplitTree(root, 1, 0, 9);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "1:2/3  2:3/4  3:3/6  \n"
            "               [p 2] 4:3/5  \n"
            "               [p 5] 4:2/5  \n")
      << out;
  for (SearchBlock* b : helpers) root->helpers[b->thread_number] = nullptr;

  // Without helpers the path runs to the last ply, a new line after every
  // eighth; a list that is not one (a block being rebuilt) reads as empty.
  root->split_ply = 1;
  for (int ply = 4; ply <= 20; ply++) root->list_end[ply] = root->list_end[3];
  root->list_end[12] = root->move_buffer + kMoveBufferSize + 50;
  testing::internal::CaptureStdout();
  PrintSplitTree(root, 1, 0, 64);
  const std::string path = testing::internal::GetCapturedStdout();
  EXPECT_NE(path.find("8:0/0  \n9:0/0"), std::string::npos) << path;
  EXPECT_NE(path.find("12:0/0  13:0/0"), std::string::npos) << path;
  EXPECT_NE(path.find("63:0/0  \n"), std::string::npos) << path;
  EXPECT_LT(path.size(), 1000u);
  thread_pool.split_rules.threads = 0;
  root->split_ply = 1;
}

}  // namespace
