// The game record kept consistent with the board through the commands that
// rewrite it ("force <move>", "undo", "mn", "flip", "flop"), and the end of
// a game: once the program has resigned or agreed a draw at the console it
// makes no more moves; under an interface an agreed draw waits for the
// interface to end the game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"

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

}  // namespace
