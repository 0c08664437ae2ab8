// Games played through standard input at the console: the program's
// answers, the game file, claims, results, resignation and draw offers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "run_program.h"

namespace {

struct GameRun {
  ProgramRun run;
  std::string directory;
  std::vector<std::string> records;  // the game file's words
  bool records_well_formed = true;
};

// Splits a game file into its 10-byte records: a word right-aligned in 9
// columns and a newline.
std::vector<std::string> ParseRecords(const std::string& text, bool* well_formed) {
  std::vector<std::string> words;
  *well_formed = text.size() % 10 == 0;
  for (size_t at = 0; at + 10 <= text.size(); at += 10) {
    std::string record = text.substr(at, 10);
    if (record[9] != '\n') *well_formed = false;
    size_t first = record.find_first_not_of(' ');
    if (first == std::string::npos || first >= 9) {
      *well_formed = false;
      words.push_back("");
      continue;
    }
    std::string word = record.substr(first, 9 - first);
    if (word.find(' ') != std::string::npos) *well_formed = false;
    words.push_back(word);
  }
  return words;
}

GameRun PlayScript(const std::string& script, std::vector<std::string> arguments = {}, int timeout = 120) {
  GameRun game;
  game.directory = MakeTemporaryDirectory();
  ProgramOptions options;
  options.working_directory = game.directory;
  options.environment = {{"ZABREL_LOG_PATH", game.directory}};
  options.arguments = std::move(arguments);
  options.timeout_seconds = timeout;
  game.run = RunZabrel(script, options);
  game.records = ParseRecords(ReadFileText(game.directory + "/game.001"), &game.records_well_formed);
  return game;
}

// The words that follow `prefix` up to the end of their lines, in order;
// with `numbered` the prefix is followed by "(<move number>): ".
std::vector<std::string> WordsAfter(const std::string& output, const std::string& prefix, bool numbered) {
  std::vector<std::string> words;
  for (size_t at = output.find(prefix); at != std::string::npos; at = output.find(prefix, at + 1)) {
    size_t word = at + prefix.size();
    if (numbered) {
      size_t close = output.find("): ", word);
      if (output.compare(word, 1, "(") != 0 || close == std::string::npos) continue;
      std::string number = output.substr(word + 1, close - word - 1);
      if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) continue;
      word = close + 3;
    }
    size_t end = output.find('\n', word);
    if (end == std::string::npos || end == word) continue;
    std::string text = output.substr(word, end - word);
    if (text.find(' ') == std::string::npos) words.push_back(text);
  }
  return words;
}

// The program's moves announced at the console, in order.
std::vector<std::string> AnnouncedMoves(const std::string& output, const char* side) {
  return WordsAfter(output, side, true);
}

bool Contains(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

TEST(GamePlay, ShortConsoleGame) {
  GameRun game = PlayScript("ponder off\nsd 4\ne4\nd4\nNc3\nquit\n");
  ASSERT_FALSE(game.run.timed_out);
  EXPECT_EQ(game.run.exit_status, 0) << game.run.output;
  EXPECT_FALSE(Contains(game.run.output, "Illegal move")) << game.run.output;
  std::vector<std::string> replies = AnnouncedMoves(game.run.output, "Black");
  ASSERT_EQ(replies.size(), 3u) << game.run.output;
  EXPECT_TRUE(game.records_well_formed);
  ASSERT_EQ(game.records.size(), 6u);
  const char* ours[] = {"e4", "d4", "Nc3"};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(game.records[2 * i], ours[i]);
    EXPECT_EQ(game.records[2 * i + 1], replies[i]);
  }
  struct stat info;
  EXPECT_EQ(stat((game.directory + "/log.001").c_str(), &info), 0);
  // The log holds the input lines with their prompts.
  EXPECT_TRUE(Contains(ReadFileText(game.directory + "/log.001"), "White(2): d4\n"));
}

TEST(GamePlay, AnIllegalMoveChangesNothing) {
  GameRun game = PlayScript("ponder off\nsd 2\ne5\nKe2\ne4\nquit\n");
  EXPECT_EQ(game.run.exit_status, 0);
  EXPECT_TRUE(Contains(game.run.output, "Illegal move")) << game.run.output;
  ASSERT_EQ(game.records.size(), 2u) << game.run.output;
  EXPECT_EQ(game.records[0], "e4");
}

TEST(GamePlay, NewGameAfterMovesGetsTheNextFiles) {
  GameRun game = PlayScript("ponder off\nsd 2\ne4\nnew\nd4\nnew\nnew\nquit\n");
  EXPECT_EQ(game.run.exit_status, 0);
  ASSERT_EQ(game.records.size(), 2u) << game.run.output;
  EXPECT_EQ(game.records[0], "e4");
  bool well_formed;
  std::vector<std::string> second = ParseRecords(ReadFileText(game.directory + "/game.002"), &well_formed);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0], "d4");
  struct stat info;
  EXPECT_EQ(stat((game.directory + "/log.002").c_str(), &info), 0);
  // The third game starts in game.003; a fourth without moves keeps it.
  EXPECT_EQ(stat((game.directory + "/game.003").c_str(), &info), 0);
  EXPECT_NE(stat((game.directory + "/game.004").c_str(), &info), 0);
}

TEST(GamePlay, EndOfInputEndsTheProgram) {
  GameRun game = PlayScript("ponder off\nsd 2\ne4\n");
  EXPECT_FALSE(game.run.timed_out);
  EXPECT_EQ(game.run.exit_status, 0);
  EXPECT_EQ(game.records.size(), 2u);
}

