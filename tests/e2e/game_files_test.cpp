// Numbering of the log and game files across runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"
#include "unit/test_files.h"
#include "xboard_session.h"

namespace {

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

std::string Numbered(const std::string& dir, const char* kind, int n) {
  char name[32];
  snprintf(name, sizeof name, "/%s.%03d", kind, n);
  return dir + name;
}

// Runs the program with nothing to do in a directory prepared with earlier
// runs' files; returns the number whose log received this run's banner.
int NumberTakenBy(const std::string& dir) {
  ProgramOptions options;
  options.working_directory = dir;
  ProgramRun run = RunZabrel("", options);
  EXPECT_EQ(run.exit_status, 0) << run.output;
  for (int n = 1; n < 400; n++)
    if (Exists(Numbered(dir, "log", n)) &&
        ReadFileText(Numbered(dir, "log", n)).find("Zabrel v") != std::string::npos)
      return n;
  return 0;
}

TEST(GameFiles, ShortLastLogIsReusedLongOneIsNot) {
  struct Case {
    size_t last_log_bytes;
    int expected;
  };
  for (Case c : {Case{100, 4}, Case{1299, 4}, Case{1300, 5}, Case{5000, 5}}) {
    std::string dir = MakeTemporaryDirectory();
    for (int n = 1; n <= 3; n++) WriteFileText(Numbered(dir, "log", n), std::string(2000, 'x'));
    WriteFileText(Numbered(dir, "log", 4), std::string(c.last_log_bytes, 'y'));
    EXPECT_EQ(NumberTakenBy(dir), c.expected) << c.last_log_bytes;
    // An earlier run's long logs are never touched.
    EXPECT_EQ(ReadFileText(Numbered(dir, "log", 3)), std::string(2000, 'x'));
  }
}

// A short last log is taken again only when its game file records no
// move: a finished short game is never emptied by the next run.
TEST(GameFiles, ShortLogWhoseGameHasMovesIsKept) {
  struct Case {
    const char* game_file;  // nullptr: none
    int expected;
  };
  for (Case c : {Case{nullptr, 1}, Case{"", 1}, Case{"     pass\n", 1}, Case{"       e4\n", 2},
                 Case{"     pass\n       e5\n", 2}}) {
    std::string dir = MakeTemporaryDirectory();
    WriteFileText(Numbered(dir, "log", 1), std::string(500, 'y'));
    if (c.game_file) WriteFileText(Numbered(dir, "game", 1), c.game_file);
    EXPECT_EQ(NumberTakenBy(dir), c.expected) << (c.game_file ? c.game_file : "no game file");
    if (c.expected == 2) {
      EXPECT_EQ(ReadFileText(Numbered(dir, "game", 1)), c.game_file);
    }
  }
  // Two runs: the first plays a short game, the second finds it whole and
  // takes the next number.
  std::string dir = MakeTemporaryDirectory();
  ProgramOptions options;
  options.working_directory = dir;
  ProgramRun first = RunZabrel("st 0.01\ne4\nquit\n", options);
  EXPECT_EQ(first.exit_status, 0);
  std::string game = ReadFileText(Numbered(dir, "game", 1));
  ASSERT_EQ(game.substr(0, 10), "       e4\n") << first.output;
  ASSERT_LT(ReadFileText(Numbered(dir, "log", 1)).size(), 1300u);  // the short-log rule applies
  ProgramRun second = RunZabrel("", options);
  EXPECT_EQ(second.exit_status, 0);
  EXPECT_TRUE(Exists(Numbered(dir, "log", 2)));
  EXPECT_EQ(ReadFileText(Numbered(dir, "game", 1)), game);
}

TEST(GameFiles, NumberWithOnlyAGameFileIsSkipped) {
  std::string dir = MakeTemporaryDirectory();
  WriteFileText(Numbered(dir, "log", 1), std::string(3000, 'x'));
  WriteFileText(Numbered(dir, "game", 2), "       e4\n");
  EXPECT_EQ(NumberTakenBy(dir), 3);
  EXPECT_EQ(ReadFileText(Numbered(dir, "game", 2)), "       e4\n");
}

TEST(GameFiles, ScanGoesPastThreeHundredRatherThanOverwrite) {
  std::string dir = MakeTemporaryDirectory();
  for (int n = 1; n <= 300; n++) WriteFileText(Numbered(dir, "log", n), std::string(1400, 'x'));
  EXPECT_EQ(NumberTakenBy(dir), 301);
  EXPECT_EQ(ReadFileText(Numbered(dir, "log", 300)), std::string(1400, 'x'));
}

// Log and game files are never written through a symbolic link: a link
// (even one that points nowhere) takes its number, and a short log or an
// empty game file that is a link is not taken again.
TEST(GameFiles, SymbolicLinksAreNeverFollowed) {
  struct Case {
    const char* name;
    const char* link;         // the link's name in the log directory
    const char* other_log;    // a regular short log placed beside it, or null
    const char* victim_text;  // what the link points at holds (null: nothing there)
    int expected;
  };
  const Case cases[] = {
      {"short log is a link", "log.001", nullptr, "a short text", 2},
      {"game file of a short log is a link", "game.001", "log.001", "     pass\n", 2},
      {"log link to nowhere", "log.001", nullptr, nullptr, 2},
      {"game link to nowhere", "game.001", nullptr, nullptr, 2},
  };
  for (const Case& c : cases) {
    std::string dir = MakeTemporaryDirectory();
    std::string victim = dir + "/victim.txt";
    if (c.victim_text) WriteFileText(victim, c.victim_text);
    if (c.other_log) WriteFileText(dir + "/" + c.other_log, std::string(100, 'y'));
    ASSERT_EQ(symlink(victim.c_str(), (dir + "/" + c.link).c_str()), 0);
    EXPECT_EQ(NumberTakenBy(dir), c.expected) << c.name;
    if (c.victim_text)
      EXPECT_EQ(ReadFileText(victim), c.victim_text) << c.name;
    else
      EXPECT_FALSE(Exists(victim)) << c.name;
    struct stat info;
    EXPECT_EQ(lstat((dir + "/" + c.link).c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << c.name;
  }
}

// "log on" after "log off" starts the next number's files; a link there
// takes the number and nothing is created through it.
TEST(GameFiles, LogOnPassesOverLinks) {
  std::string dir = MakeTemporaryDirectory();
  std::string victim = dir + "/made-through-link.txt";
  ASSERT_EQ(symlink(victim.c_str(), (dir + "/log.002").c_str()), 0);
  ASSERT_EQ(symlink(victim.c_str(), (dir + "/game.003").c_str()), 0);
  ProgramOptions options;
  options.working_directory = dir;
  ProgramRun run = RunZabrel("log off\nlog on\nsd 1\ne4\nquit\n", options);
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_FALSE(Exists(victim)) << run.output;
  EXPECT_EQ(ReadFileText(Numbered(dir, "game", 4)).substr(0, 10), "       e4\n") << run.output;
  EXPECT_TRUE(Exists(Numbered(dir, "log", 4)));
}

// The moves of each game file in `dir` that records any, by number, as
// the words of its records joined by blanks.
std::map<int, std::string> RecordedGames(const std::string& dir) {
  std::map<int, std::string> games;
  for (int n = 1; n < 100; n++) {
    std::istringstream records(ReadFileText(Numbered(dir, "game", n)));
    std::string moves;
    for (std::string word; records >> word;) moves += (moves.empty() ? "" : " ") + word;
    if (!moves.empty()) games[n] = moves;
  }
  return games;
}

// A program in xboard mode in `dir`, past the handshake, so that its log
// and game files are open.
std::unique_ptr<XboardSession> StartIn(const std::string& dir) {
  auto session = std::make_unique<XboardSession>(dir);
  Handshake(*session);
  return session;
}

// Plays two moves in force mode and waits until the program has taken them.
void PlayTwoMoves(XboardSession& session, const std::string& white, const std::string& black) {
  session.Send("force");
  session.Send(white);
  session.Send(black);
  session.Send("ping 7");
  EXPECT_NE(session.Await("^pong 7$"), "") << session.Transcript();
}

// Programs that share a log directory each keep a pair of files of their
// own for as long as they run, even while they have made no move: a
// running program's short log is never taken over by another one.
TEST(GameFiles, ProgramsSharingALogDirectoryKeepTheirOwnFiles) {
  // A short log that another program holds is a taken number.
  {
    std::string dir = MakeTemporaryDirectory();
    WriteFileText(Numbered(dir, "log", 1), "a short log\n");
    int held = open(Numbered(dir, "log", 1).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    EXPECT_EQ(NumberTakenBy(dir), 2);
    EXPECT_EQ(ReadFileText(Numbered(dir, "log", 1)), "a short log\n");
    close(held);
  }
  // A second program starts while the first has made no move.
  {
    std::string dir = MakeTemporaryDirectory();
    auto first = StartIn(dir);
    auto second = StartIn(dir);
    PlayTwoMoves(*first, "e2e4", "e7e5");
    PlayTwoMoves(*second, "d2d4", "d7d5");
    std::map<int, std::string> expected = {{1, "e4 e5"}, {2, "d4 d5"}};
    EXPECT_EQ(RecordedGames(dir), expected);
    EXPECT_TRUE(Exists(Numbered(dir, "log", 2)));
    EXPECT_EQ(first->Quit(), 0);
    EXPECT_EQ(second->Quit(), 0);
  }
  // A dozen programs started together, each with moves of its own.
  const char* const pawns = "abcdef";
  std::string dir = MakeTemporaryDirectory();
  std::vector<std::unique_ptr<XboardSession>> programs;
  for (int i = 0; i < 12; i++) programs.push_back(std::make_unique<XboardSession>(dir));
  std::vector<std::string> expected;
  for (int i = 0; i < 12; i++) {
    Handshake(*programs[size_t(i)]);
    std::string file(1, pawns[i / 2]), rank = i % 2 ? "4" : "3";
    PlayTwoMoves(*programs[size_t(i)], file + "2" + file + rank, "g8f6");
    expected.push_back(file + rank + " Nf6");
  }
  // While all of them run, every program's moves are in a game file of
  // its own, beside a log of the same number.
  std::map<int, std::string> games = RecordedGames(dir);
  std::vector<std::string> found;
  for (const auto& [n, moves] : games) {
    found.push_back(moves);
    EXPECT_TRUE(Exists(Numbered(dir, "log", n))) << n;
  }
  std::sort(found.begin(), found.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
  for (auto& program : programs) EXPECT_EQ(program->Quit(), 0);
}

}  // namespace

namespace {

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
  return count;
}

// The PGN texts "savegame" printed, each from its first tag to its result.
std::vector<std::string> PrintedGames(const std::string& output) {
  std::vector<std::string> games;
  for (size_t at = output.find("[Event "); at != std::string::npos; at = output.find("[Event ", at + 1)) {
    size_t end = output.find("PGN save complete.", at);
    games.push_back(output.substr(at, end == std::string::npos ? std::string::npos : end - at));
  }
  return games;
}

std::string Movetext(const std::string& game) {
  size_t at = game.find("\n\n");
  return at == std::string::npos ? "" : game.substr(at + 2);
}

// A game file that can no longer be written (the log directory on a full
// disk) is reported once; the game itself is kept whole: "history",
// "savegame" and "undo" see every move.
TEST(GameFiles, FullDiskCostsTheGameFileNotTheGame) {
  const std::string script =
      "xboard\nforce\ne4\ne5\nNf3\nNc6\nhistory\nsavegame\nundo\nundo\nundo\nsavegame\nsavepos\nquit\n";
  ProgramRun plain = RunZabrel(script);
  ASSERT_EQ(PrintedGames(plain.output).size(), 2u) << plain.output;
  EXPECT_EQ(Movetext(PrintedGames(plain.output)[0]), "1. e4 e5 2. Nf3 Nc6 *\n");
  EXPECT_EQ(Movetext(PrintedGames(plain.output)[1]), "1. e4 *\n");
  for (long long limit : {1LL, 25LL}) {
    std::string dir = MakeTemporaryDirectory();
    ProgramOptions options;
    options.working_directory = dir;
    options.file_size_limit = limit;
    ProgramRun full = RunZabrel(script, options);
    EXPECT_EQ(full.exit_status, 0) << full.output;
    EXPECT_EQ(
        Occurrences(full.output, "ERROR.  unable to write game file " + dir + "/game.001 (File too large)"),
        1u)
        << limit << full.output;
    std::vector<std::string> games = PrintedGames(full.output);
    ASSERT_EQ(games.size(), 2u) << limit << full.output;
    EXPECT_EQ(Movetext(games[0]), Movetext(PrintedGames(plain.output)[0])) << limit;
    EXPECT_EQ(Movetext(games[1]), Movetext(PrintedGames(plain.output)[1])) << limit;
    EXPECT_NE(full.output.find("  1  e4          e5        \n  2  Nf3         Nc6       \n"),
              std::string::npos)
        << limit << full.output;
    size_t position = full.output.find("setboard ");
    ASSERT_NE(position, std::string::npos) << full.output;
    EXPECT_EQ(full.output.substr(position, full.output.find('\n', position) - position),
              "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
    EXPECT_LE(ReadFileText(dir + "/game.001").size(), size_t(limit));
    // The game printed reads as a game.
    WriteFileText(dir + "/printed.pgn", games[0]);
    const PeerRun peer = RunPgnExtract("-s " + dir + "/printed.pgn -o " + dir + "/peer.pgn");
    EXPECT_EQ(peer.status, 0);
    EXPECT_EQ(peer.output, "") << games[0];
  }
}

}  // namespace
