// Zabrel plays whole games under xboard in match mode: against itself and
// against Fairy-Max, at the time controls interfaces send. A match passes
// when xboard ends it by itself, its debug file shows no illegal move,
// false claim, time forfeit, dead engine or stray output from Zabrel, and
// the saved game file holds every game finished and legal.
#include "xboard_match.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

std::string MakeDirectory(const std::string& parent, const std::string& name) {
  std::string path = parent + "/" + name;
  mkdir(path.c_str(), 0755);
  return path;
}

enum class Opponent { kZabrel, kFairyMax };

struct MatchCase {
  Opponent opponent;
  int games;
  std::vector<std::string> time_control;
  int timeout_seconds;
  std::string start_fen = "";  // empty: the initial position
  std::vector<std::string> extra_options = {};
  std::string sent_to_first = "";  // a command xboard must have sent to Zabrel
  std::string in_first_log = "";   // a line Zabrel's log must hold
  bool with_book = false;          // a book from real games in Zabrel's directory
};

// Builds the book of the first 16 plies of Capablanca's games in the
// directory; the build's own log and game files make way for the match's.
void BuildBookIn(const std::string& directory) {
  const std::string build = "cd '" + directory + "' && '" + ZABREL_BINARY + "' 'book create " +
                            ZABREL_TESTDATA + "/pgn/capablanca.pgn 16' quit > build.txt";
  ASSERT_EQ(system(build.c_str()), 0);
  system(("cd '" + directory + "' && rm -f log.* game.*").c_str());
}

void PlayAndCheck(const MatchCase& match) {
  char pattern[] = "/tmp/zabrel-xboard-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string root = pattern;

  MatchSetup setup;
  setup.directory = root;
  setup.games = match.games;
  setup.time_control = match.time_control;
  setup.timeout_seconds = match.timeout_seconds;
  setup.extra_options = match.extra_options;
  setup.first = {ZABREL_BINARY, MakeDirectory(root, "first"), true};
  if (match.opponent == Opponent::kZabrel) {
    setup.second = {ZABREL_BINARY, MakeDirectory(root, "second"), true};
  } else {
    setup.second = {std::string(XBOARD_TEST_DIR) + "/fairymax-peer.sh", MakeDirectory(root, "second"), false};
  }

  if (!match.start_fen.empty()) {
    std::string file = root + "/start.fen";
    FILE* out = fopen(file.c_str(), "w");
    ASSERT_NE(out, nullptr);
    fprintf(out, "%s\n", match.start_fen.c_str());
    fclose(out);
    setup.extra_options.push_back("-loadPositionFile");
    setup.extra_options.push_back(file);
  }
  if (match.with_book) {
    BuildBookIn(setup.first.directory);
    if (match.opponent == Opponent::kZabrel) BuildBookIn(setup.second.directory);
  }
  MatchRecord record = RunXboardMatch(setup);
  SCOPED_TRACE("match files in " + root);
  ASSERT_FALSE(record.debug_text.empty()) << "xboard wrote no debug file:\n" << record.xboard_output;
  EXPECT_FALSE(record.timed_out) << "the match did not end within " << match.timeout_seconds << " seconds";
  EXPECT_EQ(record.exit_status, 0) << record.xboard_output;
  bool second_checked = match.opponent == Opponent::kZabrel;
  EXPECT_EQ(JoinFaults(DebugLogFaults(record.debug_text, true, second_checked)), "");
  EXPECT_EQ(JoinFaults(PgnFaults(record.pgn_text, match.games)), "") << record.pgn_text;
  EXPECT_EQ(PgnReplayFaults(record.pgn_path, match.games), "");
  if (!match.sent_to_first.empty()) {
    EXPECT_NE(record.debug_text.find(">first : " + match.sent_to_first + "\n"), std::string::npos)
        << match.sent_to_first;
  }
  if (!match.in_first_log.empty()) {
    std::ifstream log(setup.first.directory + "/log.001");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find(match.in_first_log), std::string::npos) << match.in_first_log;
  }
}

TEST(XboardMatch, SelfPlay) { PlayAndCheck({Opponent::kZabrel, 2, {"-tc", "0:10", "-inc", "0.1"}, 170}); }

TEST(XboardMatch, AgainstFairyMax) {
  PlayAndCheck({Opponent::kFairyMax, 2, {"-tc", "0:10", "-inc", "0.1"}, 170});
}

