// Building books from PGN, checked by the independent layout reader: the
// layout of a book from real games, play counts and marks, the filters,
// byte-identical builds in one or many sort runs and on both programs, and
// builds that fail without touching the old book.
#include "book/book_build.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "book/book.h"
#include "book_layout.h"
#include "engine/makemove.h"
#include "engine/movetext.h"
#include "engine/position.h"
#include "engine/settings.h"
#include "frontend/input.h"
#include "frontend/pgn.h"
#include "test_files.h"
#include "test_support.h"

namespace {

std::string MakeTempDir() {
  char pattern[] = "/tmp/zabrel-build-XXXXXX";
  return mkdtemp(pattern);
}
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
int CountEntries(const std::string& dir) {
  int n = 0;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") n++;
    closedir(d);
  }
  return n;
}

// FNV-1a over the file's bytes.
uint64_t Digest(const std::string& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

class BookBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = PrepareSearchForTests();
    AllocateTokens();
    saved_settings_ = settings;
    saved_book_options_ = book_options;
    saved_limits_ = book_build_limits;
    settings.display_mask = 0xcff;
    book_options.book_bin_stream = nullptr;
    book_options.selection_book_stream = nullptr;
    dir_ = MakeTempDir();
    sort_dir_ = MakeTempDir();
    setenv("TMPDIR", sort_dir_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("TMPDIR");
    if (book_options.book_bin_stream) fclose(book_options.book_bin_stream);
    settings = saved_settings_;
    book_options = saved_book_options_;
    book_build_limits = saved_limits_;
  }

  int Build(const std::string& name, const std::string& pgn, int max_ply, int min_play = 0,
            double win_lose = 0) {
    testing::internal::CaptureStdout();
    int ok = BuildBookFromPgn(root_, (dir_ + "/" + name).c_str(), pgn.c_str(), max_ply, min_play, win_lose);
    output_ = testing::internal::GetCapturedStdout();
    return ok;
  }
  int BuildText(const std::string& name, const std::string& text, int max_ply, int min_play = 0,
                double win_lose = 0) {
    WriteText(dir_ + "/games.pgn", text);
    return Build(name, dir_ + "/games.pgn", max_ply, min_play, win_lose);
  }
  // The record key of a line of SAN moves from the initial position (the
  // last move's record).
  uint64_t KeyOfLine(const std::vector<const char*>& line) {
    game.start_fen[0] = 0;
    ResetToStartPosition(root_);
    root_->ply_status[1] = root_->ply_status[0];
    int side = 1;
    uint64_t key = 0;
    for (const char* san : line) {
      PackedMove m = ParseMoveText(root_, san, 1, side, 1, 0);
      EXPECT_NE(m, 0u) << san;
      uint64_t before = root_->position.hash_key;
      PlayMoveAtPly(root_, 1, m, side);
      key = LayoutRecordKey(before, root_->position.hash_key, side == 1);
      root_->ply_status[1] = root_->ply_status[2];
      side ^= 1;
    }
    ResetToStartPosition(root_);
    return key;
  }
  LayoutBook Book(const std::string& name) { return ReadLayoutBook(dir_ + "/" + name); }

  SearchBlock* root_ = nullptr;
  Settings saved_settings_;
  BookOptions saved_book_options_;
  BookBuildLimits saved_limits_;
  std::string dir_, sort_dir_, output_;
};

