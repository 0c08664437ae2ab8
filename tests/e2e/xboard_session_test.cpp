// Conversations with the program as an xboard interface holds them: each
// test sends the interface's lines one exchange at a time and checks the
// answers (the games themselves: xboard_game_test.cpp).
#include "xboard_session.h"

#include <gtest/gtest.h>

namespace {

// Each test talks to its own process: it sends lines, waits in Await for a matching reply, judges
// the lines gathered so far and ends with Quit, which must give status 0. Await only moves forward
// through the output, so a closing ping acts as a fence: once its pong is seen, everything printed
// before it is in Lines(). ASSERT is used where the later checks would mean nothing without the
// awaited line.
TEST(XboardSession, HandshakeSendsTheFeatureLinesEndingWithDone) {
  XboardSession session;
  session.Send("xboard");
  session.Send("protover 1");
  session.Send("ping 1");
  ASSERT_NE(session.Await("^pong 1$"), "") << session.Transcript();
  // Taken after the pong, so that output from the first three lines stays out of the list compared
  // below.
  size_t mark = session.Mark();
  session.Send("protover 2");
  ASSERT_NE(session.Await("^feature done=1$"), "") << session.Transcript();
  std::vector<std::string> features;
  for (const std::string& line : session.LinesSince(mark))
    if (line.rfind("feature ", 0) == 0) features.push_back(line);
  const std::vector<std::string> expected = {
      "feature ping=1 setboard=1 san=1 time=1 draw=1",
      "feature sigint=0 sigterm=0 reuse=1 analyze=1",
      "feature myname=\"Zabrel-23.4 ZV\" name=1",
      "feature playother=1 colors=0 memory=1",
      "feature smp=1",
      "feature variants=\"normal,nocastle\"",
      "feature done=1",
  };
  // Compares the whole list, so an added, missing or reordered feature line fails as well.
  EXPECT_EQ(features, expected);
  session.Send("protover 4");
  EXPECT_NE(session.Await("^ERROR, bogus xboard protocol version received.$"), "");
  EXPECT_EQ(session.Quit(), 0);
}

TEST(XboardSession, PingsAreAnsweredInOrderZeroIncluded) {
  XboardSession session;
  Handshake(session);
  // All four pings go out before the first wait. If pong 0 came before pong 5, the wait for 5
  // would pass over it and the wait for 0 would time out.
  for (const char* n : {"5", "0", "17", "-3"}) session.Send(std::string("ping ") + n);
  for (const char* n : {"5", "0", "17", "-3"})
    EXPECT_NE(session.Await(std::string("^pong ") + n + "$"), "") << n;
  EXPECT_EQ(session.Quit(), 0);
}

TEST(XboardSession, AnalyzeAnswersStatusRequestsAndExits) {
  XboardSession session;
  Handshake(session);
  session.Send("new");
  session.Send("post");
  session.Send("analyze");
  session.Send(".");
  EXPECT_NE(session.Await("^stat01: ", 15000), "") << session.Transcript();
  session.Send("exit");
  // A pong after "exit" shows that commands are still read once analysis has been left.
  session.Send("ping 4");
  EXPECT_NE(session.Await("^pong 4$", 10000), "") << session.Transcript();
  EXPECT_EQ(session.Quit(), 0);
}

TEST(XboardSession, InterfaceCommandsAreNeverTakenForMoves) {
  XboardSession session;
  Handshake(session);
  const char* const lines[] = {
      "accepted ping",
      "accepted setboard",
      "new",
      "random",
      "variant normal",
      "level 40 5 0",
      "post",
      "hard",
      "easy",
      "nopost",
      "computer",
      "name Fairy-Max 5.0b",
      "rating 2500 2300",
      "memory 64",
      "time 30000",
      "otim 30000",
      "hint",
      "bk",
      ".",
      "playother",
      "force",
      "white",
      "black",
      "draw",
      "result 1/2-1/2 {Draw agreed}",
      "result * {aborted}",
      "result 0-1 {Black mates}",
      "st 5",
      "sd 3",
      "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
      "undo",
      "remove",
      "exit",
      "?",
      "beep",
      "bogus",
      "new",
      "force",
  };
  for (const char* line : lines) session.Send(line);
  session.Send("ping 77");
  ASSERT_NE(session.Await("^pong 77$", 10000), "") << session.Transcript();
  // The first letter is left out so that both "Illegal move" and "illegal move" are caught.
  EXPECT_FALSE(AnyLineContains(session.Lines(), "llegal move")) << session.Transcript();
  EXPECT_FALSE(AnyLineContains(session.Lines(), "move ")) << session.Transcript();
  EXPECT_EQ(session.Quit(), 0);
}

}  // namespace
