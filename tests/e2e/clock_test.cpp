// The clocks as a game meets them: when a game's clock starts, how much of
// the clock the move before a time control may use, and how the time
// commands treat numbers they cannot use.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "run_program.h"
#include "xboard_session.h"

namespace {

// The seconds of the first "time used:" line after `mark`, waiting for it
// up to `timeout_ms`; -1 when none comes.
double FirstTimeUsedAfter(XboardSession& session, size_t mark, int timeout_ms) {
  static const std::regex used(R"(time used:\s+(?:(\d+):)?(\d+(?:\.\d+)?))");
  for (int waited = 0; waited <= timeout_ms; waited += 100) {
    for (const std::string& line : session.LinesSince(mark)) {
      std::smatch parts;
      if (std::regex_search(line, parts, used))
        return (parts[1].matched ? 60 * std::atof(parts[1].str().c_str()) : 0) +
               std::atof(parts[2].str().c_str());
    }
    session.Drain(100);
  }
  return -1;
}

// A new game or position starts its own clock: a pause before it is not
// charged to the first move after it.
TEST(Clocks, EachGameStartsItsOwnClock) {
  struct Case {
    const char* name;
    std::vector<std::string> restart;  // the lines that begin the next game
    std::string move;                  // the first move after them
  };
  const Case cases[] = {
      {"new", {"new"}, "d4"},
      {"setboard", {"setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"}, "d4"},
      {"analysis", {"analyze", "exit"}, "d4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XboardSession session;  // at the console: no "xboard"
    session.Send("ponder off");
    session.Send("sd 2");
    session.Send("e4");
    ASSERT_NE(session.Await(R"(Black\(1\): \S+)", 20000), "") << session.Transcript();
    session.Drain(200);
    sleep(3);
    for (const std::string& line : c.restart) session.Send(line);
    session.Drain(300);
    size_t mark = session.Mark();
    session.Send(c.move);
    double used = FirstTimeUsedAfter(session, mark, 20000);
    EXPECT_GE(used, 0) << session.Transcript();
    EXPECT_LT(used, 1.5) << "the pause before the game was charged to its first move\n"
                         << session.Transcript();
    EXPECT_EQ(session.Quit(), 0);
  }
}

// The target and the hard limit of the last search in the log, from its
// line "time limit <target> (+<extra>) (<limit>)"; -1 when there is none.
struct TimeLimits {
  double target = -1, limit = -1;
};

TimeLimits LastTimeLimits(const std::string& log) {
  static const std::regex line(R"(time limit (\d+(?:\.\d+)?) \(\+\S+\) \((\d+(?:\.\d+)?)\))");
  TimeLimits last;
  for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
    last = {std::atof((*it)[1].str().c_str()), std::atof((*it)[2].str().c_str())};
  return last;
}

// The program's move under xboard; a search that runs is told to move.
std::string AwaitMoveNow(XboardSession& session) {
  std::string line = session.Await(R"(^(move \S+|\s*\d+\s+-?\d+\s+\d+\s+\d+ .*)$)", 20000);
  if (line.rfind("move ", 0) == 0) return line;
  session.Send("?");
  return session.Await("^move \\S+$", 20000);
}

// The move before a time control may use what is left, less a margin: the
// control tops the clock up right after it, whatever the other clock says.
TEST(Clocks, MoveBeforeTheControlMayUseTheClock) {
  struct Case {
    const char* level;
    std::vector<std::vector<std::string>> moves;  // the interface's lines before each of its moves
    double own_seconds;                           // the program's clock at its last move
  };
  const Case cases[] = {
      {"level 1 0:05 0", {{"time 500", "otim 500", "e2e4"}}, 5.0},
      {"level 2 0:10 0", {{"time 1000", "otim 1000", "e2e4"}, {"time 950", "otim 900", "d2d4"}}, 9.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    XboardSession session;
    Handshake(session);
    // No pondering: the search on the opponent's time after the last move
    // would log limits of its own.
    session.Send("easy");
    session.Send("post");
    session.Send(c.level);
    for (const std::vector<std::string>& lines : c.moves) {
      for (const std::string& line : lines) session.Send(line);
      ASSERT_NE(AwaitMoveNow(session), "") << session.Transcript();
    }
    EXPECT_EQ(session.Quit(), 0);
    std::string log = ReadFileText(session.Directory() + "/log.001");
    TimeLimits last = LastTimeLimits(log);
    EXPECT_GT(last.target, c.own_seconds / 2) << log;
    EXPECT_GT(last.limit, c.own_seconds * 0.8) << log;
    EXPECT_LT(last.limit, c.own_seconds) << log;
  }
}

// A fixed time per move leaves the interface a margin: the target and the
// hard limit the program logs are the fixed time less a tenth of it, at
// least 0.05 and at most 1 second.
TEST(Clocks, FixedTimePerMoveLeavesAMargin) {
  struct Case {
    const char* st;
    double limit;
  };
  const Case cases[] = {{"st 1", 0.90}, {"st 2", 1.80}, {"st 0.3", 0.25}, {"st 30", 29.00}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.st);
    XboardSession session;
    Handshake(session);
    session.Send("easy");
    session.Send("post");
    session.Send(c.st);
    session.Send("go");
    ASSERT_NE(AwaitMoveNow(session), "") << session.Transcript();
    EXPECT_EQ(session.Quit(), 0);
    TimeLimits last = LastTimeLimits(ReadFileText(session.Directory() + "/log.001"));
    EXPECT_DOUBLE_EQ(last.target, c.limit);
    EXPECT_DOUBLE_EQ(last.limit, c.limit);
  }
}

}  // namespace
