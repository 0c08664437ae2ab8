// Learning: the learn value of a search, the choice among the first ten
// searches after the book, and the spreading of a game's result over the
// book moves played, checked with the independent layout reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "book/book.h"
#include "book/learn.h"
#include "book_layout.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "frontend/game_flow.h"
#include "test_support.h"

namespace {

TEST(ComputeLearnValue, WeighsDepthAndRatingDifference) {
  struct Case {
    int value, depth, rating_difference, expected;
  };
  for (Case c :
       {Case{120, 20, 0, 30},                       // 120 x 0.025 x 10
        Case{-200, 25, 0, -300},                    // -200 x 0.1 x 15
        Case{500, 10, 0, 0},                        // depth 10 or less counts for nothing
        Case{-500, 3, 0, 0}, Case{100, 40, 0, 47},  // the depth factor stops at 19: 100 x 0.025 x 19 = 47.5
        Case{5000, 20, 0, 150},                     // the value stops at 600
        Case{100, 20, 1000, 0},                     // rated 1000 above: a gain counts for nothing,
        Case{-100, 20, 1000, -350},                 // a loss fully (0.35 per depth step)
        Case{100, 20, -1000, 250},                  // rated below: gains count most
        Case{100, 20, 199, 25}, Case{100, 20, 200, 12}, Case{100, 20, 99999, 0}}) {
    const int got = ComputeLearnValue(c.value, c.depth, c.rating_difference, c.value < 0);
    EXPECT_EQ(got, c.expected) << c.value << " at depth " << c.depth << ", difference "
                               << c.rating_difference;
  }
}

class LearnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareSearchForTests();
    saved_settings_ = settings;
    saved_book_options_ = book_options;
    settings.display_mask = 0;
    char pattern[] = "/tmp/zabrel-learn-XXXXXX";
    dir_ = mkdtemp(pattern);
    // Three clusters of made-up records: slots 1, 2 and 3.
    for (uint64_t slot = 1; slot <= 3; slot++)
      for (uint64_t n = 0; n < 3; n++)
        records_.push_back({slot << 49 | n, 0x80u << 24 | uint32_t(n + 1), 0.0f});
    records_[4].learn = 1.0f;  // slot 2, second record
    Write();
    book_options.book_learning = 1;
    game.result_for_learning = 0;
    ClearPlayedBookMoves();
  }
  void TearDown() override {
    if (book_options.book_bin_stream) fclose(book_options.book_bin_stream);
    settings = saved_settings_;
    book_options = saved_book_options_;
    book_files.book_bin_writable = 0;
    game.result_for_learning = 0;
    search.own_moves_since_book = 0;
    ClearPlayedBookMoves();
  }
  void Write(const char* mode = "rb+") {
    if (book_options.book_bin_stream) fclose(book_options.book_bin_stream);
    WriteLayoutBook(dir_ + "/book.bin", records_);
    book_options.book_bin_stream = fopen((dir_ + "/book.bin").c_str(), mode);
    book_files.book_bin_writable = std::string(mode) == "rb+";
  }
  // Plays a book move of cluster `slot` (offset from the layout).
  void Played(uint64_t slot, uint64_t n, int cluster_size) {
    LayoutBook book = ReadLayoutBook(dir_ + "/book.bin");
    book_probe.last_book_cluster_offset = int32_t(book.index[slot]);
    book_probe.last_book_cluster_size = cluster_size;
    book_probe.last_book_move_key = slot << 49 | n;
    search.move_from_book = 1;
    RecordPlayedBookMove();
    search.move_from_book = 0;
  }
  float Learned(uint64_t slot, uint64_t n) {
    fflush(book_options.book_bin_stream);
    LayoutBook book = ReadLayoutBook(dir_ + "/book.bin");
    const LayoutRecord* r = FindLayoutRecord(book, slot << 49 | n);
    EXPECT_NE(r, nullptr);
    return r ? r->learn : -999.0f;
  }

  Settings saved_settings_;
  BookOptions saved_book_options_;
  std::string dir_;
  std::vector<LayoutRecord> records_;
};

