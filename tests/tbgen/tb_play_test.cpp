// The program with the generated tables: it mates from KQK, KRK and KBNK
// positions (KBNK also from the wrong corner) in the number of moves the
// tables give when it plays both sides, "egtb" prints the tablebase line,
// and a lost side still plays a move.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "run_program.h"
#include "tablebase/block_cache.h"
#include "tablebase/probe.h"
#include "tablebase/registration.h"
#include "test_support.h"
#include "xboard_session.h"

namespace {

const std::string kTables = ZABREL_TB_DIR;
const std::string kPackedTables = std::string(ZABREL_TB_DIR) + "/emd";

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
      "8/8/8/8/8/2k5/8/KQ6 w - -", "8/8/8/4k3/8/8/8/R3K3 w - -", "8/8/8/3k4/8/8/8/KBN5 w - -",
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

// A cache too small for one block, or a size that is not a number, is
// refused and the old cache kept: the tables still give the KQK line. One
// block is enough.
TEST(TablebasePlay, CacheSizesBelowOneBlockAreRefused) {
  const std::string one_block = std::to_string(kCacheBytesPerBlock);
  const std::string too_small = std::to_string(kCacheBytesPerBlock - 1);
  const struct {
    std::string line, message;
  } cases[] = {
      {"cache 8K", "ERROR.  Minimum cache size is " + one_block + " bytes (one block).\n"},
      {"cache 0", "ERROR.  Minimum cache size is " + one_block + " bytes (one block).\n"},
      {"cache -5M", "ERROR.  Minimum cache size is " + one_block + " bytes (one block).\n"},
      {"cache " + too_small, "ERROR.  Minimum cache size is " + one_block + " bytes (one block).\n"},
      {"cache abc", "ERROR.  size \"abc\" not understood (a number of bytes; K and M are the suffixes).\n"},
      {"cache 2G", "ERROR.  size \"2G\" not understood (a number of bytes; K and M are the suffixes).\n"},
      {"cache " + one_block, ""},
  };
  for (const auto& c : cases) {
    // Before and after the tables are set up.
    for (bool after : {false, true}) {
      const std::string setup = "tbpath " + kTables + "\negtb\n";
      std::string script = after ? setup + c.line + "\n" : c.line + "\n" + setup;
      script += "setboard 8/8/8/8/8/2k5/8/KQ6 w - -\negtb\nquit\n";
      ProgramRun run = RunZabrel(script);
      if (!c.message.empty()) {
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.line << "\n" << run.output;
        EXPECT_EQ(run.output.find("EGTB cache memory ="), std::string::npos) << c.line << "\n" << run.output;
      } else {
        EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << c.line << "\n" << run.output;
      }
      const size_t line = run.output.find("1. Q");
      EXPECT_NE(line, std::string::npos) << c.line << "\n" << run.output;
      EXPECT_NE(run.output.find('#', line), std::string::npos) << c.line << "\n" << run.output;
    }
  }
}

// A lost root: every move loses, the filter keeps them all and one is played.
TEST(TablebasePlay, TheLosingSideStillMoves) {
  ProgramRun run = RunZabrel("ponder off\ntbpath " + kTables +
                             "\negtb\nsetboard 8/8/8/8/8/2k5/8/KQ6 b - -\nsd 6\ngo\nquit\n");
  EXPECT_NE(run.output.find("Black(1): K"), std::string::npos) << run.output;
  // A drawn root with a lone rook each: a move is played too.
  run = RunZabrel("ponder off\ntbpath " + kTables +
                  "\negtb\nsetboard 8/8/3k4/8/8/8/r7/K6R w - -\nsd 6\ngo\nquit\n");
  EXPECT_NE(run.output.find("White(1): "), std::string::npos) << run.output;
}

// ---- Damaged and hostile tables ----

std::string FileBytes(const std::string& path) { return ReadFileText(path); }

// Occurrences of `text` in `out`.
int CountOf(const std::string& out, const std::string& text) {
  int n = 0;
  for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) n++;
  return n;
}

// The reason given on the one line that says `path` was dropped; "" when
// no line or more than one says so.
std::string DropReasonOf(const std::string& out, const std::string& path) {
  const std::string head = "*** Tablebase part " + path + " dropped: ";
  if (CountOf(out, head) != 1) return "";
  const size_t at = out.find(head) + head.size();
  return out.substr(at, out.find('\n', at) - at);
}