TEST_F(BookBuildTest, BookFromRealGamesHasTheLayout) {
  const std::string pgn = TestDataPath("pgn/capablanca.pgn");
  ASSERT_EQ(Build("book.bin", pgn, 30), 1) << output_;
  LayoutBook book = Book("book.bin");
  ASSERT_EQ(book.fault, "");
  EXPECT_EQ(book.version, (23u << 16) | 4);
  // Index offsets rise with the slot, each cluster's keys rise strictly
  // and belong to its slot.
  uint32_t last_offset = 0;
  size_t cluster = 0;
  for (uint32_t slot = 0; slot < 32768; slot++) {
    uint32_t offset = book.index[slot];
    if (offset == 0xFFFFFFFFu) continue;
    ASSERT_GT(offset, last_offset);
    last_offset = offset;
    ASSERT_LT(cluster, book.clusters.size());
    ASSERT_EQ(book.clusters[cluster].offset, offset);
    const auto& records = book.clusters[cluster].records;
    for (size_t i = 0; i < records.size(); i++) {
      EXPECT_EQ(records[i].key >> 49, slot);
      if (i) {
        EXPECT_LT(records[i - 1].key, records[i].key);
      }
      EXPECT_EQ(records[i].learn, 0.0f);
    }
    cluster++;
  }
  EXPECT_EQ(cluster, book.clusters.size());

  // The play count of 1. e4 is the number of games that begin with it.
  FILE* games = fopen(pgn.c_str(), "r");
  ASSERT_NE(games, nullptr);
  ScanPgn(nullptr, kPgnMainLine);
  game.start_fen[0] = 0;
  ResetToStartPosition(root_);
  const PackedMove e4 = ParseMoveText(root_, "e4", 0, 1, 1, 0);
  int e4_games = 0, game_count = 0;
  bool first_move = true;
  for (int r; (r = ScanPgn(games, kPgnMainLine)) != kPgnEnd;) {
    if (r == kPgnTagLine) {
      first_move = true;
    } else if (r == kPgnCandidate && first_move) {
      first_move = false;
      game_count++;
      if (NextPgnMove(root_, input.command_buffer, 0, 1) == int(e4)) e4_games++;
    }
  }
  fclose(games);
  ASSERT_GT(e4_games, 100);
  const LayoutRecord* record = FindLayoutRecord(book, KeyOfLine({"e4"}));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(int(record->status & 0xFFFFFF), e4_games);
  char games_text[32];
  snprintf(games_text, sizeof games_text, "(%d games)", game_count);
  EXPECT_NE(output_.find(games_text), std::string::npos) << output_;
  // The sort files went with their directory.
  EXPECT_EQ(CountEntries(sort_dir_), 0);
  // The new book is the main book.
  EXPECT_NE(book_options.book_bin_stream, nullptr);
}

TEST_F(BookBuildTest, ManySmallRunsAndBothProgramsWriteTheSameBytes) {
  std::string pgn;
  for (const char* file : {"capablanca.pgn", "london1851.pgn", "tatasteel2022.pgn", "worldchamp1886.pgn"})
    pgn += ReadBytes(TestDataPath(std::string("pgn/") + file)) + "\n";
  ASSERT_EQ(BuildText("one.bin", pgn, 24, 0, 0), 1) << output_;
  book_build_limits.sort_buffer_records = 997;  // dozens of runs
  ASSERT_EQ(BuildText("many.bin", pgn, 24, 0, 0), 1) << output_;
  EXPECT_NE(output_.find("merging sorted files (2"), std::string::npos) << output_;
  const std::string one = ReadBytes(dir_ + "/one.bin"), many = ReadBytes(dir_ + "/many.bin");
  ASSERT_EQ(Book("one.bin").fault, "");
  EXPECT_TRUE(one == many);
  // The x86-64 and i386 programs must both reach this digest: the file
  // does not depend on the host.
  EXPECT_EQ(Digest(one), 15753856033068474905ull) << std::hex << Digest(one);
  EXPECT_EQ(CountEntries(sort_dir_), 0);
}

TEST_F(BookBuildTest, MarksResultsAndPercentagesReachTheRecords) {
  const std::string games =
      "[Event \"a\"]\n[Site \"x\"]\n[Result \"1-0\"]\n\n1. e4!! e5 2. Nf3!? Nc6 3. Bb5?! a6 1-0\n\n"
      "[Event \"b\"]\n[Site \"x\"]\n[Result \"*\"]\n\n1. d4 d5 *\n\n"
      // No Site and no Result tag: not the previous game's result.
      "[Event \"c\"]\n\n1. c4 e5 2. Nc3 $1 Nf6 +- 3. g3 {play 40} d5 1/2-1/2\n\n"
      // A FEN start with black to move, then a game from the initial position.
      "[Site \"d\"]\n[Result \"0-1\"]\n"
      "[FEN \"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\"]\n\n1... c5 2. Nf3 0-1\n\n"
      "[Site \"e\"]\n[Result \"1-0\"]\n\n1. a3 1-0\n";
  ASSERT_EQ(BuildText("book.bin", games, 40), 1) << output_;
  LayoutBook book = Book("book.bin");
  ASSERT_EQ(book.fault, "");
  auto flags = [&](std::vector<const char*> line) {
    const LayoutRecord* r = FindLayoutRecord(book, KeyOfLine(line));
    EXPECT_NE(r, nullptr) << line.back();
    return r ? r->status >> 24 : 0xFFFFu;
  };
  EXPECT_EQ(flags({"e4"}), 0x10u | 0x80u);
  EXPECT_EQ(flags({"e4", "e5", "Nf3"}), 0x0Au | 0x80u);
  EXPECT_EQ(flags({"e4", "e5", "Nf3", "Nc6", "Bb5"}), 0x0Au | 0x80u);
  EXPECT_EQ(flags({"d4", "d5"}), 0x20u | 0x80u);  // "*": both unknown flags
  // The third game is read to its end: NAGs and "+-" end nothing.
  EXPECT_EQ(flags({"c4", "e5", "Nc3", "Nf6", "g3", "d5"}), 0x20u | 0x80u);
  EXPECT_EQ(flags({"e4", "c5"}), 0x20u);
  EXPECT_EQ(flags({"e4", "c5", "Nf3"}), 0x20u);
  EXPECT_EQ(flags({"a3"}), 0x80u);
  EXPECT_NE(output_.find("found 0 errors"), std::string::npos) << output_;

  // In a percentage book the play comment reaches the low bits.
  FILE* const main_book = book_options.book_bin_stream;
  ASSERT_NE(main_book, nullptr);
  ASSERT_EQ(BuildText("books.bin", games, 40), 1) << output_;
  EXPECT_EQ(book_options.book_bin_stream, main_book);  // never the learning target
  LayoutBook books = Book("books.bin");
  const LayoutRecord* g3 = FindLayoutRecord(books, KeyOfLine({"c4", "e5", "Nc3", "Nf6", "g3"}));
  ASSERT_NE(g3, nullptr);
  EXPECT_EQ(g3->status & 0xFFFFFF, 40u);
  const LayoutRecord* e4 = FindLayoutRecord(books, KeyOfLine({"e4"}));
  ASSERT_NE(e4, nullptr);
  EXPECT_EQ(e4->status & 0xFFFFFF, 0u);
}

