// Pondering under an xboard interface: the program guesses the reply while
// the opponent thinks; the guessed move continues that search, any other
// move starts a new one, and the interface's commands are answered or
// carried out meanwhile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"
#include "xboard_session.h"

namespace {

struct Pondering {
  std::string reply;  // the program's answer to 1. e4
  std::string hint;   // the move it ponders on
};

std::string After(const std::string& line, const std::string& prefix) {
  return line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : "";
}

// 1. e4 and the program's answer; then it ponders on the "Hint:" move.
Pondering StartPondering(XboardSession& session, const std::string& depth = "") {
  Handshake(session);
  for (const char* line : {"new", "hard", "post", "level 0 2 0", "time 12000", "otim 12000"})
    session.Send(line);
  if (!depth.empty()) session.Send("sd " + depth);
  session.Send("e4");
  Pondering p;
  p.reply = After(session.Await("^move ", 60000), "move ");
  p.hint = After(session.Await("^Hint: ", 60000), "Hint: ");
  return p;
}

std::string LogText(XboardSession& session) { return ReadFileText(session.Directory() + "/log.001"); }

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(XboardPonder, APonderHitContinuesTheSearch) {
  XboardSession session;
  Pondering p = StartPondering(session);
  ASSERT_NE(p.reply, "") << session.Transcript();
  ASSERT_NE(p.hint, "") << session.Transcript();
  session.Send("time 11900");
  session.Send("otim 11800");
  session.Send(p.hint);
  const std::string move = After(session.Await("^move ", 60000), "move ");
  ASSERT_NE(move, "") << session.Transcript();
  EXPECT_EQ(ReplayFaults({"e4", p.reply, p.hint, move}), "");
  EXPECT_EQ(session.Quit(), 0);
  EXPECT_TRUE(Contains(LogText(session), "predicted move made.\n")) << LogText(session);
  EXPECT_TRUE(Contains(LogText(session), "Black(2): " + p.hint + " [pondering]\n") ||
              Contains(LogText(session), "White(2): " + p.hint + " [pondering]\n"))
      << LogText(session);
}

TEST(XboardPonder, APonderMissStartsAFreshSearch) {
  XboardSession session;
  Pondering p = StartPondering(session);
  ASSERT_NE(p.hint, "") << session.Transcript();
  const std::string other = p.hint == "h3" ? "a3" : "h3";
  session.Send(other);
  const std::string move = After(session.Await("^move ", 60000), "move ");
  ASSERT_NE(move, "") << session.Transcript();
  EXPECT_EQ(ReplayFaults({"e4", p.reply, other, move}), "");
  EXPECT_EQ(session.Quit(), 0);
  EXPECT_FALSE(Contains(LogText(session), "predicted move made.")) << LogText(session);
}

TEST(XboardPonder, PingWhilePonderingIsAnsweredAtOnce) {
  XboardSession session;
  Pondering p = StartPondering(session);
  ASSERT_NE(p.hint, "") << session.Transcript();
  // The ponder search has no end of its own: only the polling answers.
  session.Send("ping 7");
  EXPECT_NE(session.Await("^pong 7$", 20000), "") << session.Transcript();
  EXPECT_EQ(session.Quit(), 0);
}

TEST(XboardPonder, NewForceAndSetboardWhilePonderingAreCarriedOut) {
  {
    XboardSession session;
    Pondering p = StartPondering(session);
    ASSERT_NE(p.hint, "") << session.Transcript();
    session.Send("new");
    session.Send("d4");
    const std::string move = After(session.Await("^move ", 60000), "move ");
    ASSERT_NE(move, "") << session.Transcript();
    EXPECT_EQ(ReplayFaults({"d4", move}), "");
    EXPECT_EQ(session.Quit(), 0);
  }
  {
    XboardSession session;
    Pondering p = StartPondering(session);
    ASSERT_NE(p.hint, "") << session.Transcript();
    const std::string fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
    session.Send("force");
    session.Send("setboard " + fen);
    session.Send("go");
    const std::string move = After(session.Await("^move ", 60000), "move ");
    ASSERT_NE(move, "") << session.Transcript();
    EXPECT_EQ(ReplayFaults({move}, fen), "");
    EXPECT_EQ(session.Quit(), 0);
  }
}

TEST(XboardPonder, EasyStopsPondering) {
  XboardSession session;
  Pondering p = StartPondering(session);
  ASSERT_NE(p.hint, "") << session.Transcript();
  session.Send("easy");
  session.Send(p.hint);
  const std::string move = After(session.Await("^move ", 60000), "move ");
  ASSERT_NE(move, "") << session.Transcript();
  EXPECT_EQ(ReplayFaults({"e4", p.reply, p.hint, move}), "");
  // No pondering after the move either.
  session.Send("ping 3");
  ASSERT_NE(session.Await("^pong 3$", 20000), "");
  const size_t mark = session.Mark();
  session.Drain(1000);
  EXPECT_FALSE(AnyLineContains(session.LinesSince(mark), "Hint:")) << session.Transcript();
  EXPECT_EQ(session.Quit(), 0);
  EXPECT_FALSE(Contains(LogText(session), "predicted move made.")) << LogText(session);
}

// "hint" while the program ponders names the move it ponders on at once,
// and the ponder search goes on: the predicted move then continues it.
TEST(XboardPonder, HintWhilePonderingAnswersWithoutStoppingIt) {
  XboardSession session;
  Pondering p = StartPondering(session);
  ASSERT_NE(p.hint, "") << session.Transcript();
  session.Send("hint");
  EXPECT_NE(session.Await("^Hint: " + p.hint + "$", 5000), "") << session.Transcript();
  session.Send("time 11900");
  session.Send("otim 11800");
  session.Send(p.hint);
  const std::string move = After(session.Await("^move ", 60000), "move ");
  ASSERT_NE(move, "") << session.Transcript();
  EXPECT_EQ(ReplayFaults({"e4", p.reply, p.hint, move}), "");
  EXPECT_EQ(session.Quit(), 0);
  EXPECT_TRUE(Contains(LogText(session), "predicted move made.\n")) << LogText(session);
}

// "easy" and "memory" while the program thinks on its own time are carried
// out when the search ends: the program moves, then ponders no more or
// sizes its tables.
TEST(XboardPonder, EasyAndMemoryDuringTheOwnSearchAreCarriedOutAfterIt) {
  struct Case {
    const char* line;
    const char* in_log;  // what the log shows once it is carried out
    bool ponders;        // whether the program ponders after its move
  };
  const Case cases[] = {{"easy", "pondering disabled.\n", false},
                        {"memory 64", "hash table memory = ", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    XboardSession session;
    Handshake(session);
    for (const char* line : {"new", "hard", "post", "level 0 2 0", "time 12000", "otim 12000", "st 2"})
      session.Send(line);
    // The line waits in the input when the search starts.
    session.Send(std::string("e4\n") + c.line);
    const std::string move = After(session.Await("^move ", 60000), "move ");
    ASSERT_NE(move, "") << session.Transcript();
    const size_t mark = session.Mark();
    session.Drain(1500);
    EXPECT_EQ(AnyLineContains(session.LinesSince(mark), "Hint:"), c.ponders) << session.Transcript();
    EXPECT_EQ(session.Quit(), 0);
    const std::string log = LogText(session);
    EXPECT_TRUE(Contains(log, c.in_log)) << log;
    EXPECT_FALSE(Contains(log, "command not legal now.")) << log;
  }
}

// After "playother" the program ponders as after its own move, also before
// white's first move.
TEST(XboardPonder, PlayotherStartsPondering) {
  const std::vector<std::vector<std::string>> cases = {{}, {"e4", "e5"}};
  for (const std::vector<std::string>& moves : cases) {
    XboardSession session;
    Handshake(session);
    for (const char* line : {"new", "hard", "post", "level 0 2 0", "time 12000", "otim 12000", "force"})
      session.Send(line);
    for (const std::string& move : moves) session.Send(move);
    session.Send("playother");
    EXPECT_NE(session.Await("^Hint: ", 20000), "") << session.Transcript();
    EXPECT_EQ(session.Quit(), 0);
  }
}

// A ponder search that finished (a depth limit) is kept for the predicted
// move; a command that changes the position drops it, and the program
// ponders afresh on the new position.
TEST(XboardPonder, ACommandThatChangesThePositionDropsAKeptPonderSearch) {
  XboardSession session;
  Pondering p = StartPondering(session, "3");
  ASSERT_NE(p.hint, "") << session.Transcript();
  session.Send("d4");
  const std::string second = After(session.Await("^move ", 60000), "move ");
  ASSERT_NE(second, "") << session.Transcript();
  ASSERT_NE(session.Await("^Hint: ", 60000), "") << session.Transcript();
  session.Send("ping 1");
  ASSERT_NE(session.Await("^pong 1$", 20000), "");
  session.Drain(500);
  // "remove" takes back d4 and the answer: pondering starts again.
  session.Send("remove");
  EXPECT_NE(session.Await("^Hint: ", 20000), "") << session.Transcript();
  EXPECT_EQ(session.Quit(), 0);
}

}  // namespace

// "cores" stops the program's own search to take effect; the program is
// still to move and must answer with a move all the same.
TEST(XboardPonder, CoresDuringTheProgramsOwnSearchStillGetsAMove) {
  XboardSession session;
  Handshake(session);
  for (const char* line : {"new", "easy", "post", "level 0 2 0", "time 12000", "otim 12000", "st 2"})
    session.Send(line);
  // The line waits in the input when the search starts, which reads it at
  // its first look.
  session.Send("e4\ncores 2");
  const std::string move = After(session.Await("^move ", 60000), "move ");
  ASSERT_NE(move, "") << session.Transcript();
  EXPECT_EQ(ReplayFaults({"e4", move}), "");
  EXPECT_EQ(session.Quit(), 0);
  EXPECT_TRUE(Contains(LogText(session), "max threads set to 2.\n")) << LogText(session);
}

// The predicted move arrives, and "cores" follows while the ponder search
// goes on as the program's own: the move stands in the game and the
// program answers it.
TEST(XboardPonder, CoresAfterAPonderHitKeepsTheMoveAndGetsAnAnswer) {
  XboardSession session;
  Pondering p = StartPondering(session);
  ASSERT_NE(p.hint, "") << session.Transcript();
  session.Send("time 11900\notim 11800\n" + p.hint + "\ncores 2");
  const std::string move = After(session.Await("^move ", 60000), "move ");
  ASSERT_NE(move, "") << session.Transcript();
  EXPECT_EQ(ReplayFaults({"e4", p.reply, p.hint, move}), "");
  EXPECT_EQ(session.Quit(), 0);
  EXPECT_TRUE(Contains(LogText(session), "max threads set to 2.\n")) << LogText(session);
}

// "go" while the program ponders: it takes the side to move and answers
// for it once the ponder search has stopped; the line is not lost.
TEST(XboardPonder, GoWhilePonderingPlaysForTheSideToMove) {
  XboardSession session;
  Pondering p = StartPondering(session);
  ASSERT_NE(p.hint, "") << session.Transcript();
  session.Send("go");
  const std::string move = After(session.Await("^move ", 60000), "move ");
  ASSERT_NE(move, "") << session.Transcript();
  EXPECT_EQ(ReplayFaults({"e4", p.reply, move}), "");
  EXPECT_EQ(session.Quit(), 0);
}

// A ponder search that finished (a depth limit) answers the move it was
// for: "ponder" with another move drops it, the program ponders on that
// move, and its answer to that move is a fresh one.
TEST(XboardPonder, PonderWithAnotherMoveDropsAKeptPonderSearch) {
  XboardSession session;
  Pondering p = StartPondering(session, "3");
  ASSERT_NE(p.hint, "") << session.Transcript();
  const std::string other = p.hint == "h3" ? "a3" : "h3";
  session.Send("ping 1");
  ASSERT_NE(session.Await("^pong 1$", 20000), "");
  session.Drain(1000);
  session.Send("ponder " + other);
  EXPECT_NE(session.Await("^Hint: " + other + "$", 20000), "") << session.Transcript();
  session.Send(other);
  const std::string move = After(session.Await("^move ", 60000), "move ");
  ASSERT_NE(move, "") << session.Transcript();
  EXPECT_EQ(ReplayFaults({"e4", p.reply, other, move}), "");
  EXPECT_EQ(session.Quit(), 0);
}

// Moves recorded in force mode, take-backs and set-ups change the game
// under the reply the program predicted and the line it kept: after them
// and "playother" the program ponders without a stale guess (no "ERROR"
// line) and answers the next move with a legal one.
TEST(XboardPonder, NoStalePredictionAfterForceMovesAndPlayother) {
  // In the lines and moves, "{reply}" stands for the program's answer to
  // 1. e4, "{hint}" for the move it then ponders on, "{black}" for a second
  // move of black's that the answer leaves legal.
  struct Case {
    const char* name;
    std::vector<std::string> lines;  // after "force", before "playother"
    std::vector<std::string> game;   // the game's moves then
    std::string opponent;            // the move after "playother"
    std::string fen;                 // the start of the game after a set-up
  };
  const std::string kSetUp = "rnbqkbnr/pppp1ppp/8/4p3/3PP3/8/PPP2PPP/RNBQKBNR b KQkq - 0 2";
  const Case cases[] = {
      {"white's move", {"d4"}, {"e4", "{reply}", "d4"}, "{black}", ""},
      {"both sides' moves", {"d4", "{black}"}, {"e4", "{reply}", "d4", "{black}"}, "a3", ""},
      {"the predicted move", {"{hint}"}, {"e4", "{reply}", "{hint}"}, "{black}", ""},
      {"moves and undo", {"d4", "{black}", "undo"}, {"e4", "{reply}", "d4"}, "{black}", ""},
      {"moves and remove", {"d4", "{black}", "remove"}, {"e4", "{reply}"}, "d4", ""},
      {"a move and setboard", {"d4", "setboard " + kSetUp}, {}, "exd4", kSetUp},
  };
  for (const Case& c : cases) {
    XboardSession session;
    Handshake(session);
    for (const char* line : {"new", "hard", "post", "st 0.3", "e4"}) session.Send(line);
    const std::string reply = After(session.Await("^move ", 60000), "move ");
    const std::string hint = After(session.Await("^Hint: ", 60000), "Hint: ");
    ASSERT_NE(reply, "") << c.name << "\n" << session.Transcript();
    ASSERT_NE(hint, "") << c.name << "\n" << session.Transcript();
    const std::string black = reply[0] == 'a' ? "h6" : "a6";
    auto fill = [&](const std::string& text) {
      if (text == "{reply}") return reply;
      if (text == "{hint}") return hint;
      if (text == "{black}") return black;
      return text;
    };
    const size_t mark = session.Mark();
    session.Send("force");
    for (const std::string& line : c.lines) session.Send(fill(line));
    session.Send("playother");
    // Time to ponder on the new position, when there is a move to ponder on.
    session.Await("^Hint: ", 2000);
    session.Send(fill(c.opponent));
    const std::string move = After(session.Await("^move ", 60000), "move ");
    EXPECT_FALSE(AnyLineContains(session.LinesSince(mark), "ERROR")) << c.name << "\n"
                                                                     << session.Transcript();
    ASSERT_NE(move, "") << c.name << "\n" << session.Transcript();
    std::vector<std::string> moves;
    for (const std::string& m : c.game) moves.push_back(fill(m));
    moves.push_back(fill(c.opponent));
    moves.push_back(move);
    EXPECT_EQ(ReplayFaults(moves, c.fen), "") << c.name;
    EXPECT_EQ(session.Quit(), 0) << c.name;
  }
}
