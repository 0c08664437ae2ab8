// The iterative-deepening search driver: book probe, root move list, time
// allocation, then one aspiration-window search per depth, with the root
// list reordered by effort between iterations.
#include "engine/driver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/bitboards.h"
#include "engine/hash_tables.h"
#include "engine/hooks.h"
#include "engine/makemove.h"
#include "engine/movegen.h"
#include "engine/movetext.h"
#include "engine/output.h"
#include "engine/print.h"
#include "engine/qsearch.h"
#include "engine/search.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "engine/threads.h"
#include "engine/timecontrol.h"
#include "engine/tt.h"
#include "tablebase/probe.h"

namespace {

constexpr int kMaxIterationDepth = 60;
constexpr int kAspirationHalfWidth = 40;
constexpr int kInfiniteWindow = 32769;
constexpr int kProgressInterval = 1500;        // centiseconds between progress lines
constexpr int kTablebaseDropScore = -4000000;  // a move the tablebase filter drops
constexpr int kDroppedScore = -3000000;        // scores at or below it leave the root list
constexpr int kPreviousBestBonus = 2000000;
constexpr int kUnscoredScore = -1000000;  // a legal move the stopped root list did not score

// Nodes since `block`'s search began, summed over the root block and every
// split block in use.
uint64_t NodesOfAllBlocks() {
  uint64_t nodes = RootBlock()->node_count.load(std::memory_order_relaxed);
  const int last = std::min(kSplitBlockSlots - 1, thread_pool.split_rules.threads * kSplitBlocksPerThread);
  for (int i = 1; i <= last; i++) {
    SearchBlock* split = thread_pool.split_blocks[i];
    if (split && split->in_use.load(std::memory_order_relaxed))
      nodes += split->node_count.load(std::memory_order_relaxed);
  }
  return nodes;
}

int32_t ClampToInt(uint64_t value) { return value > 0x7fffffff ? 0x7fffffff : int32_t(value); }

int CountHandedOut() {
  int handed_out = 0;
  for (int i = 0; i < search.root_candidate_count; i++)
    if (search.root_candidates[i].flags & kRootHandedOut) handed_out++;
  return handed_out;
}

int InCheck(const SearchBlock* block, int wtm) {
  const int king = block->position.king_square[wtm];
  return king < 64 && SquareUnderFire(&block->position, king, Flip(wtm));
}

bool NoCastlingFields(const SearchBlock* block, int ply) {
  return block->ply_status[ply].castle_rights[0] + block->ply_status[ply].castle_rights[1] == 0;
}

// Fail-low and fail-high marks, from white's point of view.
const char* FailMark(bool fail_high, int wtm, int count) {
  static const char* const kMinus[3] = {"-1", "-3", "-M"};
  static const char* const kPlus[3] = {"+1", "+3", "+M"};
  const bool minus = fail_high ? !wtm : wtm;
  return (minus ? kMinus : kPlus)[count < 0 ? 0 : count > 2 ? 2 : count];
}

// Adds the next fail bit (first, second, later) from `first_bit` upwards;
// returns 0, 1 or 2 for the bit set.
int AddFailBit(uint32_t& flags, uint32_t first_bit) {
  if (!(flags & first_bit)) {
    flags |= first_bit;
    return 0;
  }
  if (!(flags & (first_bit << 1))) {
    flags |= first_bit << 1;
    return 1;
  }
  flags |= first_bit << 2;
  return 2;
}

void PrintFailLine(SearchBlock* root, bool fail_high, int wtm, int count, int value) {
  const int level = fail_high ? kPrintChanges : kPrintVariation;
  const int time = (fail_high ? search.best_move_time : WallClockCentiseconds()) - search.search_begin_time;
  LevelPrint(level, "               %2i   %s     %2s   ", search.deepening_depth,
             FormatCentiseconds(unsigned(std::max(time, 0))), FailMark(fail_high, wtm, count));
  if (settings.display_mask & kPrintMoveNumbers) {
    LevelPrint(level, "%d. ", game.move_number);
    if (!wtm) LevelPrint(level, "... ");
  }
  const PackedMove move = fail_high ? root->pv[1].moves[1] : search.root_candidates[0].move;
  const char* san = MoveToSan(root, move, 1, wtm);
  LevelPrint(level, fail_high ? "%s!                    \n" : "%s?                    \n", san);
  search.line_sent = 1;
  search.last_line_move = move;
  if (!fail_high) return;
  char* text = search.pv_text;
  size_t used = 0;
  text[0] = 0;
  if (settings.display_mask & kPrintMoveNumbers)
    used += snprintf(text + used, kPvTextSize - used, " %d.", game.move_number);
  if (!wtm) used += snprintf(text + used, kPvTextSize - used, " ...");
  snprintf(text + used, kPvTextSize - used, " %s!", san);
  ServerAnnounce(6, wtm, search.deepening_depth, time, value,
                 root->node_count.load(std::memory_order_relaxed), int(root->counters[kCounterTbHits]),
                 search.pv_text);
}

// Plants the previous principal variation in the transposition table, so
// that the next iteration searches it first. A move that is not legal where
// it stands ends the planting.
void PlantPreviousLine(SearchBlock* root, int wtm) {
  PvRecord& line = root->pv[0];
  const int pathl = std::min<int>(line.pathl, kMaxPly);
  int side = wtm;
  int planted = 0;
  for (int ply = 1; ply < pathl; ply++) {
    const PackedMove move = line.moves[ply];
    if (!move || !IsLegalRootMove(root, ply, side, move)) {
      LevelPrint(kPrintAlways, "ERROR, not installing bogus pv info at ply=%d\n", ply);
      LevelPrint(kPrintAlways, "not installing from=%d  to=%d  piece=%d\n", MoveFrom(move), MoveTo(move),
                 MovePiece(move));
      LevelPrint(kPrintAlways, "pathlen=%d\n", line.pathl);
      break;
    }
    PutPVMoveInTable(root, side, move);
    PlayMoveAtPly(root, ply, move, side);
    planted++;
    side = Flip(side);
  }
  for (int ply = planted; ply >= 1; ply--) {
    side = Flip(side);
    TakeBackMove(root, ply, line.moves[ply], side);
  }
}

// How many nodes pass between two looks at the clock and the input. Before
// the first node of a search the speed of the last search stands in: an
// interval left from a long search would overrun a short one.
void SetPollInterval(const SearchBlock* root) {
  const uint64_t nodes = root->node_count.load(std::memory_order_relaxed);
  int64_t interval;
  if (modes.analyzing) {
    interval = std::min<int64_t>(100000, search.nodes_per_second);
  } else {
    interval = search.nodes_per_second / 10;
    if (clocks.time_target <= 50)
      interval /= 100;
    else if (clocks.time_target <= 300)
      interval /= 10;
  }
  // Near the flag every millisecond counts.
  interval = std::max<int64_t>(interval, search.absolute_time_limit < kNearFlagLimit ? 1000 : 10000);
  if (clocks.node_limit) interval = std::max<int64_t>(1, int64_t(clocks.node_limit) - int64_t(nodes));
  search.nodes_between_checks = int32_t(std::min<int64_t>(interval, 1000000));
}

// The limits while the root list is scored, before the first iteration:
// until an iteration runs, only the hard limit stops the search.
void SetRootListLimits(SearchBlock* root, int search_type) {
  SetPreliminaryTimeLimits(root, search_type);
  search.deepening_depth = 1;
  SetPollInterval(root);
  RestartNodeCountdown(root);
}

// After an iteration: the best move stays first, the others are sorted by
// the nodes they cost, and the marks for the next iteration are set.
void ReorderRootList(SearchBlock* root, int wtm) {
  RootMoveEntry* list = search.root_candidates;
  const int count = search.root_candidate_count;
  std::stable_sort(list + 1, list + count,
                   [](const RootMoveEntry& a, const RootMoveEntry& b) { return a.nodes > b.nodes; });
  for (int i = 0; i < count; i++) list[i].flags = 0;
  if (count > 0) list[0].flags = kRootMarkSplit | kRootMarkReduce;
  if (count > 0 && list[0].nodes >= 3) {
    for (int i = 0; i < std::min(16, count); i++)
      if (list[i].nodes > list[0].nodes / 3) list[i].flags |= kRootMarkSplit;
    for (int i = 0; i < count / 4; i++) list[i].flags |= kRootMarkReduce;
  }
  if (settings.display_mask & kPrintNodes) {
    uint64_t total = 0;
    LevelPrint(kPrintGeneral, "       move       nodes     R/P\n");
    for (int i = 0; i < count; i++) {
      LevelPrint(kPrintGeneral, " %10s  %10llu     %d %d\n", MoveToSan(root, list[i].move, 1, wtm),
                 (unsigned long long)list[i].nodes, (list[i].flags & kRootMarkReduce) ? 0 : 1,
                 (list[i].flags & kRootMarkSplit) ? 0 : 1);
      total += list[i].nodes;
    }
    LevelPrint(kPrintNodes, "      total  %10llu\n", (unsigned long long)total);
  }
  for (int i = 0; i < count; i++) list[i].nodes = 0;
}

bool IterationSolvesTest(const SearchBlock* root) {
  const PackedMove best = root->pv[0].moves[1];
  bool listed = false;
  for (int i = 0; i < search.test_solution_count; i++)
    if (SameMove(search.test_solutions[i], best)) listed = true;
  return search.test_avoid_moves ? !listed : listed;
}

void PrintStatistics(const SearchBlock* root) {
  SearchBlock* block = RootBlock();
  block->counters[kCounterFailHigh]++;
  block->counters[kCounterFailHighFirst]++;
  const int now = WallClockCentiseconds();
  const int64_t* c = block->counters;
  LevelPrint(kPrintStats, "              time=%s  mat=%d",
             FormatCentisecondsShort(unsigned(std::max(now - search.search_begin_time, 0))),
             root->position.material / std::max(1, piece_values[kPawn][kWhite]));
  LevelPrint(kPrintStats, "  n=%llu", (unsigned long long)root->node_count.load(std::memory_order_relaxed));
  LevelPrint(kPrintStats, "  fh=%u%%", unsigned(100 * c[kCounterFailHighFirst] / c[kCounterFailHigh]));
  LevelPrint(kPrintStats, "  nps=%s\n", FormatNodeCount(uint64_t(search.nodes_per_second)));
  LevelPrint(kPrintExtStats, "              extensions=%s ",
             FormatNodeCount(uint64_t(c[kCounterExtensions])));
  LevelPrint(kPrintExtStats, "qchecks=%s ", FormatNodeCount(uint64_t(c[kCounterQChecks])));
  LevelPrint(kPrintExtStats, "reduced=%s ", FormatNodeCount(uint64_t(c[kCounterReduced])));
  LevelPrint(kPrintExtStats, "pruned=%s\n", FormatNodeCount(uint64_t(c[kCounterPruned])));
  LevelPrint(kPrintExtStats, "              predicted=%d  evals=%s  50move=%d", search.predicted_count,
             FormatNodeCount(uint64_t(c[kCounterEvals])), root->ply_status[0].halfmove_clock);
  LevelPrint(kPrintExtStats, "  EGTBprobes=%s", FormatNodeCount(uint64_t(c[kCounterTbProbes])));
  LevelPrint(kPrintExtStats, "  hits=%s\n", FormatNodeCount(uint64_t(c[kCounterTbHits])));
  LevelPrint(kPrintExtStats, "              SMP->  splits=%d  aborts=%d  data=%d/%d  ",
             search.split_count.load(), search.abort_count.load(), search.split_blocks_peak, 65536);
  LevelPrint(kPrintExtStats, "elap=%s\n",
             FormatCentisecondsShort(unsigned(std::max(now - search.statistics_begin_time, 0))));
}

// After a search: the helper threads end when they are not to wait for the
// next one (no pondering and "smpnice" on); otherwise they stay, resting
// while no search runs when "smpnice" is on.
void StopIdleHelpers() {
  thread_pool.helpers_nap.store(settings.smpnice_enabled ? 1 : 0, std::memory_order_relaxed);
  if (settings.smpnice_enabled != 1 || settings.ponder != 0 || thread_pool.running_helper_threads.load() == 0)
    return;
  LevelPrint(kPrintGeneral, "terminating SMP processes.\n");
  EndHelperThreads(-1);
}

// Tablebase verdicts for the root move list: whether a won root may still
// iterate (no move reaches a decided tablebase position).
int ScanKeepIterating(SearchBlock* root, int wtm) {
  const int opponent = Flip(wtm);
  for (int i = 0; i < search.root_candidate_count; i++) {
    const PackedMove move = search.root_candidates[i].move;
    PlayMoveAtPly(root, 1, move, wtm);
    int score = 0;
    const bool reachable =
        root->position.TotalAllPieces <= settings.tablebase_men && NoCastlingFields(root, 2);
    const bool decided = reachable && QueryTablebase(root, 2, opponent, &score) &&
                         score != search.draw_score_by_side[opponent];
    TakeBackMove(root, 1, move, wtm);
    if (decided) return 0;
  }
  return 1;
}

// A search stopped before its first iteration ended still names a legal
// move: the best one scored so far, which heads the root list.
void KeepBestScoredMove(SearchBlock* root, int wtm) {
  if (search.root_candidate_count == 0) return;
  const PackedMove best = search.root_candidates[0].move;
  PvRecord& line = root->pv[0];
  if (line.pathl >= 2 && line.moves[1] == best) return;
  if (!IsLegalRootMove(root, 1, wtm, best)) return;
  line.moves[1] = best;
  line.pathl = 2;
  line.source = 0;
  line.found_depth = 0;
}

// A search that sent lines ends on one that begins with the move it plays.
// A new best move found below the noise level, or one that failed high just
// before the search stopped, was never printed, and the line sent last (that
// of the last finished iteration) may name another move.
void SendLineOfMoveToPlay(SearchBlock* root, int wtm, int time) {
  if (!search.line_sent) return;
  const PvRecord line = root->pv[0];
  if (line.pathl < 2 || line.moves[1] == search.last_line_move) return;
  if (!IsLegalRootMove(root, 1, wtm, line.moves[1])) return;
  const int value = line.moves[1] == search.improved_move ? search.improved_value : search.iteration_score;
  search.noise_passed = 1;
  PrintVariation(root, kVariationNewBest, wtm, time, value, line);
}

}  // namespace