// True when `reason` names a block and the checksum of its stored bytes.
bool StoredChecksumReason(const std::string& reason) {
  return reason.rfind("block ", 0) == 0 && reason.size() > 6 && std::isdigit(uint8_t(reason[6])) &&
         reason.find(" stored bytes differ from their checksum") != std::string::npos;
}

// A copy of the compressed table `name` in `dir`, with every byte after
// its header zeroed when `zeroed`.
void PutTable(const std::string& dir, const std::string& name, bool zeroed) {
  std::string bytes = FileBytes(kPackedTables + "/" + name);
  ASSERT_GT(bytes.size(), 84u) << name;
  if (zeroed) {
    const uint32_t h = (uint32_t(uint8_t(bytes[64])) << 24) | (uint32_t(uint8_t(bytes[65])) << 16) |
                       (uint32_t(uint8_t(bytes[66])) << 8) | uint8_t(bytes[67]);
    ASSERT_LT(h, bytes.size());
    std::fill(bytes.begin() + h, bytes.end(), '\0');
  }
  WriteFileText(dir + "/" + name, bytes);
}

// KBBK with both sides' compressed tables zeroed behind their headers: the
// tables register, "egtb" shows no line and the search no tablebase mate or
// draw; each part is dropped once, with its name and the reason. The intact
// tables give the mate line and a mate score on the same script.
TEST(TablebasePlayDamaged, ZeroedTablesGiveNoVerdict) {
  const std::string fen = "8/8/8/4k3/8/8/8/KBB5 w - -";
  for (bool zeroed : {false, true}) {
    const std::string dir = MakeTemporaryDirectory();
    PutTable(dir, "kbbk.nbw.emd", zeroed);
    PutTable(dir, "kbbk.nbb.emd", zeroed);
    const std::string before_w = FileBytes(dir + "/kbbk.nbw.emd"),
                      before_b = FileBytes(dir + "/kbbk.nbb.emd");
    ProgramRun run =
        RunZabrel("ponder off\ntbpath " + dir + "\negtb\nsetboard " + fen + "\negtb\nsd 6\ngo\nquit\n");
    const std::string& out = run.output;
    EXPECT_NE(out.find("4 piece tablebase files found\n"), std::string::npos) << out;
    EXPECT_NE(out.find("White(1): "), std::string::npos) << out;
    EXPECT_EQ(run.exit_status, 0);
    const bool mate_line = out.find("17. B") != std::string::npos || out.find('#') != std::string::npos;
    if (!zeroed) {
      EXPECT_TRUE(mate_line) << out;
      EXPECT_NE(out.find("Mat"), std::string::npos) << out;
      EXPECT_EQ(CountOf(out, "dropped"), 0) << out;
    } else {
      EXPECT_FALSE(mate_line) << out;
      EXPECT_EQ(out.find("Mat"), std::string::npos) << out;
      EXPECT_EQ(out.find("Drawn at root"), std::string::npos) << out;
      for (const char* name : {"kbbk.nbw.emd", "kbbk.nbb.emd"})
        EXPECT_TRUE(StoredChecksumReason(DropReasonOf(out, dir + "/" + name))) << name << "\n" << out;
      EXPECT_EQ(CountOf(out, "dropped"), 2) << out;
    }
    EXPECT_EQ(FileBytes(dir + "/kbbk.nbw.emd"), before_w);
    EXPECT_EQ(FileBytes(dir + "/kbbk.nbb.emd"), before_b);
    std::system(("rm -rf '" + dir + "'").c_str());
  }
}

// KRK with black's table zeroed: the search probes it many times, the part
// is dropped at the first probe and said once; white's table still gives
// the root its mate.
TEST(TablebasePlayDamaged, APartDroppedDuringPlayIsSaidOnce) {
  const std::string dir = MakeTemporaryDirectory();
  PutTable(dir, "krk.nbb.emd", true);
  const std::string before = FileBytes(dir + "/krk.nbb.emd");
  ProgramRun run = RunZabrel("ponder off\ntbpath " + dir +
                             "\negtb\nsetboard 8/8/8/4k3/8/8/8/R3K3 w - -\nsd 7\ngo\nquit\n");
  const std::string& out = run.output;
  EXPECT_NE(out.find("3 piece tablebase files found\n"), std::string::npos) << out;
  EXPECT_TRUE(StoredChecksumReason(DropReasonOf(out, dir + "/krk.nbb.emd"))) << out;
  EXPECT_EQ(CountOf(out, "dropped"), 1) << out;
  EXPECT_NE(out.find("White(1): "), std::string::npos) << out;
  EXPECT_EQ(out.find("Mat"), std::string::npos) << out;  // no table gives it
  EXPECT_EQ(FileBytes(dir + "/krk.nbb.emd"), before);
  std::system(("rm -rf '" + dir + "'").c_str());
}