// xboard sends "cores 4": Zabrel searches with four threads.
TEST(XboardMatch, FourCoresAgainstFairyMax) {
  PlayAndCheck(
      {Opponent::kFairyMax, 1, {"-tc", "0:10", "-inc", "0.1"}, 170, "", {"-smpCores", "4"}, "cores 4"});
}

// Both engines ponder (xboard sends "hard"); Zabrel's log shows the
// opponent's moves it predicted.
TEST(XboardMatch, PonderingAgainstFairyMax) {
  PlayAndCheck({Opponent::kFairyMax,
                1,
                {"-tc", "0:10", "-inc", "0.1"},
                170,
                "",
                {"-ponderNextMove", "true"},
                "hard",
                "predicted move made.\n"});
}

// All at once, as a user sets up a serious game: a book, four threads and
// pondering on both sides.
TEST(XboardMatch, BookFourCoresPonderingAgainstFairyMax) {
  PlayAndCheck({Opponent::kFairyMax,
                2,
                {"-tc", "0:10", "-inc", "0.1"},
                170,
                "",
                {"-smpCores", "4", "-ponderNextMove", "true"},
                "cores 4",
                "predicted move made.\n",
                true});
}

// Two programs of eight threads each, both pondering, from their books.
TEST(XboardMatch, SelfPlayEightCoresPondering) {
  PlayAndCheck({Opponent::kZabrel,
                2,
                {"-tc", "0:10", "-inc", "0.1"},
                170,
                "",
                {"-smpCores", "8", "-ponderNextMove", "true"},
                "cores 8",
                "",
                true});
}

// With a book built from real games in its book directory, Zabrel's first
// moves come from the book (its log shows each book choice) and every move
// of the games is legal.
TEST(XboardMatch, FromTheBook) {
  char pattern[] = "/tmp/zabrel-xboard-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string root = pattern;
  MatchSetup setup;
  setup.directory = root;
  setup.games = 2;
  setup.time_control = {"-tc", "0:10", "-inc", "0.1"};
  setup.timeout_seconds = 170;
  setup.first = {ZABREL_BINARY, MakeDirectory(root, "first"), true};
  setup.second = {std::string(XBOARD_TEST_DIR) + "/fairymax-peer.sh", MakeDirectory(root, "second"), false};
  const std::string build = "cd '" + setup.first.directory + "' && '" + ZABREL_BINARY + "' 'book create " +
                            ZABREL_TESTDATA + "/pgn/capablanca.pgn 16' quit > build.txt";
  ASSERT_EQ(system(build.c_str()), 0);
  // The build's own log and game files make way for the match's.
  system(("cd '" + setup.first.directory + "' && rm -f log.* game.*").c_str());

  MatchRecord record = RunXboardMatch(setup);
  SCOPED_TRACE("match files in " + root);
  ASSERT_FALSE(record.debug_text.empty()) << record.xboard_output;
  EXPECT_FALSE(record.timed_out);
  EXPECT_EQ(JoinFaults(DebugLogFaults(record.debug_text, true, false)), "");
  EXPECT_EQ(JoinFaults(PgnFaults(record.pgn_text, 2)), "") << record.pgn_text;
  EXPECT_EQ(PgnReplayFaults(record.pgn_path, 2), "");
  // Game 1, with Zabrel as white: its log shows the book's choice
  // ("book   0.0s") before the first search of the game. (As black in game
  // 2 it depends on Fairy-Max's first move whether the book knows it.)
  std::ifstream in(setup.first.directory + "/log.001");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t book = text.find("               book   0.0s");
  ASSERT_NE(book, std::string::npos) << text.substr(0, 2000);
  EXPECT_LT(book, text.find("depth   time  score"));
}

// A position file whose castling field the board does not back (white has
// castled, yet "Q" is given): xboard sends it as it stands, and the games
// are played from it to their end.
TEST(XboardMatch, FromAPositionWithUnbackedCastling) {
  PlayAndCheck({Opponent::kFairyMax,
                2,
                {"-tc", "0:06", "-inc", "0.1"},
                170,
                "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/1R3RK1 w Qkq - 0 1"});
}