TEST_F(LearnTest, TheTenthSearchAfterTheBookDecides) {
  struct Case {
    std::vector<int> values;
    int expected;  // at depth 20 with equal ratings
  };
  std::vector<int> rising, falling;
  for (int i = 0; i < 10; i++) {
    rising.push_back(-50 + i * 130 / 9);
    falling.push_back(80 - i * 130 / 9);
  }
  for (const Case& c : {Case{rising, 20}, Case{falling, -50}, Case{std::vector<int>(10, 0), 0}}) {
    game.result_for_learning = 0;
    for (int n = 1; n <= 10; n++) {
      search.own_moves_since_book = n;
      LearnBook(c.values[size_t(n - 1)], 20);
    }
    EXPECT_EQ(game.result_for_learning, 0);  // nothing yet after ten
    search.own_moves_since_book = 11;
    LearnBook(0, 20);
    EXPECT_EQ(game.result_for_learning, c.expected) << c.values.front() << ".." << c.values.back();
  }
  // Depth 10 or less learns nothing.
  game.result_for_learning = 0;
  for (int n = 1; n <= 11; n++) {
    search.own_moves_since_book = n;
    LearnBook(300, 10);
  }
  EXPECT_EQ(game.result_for_learning, 0);
}

TEST_F(LearnTest, ResultIsSpreadOverTheGamesBookMoves) {
  // Slot 1 offered no choice; slots 3 and 2 did. +300 gives the first
  // choice 1.5 and the last 3.0; the record of slot 2 held 1.0 and becomes
  // (3.0 + 1.0) / 2.
  Played(1, 0, 1);
  Played(3, 2, 3);
  Played(2, 1, 2);
  game.result_for_learning = 300;
  RecordResultInBook();
  EXPECT_EQ(Learned(1, 0), 0.0f);  // no share, no decay
  EXPECT_EQ(Learned(3, 2), 1.5f);
  EXPECT_EQ(Learned(2, 1), 2.0f);
  // No other record changed.
  LayoutBook book = ReadLayoutBook(dir_ + "/book.bin");
  for (const LayoutRecord& r : records_) {
    const LayoutRecord* now = FindLayoutRecord(book, r.key);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->status, r.status);
    if (r.key != (3ull << 49 | 2) && r.key != (2ull << 49 | 1)) {
      EXPECT_EQ(now->learn, r.learn);
    }
  }
  // Once per game.
  game.result_for_learning = -300;
  RecordResultInBook();
  EXPECT_EQ(Learned(3, 2), 1.5f);
  // A new game forgets the moves of the last one.
  ClearPlayedBookMoves();
  book_options.book_learning = 1;
  RecordResultInBook();
  EXPECT_EQ(Learned(3, 2), 1.5f);
  EXPECT_EQ(Learned(2, 1), 2.0f);
}

TEST_F(LearnTest, OnlyBookMovesAreRecordedAndAReadOnlyBookIsLeftAlone) {
  // A searched move leaves no entry, whatever the last probe found.
  book_probe.last_book_cluster_offset = 131072;
  book_probe.last_book_cluster_size = 5;
  search.move_from_book = 0;
  RecordPlayedBookMove();
  EXPECT_EQ(played_book_moves.played_book_count, 0);
  Played(3, 0, 2);
  EXPECT_EQ(played_book_moves.played_book_count, 1);
  Write("rb");
  game.result_for_learning = 300;
  RecordResultInBook();
  EXPECT_EQ(Learned(3, 0), 0.0f);
}

TEST_F(LearnTest, LeavingTheGameKeepsTheLearnedValueAndTheProgramsView) {
  // Out of book with a value from the first searches: a new game must not
  // replace it by the last search value.
  Played(3, 1, 2);
  search.own_moves_since_book = 12;
  game.result_for_learning = 200;
  game_flow.own_side = 0;  // the program played black
  game_flow.last_search_value = -90;
  ResetForNextGame(0);
  EXPECT_EQ(Learned(3, 1), 2.0f);
  EXPECT_EQ(played_book_moves.played_book_count, 0);  // the new game starts empty
  // Without a learned value the last search value stands, as the program
  // saw it (black, -90: a loss), not turned to white's view.
  book_options.book_learning = 1;
  Played(2, 2, 2);
  search.own_moves_since_book = 3;
  game.result_for_learning = 0;
  game_flow.own_side = 0;
  game_flow.last_search_value = -90;
  ResetForNextGame(0);
  EXPECT_EQ(Learned(2, 2), -0.9f);
}

}  // namespace