int WidenWindowLower(uint32_t flags, int alpha) {
  if (flags & 0x4) return -kInfiniteWindow;
  if (flags & 0x2) return alpha - 200;
  if (flags & 0x1) return alpha - 100;
  return alpha;
}

int WidenWindowUpper(uint32_t flags, int beta) {
  if (flags & 0x20) return kInfiniteWindow;
  if (flags & 0x10) return beta + 200;
  if (flags & 0x8) return beta + 100;
  return beta;
}

void BuildRootListBetweenSearches(int wtm) {
  search.time_abort.store(0);
  search.stop_search_now.store(0);
  search.search_begin_time = WallClockCentiseconds();
  SetRootListLimits(RootBlock(), kSearchNormal);
  BuildRootList(wtm);
}

void BuildRootList(int wtm) {
  SearchBlock* root = RootBlock();
  const int opponent = Flip(wtm);
  search.root_tb_draw = 0;
  search.easy_move = 0;
  int root_tb_value = 0;
  // Step 1: a root inside the tablebases.
  if (settings.tablebase_men && root->position.TotalAllPieces <= settings.tablebase_men &&
      NoCastlingFields(root, 1)) {
    int score = 0;
    if (QueryTablebase(root, 1, wtm, &score)) {
      const int material = root->position.material;
      if (settings.swindle_on && score == search.draw_score_by_side[wtm] &&
          (wtm ? material > 0 : material < 0))
        search.root_tb_draw = 1;
      if (score > kMateThreshold) root_tb_value = -1 - score;
    }
  }
  // Step 2: every legal move, scored by the capture search after it. Each
  // move tried counts a node, the illegal ones included.
  PackedMove moves[kMaxMovesPerPosition];
  root->list_end[0] = root->list_end[1] = root->move_buffer;
  int generated = 0;
  PackedMove* end = ListLegalMoves(root, 1, wtm, moves, &generated);
  root->node_count.store(root->node_count.load(std::memory_order_relaxed) + uint64_t(generated),
                         std::memory_order_relaxed);
  const int count = int(std::min<ptrdiff_t>(end - moves, kRootListSize));
  int scores[kRootListSize];
  bool tablebase_drop[kRootListSize] = {};
  int dropped = 0;
  for (int i = 0; i < count; i++) {
    const PackedMove move = moves[i];
    PlayMoveAtPly(root, 1, move, wtm);
    root->current_move[1] = move;
    const bool reachable =
        root->position.TotalAllPieces <= settings.tablebase_men && NoCastlingFields(root, 2);
    int tb_score = 0;
    if (reachable && (search.root_tb_draw || root_tb_value) && QueryTablebase(root, 2, opponent, &tb_score)) {
      const int draw = search.draw_score_by_side[opponent];
      if (search.root_tb_draw)
        tablebase_drop[i] = tb_score != draw;
      else
        tablebase_drop[i] = (draw < root_tb_value && tb_score < root_tb_value) ||
                            (draw > root_tb_value && tb_score > root_tb_value);
      if (tablebase_drop[i]) dropped++;
    }
    // A search stopped meanwhile leaves the rest of the moves unscored, after
    // every move that was scored.
    int score = kUnscoredScore;
    if (!search.stop_search_now) {
      const int value = -CaptureSearch(root, -kMateValue, kMateValue, opponent, 2, 0);
      if (!search.stop_search_now) score = value;
    }
    if (SameMove(move, search.best_line.moves[1])) score += kPreviousBestBonus;
    if (MovePromote(move) && MovePromote(move) != kQueen) score -= 50;
    scores[i] = score;
    TakeBackMove(root, 1, move, wtm);
  }
  // The tablebase filter keeps at least one move: when it would drop every
  // legal move, it drops none.
  if (dropped < count)
    for (int i = 0; i < count; i++)
      if (tablebase_drop[i]) scores[i] = kTablebaseDropScore;
  // Step 3: best first; tablebase-losing moves leave the list.
  int order[kRootListSize];
  for (int i = 0; i < count; i++) order[i] = i;
  std::stable_sort(order, order + count, [&](int a, int b) { return scores[a] > scores[b]; });
  int kept = count;
  while (kept > 0 && scores[order[kept - 1]] <= kDroppedScore) kept--;
  if (kept > 0 && scores[order[0]] > kPreviousBestBonus / 2) scores[order[0]] -= kPreviousBestBonus;
  // Step 4: an easy move.
  if (kept >= 2 && scores[order[0]] > scores[order[1]] + 200) {
    const PackedMove first = moves[order[0]];
    const PackedMove last = search.last_move;
    const bool recapture = last && MoveTo(first) == MoveTo(last) && MoveCaptured(first) == MovePiece(last);
    if (recapture || scores[order[0]] < 100) search.easy_move = 1;
  }
  // Step 5: the list, on request.
  if (settings.display_mask & kPrintPly1) {
    LevelPrint(kPrintPly1, "%d moves at root\n", kept);
    LevelPrint(kPrintPly1, "        move   score\n");
    for (int i = 0; i < kept; i++) {
      LevelPrint(kPrintPly1, "%12s", MoveToSan(root, moves[order[i]], 1, wtm));
      LevelPrint(kPrintPly1, "%8d\n", scores[order[i]]);
    }
  }
  // Step 6: the root list, then whether a won root may keep iterating (a
  // scan of that list).
  search.root_candidate_count = kept;
  for (int i = 0; i < kept; i++) search.root_candidates[i] = {0, moves[order[i]], kRootMarkReduce};
  if (kept > 0) search.root_candidates[0].flags = 0;
  search.tb_root_keep_iterating = root_tb_value ? ScanKeepIterating(root, wtm) : 0;
}

