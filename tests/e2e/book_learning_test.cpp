// Learning as a user meets it: scripted games out of a small book built
// with the book command, with the book file read back by the independent
// layout reader.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "run_program.h"
#include "unit/book_layout.h"
#include "unit/test_files.h"

namespace {


ProgramRun RunIn(const std::string& dir, const std::string& script) {
  ProgramOptions options;
  options.working_directory = dir;
  options.timeout_seconds = 120;
  return RunZabrel(script, options);
}

}  // namespace

namespace {

// Learning from scripted games out of a small book: the program plays
// white, its two book moves each had a rejected alternative, then it
// leaves the book.
TEST(BookLearning, WonAndLostGamesMoveExactlyTheirBookMoves) {
  std::string dir = MakeTemporaryDirectory();
  WriteFileText(dir + "/games.pgn",
                "[Site \"a\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n\n"
                "[Site \"b\"]\n[Result \"1-0\"]\n\n1. d4? d5 1-0\n\n"
                "[Site \"c\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Bc4? Nc6 1-0\n");
  ProgramRun run = RunIn(dir, "book create games.pgn 10\nquit\n");
  ASSERT_NE(run.output.find("book contains"), std::string::npos) << run.output;
  const LayoutBook before = ReadLayoutBook(dir + "/book.bin");
  ASSERT_EQ(before.fault, "");

  // The changed records: e4 (in two games) and Nf3 (in one).
  auto changes = [&](const LayoutBook& now) {
    std::vector<std::pair<uint32_t, float>> changed;  // (play count, learned)
    EXPECT_EQ(now.clusters.size(), before.clusters.size());
    for (size_t c = 0; c < before.clusters.size() && c < now.clusters.size(); c++)
      for (size_t r = 0; r < before.clusters[c].records.size(); r++) {
        const LayoutRecord &a = before.clusters[c].records[r], &b = now.clusters[c].records[r];
        EXPECT_EQ(a.key, b.key);
        EXPECT_EQ(a.status, b.status);
        if (a.learn != b.learn) changed.push_back({b.status & 0xFFFFFF, b.learn});
      }
    return changed;
  };
  const std::string game = "new\nponder off\nsd 2\ngo\ne5\nNc6\n";
  run = RunIn(dir, game + "result 1-0\nquit\n");
  EXPECT_NE(run.output.find("Updating book database"), std::string::npos) << run.output;
  std::vector<std::pair<uint32_t, float>> won = changes(ReadLayoutBook(dir + "/book.bin"));
  ASSERT_EQ(won.size(), 2u) << run.output;
  for (auto& [count, learned] : won) EXPECT_EQ(learned, count == 2 ? 1.5f : 3.0f) << count;

  // A lost game pulls both back: (1.5 - 1.5) / 2 and (3.0 - 3.0) / 2.
  run = RunIn(dir, game + "result 0-1\nquit\n");
  std::vector<std::pair<uint32_t, float>> lost = changes(ReadLayoutBook(dir + "/book.bin"));
  EXPECT_TRUE(lost.empty()) << run.output;
  // An unfinished game teaches nothing, not even when the program ends.
  const std::string bytes = ReadBytes(dir + "/book.bin");
  run = RunIn(dir, game + "result *\nquit\n");
  EXPECT_EQ(ReadBytes(dir + "/book.bin"), bytes);
  // "learn clear" resets every learned value.
  RunIn(dir, game + "result 1-0\nlearn clear\nquit\n");
  EXPECT_TRUE(changes(ReadLayoutBook(dir + "/book.bin")).empty());
}

}  // namespace
