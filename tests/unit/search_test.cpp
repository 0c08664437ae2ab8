// The search on positions with known results: the short mates of the
// Win-at-Chess suite, stalemate and repetition draws, and principal
// variations that replay legally.
#include "engine/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/driver.h"
#include "engine/hash_tables.h"
#include "engine/makemove.h"
#include "engine/movegen.h"
#include "engine/movetext.h"
#include "engine/position.h"
#include "engine/print.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "engine/threads.h"
#include "engine/tt.h"
#include "test_support.h"

namespace {

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildEngineTablesForTests();
    if (!thread_pool.split_blocks[0]) {
      static SearchBlock* root = new SearchBlock();
      thread_pool.split_blocks[0] = root;
    }
    if (!tables.transposition_base) AllocateHashTables();
    settings.display_mask = getenv("ZABREL_TEST_SHOW") ? 0xfff : 0;
    settings.draw_score = 0;
    settings.smpmt_threads = 0;
    clocks.fixed_move_time = 360000;  // the depth limit ends every search
    search.book_search = 1;
  }
  void TearDown() override { clocks.depth_limit = 0; }

  SearchBlock* Root() { return RootBlock(); }

  // Sets up the position; returns the side to move.
  int SetUpPosition(const char* fen) {
    EXPECT_EQ(SetUpSearchPosition(Root(), fen), kSetUpAccepted) << fen;
    Root()->ply_status[1] = Root()->ply_status[0];
    return game.wtm;
  }

  int SearchToDepth(int wtm, int depth) { return SearchRootToDepth(wtm, depth); }

  // Replays pv[0] from the root: every move must be legal where it stands.
  void ExpectLineReplays(int wtm, const char* what) {
    SearchBlock* root = Root();
    const PvRecord line = root->pv[0];
    ASSERT_GE(line.pathl, 2) << what;
    int side = wtm;
    int ply = 1;
    for (; ply < line.pathl; ply++) {
      const PackedMove move = line.moves[ply];
      ASSERT_TRUE(IsLegalRootMove(root, ply, side, move)) << what << " ply " << ply;
      PlayMoveAtPly(root, ply, move, side);
      side = Flip(side);
    }
    for (ply--; ply >= 1; ply--) {
      side = Flip(side);
      TakeBackMove(root, ply, line.moves[ply], side);
    }
  }
};

struct MateProblem {
  std::string fen, best, id;
  int moves;
};

// The positions of the suite whose "dm" operation is at most `limit`.
std::vector<MateProblem> ShortMates(int limit) {
  std::vector<MateProblem> problems;
  std::ifstream in(TestDataPath("epd/wac.epd"));
  std::string text;
  while (std::getline(in, text)) {
    size_t dm = text.find(" dm ");
    size_t bm = text.find(" bm ");
    size_t id = text.find(" id \"");
    if (dm == std::string::npos || bm == std::string::npos || id == std::string::npos) continue;
    int moves = std::stoi(text.substr(dm + 4));
    if (moves > limit) continue;
    // The first four fields are the position; the counters are not given.
    size_t end = 0;
    for (int field = 0; field < 4; field++) end = text.find(' ', end + 1);
    MateProblem p;
    p.fen = text.substr(0, end) + " 0 1";
    size_t bm_end = text.find_first_of(" ;", bm + 4);
    p.best = text.substr(bm + 4, bm_end - bm - 4);
    p.id = text.substr(id + 5, text.find('"', id + 5) - id - 5);
    p.moves = moves;
    problems.push_back(p);
  }
  return problems;
}

TEST_F(SearchTest, FindsTheShortMatesOfWinAtChess) {
  const std::vector<MateProblem> problems = ShortMates(3);
  ASSERT_GE(problems.size(), 30u);
  for (const MateProblem& p : problems) {
    const int wtm = SetUpPosition(p.fen.c_str());
    const PackedMove best = ParseMoveText(Root(), p.best.c_str(), 1, wtm, 1, 0);
    ASSERT_NE(best, 0u) << p.id << " " << p.best;
    // A check whose checking man can be won is not extended and may be
    // reduced or pruned, so a mate may need more depth than its length; the
    // search stops by itself once it has found the mate.
    const int value = SearchToDepth(wtm, 2 * p.moves + 5);
    EXPECT_EQ(value, 32768 - 2 * p.moves) << p.id;
    EXPECT_EQ(Root()->pv[0].moves[1], best) << p.id;
    const std::string text = FormatScorePadded(value, wtm);
    EXPECT_NE(text.find("Mat0" + std::to_string(p.moves)), std::string::npos) << p.id << " " << text;
    ExpectLineReplays(wtm, p.id.c_str());
  }
}

TEST_F(SearchTest, StalemateIsADraw) {
  // Black to move has no legal move and is not in check.
  int wtm = SetUpPosition("k7/8/KQ6/8/8/8/8/8 b - - 0 1");
  EXPECT_EQ(SearchToDepth(wtm, 3), 0);
  // With white to move, the mate is found and the stalemating moves avoided.
  wtm = SetUpPosition("k7/2Q5/1K6/8/8/8/8/8 w - - 0 1");
  EXPECT_EQ(SearchToDepth(wtm, 3), 32768 - 2);
  ExpectLineReplays(wtm, "mate instead of stalemate");
}

