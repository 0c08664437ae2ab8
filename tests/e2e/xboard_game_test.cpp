// Games with the program as an xboard interface plays them: each test
// sends the interface's lines one exchange at a time and checks the
// answers. Moves the program sends are replayed by pgn-extract, which
// judges their legality independently.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xboard_session.h"

namespace {

constexpr const char* kMovePattern = "^move (\\S+)$";

std::string MoveOf(const std::string& line) { return line.size() > 5 ? line.substr(5) : ""; }

// A ping sent while the program thinks is answered after its move.
TEST(XboardGame, PingDuringTheSearchIsAnsweredAfterTheMove) {
  XboardSession session;
  Handshake(session);
  session.Send("new");
  session.Send("st 1");
  session.Send("post");
  session.Send("go");
  session.Send("ping 9");
  std::string move = session.Await(kMovePattern, 20000);
  ASSERT_NE(move, "") << session.Transcript();
  EXPECT_NE(session.Await("^pong 9$", 5000), "") << session.Transcript();
  // The same for the number 0.
  session.Send("go");
  session.Send("ping 0");
  std::string reply = session.Await(kMovePattern, 20000);
  ASSERT_NE(reply, "") << session.Transcript();
  EXPECT_NE(session.Await("^pong 0$", 5000), "") << session.Transcript();
  EXPECT_EQ(ReplayFaults({MoveOf(move), MoveOf(reply)}), "");
  EXPECT_EQ(session.Quit(), 0);
}

// The program plays black, then white, with the clocks an interface sends.
TEST(XboardGame, PlaysEitherColourWithTheInterfacesClocks) {
  XboardSession session;
  Handshake(session);
  session.Send("new");
  session.Send("level 0 1 0");
  session.Send("hard");
  session.Send("time 6000");
  session.Send("otim 6000");
  session.Send("e2e4");
  std::string reply = session.Await(kMovePattern, 20000);
  ASSERT_NE(reply, "") << session.Transcript();
  session.Send("time 5800");
  session.Send("otim 5900");
  session.Send("d2d4");
  std::string second_reply = session.Await(kMovePattern, 20000);
  ASSERT_NE(second_reply, "") << session.Transcript();
  EXPECT_EQ(ReplayFaults({"e4", MoveOf(reply), "d4", MoveOf(second_reply)}), "");

  // A new game in which it plays white: the clocks arrive before "go".
  session.Send("new");
  session.Send("level 0 1 0");
  session.Send("time 6000");
  session.Send("otim 6000");
  session.Send("go");
  std::string opening = session.Await(kMovePattern, 20000);
  ASSERT_NE(opening, "") << session.Transcript();
  EXPECT_EQ(ReplayFaults({MoveOf(opening)}), "");
  EXPECT_FALSE(AnyLineContains(session.Lines(), "llegal move")) << session.Transcript();
  EXPECT_EQ(session.Quit(), 0);
}

TEST(XboardGame, ForceThenGoMidGame) {
  XboardSession session;
  Handshake(session);
  session.Send("new");
  session.Send("force");
  session.Send("e2e4");
  session.Send("e7e5");
  session.Send("g1f3");
  session.Send("st 1");
  session.Send("go");
  std::string move = session.Await(kMovePattern, 20000);
  ASSERT_NE(move, "") << session.Transcript();
  EXPECT_EQ(ReplayFaults({"e4", "e5", "Nf3", MoveOf(move)}), "");
  EXPECT_EQ(session.Quit(), 0);
}

// "?" makes the program move now.
TEST(XboardGame, QuestionMarkMovesNow) {
  XboardSession session;
  Handshake(session);
  session.Send("new");
  session.Send("st 60");
  session.Send("go");
  ASSERT_EQ(session.Await(kMovePattern, 1500), "");
  session.Send("?");
  // Well before the minute: the search reads its input every few seconds
  // at the most, also on a loaded machine.
  std::string move = session.Await(kMovePattern, 15000);
  ASSERT_NE(move, "") << session.Transcript();
  EXPECT_EQ(ReplayFaults({MoveOf(move)}), "");
  EXPECT_EQ(session.Quit(), 0);
}

// Black to move with an en-passant square: the capture is the only move.
TEST(XboardGame, SetboardWithBlackToMoveAndEnPassant) {
  const std::string fen = "8/4NN2/8/7k/5pP1/8/5B2/K5R1 b - g3 0 1";
  XboardSession session;
  Handshake(session);
  session.Send("new");
  session.Send("force");
  session.Send("setboard " + fen);
  session.Send("st 1");
  session.Send("go");
  std::string move = session.Await(kMovePattern, 20000);
  EXPECT_EQ(move, "move fxg3") << session.Transcript();
  EXPECT_EQ(session.Quit(), 0);
}

// xboard's positions of the variant "nocastle" leave out the en-passant
// field.
TEST(XboardGame, SetboardWithoutTheEnPassantField) {
  XboardSession session;
  Handshake(session);
  session.Send("new");
  session.Send("variant nocastle");
  session.Send("force");
  session.Send("setboard bkrqnnrb/pppppppp/8/8/8/8/PPPPPPPP/BKRQNNRB w - 0 1");
  session.Send("st 1");
  session.Send("go");
  std::string move = session.Await(kMovePattern, 20000);
  ASSERT_NE(move, "") << session.Transcript();
  EXPECT_EQ(ReplayFaults({MoveOf(move)}, "bkrqnnrb/pppppppp/8/8/8/8/PPPPPPPP/BKRQNNRB w - - 0 1"), "");
  EXPECT_FALSE(AnyLineContains(session.Lines(), "refused")) << session.Transcript();
  EXPECT_EQ(session.Quit(), 0);
}

TEST(XboardGame, UndoAndRemoveTakeMovesBack) {
  XboardSession session;
  Handshake(session);
  session.Send("new");
  session.Send("force");
  for (const char* move : {"e2e4", "e7e5", "g1f3", "b8c6"}) session.Send(move);
  session.Send("remove");  // back to 1. e4 e5, white to move
  session.Send("undo");    // back to 1. e4, black to move
  session.Send("st 1");
  session.Send("go");
  std::string move = session.Await(kMovePattern, 20000);
  ASSERT_NE(move, "") << session.Transcript();
  EXPECT_EQ(ReplayFaults({"e4", MoveOf(move)}), "");
  EXPECT_FALSE(AnyLineContains(session.Lines(), "llegal")) << session.Transcript();
  EXPECT_EQ(session.Quit(), 0);
}

// A lost program accepts the opponent's draw offer after its search.
TEST(XboardGame, DrawOfferAcceptedWhenLost) {
  XboardSession session;
  Handshake(session);
  session.Send("new");
  session.Send("force");
  session.Send("setboard 8/8/8/4k3/8/8/8/q3K3 w - - 0 1");
  session.Send("st 1");
  session.Send("draw");
  session.Send("go");
  EXPECT_NE(session.Await("^offer draw$", 20000), "") << session.Transcript();
  // The interface ends the game; until then the program plays its move.
  EXPECT_NE(session.Await("^1/2-1/2 \\{Draw agreed\\}$", 20000), "") << session.Transcript();
  const std::string move = session.Await(kMovePattern, 20000);
  ASSERT_NE(move, "") << session.Transcript();
  EXPECT_EQ(ReplayFaults({MoveOf(move)}, "8/8/8/4k3/8/8/8/q3K3 w - - 0 1"), "");
  EXPECT_EQ(session.Quit(), 0);
}

// Every ping sent while the program thinks is answered after its move, in
// the order sent. So many that the program cannot keep them all make it
// move at once (well before its 60 seconds), and none is lost.
TEST(XboardGame, SeveralPingsDuringOneSearchAreAllAnsweredInOrder) {
  struct Case {
    int pings;
    const char* fixed_time;
  };
  const Case cases[] = {{2, "st 2"}, {3, "st 2"}, {70, "st 60"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pings);
    XboardSession session;
    Handshake(session);
    for (const char* line : {"new", "level 0 0:20 0", c.fixed_time, "go"}) session.Send(line);
    std::string pings;
    std::vector<std::string> expected;
    for (int i = 1; i <= c.pings; i++) {
      pings += (i > 1 ? "\nping " : "ping ") + std::to_string(i);
      expected.push_back("pong " + std::to_string(i));
    }
    session.Send(pings);
    ASSERT_NE(session.Await("^pong " + std::to_string(c.pings) + "$", 30000), "") << session.Transcript();
    std::vector<std::string> answers;
    for (const std::string& line : session.Lines())
      if (line.rfind("move ", 0) == 0 || line.rfind("pong ", 0) == 0) answers.push_back(line);
    ASSERT_EQ(answers.size(), expected.size() + 1) << session.Transcript();
    EXPECT_EQ(answers[0].rfind("move ", 0), 0u) << session.Transcript();
    EXPECT_EQ(std::vector<std::string>(answers.begin() + 1, answers.end()), expected);
    EXPECT_EQ(session.Quit(), 0);
  }
}

// "result" ends the game while the program thinks: it sends no move, and
// "go" in the finished game is answered with an error until a take-back, a
// position or a new game opens it again.
TEST(XboardGame, ResultStopsTheSearchAndGoWaitsForAnOpenGame) {
  const char* const kReopen[] = {
      "undo", "remove", "setboard rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "new"};
  for (const char* reopen : kReopen) {
    SCOPED_TRACE(reopen);
    XboardSession session;
    Handshake(session);
    for (const char* line : {"new", "force", "e4", "e5", "st 30", "go"}) session.Send(line);
    session.Drain(500);
    session.Send("result 0-1 {White resigns}");
    session.Send("ping 1");
    ASSERT_NE(session.Await("^pong 1$", 20000), "") << session.Transcript();
    session.Drain(500);
    EXPECT_FALSE(AnyLineContains(session.Lines(), "move ")) << session.Transcript();
    session.Send("go");
    EXPECT_NE(session.Await("^Error \\(.*\\): go$", 10000), "") << session.Transcript();
    for (const char* line : {"force", reopen, "st 1", "go"}) session.Send(line);
    const std::string move = session.Await(kMovePattern, 20000);
    ASSERT_NE(move, "") << session.Transcript();
    EXPECT_EQ(session.Quit(), 0);
  }
}

// Every word an xboard interface sends is understood: none of them is
// taken for a move.
}  // namespace