// Both KRK parts replaced by named pipes after "egtb": "go" still ends
// with a move (an interface's session, no one ever writes to the pipes),
// and each part is said to be dropped.
TEST(TablebasePlayDamaged, PartsReplacedByPipesAfterEgtb) {
  const std::string dir = MakeTemporaryDirectory();
  PutTable(dir, "krk.nbw.emd", false);
  PutTable(dir, "krk.nbb.emd", false);
  XboardSession session;
  Handshake(session);
  session.Send("tbpath " + dir);
  session.Send("egtb");
  session.Send("ping 1");
  ASSERT_NE(session.Await("^pong 1$"), "") << session.Transcript();
  for (const char* name : {"krk.nbw.emd", "krk.nbb.emd"}) {
    const std::string path = dir + "/" + name;
    ASSERT_EQ(std::remove(path.c_str()), 0);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  }
  session.Send("new");
  session.Send("force");
  session.Send("setboard 8/8/8/4k3/8/8/8/R3K3 w - - 0 1");
  session.Send("sd 6");
  session.Send("go");
  EXPECT_NE(session.Await("^move ", 60000), "") << session.Transcript();
  const std::string transcript = session.Transcript();
  for (const char* name : {"krk.nbw.emd", "krk.nbb.emd"})
    EXPECT_EQ(DropReasonOf(transcript, dir + "/" + name), "not a regular file") << name << "\n" << transcript;
  // Free a program that waits on a pipe, so that the test ends either way.
  for (const char* name : {"krk.nbw.emd", "krk.nbb.emd"}) {
    int fd = open((dir + "/" + name).c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) close(fd);
  }
  EXPECT_EQ(session.Quit(), 0);
  std::system(("rm -rf '" + dir + "'").c_str());
}

// Too few descriptors to open any table file: "egtb" says why it found
// none, once, and the program plays on without tables; a directory that is
// not there finds none without a word, and with descriptors to spare the
// same tables are found.
TEST(TablebasePlayDamaged, TablesThatCannotBeOpenedAreSaidOnce) {
  const struct {
    std::string dir;
    int descriptors;  // 5: the standard three, the log and the game file
    const char* found;
    bool said;
  } cases[] = {
      {kTables, 5, "0 piece tablebase files found\n", true},
      {kPackedTables, 5, "0 piece tablebase files found\n", true},
      {"/nonexistent/tables", 5, "0 piece tablebase files found\n", false},
      {kTables, 0, "4 piece tablebase files found\n", false},
  };
  for (const auto& c : cases) {
    ProgramOptions options;
    options.descriptor_limit = c.descriptors;
    const ProgramRun run = RunZabrel(
        "ponder off\ntbpath " + c.dir + "\negtb\nsetboard 8/8/8/8/8/2k5/8/KQ6 w - -\nsd 4\ngo\nquit\n",
        options);
    const std::string& out = run.output;
    const std::string context = c.dir + " " + std::to_string(c.descriptors) + "\n" + out;
    ASSERT_EQ(out.find("unable to open game history file"), std::string::npos) << context;
    EXPECT_EQ(run.exit_status, 0) << context;
    EXPECT_NE(out.find(c.found), std::string::npos) << context;
    EXPECT_EQ(CountOf(out, "*** Unable to open "), c.said ? 1 : 0) << context;
    if (c.said) {
      const size_t at = out.find("*** Unable to open " + c.dir + "/");
      ASSERT_NE(at, std::string::npos) << context;
      const std::string line = out.substr(at, out.find('\n', at) - at);
      EXPECT_NE(line.find(" (Too many open files); tablebase files that fail so are skipped"),
                std::string::npos)
          << line;
    }
    EXPECT_NE(out.find("White(1): Q"), std::string::npos) << context;
  }
}

}  // namespace