int PickRootMove(SearchBlock* source, SearchBlock* target, int wtm) {
  SearchBlock* root = RootBlock();
  // Step 1: the progress line, when one is due.
  PrintProgressLineIfDue(source);
  // Step 2: the stop decision between root moves.
  search.time_abort += ShouldStopSearch(source, 1);
  if (search.time_abort) return 0;
  RootMoveEntry* list = search.root_candidates;
  const int count = search.root_candidate_count;
  // Step 3.1: the first move failed low; end the pass so that the window
  // can be widened.
  if (count > 0 && CountHandedOut() == 1 && (list[0].flags & kRootHandedOut) &&
      search.root_value == search.root_alpha && !(list[0].flags & kRootFailHighFlags))
    return 0;
  // Step 3.2: hand out the next move (only search_only_move when it is set).
  for (int i = 0; i < count; i++) {
    if (list[i].flags & kRootHandedOut) continue;
    list[i].flags |= kRootHandedOut;
    if (game.search_only_move && !SameMove(list[i].move, game.search_only_move)) continue;
    source->current_move[1] = list[i].move;
    source->root_entry_index = i;
    if (list[i].flags & kRootHandedBack) {
      list[i].flags &= ~kRootHandedBack;
      search.root_moves_searched_again.fetch_add(1, std::memory_order_relaxed);
    }
    if (root->node_count.load(std::memory_order_relaxed) > uint64_t(settings.noise_level) &&
        (settings.display_mask & kPrintMoves)) {
      SpinLockAcquire(thread_pool.console_lock);
      snprintf(target->root_progress_text, sizeof(target->root_progress_text), "%d/%d", (i + 1) & 0x3ff,
               count & 0x3ff);  // at most 256 root moves
      search.best_move_time = WallClockCentiseconds();
      const int elapsed = search.best_move_time - search.search_begin_time;
      int width = PrintProgressHead(target, elapsed);
      snprintf(target->root_move_san, sizeof(target->root_move_san), "%-8s",
               MoveToSan(source, list[i].move, 1, wtm));
      search.nodes_per_second = ClampToInt(NodesOfAllBlocks() * 100 / uint64_t(std::max(elapsed, 1)));
      width += printf("%s", target->root_move_san);
      width += printf("(%snps)             \r", FormatNodeCount(uint64_t(search.nodes_per_second)));
      NoteProgressLineShown(width - 1);
      fflush(stdout);
      SpinLockRelease(thread_pool.console_lock);
    }
    return (list[i].flags & (kRootMarkSplit | kRootMarkReduce)) ? 2 : 9;
  }
  return 0;
}

