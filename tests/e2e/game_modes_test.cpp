// Analyze and edit modes, and a whole game of the program against itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"

namespace {

bool Contains(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

struct Played {
  ProgramRun run;
  std::string directory;
  std::string game_file;
};

Played Play(const std::string& script, int timeout = 120) {
  Played played;
  played.directory = MakeTemporaryDirectory();
  ProgramOptions options;
  options.working_directory = played.directory;
  options.environment = {{"ZABREL_LOG_PATH", played.directory}};
  options.timeout_seconds = timeout;
  played.run = RunZabrel(script, options);
  played.game_file = ReadFileText(played.directory + "/game.001");
  return played;
}

std::vector<std::string> Words(const std::string& game_file) {
  std::vector<std::string> words;
  for (size_t at = 0; at + 10 <= game_file.size(); at += 10) {
    std::string record = game_file.substr(at, 9);
    words.push_back(record.substr(record.find_first_not_of(' ')));
  }
  return words;
}

TEST(AnalyzeMode, MovesBackAndExitAtTheConsole) {
  // Piped console input is not read during a search, so each analysis
  // search ends at its depth limit.
  Played p = Play("ponder off\nsd 3\nanalyze\ne4\ne5\nNf3\nback\nback 1\nbogus-move\nexit\nd5\nquit\n");
  ASSERT_FALSE(p.run.timed_out);
  EXPECT_EQ(p.run.exit_status, 0);
  const std::string& out = p.run.output;
  EXPECT_TRUE(Contains(out, "Analyze Mode: type \"exit\" to terminate.\n")) << out;
  EXPECT_TRUE(Contains(out, "illegal move: bogus-move\n")) << out;
  EXPECT_TRUE(Contains(out, "analyze complete.\n")) << out;
  // Two half-moves were taken back: black to move after 1.e4, and the
  // move played then overwrites e5 in the game file.
  std::vector<std::string> words = Words(p.game_file);
  ASSERT_GE(words.size(), 3u) << p.game_file;
  EXPECT_EQ(words[0], "e4");
  EXPECT_EQ(words[1], "d5");
  EXPECT_FALSE(Contains(out, "Illegal move")) << out;
}

TEST(AnalyzeMode, InterfaceStatusAndExit) {
  Played p = Play("xboard\nanalyze\ne4\n.\nexit\nquit\n");
  ASSERT_FALSE(p.run.timed_out);
  EXPECT_EQ(p.run.exit_status, 0);
  EXPECT_TRUE(Contains(p.run.output, "stat01: ")) << p.run.output;
  EXPECT_EQ(Words(p.game_file).at(0), "e4");
}

TEST(AnalyzeMode, EndOfInputDuringAnalysisEndsCleanly) {
  Played p = Play("xboard\nanalyze\n", 60);
  EXPECT_FALSE(p.run.timed_out);
  EXPECT_EQ(p.run.exit_status, 0);
}

TEST(EditMode, CastlingInferredFromTheEditedBoard) {
  Played p = Play("ponder off\nsd 2\nedit\n#\nKe1\nRh1\nPa2\nc\nKe8\nPh7\n.\nO-O\nquit\n");
  EXPECT_EQ(p.run.exit_status, 0);
  EXPECT_FALSE(Contains(p.run.output, "Illegal move")) << p.run.output;
  EXPECT_EQ(Words(p.game_file).at(0), "O-O");
}

// An edit that ends in an impossible position keeps the game as it was:
// its position and its record go on.
TEST(EditMode, RefusedPositionKeepsTheGameAndEndOfInput) {
  Played refused = Play(
      "ponder off\nsd 2\nsetboard 4k3/8/8/8/8/8/4P3/4K3 b - -\nKd7\nedit\n#\nKe1\n.\nperft 1\n"
      "undo\nperft 1\nquit\n");
  EXPECT_TRUE(Contains(refused.run.output, "Illegal position, the previous position is kept\n"))
      << refused.run.output;
  EXPECT_FALSE(Contains(refused.run.output, "using normal initial")) << refused.run.output;
  // After Kd7 and the program's reply the black king on d7 has 8 moves,
  // not the 20 of the initial position; "undo" replays the record to white
  // to move after Kd7 (king and pawn: 6 moves).
  std::vector<std::string> words = Words(refused.game_file);
  ASSERT_GE(words.size(), 3u) << refused.run.output;
  EXPECT_EQ(words[0], "pass");
  EXPECT_EQ(words[1], "Kd7");
  size_t eight = refused.run.output.find("total moves=8 ");
  ASSERT_NE(eight, std::string::npos) << refused.run.output;
  EXPECT_NE(refused.run.output.find("total moves=6 ", eight), std::string::npos) << refused.run.output;
  Played ended = Play("edit\nxe2\n");
  EXPECT_FALSE(ended.run.timed_out);
  EXPECT_EQ(ended.run.exit_status, 0);
}

// The program against itself for 150 half-moves or until it finds no move;
// the game file must replay legally move by move.
TEST(SelfPlay, WholeGameReplaysLegally) {
  std::string script = "ponder off\nsd 6\n";
  for (int i = 0; i < 150; i++) script += "go\n";
  script += "quit\n";
  Played game = Play(script, 600);
  ASSERT_FALSE(game.run.timed_out);
  ASSERT_EQ(game.run.exit_status, 0);
  std::vector<std::string> moves = Words(game.game_file);
  ASSERT_GE(moves.size(), 10u) << game.run.output;
  ASSERT_LE(moves.size(), 150u);
  if (moves.size() < 150) {
    bool finished = Contains(game.run.output, "mates}") || Contains(game.run.output, "stalemate");
    EXPECT_TRUE(finished) << game.run.output;
  }
  // Replay in analyze mode, which makes every move it is given and reports
  // any it cannot.
  std::string replay = "ponder off\nsd 1\nanalyze\n";
  for (const std::string& move : moves) replay += move + "\n";
  replay += "exit\nquit\n";
  Played again = Play(replay, 300);
  EXPECT_EQ(again.run.exit_status, 0);
  EXPECT_FALSE(Contains(again.run.output, "illegal move")) << again.run.output;
  EXPECT_EQ(again.game_file, game.game_file);
}

}  // namespace
