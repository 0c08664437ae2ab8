// The program with the generated tables: it mates from KQK, KRK and KBNK
// positions (KBNK also from the wrong corner) in the number of moves the
// tables give when it plays both sides, "egtb" prints the tablebase line,
// and a lost side still plays a move.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "run_program.h"
#include "tablebase/block_cache.h"
#include "tablebase/probe.h"
#include "tablebase/registration.h"
#include "test_support.h"

namespace {

const std::string kTables = ZABREL_TB_DIR;

// Moves to mate for the side to move of `fen`, from the tables.
int MovesToMate(const char* fen) {
  static std::vector<uint8_t> memory(16 << 20);
  BuildEngineTablesForTests();
  SetUpTablebases(kTables.c_str());
  AssignCacheMemory(memory.data(), memory.size());
  SearchBlock* block = FreshRootBlock();
  EXPECT_EQ(SetUpFen(block, fen), 0);
  block->ply_status[1] = block->ply_status[0];
  int score = 0;
  const bool white = std::string(fen).find(" w") != std::string::npos;
  EXPECT_TRUE(QueryTablebase(block, 1, white, &score)) << fen;
  EXPECT_GT(score, 32000) << fen;
  return (32768 - score) / 2;
}

ProgramRun Play(const std::string& fen, int plies) {
  std::string script = "ponder off\ntbpath " + kTables + "\negtb\nsetboard " + fen + "\nsd 8\n";
  for (int i = 0; i < plies; i++) script += "go\n";
  script += "quit\n";
  ProgramOptions options;
  options.timeout_seconds = 300;
  return RunZabrel(script, options);
}

TEST(TablebasePlay, MatesInTheTablesDistance) {
  const char* positions[] = {
      "8/8/8/8/8/2k5/8/KQ6 w - -",
      "8/8/8/4k3/8/8/8/R3K3 w - -",
      "8/8/8/3k4/8/8/8/KBN5 w - -",
      "7k/8/8/8/8/8/8/KBN5 w - -",  // the black king in the corner the bishop cannot reach
  };
  for (const char* fen : positions) {
    const int n = MovesToMate(fen);
    ASSERT_GT(n, 0) << fen;
    ProgramRun run = Play(fen, 2 * n + 2);
    EXPECT_NE(run.output.find("piece tablebase files found"), std::string::npos);
    // White's n-th move mates, and the game ends there.
    const std::string mate = "White(" + std::to_string(n) + "): ";
    size_t at = run.output.rfind(mate);  // the move announced after its search
    ASSERT_NE(at, std::string::npos) << fen << ": no move " << n << "\n" << run.output.substr(0, 3000);
    size_t end = run.output.find('\n', at);
    EXPECT_EQ(run.output[end - 1], '#') << fen << ": " << run.output.substr(at, end - at);
    EXPECT_NE(run.output.find("1-0 {White mates}"), std::string::npos) << fen;
  }
}

TEST(TablebasePlay, EgtbPrintsTheLine) {
  const char* fen = "8/8/8/8/8/2k5/8/KQ6 w - -";
  const int n = MovesToMate(fen);
  ProgramRun run = RunZabrel("tbpath " + kTables + "\negtb\nsetboard " + std::string(fen) + "\negtb\nquit\n");
  EXPECT_NE(run.output.find("EGTB access enabled\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("using tbpath=" + kTables + "\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("4 piece tablebase files found\n"), std::string::npos) << run.output;
  // "1. Qb2+! Kd3 2. ..." up to a mate at move n.
  size_t line = run.output.find("1. Q");
  ASSERT_NE(line, std::string::npos) << run.output;
  std::string text = run.output.substr(line, run.output.find('#', line) + 1 - line);
  auto number = [](int k) {
    char s[16];
    std::snprintf(s, sizeof s, " %d. ", k);
    return std::string(s);
  };
  EXPECT_NE(text.find(number(n)), std::string::npos) << text;
  EXPECT_EQ(text.find(number(n + 1)), std::string::npos) << text;
}

TEST(TablebasePlay, EgtbWithoutTablesAndTheCacheCommand) {
  ProgramRun run = RunZabrel("tbpath /nonexistent\negtb\ncache 1M\ntbpath " + kTables + "\negtb\nquit\n");
  EXPECT_NE(run.output.find("0 piece tablebase files found\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("EGTB cache memory = 1M bytes.\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("4 piece tablebase files found\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.exit_status, 0);
}

// A lost root: every move loses, the filter keeps them all and one is played.
TEST(TablebasePlay, TheLosingSideStillMoves) {
  ProgramRun run = RunZabrel("ponder off\ntbpath " + kTables + "\negtb\nsetboard 8/8/8/8/8/2k5/8/KQ6 b - -\nsd 6\ngo\nquit\n");
  EXPECT_NE(run.output.find("Black(1): K"), std::string::npos) << run.output;
  // A drawn root with a lone rook each: a move is played too.
  run = RunZabrel("ponder off\ntbpath " + kTables + "\negtb\nsetboard 8/8/3k4/8/8/8/r7/K6R w - -\nsd 6\ngo\nquit\n");
  EXPECT_NE(run.output.find("White(1): "), std::string::npos) << run.output;
}

}  // namespace