void RootMoveImproved(SearchBlock* block, int value, int beta) {
  SearchBlock* root = RootBlock();
  if (search.noise_passed ||
      block->node_count.load(std::memory_order_relaxed) > uint64_t(settings.noise_level))
    search.noise_passed = 1;
  const PackedMove move = block->current_move[1];
  if (!search.stop_search_now) {
    search.best_move_depth = search.deepening_depth;
    RootMoveEntry* list = search.root_candidates;
    for (int i = 1; i < search.root_candidate_count; i++) {
      if (list[i].move != move) continue;
      const RootMoveEntry entry = list[i];
      std::memmove(list + 1, list, sizeof(RootMoveEntry) * size_t(i));
      list[0] = entry;
      search.easy_move = 0;
      break;
    }
    search.best_move_time = WallClockCentiseconds();
  }
  search.improved_move = move;
  search.improved_value = value;
  PvRecord& line = block->pv[1];
  if (line.moves[1] != move || line.pathl < 2) {
    // The child left no line for this move (a bound): the move alone.
    line.moves[1] = move;
    line.pathl = 2;
    line.source = 0;
    line.found_depth = uint8_t(search.deepening_depth);
  }
  if (value < beta) {
    TakeBackMove(block, 1, move, game.program_side);
    PrintVariation(block, kVariationNewBest, game.program_side,
                   search.best_move_time - search.search_begin_time, value, line);
    PlayMoveAtPly(block, 1, move, game.program_side);
  }
  block->pv[0] = line;
  root->pv[0] = line;
}

