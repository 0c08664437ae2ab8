// Positions that interfaces and users send: castling rights and en-passant
// squares the board does not back are dropped and the rest set up; an
// impossible position is refused, and under an interface the program then
// neither moves nor searches until it has a position again. A pass that
// would leave a king in check is refused the same way. "variant nocastle"
// forbids castling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"
#include "xboard_session.h"

namespace {

bool Contains(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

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
      {"en passant",
       "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e6 0 1\ne5\n",
       {"pass", "e5"}},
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
  for (const char* fen : {"4k3/8/8/8/8/8/4R3/4K3 w - -", "8/8/8/8/8/8/8/8 w - -",
                          "4k3/8/8/8/8/8/8/P3K3 w - -", "kk6/8/8/8/8/8/8/4K3 w - -"}) {
    ConsoleRun played = Play(std::string("e4\nsetboard ") + fen + "\nd4\n");
    EXPECT_TRUE(Contains(played.run.output, "Illegal position, the previous position is kept\n"))
        << fen << "\n"
        << played.run.output;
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
  for (const char* line :
       {"new", "force", "sd 3", "setboard r3k2r/pppppppp/8/8/8/8/PPPPPPPP/1R3RK1 w Qkq - 0 1", "post", "go"})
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
    std::vector<std::string> refuse;   // lines that leave no position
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
      {"edit, then edit",
       {"edit", "#", "Ke1", "Pa1", "."},
       {"edit", "#", "Ke1", "Pa2", "Pe2", "c", "Ke8", "."}},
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
  for (const char* line :
       {"new", "variant nocastle", "force", "e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6"})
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

// Every "setboard ..." line that "savepos" printed, without the prompt.
std::vector<std::string> SavedPositions(const std::string& output) {
  std::vector<std::string> positions;
  for (size_t at = output.find("setboard "); at != std::string::npos; at = output.find("setboard ", at + 1))
    positions.push_back(output.substr(at, output.find('\n', at) - at));
  return positions;
}

// A pass ("white" or "black" with the other side to move) is refused while
// the side to move is in check: the other side would move with a king in
// check. The game, its record and the side to move stay, and "go" then
// plays a legal move for the side in check. A pass out of check works.
TEST(InterfacePositions, APassLeavingAKingInCheckIsRefusedAtTheConsole) {
  struct Case {
    const char* name;
    const char* fen;                   // the set-up position
    std::string moves;                 // lines after the set-up, before the pass
    const char* pass;                  // "white" or "black"
    const char* refusal;               // the message, or "" for a pass that is made
    std::vector<std::string> records;  // the game file before the program's move
  };
  const Case cases[] = {
      {"black in check from the set-up",
       "4k3/8/8/8/8/8/4R3/4K3 b - -",
       "",
       "white",
       "refused: black is in check and cannot pass its turn.\n",
       {"pass"}},
      {"white in check after a move",
       "r3k3/8/8/8/8/8/8/4K3 w - -",
       "Kd2\nforce Ra2+\n",
       "black",
       "refused: white is in check and cannot pass its turn.\n",
       {"Kd2", "Ra2+"}},
      {"white in check after a flip",
       "4k3/8/8/8/8/8/4R3/4K3 b - -",
       "flip\n",
       "black",
       "refused: white is in check and cannot pass its turn.\n",
       {}},
      {"white in check after a flop",
       "4k3/8/8/8/8/8/4r3/4K3 w - -",
       "flop\n",
       "black",
       "refused: white is in check and cannot pass its turn.\n",
       {}},
      {"a pass by white", "4k3/8/8/8/8/8/8/R3K3 w - -", "", "black", "", {"pass"}},
      // Black's pass takes back white's pass that starts the record.
      {"a pass by black", "4k3/8/8/8/8/8/8/R3K3 b - -", "", "white", "", {}},
  };
  for (const Case& c : cases) {
    ConsoleRun played =
        Play(std::string("setboard ") + c.fen + "\n" + c.moves + "savepos\n" + c.pass + "\nsavepos\ngo\n");
    const std::string& output = played.run.output;
    EXPECT_EQ(played.run.exit_status, 0) << c.name << "\n" << output;
    EXPECT_FALSE(Contains(output, "ERROR")) << c.name << "\n" << output;
    bool refused = c.refusal[0] != 0;
    if (refused) {
      EXPECT_TRUE(Contains(output, c.refusal)) << c.name << "\n" << output;
    } else {
      EXPECT_FALSE(Contains(output, "refused:")) << c.name << "\n" << output;
    }
    // Refused, the position and its side to move stay; made, the side to
    // move changes.
    std::vector<std::string> positions = SavedPositions(output);
    ASSERT_EQ(positions.size(), 2u) << c.name << "\n" << output;
    EXPECT_EQ(positions[0] == positions[1], refused) << c.name << "\n" << output;
    ASSERT_EQ(played.records.size(), c.records.size() + 1) << c.name << "\n" << output;
    for (size_t i = 0; i < c.records.size(); i++) EXPECT_EQ(played.records[i], c.records[i]) << c.name;
    // The program's move is legal for the side that was left to move (no
    // case has castling rights or an en-passant square).
    std::string fields = positions[1].substr(std::string("setboard ").size());
    std::string fen = fields.substr(0, fields.find(' ', fields.find(' ') + 1)) + " - -";
    EXPECT_EQ(ReplayFaults({played.records.back()}, fen), "") << c.name << "\n" << output;
  }
}

// Under xboard the refused pass answers "Error (...)" with the command,
// and "go" then plays a legal move for the side in check; a pass out of
// check works as before.
TEST(InterfacePositions, XboardPassLeavingAKingInCheckIsRefused) {
  struct Case {
    const char* name;
    const char* fen;
    std::vector<std::string> moves;  // sent in force mode, and their SAN
    std::vector<std::string> san;
    const char* pass;
    const char* refusal;    // the reply, or "" for a pass that is made
    const char* fen_after;  // the position "go" plays from
  };
  const Case cases[] = {
      {"black in check after a capture",
       "r3k2r/8/8/8/3pP3/8/8/R3K2R b KQkq e3 0 1",
       {"d4e3", "a1a8"},
       {"dxe3", "Rxa8+"},
       "white",
       "Error (black is in check): white",
       "R3k2r/8/8/8/8/4p3/8/4K2R b Kk - 0 2"},
      {"white in check from the set-up",
       "4k3/4r3/8/8/8/8/8/4K3 w - - 0 1",
       {},
       {},
       "black",
       "Error (white is in check): black",
       "4k3/4r3/8/8/8/8/8/4K3 w - - 0 1"},
      {"a pass by black",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       {"e2e4"},
       {"e4"},
       "white",
       "",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1"},
  };
  for (const Case& c : cases) {
    XboardSession session;
    Handshake(session);
    for (const std::string& line :
         {std::string("new"), std::string("force"), std::string("sd 2"), std::string("setboard ") + c.fen})
      session.Send(line);
    for (const std::string& move : c.moves) session.Send(move);
    size_t mark = session.Mark();
    session.Send(c.pass);
    session.Send("ping 1");
    ASSERT_NE(session.Await("^pong 1$"), "") << c.name << "\n" << session.Transcript();
    std::vector<std::string> replies = session.LinesSince(mark);
    if (c.refusal[0]) {
      EXPECT_TRUE(AnyLineContains(replies, c.refusal)) << c.name << "\n" << session.Transcript();
    } else {
      EXPECT_FALSE(AnyLineContains(replies, "Error")) << c.name << "\n" << session.Transcript();
    }
    mark = session.Mark();
    session.Send("go");
    std::string move = session.Await("^move ", 30000);
    ASSERT_NE(move, "") << c.name << "\n" << session.Transcript();
    EXPECT_FALSE(AnyLineContains(session.LinesSince(mark), "ERROR")) << c.name << "\n"
                                                                     << session.Transcript();
    EXPECT_EQ(ReplayFaults({move.substr(5)}, c.fen_after), "") << c.name << "\n" << session.Transcript();
    // The moves before the pass are still the game's: they replay with the
    // program's move after them.
    if (c.refusal[0]) {
      std::vector<std::string> game = c.san;
      game.push_back(move.substr(5));
      EXPECT_EQ(ReplayFaults(game, c.fen), "") << c.name << "\n" << session.Transcript();
    }
    EXPECT_EQ(session.Quit(), 0) << c.name << "\n" << session.Transcript();
  }
}

}  // namespace