TEST_F(BookBuildTest, MinimumPlayAndWinLoseFilters) {
  std::string games;
  // 1. e4 three times (won by white once, lost twice), 1. d4 twice (won
  // twice, lost three times with the games below), 1. c4 once.
  auto add = [&](const char* moves, const char* result) {
    games += std::string("[Site \"s\"]\n[Result \"") + result + "\"]\n\n" + moves + " " + result + "\n\n";
  };
  add("1. e4 e5", "1-0");
  add("1. e4 c5", "0-1");
  add("1. e4 e6", "0-1");
  add("1. d4 d5", "1-0");
  add("1. d4 Nf6", "1-0");
  add("1. d4 f5", "0-1");
  add("1. d4 g6", "0-1");
  add("1. d4 b6", "0-1");
  add("1. c4 c5", "1-0");
  ASSERT_EQ(BuildText("book.bin", games, 1, 3), 1) << output_;
  EXPECT_NE(FindLayoutRecord(Book("book.bin"), KeyOfLine({"e4"})), nullptr);
  EXPECT_EQ(FindLayoutRecord(Book("book.bin"), KeyOfLine({"c4"})), nullptr);
  ASSERT_EQ(BuildText("book.bin", games, 1, 4), 1) << output_;
  EXPECT_EQ(FindLayoutRecord(Book("book.bin"), KeyOfLine({"e4"})), nullptr);
  EXPECT_NE(FindLayoutRecord(Book("book.bin"), KeyOfLine({"d4"})), nullptr);
  // e4 has 1 win and 2 losses, d4 2 wins and 3 losses. At 50% both stay
  // (1 < 1.0 and 2 < 1.5 are false); at 66% e4 goes (1 < 1.32) and d4
  // stays (2 < 1.98 is false); at 70% d4 goes too (2 < 2.1).
  ASSERT_EQ(BuildText("book.bin", games, 1, 0, 0.5), 1) << output_;
  EXPECT_NE(FindLayoutRecord(Book("book.bin"), KeyOfLine({"e4"})), nullptr);
  ASSERT_EQ(BuildText("book.bin", games, 1, 0, 0.66), 1) << output_;
  EXPECT_EQ(FindLayoutRecord(Book("book.bin"), KeyOfLine({"e4"})), nullptr);
  EXPECT_NE(FindLayoutRecord(Book("book.bin"), KeyOfLine({"d4"})), nullptr);
  ASSERT_EQ(BuildText("book.bin", games, 1, 0, 0.7), 1) << output_;
  EXPECT_EQ(FindLayoutRecord(Book("book.bin"), KeyOfLine({"d4"})), nullptr);
  // A cluster whose records all fail stays in the file, empty: every
  // black reply was played once, while e4 and d4 stay.
  ASSERT_EQ(BuildText("book.bin", games, 2, 3), 1) << output_;
  LayoutBook partly = Book("book.bin");
  ASSERT_EQ(partly.fault, "");
  EXPECT_NE(FindLayoutRecord(partly, KeyOfLine({"e4"})), nullptr);
  EXPECT_NE(FindLayoutRecord(partly, KeyOfLine({"d4"})), nullptr);
  int empty_clusters = 0;
  for (const LayoutCluster& cluster : partly.clusters) empty_clusters += cluster.records.empty();
  EXPECT_GE(empty_clusters, 1);
  EXPECT_LT(empty_clusters, int(partly.clusters.size()));
  // When every record fails, the old book stays and the build says so.
  const std::string before = ReadBytes(dir_ + "/book.bin");
  ASSERT_EQ(BuildText("book.bin", games, 1, 99), 0) << output_;
  EXPECT_NE(output_.find("ERROR - the book would contain no position (minplay=99, win/lose=0.0%).\n"),
            std::string::npos)
      << output_;
  EXPECT_NE(output_.find("book " + dir_ + "/book.bin not changed.\n"), std::string::npos) << output_;
  EXPECT_EQ(output_.find("book contains"), std::string::npos) << output_;
  EXPECT_EQ(ReadBytes(dir_ + "/book.bin"), before);
  EXPECT_EQ(CountEntries(sort_dir_), 0);
}

