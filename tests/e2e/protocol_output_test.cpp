// What the program tells an interface or a user about its search and about
// the lines it receives: xboard thinking lines with mate scores, answers to
// unknown commands, hints and rejected features, the echo of lines typed
// during an analysis, the progress line, and an unusable log directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"
#include "xboard_session.h"

namespace {

// The score of every xboard thinking line since `mark`.
std::vector<int> ThinkingScores(const XboardSession& session, size_t mark) {
  static const std::regex thinking(R"(^\s*\d+\s+(-?\d+)\s+\d+\s+\d+\s)");
  std::vector<int> scores;
  for (const std::string& line : session.LinesSince(mark)) {
    std::smatch parts;
    if (std::regex_search(line, parts, thinking)) scores.push_back(std::atoi(parts[1].str().c_str()));
  }
  return scores;
}

// Back-rank mates in one, for white and for black. The score is from the
// side to move at the root, as xboard reads it: both are mates in one.
TEST(ProtocolOutput, XboardMateScoresCountMoves) {
  struct Case {
    const char* fen;
    int expected;
  };
  const Case cases[] = {
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 100001},
      {"r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", 100001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    XboardSession session;
    Handshake(session);
    session.Send("post");
    session.Send("force");
    session.Send(std::string("setboard ") + c.fen);
    session.Send("sd 5");
    size_t mark = session.Mark();
    session.Send("go");
    ASSERT_NE(session.Await("^move \\S+$", 30000), "") << session.Transcript();
    std::vector<int> scores = ThinkingScores(session, mark);
    ASSERT_FALSE(scores.empty()) << session.Transcript();
    EXPECT_EQ(scores.back(), c.expected) << session.Transcript();
    for (int score : scores) EXPECT_FALSE(std::abs(score) > 30000 && std::abs(score) < 99000) << score;
    EXPECT_EQ(session.Quit(), 0);
  }
}

// Under xboard a word the program does not know is an unknown command, not
// an illegal move (which would tell the interface its last move was
// refused); the game goes on untouched. At the console the texts stay.
TEST(ProtocolOutput, UnknownCommandsUnderXboard) {
  const char* const lines[] = {
      "ics -",  "pause",    "exclude a2a3", "include all",  "setscore 10 5",      "lift e2",
      "put e4", "hover e4", "nps 1000",     "option Foo=1", "egtpath syzygy /tmp"};
  XboardSession session;
  Handshake(session);
  session.Send("new");
  session.Send("force");
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    std::string word = std::string(line).substr(0, std::string(line).find(' '));
    session.Send(line);
    EXPECT_NE(session.Await("^Error \\(unknown command\\): " + word + "$", 5000), "") << session.Transcript();
  }
  // A move-shaped word that is no legal move is still an illegal move.
  session.Send("e2e5");
  EXPECT_NE(session.Await("^Illegal move: e2e5$", 5000), "") << session.Transcript();
  session.Send("e2e4");
  session.Send("sd 3");
  session.Send("go");
  std::string move = session.Await("^move \\S+$", 30000);
  ASSERT_NE(move, "") << session.Transcript();
  EXPECT_EQ(ReplayFaults({"e4", move.substr(5)}), "");
  size_t illegal = 0;
  for (const std::string& line : session.Lines()) illegal += line.rfind("Illegal move", 0) == 0;
  EXPECT_EQ(illegal, 1u) << session.Transcript();

  // The same words in analysis.
  session.Send("analyze");
  session.Send("exclude a2a3");
  EXPECT_NE(session.Await("^Error \\(unknown command\\): exclude$", 5000), "") << session.Transcript();
  session.Send("exit");
  EXPECT_EQ(session.Quit(), 0);

  ProgramRun console = RunZabrel("ics -\nquit\n");
  EXPECT_NE(console.output.find("Illegal move (unrecognizable): ics\n"), std::string::npos) << console.output;
  EXPECT_EQ(console.output.find("Error (unknown command)"), std::string::npos) << console.output;
}

// The first move of an xboard thinking line ("depth score time nodes text"),
// without move numbers and the fail-high mark; "" for another line.
std::string ThinkingLineMove(const std::string& line) {
  static const std::regex thinking(R"(^\s*\d+\s+-?\d+\s+\d+\s+\d+\s+(.*)$)");
  std::smatch parts;
  if (!std::regex_search(line, parts, thinking)) return "";
  std::istringstream words(parts[1].str());
  for (std::string word; words >> word;) {
    if (word == "..." || word.back() == '.') continue;
    if (word.back() == '!' || word.back() == '?') word.pop_back();
    return word;
  }
  return "";
}