// xboard's -searchTime sends "st 1": the program keeps a margin for the
// interface, as its logged limits show, and never loses on time. Games are
// drawn by adjudication after 20 moves to keep the match short.
TEST(XboardMatch, SearchTime1SecondAgainstFairyMax) {
  PlayAndCheck({Opponent::kFairyMax,
                2,
                {"-searchTime", "0:01"},
                200,
                "",
                {"-adjudicateDrawMoves", "20"},
                "st 1",
                "time limit 0.90 (+0.00) (0.90)"});
}

// The score comments of one side's moves in a game file ("+5.21/12 0.4s"),
// in order; the game starts with white to move.
std::vector<std::string> ScoreCommentsOf(const std::string& pgn_text, bool white) {
  std::vector<std::string> comments;
  bool white_next = true, last_move_white = true, after_move = false;
  std::istringstream lines(pgn_text);
  std::string movetext;
  for (std::string line; std::getline(lines, line);)
    if (line.empty() || line[0] != '[') movetext += line + " ";
  for (size_t i = 0; i < movetext.size();) {
    if (movetext[i] == '{') {
      const size_t end = movetext.find('}', i);
      const std::string comment =
          movetext.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
      const bool score = comment.size() > 1 && (comment[0] == '+' || comment[0] == '-') &&
                         comment.find('/') != std::string::npos;
      if (after_move && score && last_move_white == white) comments.push_back(comment);
      i = end == std::string::npos ? movetext.size() : end + 1;
      continue;
    }
    if (isspace(static_cast<unsigned char>(movetext[i]))) {
      i++;
      continue;
    }
    size_t end = i;
    while (end < movetext.size() && !isspace(static_cast<unsigned char>(movetext[end])) &&
           movetext[end] != '{')
      end++;
    const std::string token = movetext.substr(i, end - i);
    i = end;
    if (token.size() >= 3 && token.compare(token.size() - 3, 3, "...") == 0) {
      white_next = false;
    } else if (isdigit(static_cast<unsigned char>(token[0])) && token.back() == '.') {
      white_next = true;
    } else if (token != "1-0" && token != "0-1" && token != "1/2-1/2" && token != "*" && token[0] != '$') {
      last_move_white = white_next;
      white_next = !white_next;
      after_move = true;
    }
  }
  return comments;
}

TEST(XboardChecks, ScoreCommentsAreTakenFromTheRightSide) {
  const std::string pgn =
      "[Event \"x\"]\n\n1. e4 {+0.31/9 0.5s} e5 {-0.12/8 0.4s} 2. Nf3 {book} Nc6 {+0.05/9 0.3s}\n"
      "3. Bb5 {+0.40/10 1.0s} 1-0\n";
  EXPECT_EQ(ScoreCommentsOf(pgn, false), (std::vector<std::string>{"-0.12/8 0.4s", "+0.05/9 0.3s"}));
  EXPECT_EQ(ScoreCommentsOf(pgn, true), (std::vector<std::string>{"+0.31/9 0.5s", "+0.40/10 1.0s"}));
}

// Zabrel plays black, far ahead, against Fairy-Max, and xboard may end the
// game by the scores (-adjudicateLossThreshold). xboard reads a score from
// the engine's side: Zabrel's scores, saved in the game file, are positive,
// and the game is black's.
TEST(XboardMatch, ScoresAsBlackHaveTheEnginesSign) {
  char pattern[] = "/tmp/zabrel-xboard-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string root = pattern;
  MatchSetup setup;
  setup.directory = root;
  setup.games = 1;
  setup.time_control = {"-tc", "0:10", "-inc", "0.1"};
  setup.timeout_seconds = 170;
  setup.first = {std::string(XBOARD_TEST_DIR) + "/fairymax-peer.sh", MakeDirectory(root, "first"), false};
  setup.second = {ZABREL_BINARY, MakeDirectory(root, "second"), true};
  const std::string file = root + "/start.fen";
  FILE* out = fopen(file.c_str(), "w");
  ASSERT_NE(out, nullptr);
  fprintf(out, "r2qk2r/pppppppp/8/8/8/8/3P4/4K3 w kq - 0 1\n");
  fclose(out);
  setup.extra_options = {"-loadPositionFile", file, "-adjudicateLossThreshold", "-700"};
  MatchRecord record = RunXboardMatch(setup);
  SCOPED_TRACE("match files in " + root);
  ASSERT_FALSE(record.debug_text.empty()) << record.xboard_output;
  EXPECT_FALSE(record.timed_out);
  EXPECT_EQ(JoinFaults(DebugLogFaults(record.debug_text, false, true)), "");
  EXPECT_EQ(JoinFaults(PgnFaults(record.pgn_text, 1)), "") << record.pgn_text;
  EXPECT_NE(record.pgn_text.find("[Result \"0-1\"]"), std::string::npos) << record.pgn_text;
  const std::vector<std::string> scores = ScoreCommentsOf(record.pgn_text, false);
  EXPECT_GE(scores.size(), 3u) << record.pgn_text;
  for (const std::string& score : scores) EXPECT_EQ(score[0], '+') << score << "\n" << record.pgn_text;
}

