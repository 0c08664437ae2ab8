// The clocks as a game meets them: when a game's clock starts, how much of
// the clock the move before a time control may use, how the time
// commands treat numbers they cannot use, and an interface that charges
// more than the program thought.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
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

// The last result line ("1-0 {...}", "0-1 {...}", "1/2-1/2 {...}") or
// "resign" printed since `mark`; "" when none.
std::string GameEndSince(const XboardSession& session, size_t mark) {
  static const std::regex end(R"(^(1-0|0-1|1/2-1/2|resign)\b)");
  std::string found;
  for (const std::string& line : session.LinesSince(mark))
    if (std::regex_search(line, end)) found = line;
  return found;
}

std::string TranscriptTail(const XboardSession& session, size_t lines = 40) {
  const std::vector<std::string>& all = session.Lines();
  std::string text;
  for (size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); i++) text += all[i] + "\n";
  return text;
}

// An interface whose clock lags the program's own reckoning: it charges
// each move the time the program took, as the interface sees it, plus a
// fixed lag, and sends the program that clock ("time", and the same for
// the opponent's, "otim") before each of the opponent's moves. The
// opponent is a second program at a fixed short time a move, off the
// clock. The program plays white for the whole game, or until the game
// ends, and its clock never runs out.
TEST(Clocks, InterfaceThatLagsNeverRunsTheClockOut) {
  struct Case {
    const char* level;
    int control_moves;  // moves per control, 0 for the whole game
    int control_time;   // centiseconds
    int lag;            // centiseconds charged beyond each move
    int moves;          // the program's moves to play
  };
  // Five seconds for the game at 70 ms a move: 50 moves take 3.5 seconds
  // of latency alone. Five moves in two seconds: each control is reached
  // with the lag of its last move still to pay.
  const Case cases[] = {
      {"level 0 0:05 0", 0, 500, 7, 50},
      {"level 5 0:02 0", 5, 200, 7, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    XboardSession program;
    Handshake(program);
    XboardSession opponent;
    Handshake(opponent);
    for (const char* line : {"new", "easy", "resign 0", c.level}) program.Send(line);
    // Neither resigns. The opponent plays black; "st" keeps its moves quick
    // and its clock out of play.
    for (const char* line : {"new", "easy", "resign 0", "st 0.05"}) opponent.Send(line);
    const size_t program_mark = program.Mark();
    const size_t opponent_mark = opponent.Mark();
    int64_t clock = c.control_time;
    std::string last_line = "go";
    std::string ended;
    int played = 0;
    for (; played < c.moves; played++) {
      program.Send("time " + std::to_string(clock));
      program.Send("otim " + std::to_string(clock));
      const auto sent = std::chrono::steady_clock::now();
      program.Send(last_line);
      const std::string move = program.Await(R"(^(move \S+|1-0|0-1|1/2-1/2|resign)\b)", 20000);
      const auto answered = std::chrono::steady_clock::now();
      ASSERT_NE(move, "") << "no answer to " << last_line << "\n" << TranscriptTail(program);
      if (move.rfind("move ", 0) != 0) {
        ended = move;
        break;
      }
      const int64_t thought =
          std::chrono::duration_cast<std::chrono::milliseconds>(answered - sent).count() / 10;
      clock -= thought + c.lag;
      ASSERT_GT(clock, 0) << "the clock ran out at move " << played + 1 << " (" << clock << ")\n"
                          << TranscriptTail(program);
      if (c.control_moves && (played + 1) % c.control_moves == 0) clock += c.control_time;
      ended = GameEndSince(program, program_mark);
      if (!ended.empty()) break;
      opponent.Send(move.substr(5));
      const std::string reply = opponent.Await(R"(^(move \S+|1-0|0-1|1/2-1/2|resign)\b)", 20000);
      ASSERT_NE(reply, "") << TranscriptTail(opponent);
      if (reply.rfind("move ", 0) != 0) {
        ended = reply;
        break;
      }
      last_line = reply.substr(5);
      ended = GameEndSince(opponent, opponent_mark);
      if (!ended.empty()) {
        program.Send(last_line);  // the program sees the game's end as well
        break;
      }
    }
    std::printf("%s: %d moves, %s, %.2f seconds left\n", c.level, played,
                ended.empty() ? "playing" : ended.c_str(), clock / 100.0);
    EXPECT_FALSE(AnyLineContains(program.Lines(), "llegal move")) << TranscriptTail(program);
    EXPECT_EQ(program.Quit(), 0);
    EXPECT_EQ(opponent.Quit(), 0);
  }
}

}  // namespace