// Short searches on the clock of a 40-move control in 30 s with a tenth of
// a second or less left stop inside an iteration, some after a new best
// move the noise level kept from being printed. Whenever a search sent
// thinking lines, the last one before "move X" begins with X.
TEST(ProtocolOutput, LastThinkingLineBeginsWithTheMovePlayed) {
  const std::vector<std::vector<std::string>> openings = {
      {"e2e4", "b8c6", "d2d4"},                          // 1. e4 Nc6 2. d4
      {"e2e4", "e7e5", "g1f3", "b8c6"},                  // 1. e4 e5 2. Nf3 Nc6
      {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6"},  // the two knights
      {"d2d4", "g8f6"},
      {"e2e4", "c7c5"},
  };
  XboardSession session;
  Handshake(session);
  session.Send("easy");
  session.Send("post");
  int with_lines = 0;
  for (int round = 0; round < 4; round++) {
    for (const std::vector<std::string>& moves : openings) {
      for (int centiseconds = 3; centiseconds <= 12; centiseconds++) {
        std::string opening;
        for (const std::string& move : moves) opening += move + " ";
        SCOPED_TRACE(opening + "time " + std::to_string(centiseconds));
        session.Send("new");
        session.Send("force");
        for (const std::string& move : moves) session.Send(move);
        session.Send("level 40 0:30 0");
        session.Send("time " + std::to_string(centiseconds));
        session.Send("otim 3000");
        const size_t mark = session.Mark();
        session.Send("go");
        const std::string played = session.Await("^move \\S+$", 30000);
        ASSERT_NE(played, "") << session.Transcript();
        std::string last, search_output;
        for (const std::string& line : session.LinesSince(mark)) {
          search_output += line + "\n";
          if (line == played) break;
          const std::string first = ThinkingLineMove(line);
          if (!first.empty()) last = first;
        }
        if (last.empty()) continue;
        with_lines++;
        EXPECT_EQ(last, played.substr(5)) << search_output;
      }
    }
  }
  EXPECT_GT(with_lines, 100);
  EXPECT_EQ(session.Quit(), 0);
}

// "hint" offers the reply that the program expects after its own move,
// only while that position stands.
TEST(ProtocolOutput, HintOffersTheExpectedReply) {
  XboardSession session;
  Handshake(session);
  session.Send("new");
  session.Send("sd 6");
  session.Send("e2e4");
  std::string move = session.Await("^move \\S+$", 30000);
  ASSERT_NE(move, "") << session.Transcript();
  session.Send("hint");
  std::string hint = session.Await("^Hint: \\S+$", 5000);
  ASSERT_NE(hint, "") << session.Transcript();
  EXPECT_EQ(ReplayFaults({"e4", move.substr(5), hint.substr(6)}), "");
  // After a new game there is nothing to suggest.
  session.Send("new");
  session.Send("hint");
  session.Send("ping 7");
  ASSERT_NE(session.Await("^pong 7$", 5000), "") << session.Transcript();
  EXPECT_EQ(session.Await("^Hint:", 300), "") << session.Transcript();
  EXPECT_EQ(session.Quit(), 0);
}

// A feature the interface rejects is told to the user in a form the
// interface shows.
TEST(ProtocolOutput, RejectedFeatureIsShown) {
  XboardSession session;
  Handshake(session);
  session.Send("rejected setboard");
  EXPECT_NE(session.Await("^tellusererror feature setboard rejected by xboard$", 5000), "")
      << session.Transcript();
  EXPECT_EQ(session.Quit(), 0);
}

// A line typed during an analysis is echoed with the side to move and the
// move number of the position analysed.
TEST(ProtocolOutput, AnalysisEchoShowsTheRealSideAndMove) {
  struct Case {
    const char* script;
    const char* echo;
    const char* wrong;
  };
  const Case cases[] = {
      {"setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1\nanalyze\nexit\nquit\n",
       "Black(1): exit\n", "White(0): exit"},
      {"analyze\ne4\nexit\nquit\n", "White(1): e4\n", "Black(1): e4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ProgramRun run = RunZabrel(c.script);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_NE(run.output.find(c.echo), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(c.wrong), std::string::npos) << run.output;
  }
}

// What a terminal shows for one line of output that carriage returns
// overwrite in place.
std::string ShownOnTerminal(const std::string& line) {
  std::string shown;
  size_t column = 0;
  for (char c : line) {
    if (c == '\r') {
      column = 0;
      continue;
    }
    if (column < shown.size())
      shown[column] = c;
    else
      shown += c;
    column++;
  }
  return shown;
}

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The progress line ends in a carriage return; whatever follows it wipes
// it completely, so no character of it is left on the screen.
TEST(ProtocolOutput, ProgressLineIsWipedCompletely) {
  ProgramRun run = RunZabrel("ponder off\nst 2\ne4\nquit\n");
  EXPECT_EQ(run.exit_status, 0);
  size_t progress_lines = 0, start = 0;
  while (start < run.output.size()) {
    size_t end = run.output.find('\n', start);
    if (end == std::string::npos) end = run.output.size();
    std::string line = run.output.substr(start, end - start);
    start = end + 1;
    size_t last_return = line.rfind('\r');
    if (last_return == std::string::npos) continue;
    progress_lines++;
    std::string last = line.substr(last_return + 1);
    EXPECT_EQ(TrimRight(ShownOnTerminal(line)), TrimRight(last)) << "left over on the screen";
  }
  EXPECT_GT(progress_lines, 0u) << run.output;
}

// An unusable log directory is named in the message that ends the program.
TEST(ProtocolOutput, UnusableLogPathIsNamed) {
  ProgramOptions options;
  options.environment = {{"ZABREL_LOG_PATH", "/nonexistent/zabrel-logs"}};
  ProgramRun run = RunZabrel("", options);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.output.find("ERROR, unable to open game history file /nonexistent/zabrel-logs/game.001"),
            std::string::npos)
      << run.output;
}

}  // namespace
