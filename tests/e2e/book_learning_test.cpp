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

// Writes into a damaged book: a cluster that a write back could spill out
// of, or whose records belong elsewhere, is skipped with a message, and no
// byte but a learned value ever changes. The damaged copies start from a
// book built here whose learned values are all 1.5.
TEST(BookLearning, DamagedClustersAreSkippedAndOnlyLearnedValuesChange) {
  std::string built = MakeTemporaryDirectory();
  ProgramRun run =
      RunIn(built, "book create " + std::string(ZABREL_TESTDATA) + "/pgn/capablanca.pgn 20\nquit\n");
  ASSERT_NE(run.output.find("book contains"), std::string::npos) << run.output;
  const LayoutBook layout = ReadLayoutBook(built + "/book.bin");
  ASSERT_EQ(layout.fault, "");
  ASSERT_GT(layout.clusters.size(), 100u);
  std::string seeded = ReadBytes(built + "/book.bin");
  std::vector<bool> learn_byte(seeded.size(), false);
  for (const LayoutCluster& cluster : layout.clusters)
    for (size_t r = 0; r < cluster.records.size(); r++) {
      const size_t at = cluster.offset + 4 + 16 * r + 12;
      Put32(seeded, at, 0x3FC00000u);  // 1.5f
      for (size_t i = 0; i < 4; i++) learn_byte[at + i] = true;
    }
  // The clusters in file order with one record, followed by another.
  std::vector<size_t> single;
  for (size_t c = 0; c + 1 < layout.clusters.size(); c++)
    if (layout.clusters[c].records.size() == 1) single.push_back(c);
  ASSERT_GE(single.size(), 2u);
  auto slot_of = [&](const LayoutCluster& cluster) {
    for (size_t slot = 0; slot < 32768; slot++)
      if (layout.index[slot] == cluster.offset) return slot;
    return size_t(0);
  };
  struct Case {
    std::string name;
    std::string bytes;
  };
  std::vector<Case> cases;
  Case raised{"the first cluster's count raised from 1 to 2", seeded};
  Put32(raised.bytes, layout.clusters[0].offset, uint32_t(layout.clusters[0].records.size() + 1));
  ASSERT_EQ(layout.clusters[0].records.size(), 1u);
  cases.push_back(raised);
  Case raised_later{"a later cluster's count raised from 1 to 2", seeded};
  Put32(raised_later.bytes, layout.clusters[single[1]].offset, 2);
  cases.push_back(raised_later);
  Case every{"every cluster's count raised by one", seeded};
  for (const LayoutCluster& cluster : layout.clusters)
    Put32(every.bytes, cluster.offset, uint32_t(cluster.records.size() + 1));
  cases.push_back(every);
  Case foreign{"an index entry naming another slot's cluster", seeded};
  Put32(foreign.bytes, 4 * slot_of(layout.clusters[5]), layout.clusters[9].offset);
  cases.push_back(foreign);
  Case inside{"an index entry into the middle of a cluster", seeded};
  for (const LayoutCluster& cluster : layout.clusters)
    if (cluster.records.size() >= 3) {
      // The count read there is the low half of a record's learned value.
      Put32(inside.bytes, 4 * slot_of(cluster), uint32_t(cluster.offset + 4 + 16 + 8));
      break;
    }
  cases.push_back(inside);

  for (const Case& c : cases) {
    std::string dir = MakeTemporaryDirectory();
    WriteBytes(dir + "/book.bin", c.bytes);
    run = RunIn(dir, "learn clear\nquit\n");
    EXPECT_EQ(run.exit_status, 0) << c.name;
    EXPECT_NE(run.output.find("ERROR!  book file damaged: "), std::string::npos) << c.name << "\n"
                                                                                 << run.output;
    EXPECT_NE(run.output.find("learned values not written there."), std::string::npos) << c.name;
    const std::string after = ReadBytes(dir + "/book.bin");
    ASSERT_EQ(after.size(), c.bytes.size()) << c.name;
    size_t cleared = 0, wrong = 0;
    for (size_t i = 0; i < after.size(); i++) {
      if (after[i] == c.bytes[i]) continue;
      if (learn_byte[i])
        cleared++;
      else if (wrong++ < 5)
        ADD_FAILURE() << c.name << ": byte " << i << " changed outside the learned values";
    }
    EXPECT_EQ(wrong, 0u) << c.name;
    // The intact clusters were cleared: 1.5 and 0.0 differ in two bytes.
    if (c.name != every.name) {
      EXPECT_GT(cleared, 2 * layout.clusters.size()) << c.name;
    }
  }

  // Learning after a game: the start position's cluster spills into the
  // next one, so the result is not written there; the intact copy learns.
  const std::string game = "new\nponder off\nsd 2\ngo\nresult 1-0\nquit\n";
  std::string dir = MakeTemporaryDirectory();
  WriteBytes(dir + "/book.bin", seeded);
  run = RunIn(dir, game);
  EXPECT_NE(run.output.find("Updating book database"), std::string::npos) << run.output;
  EXPECT_NE(ReadBytes(dir + "/book.bin"), seeded);
  dir = MakeTemporaryDirectory();
  WriteBytes(dir + "/book.bin", every.bytes);
  run = RunIn(dir, game);
  EXPECT_NE(run.output.find("               book   0.0s"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("learned values not written there."), std::string::npos) << run.output;
  EXPECT_EQ(ReadBytes(dir + "/book.bin"), every.bytes);
}

}  // namespace
