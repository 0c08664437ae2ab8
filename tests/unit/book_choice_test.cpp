// The book move choice against small books written by the independent
// layout writer: screening by marks and results, the preference for "!!",
// selection books, the weighted draw, the expected reply, and the positions
// in which the book must stay silent.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "book/book.h"
#include "book_layout.h"
#include "engine/driver.h"
#include "engine/makemove.h"
#include "engine/movetext.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "test_support.h"

namespace {

constexpr uint32_t kWhiteWon = 0x80, kBlackWon = 0x20, kDrawn = 0x40;

uint32_t Status(uint32_t flags, uint32_t count) { return flags << 24 | count; }

class BookChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = PrepareSearchForTests();
    saved_settings_ = settings;
    saved_book_options_ = book_options;
    settings.display_mask = 0;
    book_options.bookw_eval = 0.0f;  // the static evaluation plays no part unless a test asks
    book_options.book_bin_stream = nullptr;
    book_options.selection_book_stream = nullptr;
    search.own_moves_since_book = 0;
    search.finding_ponder_move = 0;
    root_->ply_status[1] = root_->ply_status[0];
    dir_ = MakeTempDir();
    SeedBookChoice(12345);
  }
  void TearDown() override {
    if (book_options.book_bin_stream) fclose(book_options.book_bin_stream);
    if (book_options.selection_book_stream) fclose(book_options.selection_book_stream);
    settings = saved_settings_;
    book_options = saved_book_options_;
    SeedBookChoice(0);
  }

  static std::string MakeTempDir() {
    char pattern[] = "/tmp/zabrel-book-XXXXXX";
    return mkdtemp(pattern);
  }

  PackedMove Move(const char* san) {
    PackedMove m = ParseMoveText(root_, san, 1, game.wtm, 1, 0);
    EXPECT_NE(m, 0u) << san;
    return m;
  }
  // The record key of a move of the side to move from the root position.
  uint64_t KeyOf(const char* san) {
    PackedMove m = Move(san);
    uint64_t before = root_->position.hash_key;
    PlayMoveAtPly(root_, 1, m, game.wtm);
    uint64_t after = root_->position.hash_key;
    TakeBackMove(root_, 1, m, game.wtm);
    return LayoutRecordKey(before, after, game.wtm == 1);
  }
  FILE* WriteBook(const char* name, const std::vector<LayoutRecord>& records) {
    std::string path = dir_ + "/" + name;
    WriteLayoutBook(path, records);
    return fopen(path.c_str(), "rb+");
  }
  void UseBook(const std::vector<LayoutRecord>& records) {
    book_options.book_bin_stream = WriteBook("book.bin", records);
  }

  // The move the book plays, or 0.
  PackedMove Choose() {
    root_->ply_status[1] = root_->ply_status[0];
    search.finding_ponder_move = 0;
    if (!BookChooseMove(root_, game.wtm, 0)) return 0;
    EXPECT_EQ(root_->pv[1].pathl >= 2, true);
    return root_->pv[1].moves[1];
  }
  std::map<PackedMove, int> Tally(int draws) {
    std::map<PackedMove, int> counts;
    for (int i = 0; i < draws; i++) counts[Choose()]++;
    return counts;
  }

  SearchBlock* root_ = nullptr;
  Settings saved_settings_;
  BookOptions saved_book_options_;
  std::string dir_;
};

TEST_F(BookChoiceTest, ScreensMarkedAndLostMovesAndPrefersBrilliancies) {
  // e4 and d4 were won by white; c4 only ever lost; Nf3 carries "?", b3
  // "??"; f4 lost but carries "!".
  std::vector<LayoutRecord> records = {{KeyOf("e4"), Status(kWhiteWon, 100), 0},
                                       {KeyOf("d4"), Status(kWhiteWon | kDrawn, 80), 0},
                                       {KeyOf("c4"), Status(kBlackWon, 90), 0},
                                       {KeyOf("Nf3"), Status(kWhiteWon | 0x02, 95), 0},
                                       {KeyOf("b3"), Status(kWhiteWon | 0x01, 99), 0}};
  UseBook(records);
  std::map<PackedMove, int> seen = Tally(400);
  EXPECT_GT(seen[Move("e4")], 0);
  EXPECT_GT(seen[Move("d4")], 0);
  for (const char* never : {"c4", "Nf3", "b3"}) EXPECT_EQ(seen[Move(never)], 0) << never;
  EXPECT_EQ(seen[0], 0);

  // A lost move with "!" becomes playable; "!!" wins over everything.
  fclose(book_options.book_bin_stream);
  records.push_back({KeyOf("f4"), Status(kBlackWon | 0x08, 5), 0});
  UseBook(records);
  EXPECT_GT(Tally(400)[Move("f4")], 0);
  fclose(book_options.book_bin_stream);
  records.push_back({KeyOf("g3"), Status(kBlackWon | 0x10, 1), 0});
  UseBook(records);
  EXPECT_EQ(Tally(100)[Move("g3")], 100);
}