// Results and claims at the console and under an interface, after the
// opponent's move and after the program's own.
TEST(GamePlay, ResultsAndClaims) {
  const std::string kShuffle = "setboard 7k/8/6PP/8/8/8/8/K4R2 w - -\nKb1\nKa1\nKb1\nKa1\nKb1\n";
  struct Case {
    const char* name;
    std::string script;
    const char* expected;
  };
  const Case cases[] = {
      // The program (black) is mated by the opponent's move.
      {"mated", "setboard 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -\nRa8\n", "1-0 {White mates}\n"},
      // The program mates with its own move.
      {"mates", "setboard r5k1/5ppp/8/7N/8/8/5PPP/6K1 w - -\nNf4\n", "0-1 {Black mates}\n"},
      {"mate announced", "setboard r5k1/5ppp/8/7N/8/8/5PPP/6K1 w - -\nNf4\n", "Black(1): Ra1#\n"},
      // The opponent stalemates the program.
      {"stalemated", "setboard k7/8/8/2Q5/8/8/8/K7 w - -\nQb6\n", "stalemate\n"},
      {"stalemated xboard", "xboard\nsetboard k7/8/8/2Q5/8/8/8/K7 w - -\nQb6\n", "1/2-1/2 {stalemate}\n"},
      // Capturing the last pawn leaves a knight against a king.
      {"material", "setboard 4k3/8/8/8/8/8/4p3/3KN3 w - -\nKxe2\n",
       "I claim a draw due to insufficient material.\n"},
      {"material after my move", "setboard 4k3/8/8/8/8/8/4p3/3KN3 w - -\nKxe2\n",
       "I claim a draw due to insufficient material after my move.\n"},
      {"material xboard", "xboard\nsetboard 4k3/8/8/8/8/8/4p3/3KN3 w - -\nKxe2\n",
       "1/2-1/2 {Insufficient material}\n"},
      // The program's king has one move in every position while the
      // opponent's king shuffles: the fourth reply repeats a position a
      // third time, the opponent's fifth move repeats another.
      {"repetition after my move", kShuffle, "I claim a draw by 3-fold repetition after my move.\n"},
      {"repetition", kShuffle, "I claim a draw by 3-fold repetition.\n"},
      {"repetition xboard", "xboard\n" + kShuffle, "1/2-1/2 {Drawn by 3-fold repetition}\n"},
  };
  for (const Case& c : cases) {
    GameRun game = PlayScript("ponder off\nsd 4\n" + c.script + "quit\n");
    EXPECT_EQ(game.run.exit_status, 0) << c.name;
    EXPECT_TRUE(Contains(game.run.output, c.expected)) << c.name << "\n" << game.run.output;
  }
}

TEST(GamePlay, ProgramResignsAHopelessGameAndPlaysNoMoveAfter) {
  // Five searches far below nine pawns: the fifth ends in resignation.
  GameRun game =
      PlayScript("ponder off\nsd 3\nsetboard 8/8/7k/8/8/8/PPP5/K2QQ3 w - -\na3\na4\nb3\nb4\nc3\nquit\n");
  EXPECT_EQ(game.run.exit_status, 0);
  EXPECT_TRUE(Contains(game.run.output, "1-0 {Black resigns}\n")) << game.run.output;
  EXPECT_EQ(AnnouncedMoves(game.run.output, "Black").size(), 4u) << game.run.output;
  // Under an interface: "resign", and no move after it.
  GameRun xboard = PlayScript(
      "xboard\nponder off\nsd 3\nsetboard 8/8/7k/8/8/8/PPP5/K2QQ3 w - -\na3\na4\nb3\nb4\nc3\nquit\n");
  std::string output = xboard.run.output;
  size_t resign = output.find("resign\n");
  ASSERT_NE(resign, std::string::npos) << output;
  EXPECT_EQ(output.find("move ", resign), std::string::npos) << output;
}

TEST(GamePlay, ProgramOffersADrawWithDrawishMaterial) {
  GameRun game = PlayScript("ponder off\nsd 3\nsetboard 4k3/8/8/3b4/8/8/8/2N1K3 w - -\nNd3\nquit\n");
  EXPECT_TRUE(Contains(game.run.output, "\nI offer a draw.\n\n")) << game.run.output;
  GameRun xboard =
      PlayScript("xboard\nponder off\nsd 3\nsetboard 4k3/8/8/3b4/8/8/8/2N1K3 w - -\nNd3\nquit\n");
  EXPECT_TRUE(Contains(xboard.run.output, "offer draw\n")) << xboard.run.output;
}

TEST(GamePlay, InterfaceGetsMoveLines) {
  GameRun game = PlayScript("xboard\nponder off\nsd 3\ne4\nd4\nquit\n");
  EXPECT_EQ(game.run.exit_status, 0);
  std::vector<std::string> moves = WordsAfter(game.run.output, "move ", false);
  ASSERT_EQ(moves.size(), 2u) << game.run.output;
  ASSERT_EQ(game.records.size(), 4u);
  EXPECT_EQ(game.records[1], moves[0]);
  EXPECT_EQ(game.records[3], moves[1]);
  // No prompt once the interface has announced itself.
  EXPECT_EQ(game.run.output.find("White(", game.run.output.find("move ")), std::string::npos)
      << game.run.output;
}

}  // namespace
