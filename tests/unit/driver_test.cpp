// The search driver run in-process: root lists against published perft
// counts, positions without moves, the one-move rule, the widening of the
// aspiration window, repeatable node counts, and printed variations that
// replay legally.
#include "engine/driver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/hash_tables.h"
#include "engine/hooks.h"
#include "engine/makemove.h"
#include "engine/movegen.h"
#include "engine/movetext.h"
#include "engine/position.h"
#include "engine/print.h"
#include "engine/search.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "engine/threads.h"
#include "engine/timecontrol.h"
#include "eval/eval.h"
#include "test_support.h"

namespace {

class SearchDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareSearchForTests();
    saved_clocks_ = clocks;
    saved_mask_ = settings.display_mask;
    settings.display_mask = 0;
    settings.ponder = 0;
    modes.own_search_active = 0;
    search.best_line = {};
    search.search_outcome_score = 0;
    search.test_solution_count = 0;
  }
  void TearDown() override {
    clocks = saved_clocks_;
    settings.display_mask = saved_mask_;
    modes.own_search_active = 0;
  }
  // Sets the position and prepares the root for a search of fixed depth.
  SearchBlock* Position(const std::string& fen) {
    SearchBlock* root = RootBlock();
    EXPECT_EQ(ParseFenText(root, fen.c_str(), 0), kSetUpAccepted) << fen;
    root->ply_status[1] = root->ply_status[0];
    ClearKillersAndRepetitions();
    WipeHashTables();
    search.best_line = {};
    return root;
  }
  int SearchToDepth(int depth) {
    clocks.fixed_move_time = 360000;
    clocks.depth_limit = depth;
    SearchRequest request;
    request.wtm = game.wtm;
    request.copy_root_status = false;  // done by Position()
    request.own_search = OwnSearch::kOwn;
    return SearchDriver(request);
  }

 private:
  Clocks saved_clocks_;
  int saved_mask_ = 0;
};

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// The root list holds exactly the legal moves: the depth-1 perft counts.
// The request names the preparation: the previous line kept (the first
// iteration follows its depth), its depth forgotten (its moves stay), or
// forgotten whole; the own-search flag set for the search and cleared
// after it, or left as the caller has it; the limits installed.
TEST_F(SearchDriverTest, TheRequestPreparesTheSearch) {
  struct Case {
    PreviousLine previous_line;
    OwnSearch own_search;
    int own_before;
    int last_depth, line_length, line_depth, own_after;
  };
  const Case cases[] = {
      {PreviousLine::kKept, OwnSearch::kAsItIs, 1, 4, 5, 3, 1},
      {PreviousLine::kDepthForgotten, OwnSearch::kOwn, 0, 2, 5, 0, 0},
      {PreviousLine::kForgotten, OwnSearch::kNotOwn, 1, 2, 0, 0, 0},
      {PreviousLine::kForgotten, OwnSearch::kAsItIs, 0, 2, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SearchBlock* root = Position("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    BuildRootList(game.wtm);
    search.best_line = {};
    search.best_line.moves[1] = search.root_candidates[0].move;
    search.best_line.pathl = 5;
    search.best_line.found_depth = 3;
    modes.own_search_active = c.own_before;
    const SearchLimits limits = {2, 0, 360000};
    SearchRequest request;
    request.wtm = game.wtm;
    request.copy_root_status = false;  // done by Position()
    request.previous_line = c.previous_line;
    request.own_search = c.own_search;
    request.limits = &limits;
    SearchDriver(request);
    const int which = int(&c - cases);
    EXPECT_EQ(clocks.depth_limit, 2) << which;
    EXPECT_EQ(clocks.fixed_move_time, 360000) << which;
    EXPECT_EQ(search.deepening_depth, c.last_depth) << which;
    EXPECT_EQ(search.best_line.pathl, c.line_length) << which;
    EXPECT_EQ(search.best_line.found_depth, c.line_depth) << which;
    EXPECT_EQ(modes.own_search_active.load(), c.own_after) << which;
    EXPECT_GE(root->pv[0].pathl, 2) << which;
  }
}

// Every search starts its per-search fields from zero.
TEST_F(SearchDriverTest, EachSearchStartsItsCountsFromZero) {
  Position("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  search.move_from_book = 1;
  search.split_blocks_peak = 9;
  search.solved_iterations = 7;
  search.best_move_depth = 40;
  search.split_count = 11;
  search.root_moves_reissued = 3;
  search.root_moves_searched_again = 3;
  SearchToDepth(3);
  EXPECT_EQ(search.move_from_book, 0);
  EXPECT_EQ(search.split_blocks_peak, 0);  // one thread: no split block is taken
  EXPECT_EQ(search.solved_iterations, 0);  // no test position
  EXPECT_LE(search.best_move_depth, 3);
  EXPECT_EQ(search.split_count.load(), 0);
  EXPECT_EQ(search.root_moves_reissued.load(), 0);
  EXPECT_EQ(search.root_moves_searched_again.load(), 0);
}

TEST_F(SearchDriverTest, RootListHoldsTheLegalMoves) {
  int checked = 0;
  for (const std::string& line : ReadLines(TestDataPath("epd/perft.epd"))) {
    const size_t d1 = line.find("D1 ");
    if (d1 == std::string::npos) continue;
    const int expected = std::stoi(line.substr(d1 + 3));
    Position(line.substr(0, line.find(';')));
    BuildRootList(game.wtm);
    EXPECT_EQ(search.root_candidate_count, expected) << line;
    checked++;
  }
  EXPECT_GT(checked, 10);
}

TEST_F(SearchDriverTest, PreviousBestMoveComesFirst) {
  // 1.e4 c5: the quiet a2-a3 would never lead on its capture-search score.
  SearchBlock* root = Position("rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6");
  const PackedMove a3 = ParseMoveText(root, "a3", 0, game.wtm, 1, 0);
  ASSERT_NE(a3, 0u);
  search.best_line.moves[1] = a3;
  search.best_line.pathl = 2;
  BuildRootList(game.wtm);
  EXPECT_EQ(search.root_candidates[0].move, a3);
  EXPECT_EQ(search.root_candidates[0].flags, 0u);
  EXPECT_EQ(search.root_candidates[1].flags, kRootMarkReduce);
}

TEST_F(SearchDriverTest, PositionsWithoutMoves) {
  struct Case {
    const char* fen;
    int expected;
  } cases[] = {
      {"7k/5Q2/6K1/8/8/8/8/8 b", settings.draw_score},  // stalemate: the side to move's draw score
      {"R5k1/5ppp/8/8/8/8/8/6K1 b", -32767},            // back-rank mate
  };
  for (const Case& c : cases) {
    SearchBlock* root = Position(c.fen);
    game.search_only_move = PackMove(E2, E4, kPawn);
    EXPECT_EQ(SearchToDepth(5), c.expected) << c.fen;
    EXPECT_EQ(root->node_count.load(), 1u) << c.fen;
    EXPECT_EQ(root->pv[0].pathl, 0) << c.fen;
    EXPECT_EQ(game.search_only_move, 0u) << "the early end still does the closing steps";
  }
}

TEST_F(SearchDriverTest, OneLegalMoveEndsTheSearchAtTheSecondIteration) {
  // The black king on a8 has only Ka7: the rook holds the b-file, the king b7.
  SearchBlock* root = Position("k7/8/2K5/8/8/8/8/1R6 b");
  BuildRootList(game.wtm);
  ASSERT_EQ(search.root_candidate_count, 1);
  const PackedMove only = search.root_candidates[0].move;
  SearchToDepth(30);
  EXPECT_EQ(search.deepening_depth, 2);
  EXPECT_EQ(root->pv[0].moves[1], only);
}

// Queens on both second ranks: the capture searches that score the root
// list explode. A fixed time stops the search there, and the move it names
// is a legal one, the best scored so far.
TEST_F(SearchDriverTest, TimeRunningOutInTheRootListStillNamesALegalMove) {
  SearchBlock* root = Position("rnbqkbnr/qqqqqqqq/8/8/8/8/QQQQQQQQ/RNBQKBNR w KQkq - 0 1");
  clocks.fixed_move_time = 10;
  clocks.depth_limit = 0;
  SearchRequest request;
  request.wtm = game.wtm;
  request.copy_root_status = false;  // done by Position()
  request.own_search = OwnSearch::kOwn;
  SearchDriver(request);
  EXPECT_EQ(search.time_abort.load(), 1);
  ASSERT_GE(root->pv[0].pathl, 2);
  const PackedMove move = root->pv[0].moves[1];
  EXPECT_EQ(IsLegalRootMove(root, 1, game.wtm, move), 1);
  EXPECT_EQ(move, search.root_candidates[0].move);
}

// A book that runs its short search on the root list and then rejects
// the result, after that search ran to its hard limit.
int RejectAfterTheBooksShortSearch(SearchBlock* block, int wtm, int keep_root_list) {
  if (!keep_root_list) BuildRootList(wtm);
  search.book_search = 1;
  SearchRequest request;
  request.wtm = wtm;
  request.keep_root_list = true;
  request.copy_root_status = false;
  request.previous_line = PreviousLine::kDepthForgotten;
  SearchDriver(request);
  search.book_search = 0;
  search.stop_search_now = 0;
  const int32_t past_its_limit = search.search_begin_time + search.absolute_time_limit + 2;
  while (WallClockCentiseconds() <= past_its_limit) {
  }
  // The short search's count ran low.
  block->node_countdown = 1;
  search.node_countdown = 0;
  return 0;
}

// The limits of the book's short search do not hold for the search that
// follows when the book rejects its result: that search scores its root
// list and iterates.
TEST_F(SearchDriverTest, ARejectedBookSearchLeavesTheSearchItsOwnLimits) {
  SearchBlock* root = Position("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
  clocks.fixed_move_time = 0;
  clocks.depth_limit = 0;
  clocks.sudden_death_state = 1;
  clocks.increment = 0;
  clocks.time_left[0] = clocks.time_left[1] = 2000;  // 20 s each
  const auto book = engine_hooks.book_choose_move;
  engine_hooks.book_choose_move = RejectAfterTheBooksShortSearch;
  SearchRequest request;
  request.wtm = game.wtm;
  request.copy_root_status = false;  // done by Position()
  request.own_search = OwnSearch::kOwn;
  SearchDriver(request);
  engine_hooks.book_choose_move = book;
  EXPECT_GT(root->pv[0].found_depth, 1);
  ASSERT_GE(root->pv[0].pathl, 2);
  EXPECT_EQ(IsLegalRootMove(root, 1, game.wtm, root->pv[0].moves[1]), 1);
}

// Between searches (an annotation builds its root list so) the stop and
// the expired limits of the last search do not cut the root list short:
// it is the list a fresh search scores.
TEST_F(SearchDriverTest, RootListBetweenSearchesIsScoredWhateverTheLastSearchLeft) {
  Position("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
  // The list as a search scores it: no stop, time to spare.
  search.stop_search_now = 0;
  search.time_abort = 0;
  search.search_begin_time = WallClockCentiseconds();
  search.absolute_time_limit = 360000;
  search.nodes_between_checks = 1000000;
  RestartNodeCountdown(RootBlock());
  BuildRootList(game.wtm);
  std::vector<PackedMove> fresh;
  for (int i = 0; i < search.root_candidate_count; i++) fresh.push_back(search.root_candidates[i].move);
  ASSERT_GT(fresh.size(), 20u);
  search.stop_search_now = 1;
  search.time_abort = 1;
  search.search_begin_time = WallClockCentiseconds() - 1000;
  search.absolute_time_limit = 1;
  RootBlock()->node_countdown = 1;
  search.node_countdown = 0;
  search.best_line = {};
  BuildRootListBetweenSearches(game.wtm);
  std::vector<PackedMove> between;
  for (int i = 0; i < search.root_candidate_count; i++) between.push_back(search.root_candidates[i].move);
  EXPECT_EQ(between, fresh);
  EXPECT_EQ(search.stop_search_now.load(), 0);
}

TEST_F(SearchDriverTest, SearchOnlyMoveRestrictsTheRoot) {
  // The queen on d5 hangs; searching only Kf1, the answer is Kf1.
  SearchBlock* root = Position("4k3/8/8/3q4/8/8/8/3QK3 w");
  const PackedMove king_move = ParseMoveText(root, "Kf1", 0, game.wtm, 1, 0);
  game.search_only_move = king_move;
  SearchToDepth(5);
  EXPECT_EQ(root->pv[0].moves[1], king_move);
  EXPECT_EQ(game.search_only_move, 0u);
  Position("4k3/8/8/3q4/8/8/8/3QK3 w");
  SearchToDepth(5);
  EXPECT_EQ(root->pv[0].moves[1], ParseMoveText(root, "Qxd5", 0, game.wtm, 1, 0));
}

TEST_F(SearchDriverTest, WindowWidening) {
  // Three fail lows from (-40, 40) and three fail highs from (-40, 40).
  uint32_t flags = 0;
  int alpha = -40, beta = 40;
  const int lows[] = {-140, -340, -32769};
  const uint32_t low_bits[] = {0x1, 0x2, 0x4};
  for (int i = 0; i < 3; i++) {
    flags |= low_bits[i];
    alpha = WidenWindowLower(flags, alpha);
    beta = WidenWindowUpper(flags, beta);
    EXPECT_EQ(alpha, lows[i]);
    EXPECT_EQ(beta, 40);
  }
  flags = 0;
  alpha = -40;
  beta = 40;
  const int highs[] = {140, 340, 32769};
  const uint32_t high_bits[] = {0x8, 0x10, 0x20};
  for (int i = 0; i < 3; i++) {
    flags |= high_bits[i];
    alpha = WidenWindowLower(flags, alpha);
    beta = WidenWindowUpper(flags, beta);
    EXPECT_EQ(alpha, -40);
    EXPECT_EQ(beta, highs[i]);
  }
}

TEST_F(SearchDriverTest, NodeCountsRepeat) {
  const char* fens[] = {"3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w",
                        "r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b"};
  for (const char* fen : fens) {
    uint64_t counts[2];
    PackedMove moves[2];
    for (int run = 0; run < 2; run++) {
      SearchBlock* root = Position(fen);
      SearchToDepth(7);
      counts[run] = root->node_count.load();
      moves[run] = root->pv[0].moves[1];
    }
    EXPECT_EQ(counts[0], counts[1]) << fen;
    EXPECT_EQ(moves[0], moves[1]) << fen;
    EXPECT_GT(counts[0], 1000u) << fen;
  }
}

// Mates in one and two from the Win at Chess suite, found with a mate
// score.
TEST_F(SearchDriverTest, ShortMatesScoreAsMates) {
  struct Case {
    const char* fen;
    const char* key;
    int mate_in;
  } cases[] = {
      {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w", "Qg6", 2},   // WAC.001, ce 32764
      {"r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w", "Qxh7+", 2},  // WAC.004, ce 32764
      {"6k1/5ppp/8/8/8/8/8/R5K1 w", "Ra8#", 1},                            // back-rank mate
  };
  for (const Case& c : cases) {
    SearchBlock* root = Position(c.fen);
    const int value = SearchToDepth(5);
    // Mated at ply p scores p - 32768: a mate in n moves ends at ply 2n + 1.
    EXPECT_EQ(value, 32768 - 2 * c.mate_in) << c.fen;
    if (c.mate_in == 2) {
      EXPECT_STREQ(FormatScoreShort(value, 1), "Mat02") << c.fen;
    }
    EXPECT_EQ(root->pv[0].moves[1], ParseMoveText(root, c.key, 0, game.wtm, 1, 0)) << c.fen;
  }
}

// The first line of a printed variation: 15 blanks, the depth (two
// places), "->" or a blank, then blanks, the time, blanks, the score and
// blanks before the moves. Gives the text after the score.
bool VariationHead(const std::string& line, std::string* text) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (line.size() < 18 || line.compare(0, 15, std::string(15, ' ')) != 0) return false;
  if (!(line[15] == ' ' || digit(line[15])) || !digit(line[16])) return false;
  size_t i = 17;
  if (line.compare(i, 2, "->") == 0)
    i += 2;
  else if (line[i] == ' ')
    i++;
  else
    return false;
  for (int field = 0; field < 2; field++) {  // the time, then the score
    const size_t start = line.find_first_not_of(' ', i);
    if (start == i || start == std::string::npos) return false;
    i = line.find(' ', start);
    if (i == std::string::npos) return false;
  }
  const size_t moves = line.find_first_not_of(' ', i);
  *text = moves == std::string::npos ? "" : line.substr(moves);
  return true;
}

// Splits the printed variation lines into their move texts: the text after
// the depth, time and score, without move numbers and source marks. A line
// cut into pieces continues on lines indented by 36 blanks.
std::vector<std::vector<std::string>> PrintedVariations(const std::string& output) {
  const std::string indent(36, ' ');
  std::vector<std::vector<std::string>> lines;
  std::istringstream stream(output);
  for (std::string line; std::getline(stream, line);) {
    std::string text;
    if (VariationHead(line, &text)) {
      lines.emplace_back();
    } else if (!lines.empty() && line.rfind(indent, 0) == 0 && line.size() > 36 && line[36] != ' ') {
      text = line.substr(36);
    } else {
      continue;
    }
    std::istringstream words(text);
    for (std::string t; words >> t;) {
      if (t == "..." || t == "<HT>" || t == "<EGTB>" || t.back() == '.' || t.rfind("(s=", 0) == 0) continue;
      lines.back().push_back(t);
    }
  }
  return lines;
}

TEST_F(SearchDriverTest, PrintedVariationsReplayLegally) {
  const char* fens[] = {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w",
                        "5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w",
                        "rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq",
                        "4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w"};
  settings.noise_level = 0;
  int replayed = 0;
  for (const char* fen : fens) {
    Position(fen);
    settings.display_mask = kPrintVariation | kPrintChanges;
    testing::internal::CaptureStdout();
    SearchToDepth(8);
    const std::string output = testing::internal::GetCapturedStdout();
    settings.display_mask = 0;
    const std::vector<std::vector<std::string>> lines = PrintedVariations(output);
    EXPECT_FALSE(lines.empty()) << fen << "\n" << output;
    for (const std::vector<std::string>& moves : lines) {
      SearchBlock* block = Position(fen);
      std::vector<PackedMove> made;
      int side = game.wtm;
      for (size_t i = 0; i < moves.size(); i++) {
        const int ply = int(i) + 1;
        const PackedMove move = ParseMoveText(block, moves[i].c_str(), ply, side, 1, 0);
        ASSERT_NE(move, 0u) << fen << ": move " << ply << " \"" << moves[i] << "\" of\n" << output;
        PlayMoveAtPly(block, ply, move, side);
        made.push_back(move);
        side = Flip(side);
      }
      for (size_t i = made.size(); i-- > 0;) {
        side = Flip(side);
        TakeBackMove(block, int(i) + 1, made[i], side);
      }
      replayed++;
    }
  }
  settings.noise_level = 200000;
  EXPECT_GT(replayed, 8);
}

// Time running out at a chosen moment of a search: at the first look at the
// clock that finds another best root move than the last finished iteration
// had, or at the first look at all. The looks come at nodes the clock does
// not decide: the node limit, always kLookAhead nodes past the last look,
// sets the interval at the start of an iteration (and never ends one);
// after the first look of an iteration the search looks at every node.
// An iteration's first look knows the best move it started from while no
// move but the first has been handed out.
constexpr int kLookAhead = 1000;
struct StopPlan {
  bool at_first_look = false;
  int depth = 0;                 // of the last look
  PackedMove finished_best = 0;  // of the last finished iteration, 0 unknown
  int stopped_at_depth = 0;
} stop_plan;

int TimeRunsOutAsPlanned() {
  search.nodes_between_checks = 1;
  clocks.node_limit = int(RootBlock()->node_count.load() + kLookAhead);
  if (stop_plan.at_first_look) return 1;
  const RootMoveEntry* list = search.root_candidates;
  if (search.deepening_depth != stop_plan.depth) {
    stop_plan.depth = search.deepening_depth;
    stop_plan.finished_best = list[0].move;
    for (int i = 1; i < search.root_candidate_count; i++)
      if (list[i].flags & kRootHandedOut) stop_plan.finished_best = 0;
  }
  return stop_plan.finished_best && list[0].move != stop_plan.finished_best;
}

void StopTheSearch(int) {
  stop_plan.stopped_at_depth = search.deepening_depth;
  search.time_abort = 1;
  search.stop_search_now = 1;
}

// The first move of each xboard thinking line ("\t depth score time nodes
// text"), without move numbers and the fail-high mark.
std::vector<std::string> ThinkingLineMoves(const std::string& output) {
  std::vector<std::string> moves;
  std::istringstream stream(output);
  for (std::string line; std::getline(stream, line);) {
    if (line.empty() || line[0] != '\t') continue;
    std::istringstream words(line);
    std::string word;
    for (int field = 0; field < 4; field++) words >> word;
    std::string first;
    while (words >> word)
      if (word != "..." && word.back() != '.') {
        first = word;
        break;
      }
    if (!first.empty() && (first.back() == '!' || first.back() == '?')) first.pop_back();
    moves.push_back(first);
  }
  return moves;
}

// When time runs out in an iteration that has just found a new best move,
// that move is played, and the last line the search sent begins with it:
// below the noise level the last finished iteration's line, sent at the
// end, names the old best move; above it a new best move that failed high
// was never printed. On the console and in the xboard thinking lines alike.
// A search stopped before it printed anything still sends no line.
TEST_F(SearchDriverTest, TheLastLineSentBeginsWithTheMovePlayed) {
  struct Case {
    const char* fen;
    int noise_level;
    bool at_first_look;
  };
  constexpr int kSilent = 1000000000;  // no line passes this noise level
  const Case cases[] = {
      {"r1bqkbnr/pppp1ppp/2n5/8/3PP3/8/PPP2PPP/RNBQKBNR b KQkq d3 0 2", kSilent, false},  // 1. e4 Nc6 2. d4
      {"r1bqkbnr/pppp1ppp/2n5/8/3PP3/8/PPP2PPP/RNBQKBNR b KQkq d3 0 2", 0, false},
      {"rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq - 0 1", kSilent, false},
      {"rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq - 0 1", 0, false},
      {"3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - - 0 1", kSilent, false},
      {"3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - - 0 1", 0, false},
      {"r1bqkbnr/pppp1ppp/2n5/8/3PP3/8/PPP2PPP/RNBQKBNR b KQkq d3 0 2", kSilent, true},
  };
  const EngineHooks hooks = engine_hooks;
  const int noise_level = settings.noise_level;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " noise " + std::to_string(c.noise_level));
    SearchBlock* root = Position(c.fen);
    settings.noise_level = c.noise_level;
    stop_plan = {};
    stop_plan.at_first_look = c.at_first_look;
    engine_hooks.input_pending = TimeRunsOutAsPlanned;
    engine_hooks.handle_input_while_searching = StopTheSearch;
    settings.display_mask = kPrintVariation | kPrintChanges;
    settings.post_mode = 1;
    clocks.node_limit = c.at_first_look ? 1 : kLookAhead;
    testing::internal::CaptureStdout();
    SearchToDepth(12);
    const std::string output = testing::internal::GetCapturedStdout();
    settings.post_mode = 0;
    settings.display_mask = 0;
    settings.noise_level = noise_level;
    engine_hooks = hooks;
    ASSERT_EQ(search.time_abort.load(), 1) << output;
    ASSERT_GE(root->pv[0].pathl, 2);
    const std::string played = MoveToSan(root, root->pv[0].moves[1], 1, game.wtm);
    const std::vector<std::string> thinking = ThinkingLineMoves(output);
    const std::vector<std::vector<std::string>> console = PrintedVariations(output);
    if (c.at_first_look) {
      EXPECT_TRUE(thinking.empty()) << output;
      EXPECT_TRUE(console.empty()) << output;
      continue;
    }
    EXPECT_GE(stop_plan.stopped_at_depth, 2);
    ASSERT_FALSE(thinking.empty()) << output;
    EXPECT_EQ(thinking.back(), played) << output;
    ASSERT_FALSE(console.empty()) << output;
    ASSERT_FALSE(console.back().empty()) << output;
    std::string first = console.back().front();
    if (first.back() == '!' || first.back() == '?') first.pop_back();
    EXPECT_EQ(first, played) << output;
  }
}

}  // namespace