TEST_F(BookChoiceTest, WeightedDrawFollowsTheWeights) {
  // With learning and evaluation equal, a move's weight is the square of
  // 1 + 1000 * count / (max count + 1), truncated.
  const std::vector<std::pair<const char*, int>> moves = {{"e4", 99}, {"d4", 60}, {"c4", 30}};
  std::vector<LayoutRecord> records;
  for (auto& [san, count] : moves) records.push_back({KeyOf(san), Status(kWhiteWon, uint32_t(count)), 0});
  UseBook(records);
  std::vector<double> weights;
  double total = 0;
  for (auto& [san, count] : moves) {
    double sort = double(int(1.0f + 1000.0f * count / 100.0f));
    weights.push_back(sort * sort);
    total += sort * sort;
  }
  const int draws = 6000;
  std::map<PackedMove, int> seen = Tally(draws);
  double chi_square = 0;
  for (size_t i = 0; i < moves.size(); i++) {
    double expected = draws * weights[i] / total;
    double got = seen[Move(moves[i].first)];
    chi_square += (got - expected) * (got - expected) / expected;
  }
  // Two degrees of freedom: 13.8 is the 0.1% point.
  EXPECT_LT(chi_square, 13.8) << seen[Move("e4")] << " " << seen[Move("d4")] << " " << seen[Move("c4")];
}

TEST_F(BookChoiceTest, SelectionBookListsTheOnlyMovesByPercentage) {
  UseBook({{KeyOf("e4"), Status(kWhiteWon, 500), 0},
           {KeyOf("d4"), Status(kWhiteWon, 400), 0},
           {KeyOf("c4"), Status(kBlackWon, 3), 0}});
  // The selection book names d4 (75%) and c4 (25%), not e4; c4's lost
  // games do not matter once it is listed.
  book_options.selection_book_stream =
      WriteBook("books.bin", {{KeyOf("d4"), Status(0, 75), 0}, {KeyOf("c4"), Status(0, 25), 0}});
  const int draws = 4000;
  std::map<PackedMove, int> seen = Tally(draws);
  EXPECT_EQ(seen[Move("e4")], 0);
  EXPECT_EQ(seen[Move("d4")] + seen[Move("c4")], draws);
  double expected = draws * 0.75, got = seen[Move("d4")];
  double chi_square = (got - expected) * (got - expected) / expected +
                      (draws - got - draws * 0.25) * (draws - got - draws * 0.25) / (draws * 0.25);
  EXPECT_LT(chi_square, 10.8);  // one degree of freedom, 0.1%
}

TEST_F(BookChoiceTest, ExpectedReplyIsNeverAnIllegalMove) {
  // After 5. O-O black's knight on c6 is pinned against e8 by the bishop
  // on b5; the book's most played reply moves it anyway.
  ASSERT_EQ(SetUpFen(root_, "r1bqkbnr/ppp2ppp/2np4/1B2p3/3PP3/5N2/PPP2PPP/RNBQK2R w KQkq - 0 5"), 0);
  game.wtm = 1;
  root_->ply_status[1] = root_->ply_status[0];
  PackedMove castle = Move("O-O");
  std::vector<LayoutRecord> records = {{KeyOf("O-O"), Status(kWhiteWon, 10), 0}};
  PlayMoveAtPly(root_, 1, castle, 1);
  PackedMove pinned = PackMove(C6, E7, kKnight);
  PackedMove legal = ParseMoveText(root_, "Bd7", 2, 0, 1, 0);
  ASSERT_NE(legal, 0u);
  auto key_after = [&](PackedMove m) {
    uint64_t before = root_->position.hash_key;
    PlayMoveAtPly(root_, 2, m, 0);
    uint64_t after = root_->position.hash_key;
    TakeBackMove(root_, 2, m, 0);
    return LayoutRecordKey(before, after, false);
  };
  records.push_back({key_after(pinned), Status(kBlackWon, 900), 0});
  records.push_back({key_after(legal), Status(kBlackWon, 5), 0});
  TakeBackMove(root_, 1, castle, 1);
  UseBook(records);
  ASSERT_EQ(Choose(), castle);
  ASSERT_EQ(root_->pv[1].pathl, 3);
  EXPECT_EQ(root_->pv[1].moves[2], legal);
}