// A match against Fairy-Max under a clock that runs low: the program must
// never lose on time; Fairy-Max may, and its forfeits only end games.
// Every other fault counts as in the other matches.
void PlayNearTheFlag(int games, const std::vector<std::string>& time_control,
                     const std::vector<std::string>& extra_options, int timeout_seconds) {
  char pattern[] = "/tmp/zabrel-xboard-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string root = pattern;
  MatchSetup setup;
  setup.directory = root;
  setup.games = games;
  setup.time_control = time_control;
  setup.extra_options = extra_options;
  setup.timeout_seconds = timeout_seconds;
  setup.first = {ZABREL_BINARY, MakeDirectory(root, "first"), true};
  setup.second = {std::string(XBOARD_TEST_DIR) + "/fairymax-peer.sh", MakeDirectory(root, "second"), false};
  MatchRecord record = RunXboardMatch(setup);
  SCOPED_TRACE("match files in " + root);
  ASSERT_FALSE(record.debug_text.empty()) << "xboard wrote no debug file:\n" << record.xboard_output;
  EXPECT_FALSE(record.timed_out);
  EXPECT_EQ(record.exit_status, 0) << record.xboard_output;
  std::vector<std::string> faults;
  for (const std::string& fault : DebugLogFaults(record.debug_text, true, false))
    if (!IsTimeForfeitFault(fault)) faults.push_back(fault);
  EXPECT_EQ(JoinFaults(faults), "");
  const int forfeits = TimeForfeitsOf(record.pgn_text, "Zabrel");
  std::printf("time forfeits in %d games: Zabrel %d, Fairy-Max %d\n", games, forfeits,
              TimeForfeitsOf(record.pgn_text, "Fairy-Max"));
  EXPECT_EQ(forfeits, 0) << record.pgn_text;
  std::vector<std::string> game_faults;
  for (const std::string& fault : PgnFaults(record.pgn_text, games))
    if (!IsTimeForfeitFault(fault)) game_faults.push_back(fault);
  EXPECT_EQ(JoinFaults(game_faults), "") << record.pgn_text;
  EXPECT_EQ(PgnReplayFaults(record.pgn_path, games), "");
}

// Five seconds for the whole game, with xboard's move animation on (its
// default): xboard reads a move only after it has shown the one before,
// so it charges each quick move for more than the engine thought. The
// program learns the difference from the clocks xboard sends. xboard
// calls the flag (-autoCallFlag; without it a clock that has run out only
// stands at 0.01).
TEST(XboardMatch, SuddenDeath5SecondsAnimated) {
  PlayNearTheFlag(4, {"-tc", "0:05", "-inc", "0"}, {"-autoCallFlag", "true"}, 170);
}

// xboard sends "level 40 5 0".
TEST(LongXboardMatch, Level40Moves5Minutes) {
  PlayAndCheck({Opponent::kFairyMax, 1, {"-mps", "40", "-tc", "5"}, 1500});
}

// xboard sends "level 0 2 12".
TEST(LongXboardMatch, SuddenDeath2MinutesIncrement12) {
  PlayAndCheck({Opponent::kFairyMax, 1, {"-tc", "2", "-inc", "12"}, 3000});
}

// Near the flag all game long: 3 seconds and 0.03 seconds a move, with
// xboard calling the flag.
TEST(LongXboardMatch, NearTheFlag3SecondsIncrement003) {
  PlayNearTheFlag(30, {"-tc", "0:03", "-inc", "0.03"}, {"-autoCallFlag", "true"}, 1800);
}

TEST(LongXboardMatch, FixedTime2Seconds) { PlayAndCheck({Opponent::kZabrel, 1, {"-st", "0:02"}, 1500}); }

}  // namespace