TEST_F(BookBuildTest, IllegalMoveEndsOnlyItsGame) {
  const std::string games =
      "[Site \"a\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Ke3 Nc6 1-0\n\n"
      "[Site \"b\"]\n[Result \"1-0\"]\n\n1. d4 d5 1-0\n";
  ASSERT_EQ(BuildText("book.bin", games, 20), 1) << output_;
  EXPECT_NE(FindLayoutRecord(Book("book.bin"), KeyOfLine({"d4", "d5"})), nullptr);
  EXPECT_NE(FindLayoutRecord(Book("book.bin"), KeyOfLine({"e4", "e5"})), nullptr);
  EXPECT_NE(output_.find("found 1 errors during parsing."), std::string::npos) << output_;
}

TEST_F(BookBuildTest, FailedBuildsLeaveTheOldBook) {
  ASSERT_EQ(BuildText("book.bin", "[Site \"a\"]\n\n1. e4 e5 1-0\n", 10), 1);
  const std::string before = ReadBytes(dir_ + "/book.bin");
  // No moves at all; a missing input; more runs than the merge takes.
  EXPECT_EQ(BuildText("book.bin", "[Event \"nothing\"]\n", 10), 0);
  EXPECT_NE(output_.find("ERROR - empty input PGN file"), std::string::npos) << output_;
  EXPECT_EQ(Build("book.bin", dir_ + "/missing.pgn", 10), 0);
  EXPECT_NE(output_.find("does not exist"), std::string::npos) << output_;
  book_build_limits.sort_buffer_records = 1;
  book_build_limits.max_runs = 3;
  EXPECT_EQ(BuildText("book.bin", "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 1-0\n", 10), 0);
  EXPECT_EQ(output_.find("book contains"), std::string::npos) << output_;
  EXPECT_EQ(ReadBytes(dir_ + "/book.bin"), before);
  // A target that cannot be replaced (a directory) is a failure, said so.
  book_build_limits = saved_limits_;
  ASSERT_EQ(mkdir((dir_ + "/stuck.bin").c_str(), 0755), 0);
  EXPECT_EQ(BuildText("stuck.bin", "1. e4 e5 1-0\n", 10), 0);
  EXPECT_NE(output_.find("ERROR!  unable to replace"), std::string::npos) << output_;
  EXPECT_EQ(output_.find("book contains"), std::string::npos) << output_;
  rmdir((dir_ + "/stuck.bin").c_str());
  // Only the book is left in the directory; no temporary file, no runs.
  EXPECT_EQ(CountEntries(dir_), 2);  // book.bin and games.pgn
  EXPECT_EQ(CountEntries(sort_dir_), 0);
}

// A build that cannot open its runs for the merge (too few descriptors
// left) ends the program, and takes its run files, their directory and the
// file beside the target with it: the old book stays as it was.
TEST_F(BookBuildTest, ABuildThatEndsTheProgramLeavesNoFileBehind) {
  ASSERT_EQ(BuildText("book.bin", "[Site \"a\"]\n\n1. e4 e5 1-0\n", 10), 1);
  const std::string before = ReadBytes(dir_ + "/book.bin");
  EXPECT_EXIT(
      {
        book_build_limits.sort_buffer_records = 200;  // about thirty runs
        testing::internal::CaptureStdout();
        // Room for the input, the new book and a few runs, not for all.
        const int lowest_free = dup(0);
        close(lowest_free);
        struct rlimit limit;
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = rlim_t(lowest_free + 6);
        setrlimit(RLIMIT_NOFILE, &limit);
        BuildBookFromPgn(root_, (dir_ + "/book.bin").c_str(), TestDataPath("pgn/capablanca.pgn").c_str(), 10,
                         0, 0);
      },
      testing::ExitedWithCode(1), "");
  EXPECT_EQ(ReadBytes(dir_ + "/book.bin"), before);
  EXPECT_EQ(CountEntries(dir_), 2);  // book.bin and games.pgn
  EXPECT_EQ(CountEntries(sort_dir_), 0);
}

}  // namespace