TEST_F(BookChoiceTest, NoBookWhenAMoveRepeatsOrTheFiftyMoveLimitIsNear) {
  UseBook({{KeyOf("Nf3"), Status(kWhiteWon, 10), 0}, {KeyOf("e4"), Status(kWhiteWon, 10), 0}});
  ASSERT_NE(Choose(), 0u);
  // Black's earlier position, after a white move, is the one Nf3 leads to.
  PackedMove nf3 = Move("Nf3");
  PlayMoveAtPly(root_, 1, nf3, 1);
  const uint64_t after = root_->position.hash_key;
  TakeBackMove(root_, 1, nf3, 1);
  root_->repetition_keys[0][0] = after;
  root_->repetition_count[0] = 1;
  EXPECT_EQ(Choose(), 0u);
  root_->repetition_count[0] = 0;
  root_->ply_status[0].halfmove_clock = 99;
  root_->ply_status[1] = root_->ply_status[0];
  // e4 resets the clock but Nf3 reaches 100.
  EXPECT_EQ(Choose(), 0u);
  root_->ply_status[0].halfmove_clock = 0;
}

TEST_F(BookChoiceTest, OddSettingsStillPlayABookMove) {
  UseBook({{KeyOf("e4"), Status(kWhiteWon, 10), 0}, {KeyOf("d4"), Status(kWhiteWon, 10), 1e30f}});
  for (int width : {0, -5, 1000}) {
    book_options.book_width = width;
    PackedMove m = Choose();
    EXPECT_TRUE(m == Move("e4") || m == Move("d4")) << width;
  }
  book_options.book_width = 5;
  // A NaN learned value is no number: it neither excludes nor prefers.
  fclose(book_options.book_bin_stream);
  float nan = __builtin_nanf("");
  UseBook({{KeyOf("e4"), Status(kWhiteWon, 10), nan}});
  EXPECT_EQ(Choose(), Move("e4"));
}

TEST_F(BookChoiceTest, WithoutRandomChoiceTheBookMovesAreSearched) {
  const Clocks saved_clocks = clocks;
  clocks.fixed_move_time = 360000;
  clocks.depth_limit = 3;
  settings.ponder = 0;
  modes.own_search_active = 1;
  book_options.book_random = 0;
  search.best_line = {};
  UseBook({{KeyOf("e4"), Status(kWhiteWon, 10), 0}, {KeyOf("d4"), Status(kWhiteWon, 10), 0}});
  PackedMove m = Choose();
  EXPECT_TRUE(m == Move("e4") || m == Move("d4"));
  // A book whose only move loses the queen: the search of it fails and the
  // normal search gets the whole root list back.
  fclose(book_options.book_bin_stream);
  ASSERT_EQ(SetUpFen(root_, "4k3/8/8/3q4/8/8/8/3QK3 w - - 0 1"), 0);
  root_->ply_status[1] = root_->ply_status[0];
  search.best_line = {};
  UseBook({{KeyOf("Qd4"), Status(kWhiteWon, 10), 0}});
  BuildRootList(1);
  const int legal = search.root_candidate_count;
  EXPECT_EQ(Choose(), 0u);
  EXPECT_EQ(search.root_candidate_count, legal);
  EXPECT_EQ(search.book_search, 0);
  modes.own_search_active = 0;
  clocks = saved_clocks;
}

TEST_F(BookChoiceTest, SilentWithoutBookMoves) {
  EXPECT_EQ(Choose(), 0u);  // no book at all
  UseBook({{KeyOf("e4") ^ 1, Status(kWhiteWon, 10), 0}});
  EXPECT_EQ(Choose(), 0u);  // a cluster without the root moves
  search.own_moves_since_book = 7;
  fclose(book_options.book_bin_stream);
  UseBook({{KeyOf("e4"), Status(kWhiteWon, 10), 0}});
  EXPECT_EQ(Choose(), 0u);  // out of book for good
  search.own_moves_since_book = 0;
  EXPECT_EQ(Choose(), Move("e4"));
}

}  // namespace