int SearchDriver(const SearchRequest& request) {
  SearchBlock* root = RootBlock();
  const int wtm = request.wtm;
  const int search_type = request.kind;
  const int keep_root_list = request.keep_root_list ? 1 : 0;
  int result = 0;
  bool pending_line = false;
  PvRecord pending_pv = {};
  int pending_value = 0, pending_time = 0;

  // The preparation the caller asks for.
  if (request.copy_root_status) root->ply_status[1] = root->ply_status[0];
  if (request.previous_line == PreviousLine::kForgotten) search.best_line.pathl = 0;
  if (request.previous_line != PreviousLine::kKept) search.best_line.found_depth = 0;
  if (request.own_search != OwnSearch::kAsItIs)
    modes.own_search_active = request.own_search == OwnSearch::kOwn;
  if (request.limits) {
    clocks.depth_limit = request.limits->depth;
    clocks.node_limit = request.limits->nodes;
    clocks.fixed_move_time = request.limits->move_time;
  }

  // Step 1: clear the search's state and take the clock stamps.
  root->current_move[0] = 0;
  root->list_end[0] = root->list_end[1] = root->move_buffer;
  search.draw_score_by_side[wtm] = settings.draw_score;
  search.draw_score_by_side[Flip(wtm)] = -settings.draw_score;
  static_cast<PerSearchFields&>(search) = {};
  search.time_abort.store(0);
  search.stop_search_now.store(0);
  search.split_count.store(0);
  search.abort_count.store(0);
  search.root_moves_reissued.store(0);
  search.root_moves_searched_again.store(0);
  const int start = WallClockCentiseconds();
  search.own_clock_begin_time = search.search_begin_time = search.statistics_begin_time = start;
  root->node_count.store(0, std::memory_order_relaxed);
  root->counters[kCounterFailHigh] = root->counters[kCounterFailHighFirst] = 0;
  game.program_side = wtm;
  // The root list, which the book may build as well, is scored before the
  // first iteration: the hard limit, "?" and commands hold there too.
  SetRootListLimits(root, search_type);
  search.progress_display_time = kProgressInterval;

  // Step 2: the book.
  if (!search.book_search && engine_hooks.book_choose_move(root, wtm, keep_root_list)) {
    search.move_from_book = 1;
    search.iteration_score = 0;
    search.root_value = 0;
    root->pv[0] = root->pv[1];
    if (modes.analyzing) ServerAnnounce(4, wtm, 0, 0, 0, 0, 0, search.pv_text);
    result = search.iteration_score;
  } else {
    // Step 3: root list, tablebase limit, counters. A search stopped
    // while the book or this step scored the root list plays the best move
    // scored so far.
    // The book's own short search, when it ran, left its limits behind.
    if (!search.stop_search_now && !keep_root_list) {
      SetRootListLimits(root, search_type);
      BuildRootList(wtm);
    }
    const bool stopped_before_iterations = search.stop_search_now != 0;
    search.tb_probe_limit = settings.tablebase_men;
    if (search.root_tb_draw && !search.finding_ponder_move && settings.swindle_on != 0)
      search.tb_probe_limit = 0;
    if (settings.tablebase_men && !search.tb_probe_limit)
      LevelPrint(kPrintGeneral, "Drawn at root, trying for swindle.\n");
    search.progress_display_time = kProgressInterval;
    RestartNodeCountdown(root);
    tables.search_age = (tables.search_age + 1) % 512;
    for (int counter : {kCounterEvals, kCounterTbProbes, kCounterTbHits, kCounterExtensions, kCounterQChecks,
                        kCounterReduced, kCounterPruned})
      root->counters[counter] = 0;

    if (search.root_candidate_count == 0) {
      // Step 4: no legal move.
      search.own_clock_end_time = WallClockCentiseconds();
      root->pv[0].pathl = 0;
      root->pv[0].found_depth = 0;
      search.root_value = InCheck(root, wtm) ? kMatedAtRoot : search.draw_score_by_side[wtm];
      LevelPrint(kPrintVariation | kPrintChanges, "              depth   time  score   variation\n");
      LevelPrint(kPrintVariation | kPrintChanges, "                                    (no moves)\n");
      root->node_count.store(1, std::memory_order_relaxed);
      if (!search.finding_ponder_move) search.iteration_score = search.root_value;
      result = search.root_value;
    } else if (stopped_before_iterations) {
      KeepBestScoredMove(root, wtm);
      result = search.iteration_score;
    } else {
      // Step 5: time, first depth and window.
      TimeAllocate(root, search_type);
      SetPollInterval(root);
      RestartNodeCountdown(root);
      search.deepening_depth = search.best_line.found_depth + 1 >= 2 ? search.best_line.found_depth + 1 : 1;
      LevelPrint(kPrintVariation | kPrintChanges, "              depth   time  score   variation (%d)\n",
                 search.deepening_depth);
      search.time_abort = 0;
      search.stop_search_now = 0;
      root->pv[0] = search.best_line;
      if (search.deepening_depth == 1) {
        search.root_alpha = -kInfiniteWindow;
        search.root_beta = kInfiniteWindow;
      } else {
        search.root_alpha = search.search_outcome_score - kAspirationHalfWidth;
        search.root_beta = search.search_outcome_score + kAspirationHalfWidth;
      }
      search.root_value = search.root_alpha;
      // Step 6: the helper threads, under the split rules of this search.
      thread_pool.split_rules.threads = std::clamp(settings.smpmt_threads, 0, kThreadMax);
      thread_pool.split_rules.group_limit = settings.smpgroup_limit;
      thread_pool.split_rules.min_nodes = settings.smpsn_nodes;
      thread_pool.split_rules.at_root = settings.smproot_enabled;
      thread_pool.helpers_nap.store(0, std::memory_order_relaxed);
      StartHelperThreads(thread_pool.split_rules.threads);
      search.noise_passed = 0;
      if (clocks.node_limit) search.nodes_between_checks = clocks.node_limit;

      // Step 7: the iterations.
      int value = 0;
      int completed_iterations = 0;
      while (search.deepening_depth <= kMaxIterationDepth) {
        PlantPreviousLine(root, wtm);
        if (settings.trace_depth) {
          printf("==================================\n");
          printf("=      search iteration %2d       =\n", search.deepening_depth);
          printf("==================================\n");
        }
        SetPollInterval(root);
        // The aspiration loop: widen the window until the value lies inside.
        for (;;) {
          ThreadWord(0).store(reinterpret_cast<intptr_t>(root));
          for (int i = 0; i < search.root_candidate_count; i++) {
            if (search.root_candidates[i].flags & kRootHandedOut) continue;
            search.root_candidates[i].flags &= ~kRootMarkReduce;
            break;
          }
          root->checked_at_ply[1] = uint8_t(InCheck(root, wtm));
          value = SearchNode(root, search.root_alpha, search.root_beta, wtm, search.deepening_depth, 1, 0);
          search.noise_passed =
              root->node_count.load(std::memory_order_relaxed) > uint64_t(settings.noise_level);
          if (search.stop_search_now || search.time_abort) break;
          RootMoveEntry& first = search.root_candidates[0];
          const bool fail_high = value >= search.root_beta;
          const bool fail_low =
              !fail_high && value <= search.root_alpha && !(first.flags & kRootFailHighFlags);
          if (!fail_high && !fail_low) break;
          const int count = AddFailBit(first.flags, fail_high ? 0x8 : 0x1);
          search.root_alpha = WidenWindowLower(first.flags, search.root_alpha);
          search.root_beta = WidenWindowUpper(first.flags, search.root_beta);
          search.root_value = search.root_alpha;
          first.nodes = 0;
          first.flags &= ~kRootHandedOut;
          if (fail_low) search.easy_move = 0;
          if (search.noise_passed) PrintFailLine(root, fail_high, wtm, count, value);
        }
        if (search.root_alpha < search.root_value && search.root_value < search.root_beta)
          search.iteration_score = search.root_value;
        if (search.test_solution_count > 0)
          search.solved_iterations = IterationSolvesTest(root) ? search.solved_iterations + 1 : 0;
        search.best_move_time = WallClockCentiseconds();
        ReorderRootList(root, wtm);
        const int elapsed = WallClockCentiseconds() - search.search_begin_time;
        search.nodes_per_second =
            elapsed < 11
                ? 1000000
                : ClampToInt(root->node_count.load(std::memory_order_relaxed) * 100 / unsigned(elapsed));
        const bool stopped = search.stop_search_now || search.time_abort;
        if (!stopped) completed_iterations++;
        if (!stopped && value != kMatedAtRoot) {
          if (search.noise_passed) {
            PrintVariation(root, kVariationEndOfIteration, wtm, elapsed, value, root->pv[0]);
            pending_line = false;
          } else {
            pending_line = true;
            pending_pv = root->pv[0];
            pending_value = value;
            pending_time = elapsed;
          }
        }
        search.root_alpha = value - kAspirationHalfWidth;
        search.root_beta = value + kAspirationHalfWidth;
        search.root_value = search.root_alpha;
        // Stop rules.
        const int depth = search.deepening_depth;
        if (depth > 3 && value > kMateThreshold && value >= kMateValue - 1 - depth &&
            value > search.last_mate_score)
          break;
        if (clocks.depth_limit && depth >= clocks.depth_limit) break;
        if (stopped) break;
        const int t = WallClockCentiseconds() - search.search_begin_time;
        if (modes.own_search_active && t >= clocks.time_target) break;
        if (search.test_solution_count > 0 && search.solved_iterations >= settings.test_exit_count) break;
        int tb_score = 0;
        if (depth > 3 && root->position.TotalAllPieces <= settings.tablebase_men && search.tb_probe_limit &&
            !search.tb_root_keep_iterating && QueryTablebase(root, 1, wtm, &tb_score))
          break;
        if (clocks.node_limit &&
            root->node_count.load(std::memory_order_relaxed) >= uint64_t(clocks.node_limit))
          break;
        search.deepening_depth++;
      }

      if (completed_iterations == 0) KeepBestScoredMove(root, wtm);
      // Step 8: the end of the search.
      const int now = WallClockCentiseconds();
      search.best_move_time = now;
      if (now - search.statistics_begin_time > 10)
        search.nodes_per_second = ClampToInt(root->node_count.load(std::memory_order_relaxed) * 100 /
                                             unsigned(now - search.statistics_begin_time));
      if (!search.noise_passed && pending_line) {
        search.noise_passed = 1;
        PrintVariation(root, kVariationEndOfIteration, wtm, pending_time, pending_value, pending_pv);
      }
      SendLineOfMoveToPlay(root, wtm, now - search.search_begin_time);
      if (root->counters[kCounterEvals] == 0) root->counters[kCounterEvals] = 1;
      if (!(search.stop_search_now && !search.time_abort) && !search.finding_ponder_move)
        PrintStatistics(root);
      result = search.iteration_score;
    }
  }

  // Step 9: closing steps, on every path.
  StopIdleHelpers();
  search.own_clock_end_time = WallClockCentiseconds();
  game.search_only_move = 0;
  if (game.quit_requested) engine_hooks.exit_program(0);
  if (request.own_search != OwnSearch::kAsItIs) modes.own_search_active = 0;
  return result;
}