TEST_F(SearchTest, ShortMatesInTheCaptureSearch) {
  // Depth 1 leaves the mating reply to the capture search's checks.
  const int wtm = SetUpPosition("k7/2Q5/1K6/8/8/8/8/8 w - - 0 1");
  EXPECT_EQ(SearchToDepth(wtm, 1), 32768 - 2);
}

TEST_F(SearchTest, ARepetitionOfTheGameIsADraw) {
  // Rd8 mates at once; once the position after it has stood in the game
  // before (with black to move, not the last such position), it is a draw.
  const char* fen = "6k1/5ppp/8/8/8/8/q4PPP/3R2K1 w - - 10 40";
  int wtm = SetUpPosition(fen);
  SearchBlock* root = Root();
  const PackedMove move = ParseMoveText(root, "Rd8", 1, wtm, 1, 0);
  ASSERT_NE(move, 0u);
  EXPECT_EQ(SearchToDepth(wtm, 3), 32768 - 2);
  EXPECT_EQ(root->pv[0].moves[1], move);

  wtm = SetUpPosition(fen);
  PlayMoveAtPly(root, 1, move, wtm);
  const uint64_t key_after = root->position.hash_key;
  TakeBackMove(root, 1, move, wtm);
  root->repetition_keys[0][0] = key_after;
  root->repetition_keys[0][1] = key_after ^ 0x5555;
  root->repetition_count[0] = 2;
  root->ply_status[0].halfmove_clock = 10;  // set-up leaves the clock at 0
  // A queen down, white takes the draw.
  EXPECT_EQ(SearchToDepth(wtm, 3), 0);
  EXPECT_EQ(root->pv[0].moves[1], move);
  root->repetition_count[0] = 0;
}

TEST_F(SearchTest, PerpetualCheckIsADraw) {
  // White, a rook down and facing mate on the back rank, checks for ever:
  // Qg5+ Kh8 Qf6+ Kg8 Qg5+ ...
  const int wtm = SetUpPosition("5rk1/5p1p/8/8/8/4Q3/q5PP/7K w - - 0 1");
  const PackedMove check = ParseMoveText(Root(), "Qg5", 1, wtm, 1, 0);
  ASSERT_NE(check, 0u);
  EXPECT_EQ(SearchToDepth(wtm, 9), 0);
  EXPECT_EQ(Root()->pv[0].moves[1], check);
  ExpectLineReplays(wtm, "perpetual check");
}

TEST_F(SearchTest, AHashMoveThatLeavesTheKingInCheckIsSkipped) {
  // White is in check from the rook e8; the table suggests Qd1-a4, which
  // fits the position but does not answer the check. The node is searched
  // as if a root move had led to it (ply 2).
  const int wtm = SetUpPosition("4r1k1/8/8/8/8/8/3B4/3QK3 w - - 0 1");
  SearchBlock* root = Root();
  root->ply_status[2] = root->ply_status[0];
  root->current_move[1] = 0;
  root->checked_at_ply[2] = 1;
  root->node_countdown = 1 << 30;
  search.deepening_depth = 3;
  search.root_alpha = search.root_beta = 0;
  const PackedMove not_an_evasion = PackMove(D1, A4, kQueen);
  PutPVMoveInTable(root, wtm, not_an_evasion);
  const int value = SearchNode(root, -32769, 32769, wtm, 3, 2, 0);
  EXPECT_GT(value, -32000);
  EXPECT_LT(value, 32000);
  const PackedMove best = root->pv[1].moves[2];
  EXPECT_NE(best, not_an_evasion);
  PackedMove evasions[64];
  PackedMove* end = ListEvasions(root, 2, wtm, evasions);
  EXPECT_NE(std::find(evasions, end, best), end);
  // The move was never searched: the position after it left no entry.
  PlayMoveAtPly(root, 2, not_an_evasion, wtm);
  int stored = 0;
  EXPECT_EQ(ProbeTransposition(root, 3, 1, Flip(wtm), -32769, 32769, &stored), kProbeMiss);
  EXPECT_EQ(root->tt_move[3], 0u);
  TakeBackMove(root, 2, not_an_evasion, wtm);
}

TEST_F(SearchTest, NullMoveRestoresTheWholeKey) {
  // Black to move may take en passant on e3; a null move drops that right
  // for the child and must give the key back whole.
  const int wtm = SetUpPosition("r3k3/8/8/8/3pP3/8/8/4K2R b K e3 0 1");
  SearchBlock* root = Root();
  ASSERT_NE(root->ply_status[0].ep_square, 0);
  root->ply_status[2] = root->ply_status[0];
  root->current_move[1] = 0;
  root->checked_at_ply[2] = 0;
  root->node_countdown = 1 << 30;
  search.deepening_depth = 5;
  search.root_alpha = search.root_beta = 0;
  const uint64_t key = root->position.hash_key;
  for (int beta : {-2000, -300, 0, 300, 2000}) {
    SearchNode(root, beta - 1, beta, wtm, 5, 2, 1);
    EXPECT_EQ(root->position.hash_key, key) << beta;
  }
}

}  // namespace
