// The game record kept consistent with the board through the commands that
// rewrite it ("force <move>", "undo", "mn", "flip", "flop"), and the end of
// a game: once the program has resigned or agreed a draw at the console it
// makes no more moves; under an interface an agreed draw waits for the
// interface to end the game.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "run_program.h"
#include "unit/test_files.h"

namespace {

bool Contains(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

// The FEN lines "savepos" printed, in order.
std::vector<std::string> SavedPositions(const std::string& output) {
  std::vector<std::string> fens;
  for (size_t at = output.find("setboard "); at != std::string::npos; at = output.find("setboard ", at + 1)) {
    size_t end = output.find('\n', at);
    if (output.compare(end + 1, 18, "FEN save complete.") == 0) fens.push_back(output.substr(at, end - at));
  }
  return fens;
}

// Each pair of scripts must end in the same position: the first changes
// the game and puts it back (or is refused), the second plays the same
// moves plainly. The program's replies are the same in both at a fixed
// depth.
TEST(GameRecord, CommandsThatRewriteTheRecordKeepItWithTheBoard) {
  struct Case {
    const char* name;
    std::string script, plain;
  };
  const Case cases[] = {
      // A refused replacement leaves the game as it was.
      {"force refused", "e4\nforce Zz9\nsavepos\nd4\nsavepos\n", "e4\nsavepos\nd4\nsavepos\n"},
      {"force with nothing to replace", "force e4\nsavepos\ne4\nsavepos\n", "savepos\ne4\nsavepos\n"},
      // Nothing to take back: the side to move stays and the pass stays.
      {"undo at the start", "undo\nsavepos\ne4\nsavepos\n", "savepos\ne4\nsavepos\n"},
      {"undo after a set-up with black to move",
       "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -\nundo\nsavepos\ne5\nsavepos\n",
       "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -\nsavepos\ne5\nsavepos\n"},
      // "mn" changes the number shown, not where the moves are kept.
      {"mn then undo", "e4\nmn 10\nd4\nundo\nsavepos\n", "e4\nd4\nundo\nsavepos\n"},
      {"mn after a set-up", "setboard 4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - -\nmn 3\ne4\nundo\nsavepos\n",
       "setboard 4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - -\ne4\nundo\nsavepos\n"},
      {"mn then undo to the start", "e4\nmn 10\nd4\nundo\nundo\nundo\nundo\nsavepos\n", "savepos\n"},
      // After a mirror the record starts from the mirrored position.
      {"flip", "e4\nflip\nsavepos\nd5\nundo\nundo\nsavepos\n", "e4\nflip\nsavepos\nsavepos\n"},
      {"flop", "e4\nflop\nsavepos\na3\nundo\nundo\nsavepos\n", "e4\nflop\nsavepos\nsavepos\n"},
  };
  for (const Case& c : cases) {
    ConsoleRun changed = Play(c.script);
    ConsoleRun plain = Play(c.plain);
    EXPECT_EQ(changed.run.exit_status, 0) << c.name;
    std::vector<std::string> got = SavedPositions(changed.run.output);
    std::vector<std::string> expected = SavedPositions(plain.run.output);
    ASSERT_FALSE(got.empty()) << c.name << "\n" << changed.run.output;
    ASSERT_FALSE(expected.empty()) << c.name << "\n" << plain.run.output;
    EXPECT_EQ(got.back(), expected.back()) << c.name << "\n" << changed.run.output;
    EXPECT_TRUE(changed.well_formed) << c.name << "\n" << changed.game_file;
    EXPECT_FALSE(Contains(changed.run.output, "ERROR!")) << c.name << "\n" << changed.run.output;
  }
}

// The words of the record and the move numbers shown after "mn".
TEST(GameRecord, MoveNumberSetByMnCountsOnWithTheRecordIntact) {
  ConsoleRun played = Play("e4\nmn 10\nd4\nundo\n");
  ASSERT_TRUE(played.well_formed) << played.game_file;
  ASSERT_GE(played.records.size(), 4u) << played.run.output;
  EXPECT_EQ(played.records[0], "e4");
  EXPECT_EQ(played.records[2], "d4");
  EXPECT_TRUE(Contains(played.run.output, "move number set to 10\n")) << played.run.output;
  // After d4 and the reply white is at move 11; "undo" gives black at 10.
  size_t eleven = played.run.output.find("White(11): ");
  ASSERT_NE(eleven, std::string::npos) << played.run.output;
  EXPECT_NE(played.run.output.find("Black(10): ", eleven), std::string::npos) << played.run.output;
  // After "flip" the record starts again: white's pass, then black's move.
  ConsoleRun flipped = Play("e4\nflip\nd5\n");
  ASSERT_TRUE(flipped.well_formed) << flipped.game_file;
  ASSERT_GE(flipped.records.size(), 2u);
  EXPECT_EQ(flipped.records[0], "pass");
  EXPECT_EQ(flipped.records[1], "d5");
}

// Once the program has announced a result it makes no move until a new
// game or position: after its resignation, after a draw agreed at the
// console, after the opponent's resignation.
TEST(GameRecord, NoMoveAfterAnAnnouncedResult) {
  struct Case {
    const char* name;
    std::string script;
    const char* result;
    size_t records;  // the game file's words: the opponent's moves and the program's before the result
  };
  const std::string kHopeless = "sd 3\nsetboard 8/8/7k/8/8/8/PPP5/K2QQ3 w - -\na3\na4\nb3\nb4\nc3\n";
  const Case cases[] = {
      // The fifth hopeless search resigns; "go" then plays nothing.
      {"resigned", kHopeless + "go\n", "1-0 {Black resigns}\n", 5 + 4},
      {"draw agreed", "setboard 7k/8/8/8/2Q5/1Q6/Q7/4K3 w - -\ndraw\nKd2\n", "1/2-1/2 {Draw agreed}\n", 1},
      // The opponent resigns.
      {"opponent resigned", "e4\nresign\nd4\ngo\n", "result 0-1\n", 3},
  };
  for (const Case& c : cases) {
    ConsoleRun played = Play(c.script);
    EXPECT_EQ(played.run.exit_status, 0) << c.name;
    size_t result = played.run.output.find(c.result);
    ASSERT_NE(result, std::string::npos) << c.name << "\n" << played.run.output;
    EXPECT_EQ(played.run.output.find("\nmove ", result), std::string::npos) << c.name << "\n"
                                                                            << played.run.output;
    EXPECT_EQ(played.records.size(), c.records) << c.name << "\n" << played.run.output;
  }
  // Under an interface the agreed draw is only announced: the program plays
  // its move, and the interface ends the game when it will.
  ConsoleRun xboard = Play("xboard\nsetboard 7k/8/8/8/2Q5/1Q6/Q7/4K3 w - -\ndraw\nKd2\n");
  size_t agreed = xboard.run.output.find("1/2-1/2 {Draw agreed}\n");
  ASSERT_NE(agreed, std::string::npos) << xboard.run.output;
  EXPECT_NE(xboard.run.output.find("\nmove K", agreed), std::string::npos) << xboard.run.output;
  EXPECT_EQ(xboard.records.size(), 2u) << xboard.run.output;
  // A new game or position lifts it: the program answers e4, and white is
  // to move at move 2.
  for (const char* restart : {"new\n", "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n"}) {
    ConsoleRun played =
        Play("setboard 7k/8/8/8/2Q5/1Q6/Q7/4K3 w - -\ndraw\nKd2\n" + std::string(restart) + "e4\n");
    size_t result = played.run.output.find("1/2-1/2 {Draw agreed}\n");
    ASSERT_NE(result, std::string::npos) << restart << played.run.output;
    EXPECT_NE(played.run.output.find("White(2): ", result), std::string::npos)
        << restart << played.run.output;
  }
}

// "go" in a finished game is answered, and a take-back, a position or a
// new game opens it again, also when there is nothing to take back: the
// program, lost with a bare king, agreed a draw before its first move.
TEST(GameRecord, GoInAFinishedGameIsAnsweredAndATakeBackOpensIt) {
  const std::string kAgreed = "setboard 3qk3/8/8/8/8/8/8/4K3 w - - 0 1\ndraw\ngo\n";
  const char* const kOver = "the game is over: no move until a new game or position.\n";
  ConsoleRun refused = Play(kAgreed + "go\n");
  ASSERT_NE(refused.run.output.find("1/2-1/2 {Draw agreed}\n"), std::string::npos) << refused.run.output;
  EXPECT_NE(refused.run.output.find(kOver), std::string::npos) << refused.run.output;
  EXPECT_TRUE(refused.records.empty()) << refused.run.output;
  for (const char* reopen : {"undo\n", "remove\n", "setboard 3qk3/8/8/8/8/8/8/4K3 w - - 0 1\n", "new\n"}) {
    ConsoleRun played = Play(kAgreed + reopen + "go\n");
    EXPECT_NE(played.run.output.find("1/2-1/2 {Draw agreed}\n"), std::string::npos)
        << reopen << played.run.output;
    EXPECT_EQ(played.run.output.find(kOver), std::string::npos) << reopen << played.run.output;
    ASSERT_EQ(played.records.size(), 1u) << reopen << played.run.output;
    if (reopen[0] != 'n') {
      EXPECT_EQ(played.records[0][0], 'K') << reopen << played.run.output;
    }
  }
}

// The saved game carries the result of the game as it stands: a mate, a
// stalemate by either side, an agreed draw and a read game's Result tag
// end it; a take-back, a new position or a move played on opens it again
// ("*" until it ends again); "resign" after the end changes nothing. Each
// saved game reads back in pgn-extract without a complaint, which also
// checks the result against a mate or stalemate on the board.
TEST(GameRecord, SavedGameCarriesTheResultOfTheGameAsItStands) {
  struct Case {
    const char* name;
    std::string script;
    const char* movetext;          // a pattern for the saved movetext and result
    const char* absent = nullptr;  // a line the program must not print
  };
  const std::string kMate = "setboard 6k1/5ppp/8/8/8/8/8/R3K3 w - - 0 1\nRa8\n";
  const std::string kDraw = "setboard 7k/8/8/8/2Q5/1Q6/Q7/4K3 w - -\ndraw\nKd2\n";
  const std::string kStalemate = "setboard 7k/8/6K1/5Q2/8/8/8/8 w - - 0 1\nQf7\n";
  const Case cases[] = {
      {"mate", kMate, R"(1\. Ra8# 1-0)"},
      {"mate, undo, another move", kMate + "undo\nRa7\n", R"(1\. Ra7 \S+ \*)"},
      {"mate, then a new position", kMate + "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\ne3\n",
       R"(1\. e3 \S+ \*)"},
      {"mate, then resign", kMate + "resign\n", R"(1\. Ra8# 1-0)", "result 0-1\n"},
      {"draw agreed", kDraw, R"(1\. Kd2 1/2-1/2)"},
      {"draw agreed, undo, another move", kDraw + "undo\nKe2\n", R"(1\. Ke2 \S+ \*)"},
      {"draw agreed, then resign", kDraw + "resign\n", R"(1\. Kd2 1/2-1/2)", "result 0-1\n"},
      {"draw agreed, then edit", kDraw + "edit\n.\n", R"(\*)"},
      {"draw agreed, then flip", kDraw + "flip\n", R"(\*)"},
      {"finished game read", "read mated.pgn\n", R"(1\. f3 e5 2\. g4 Qh4# 0-1)"},
      {"finished game read, undo", "read mated.pgn\nundo\n", R"(1\. f3 e5 2\. g4 \*)"},
      {"resigned game read", "read resigned.pgn\n", R"(1\. e4 e5 2\. Nf3 Nc6 1-0)"},
      {"resigned game read, a move played on", "read resigned.pgn\nBb5\n",
       R"(1\. e4 e5 2\. Nf3 Nc6 3\. Bb5 \S+ \*)"},
      {"resigned game read, the program plays on", "read resigned.pgn\ngo\n",
       R"(1\. e4 e5 2\. Nf3 Nc6 3\. \S+ \*)"},
      {"resigned game read, then resign", "read resigned.pgn\nresign\n", R"(1\. e4 e5 2\. Nf3 Nc6 1-0)",
       "result 1-0\n"},
      {"stalemate by white", kStalemate, R"(1\. Qf7 1/2-1/2)"},
      {"stalemate by black", "setboard 7K/8/6k1/5q2/8/8/8/8 b - - 0 1\nQf7\n", R"(1\.\.\. Qf7 1/2-1/2)"},
      {"stalemate, undo, another move", kStalemate + "undo\nQd7\n", R"(1\. Qd7 \S+ \*)"},
      {"the program stalemates as white", "setboard k7/p1n5/Kp6/1P6/8/8/8/2Q5 w - - 0 1\ngo\n",
       R"(1\. Qxc7 1/2-1/2)"},
      // Under an interface a claim ends the game with its result line.
      {"insufficient material claimed under xboard", "xboard\nsetboard 4k3/8/8/8/8/8/4p3/3KN3 w - -\nKxe2\n",
       R"(1\. Kxe2 1/2-1/2)"},
      {"repetition claimed under xboard",
       "xboard\nsetboard 7k/8/6PP/8/8/8/8/K4R2 w - -\nKb1\nKa1\nKb1\nKa1\nKb1\n", R"(1\. Kb1 .* 1/2-1/2)"},
      {"the program stalemates as black", "setboard 2q5/8/8/8/1p6/kP6/P1N5/K7 b - - 0 1\ngo\n",
       R"(1\.\.\. Qxc2 1/2-1/2)"},
  };
  const std::string kTags =
      "[Event \"e\"]\n[Site \"s\"]\n[Date \"2026.01.01\"]\n[Round \"1\"]\n[White \"w\"]\n"
      "[Black \"b\"]\n";
  for (const Case& c : cases) {
    const std::string dir = MakeTemporaryDirectory();
    WriteFileText(dir + "/mated.pgn", kTags + "[Result \"0-1\"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n");
    WriteFileText(dir + "/resigned.pgn", kTags + "[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n");
    ProgramOptions options;
    options.working_directory = dir;
    options.environment = {{"ZABREL_LOG_PATH", dir}};
    ProgramRun run = RunZabrel("ponder off\nsd 2\n" + c.script + "savegame saved.pgn\nquit\n", options);
    EXPECT_EQ(run.exit_status, 0) << c.name;
    const std::string saved = ReadFileText(dir + "/saved.pgn");
    const size_t blank = saved.find("\n\n");
    ASSERT_NE(blank, std::string::npos) << c.name << "\n" << saved << run.output;
    std::string movetext = saved.substr(blank + 2);
    for (char& ch : movetext)
      if (ch == '\n') ch = ' ';
    while (!movetext.empty() && movetext.back() == ' ') movetext.pop_back();
    EXPECT_TRUE(std::regex_match(movetext, std::regex(c.movetext))) << c.name << "\n" << saved << run.output;
    const std::string result = movetext.substr(movetext.rfind(' ') + 1);
    EXPECT_TRUE(Contains(saved, "[Result \"" + result + "\"]\n")) << c.name << "\n" << saved;
    EXPECT_EQ(PeerComplaints(dir + "/saved.pgn"), "") << c.name << "\n" << saved;
    if (c.absent) {
      EXPECT_FALSE(Contains(run.output, c.absent)) << c.name << "\n" << run.output;
    }
  }
}

}  // namespace
