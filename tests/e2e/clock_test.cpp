// The clocks as a game meets them: when a game's clock starts.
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
        return (parts[1].matched ? 60 * std::atof(parts[1].str().c_str()) : 0) + std::atof(parts[2].str().c_str());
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
    EXPECT_LT(used, 1.5) << "the pause before the game was charged to its first move\n" << session.Transcript();
    EXPECT_EQ(session.Quit(), 0);
  }
}

}  // namespace
