// Positions that interfaces and users send: castling rights and en-passant
// squares the board does not back are dropped and the rest set up; an
// impossible position is refused, and under an interface the program then
// neither moves nor searches until it has a position again. "variant
// nocastle" forbids castling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"
#include "xboard_session.h"

namespace {

bool Contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// The words of the "move X" lines among `lines`.
std::vector<std::string> MovesIn(const std::vector<std::string>& lines) {
  std::vector<std::string> moves;
  for (const std::string& line : lines)
    if (line.rfind("move ", 0) == 0) moves.push_back(line.substr(5));
  return moves;
}

// At the console: what cannot be used is dropped, and the game goes on from
// the position as given, side to move included.
TEST(InterfacePositions, UnbackedCastlingAndEnPassantAreDroppedAtTheConsole) {
  struct Case {
    const char* name;
    std::string script;
    std::vector<std::string> records;  // the game file's first words
  };
  const Case cases[] = {
      // The square of white's own double step with black to move: black
      // moves (the game file starts with white's pass).
      {"en passant", "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e6 0 1\ne5\n", {"pass", "e5"}},
      // White has castled; black keeps both rights and castles long.
      {"castling", "setboard r3k2r/8/8/8/8/8/8/1R3RK1 b KQkq - 0 1\ne8c8\n", {"pass", "O-O-O"}},
  };
  for (const Case& c : cases) {
    ConsoleRun played = Play(c.script);
    EXPECT_EQ(played.run.exit_status, 0) << c.name;
    EXPECT_TRUE(Contains(played.run.output, "warning: ")) << c.name << "\n" << played.run.output;
    EXPECT_FALSE(Contains(played.run.output, "Illegal")) << c.name << "\n" << played.run.output;
    ASSERT_GE(played.records.size(), c.records.size()) << c.name << "\n" << played.run.output;
    for (size_t i = 0; i < c.records.size(); i++) EXPECT_EQ(played.records[i], c.records[i]) << c.name;
  }
  // "go" after the en-passant case plays for black.
  ConsoleRun go = Play("setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e6 0 1\ngo\n");
  ASSERT_GE(go.records.size(), 2u) << go.run.output;
  EXPECT_EQ(go.records[0], "pass");
  EXPECT_EQ(ReplayFaults({go.records[1]}, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"), "");
}

// A position that cannot arise is refused, the message says what is true,
// and the game goes on from the previous position.
TEST(InterfacePositions, AnImpossiblePositionKeepsThePreviousOneAtTheConsole) {
  for (const char* fen : {"4k3/8/8/8/8/8/4R3/4K3 w - -", "8/8/8/8/8/8/8/8 w - -", "4k3/8/8/8/8/8/8/P3K3 w - -",
                          "kk6/8/8/8/8/8/8/4K3 w - -"}) {
    ConsoleRun played = Play(std::string("e4\nsetboard ") + fen + "\nd4\n");
    EXPECT_TRUE(Contains(played.run.output, "Illegal position, the previous position is kept\n"))
        << fen << "\n" << played.run.output;
    EXPECT_FALSE(Contains(played.run.output, "using normal initial chess position")) << fen;
    ASSERT_GE(played.records.size(), 3u) << fen << "\n" << played.run.output;
    EXPECT_EQ(played.records[0], "e4");
    EXPECT_EQ(played.records[2], "d4");
  }
}

// Under xboard, from a position file whose castling field the board does
// not back: the program plays a legal move of that position.
TEST(InterfacePositions, XboardPositionWithUnbackedCastlingIsPlayed) {
  XboardSession session;
  Handshake(session);
  for (const char* line : {"new", "force", "sd 3", "setboard r3k2r/pppppppp/8/8/8/8/PPPPPPPP/1R3RK1 w Qkq - 0 1",
                           "post", "go"})
    session.Send(line);
  std::string move = session.Await("^move ", 30000);
  ASSERT_NE(move, "") << session.Transcript();
  EXPECT_FALSE(AnyLineContains(session.Lines(), "Illegal")) << session.Transcript();
  EXPECT_FALSE(AnyLineContains(session.Lines(), "ERROR")) << session.Transcript();
  EXPECT_EQ(ReplayFaults({move.substr(5)}, "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/1R3RK1 w kq - 0 1"), "")
      << session.Transcript();
  // Black castles long on the kept right; the program answers again.
  size_t mark = session.Mark();
  session.Send("e8c8");
  std::string reply = session.Await("^move ", 30000);
  EXPECT_NE(reply, "") << session.Transcript();
  EXPECT_FALSE(AnyLineContains(session.LinesSince(mark), "Illegal")) << session.Transcript();
  EXPECT_EQ(session.Quit(), 0);
}

// Under xboard, a refused position (and a refused edit) is told to the
// user; moves and "go" are refused until a position is set again.
TEST(InterfacePositions, XboardRefusedPositionStopsPlayUntilANewOne) {
  struct Case {
    const char* name;
    std::vector<std::string> refuse;  // lines that leave no position
    std::vector<std::string> restore;  // lines that set one again
  };
  const Case cases[] = {
      {"setboard, then new", {"setboard 4k3/8/8/8/8/8/4R3/4K3 w - - 0 1"}, {"new"}},
      {"setboard, then setboard",
       {"setboard 8/8/8/8/8/8/8/8 w - - 0 1"},
       {"setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"}},
      {"setboard garbage, then setboard",
       {"setboard garbage"},
       {"setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"}},
      {"setboard alone, then new", {"setboard"}, {"new"}},
      {"edit, then edit", {"edit", "#", "Ke1", "Pa1", "."}, {"edit", "#", "Ke1", "Pa2", "Pe2", "c", "Ke8", "."}},
  };
  for (const Case& c : cases) {
    XboardSession session;
    Handshake(session);
    for (const char* line : {"new", "sd 2"}) session.Send(line);
    size_t mark = session.Mark();
    for (const std::string& line : c.refuse) session.Send(line);
    EXPECT_NE(session.Await("^tellusererror Illegal position$"), "") << c.name << session.Transcript();
    session.Send("e2e4");
    EXPECT_NE(session.Await("^Illegal move.*e2e4"), "") << c.name << session.Transcript();
    session.Send("go");
    session.Send("ping 1");
    ASSERT_NE(session.Await("^pong 1$"), "") << c.name << session.Transcript();
    session.Drain(200);
    EXPECT_TRUE(MovesIn(session.LinesSince(mark)).empty()) << c.name << session.Transcript();
    // A position again: the program plays.
    for (const std::string& line : c.restore) session.Send(line);
    mark = session.Mark();
    session.Send("a2a3");
    EXPECT_NE(session.Await("^move ", 30000), "") << c.name << session.Transcript();
    EXPECT_FALSE(AnyLineContains(session.LinesSince(mark), "Illegal")) << c.name << session.Transcript();
    EXPECT_EQ(session.Quit(), 0);
  }
}

// "variant nocastle" forbids castling, in the position it finds, after a
// take-back and in a position set up later in the game.
TEST(InterfacePositions, VariantNocastleForbidsCastling) {
  XboardSession session;
  Handshake(session);
  for (const char* line : {"new", "variant nocastle", "force", "e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6"})
    session.Send(line);
  size_t mark = session.Mark();
  session.Send("e1g1");
  EXPECT_NE(session.Await("^Illegal move.*e1g1"), "") << session.Transcript();
  session.Send("undo");
  session.Send("g8f6");
  session.Send("e1g1");
  EXPECT_NE(session.Await("^Illegal move.*e1g1"), "") << session.Transcript();
  session.Send("setboard r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
  session.Send("e8g8");
  EXPECT_NE(session.Await("^Illegal move.*e8g8"), "") << session.Transcript();
  session.Send("ping 2");
  ASSERT_NE(session.Await("^pong 2$"), "") << session.Transcript();
  // A new game in normal chess castles again.
  session.Send("new");
  for (const char* line : {"force", "e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6"}) session.Send(line);
  mark = session.Mark();
  session.Send("e1g1");
  session.Send("ping 3");
  ASSERT_NE(session.Await("^pong 3$"), "") << session.Transcript();
  EXPECT_FALSE(AnyLineContains(session.LinesSince(mark), "Illegal")) << session.Transcript();
  EXPECT_EQ(session.Quit(), 0);
}

}  // namespace
