// The match checks themselves: on debug and game files written the way
// xboard 4.9 writes them, they find each kind of fault and pass clean ones.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "xboard_match.h"

namespace {

// The transcript holds texts that count as faults elsewhere but not where they stand. The banner
// and the "White(1): " prompt come before the first "feature" line, and the last line has "on
// time" in it but is sent to the engine, so DebugLogFaults skips it. "protover 2" has no prefix of
// its own and is searched for fault markers like xboard's own lines.
constexpr const char* kCleanDebug =
    "Version: xboard 4.9.1 + zabrel ()\n"
    "StartChildProcess (dir=\".\") zabrel\n"
    "202 <first : \n"
    "202 <first : Zabrel v23.4 ZV (1 cpus)\n"
    "202 <first : White(1): \n"
    "203 >first : xboard\n"
    "protover 2\n"
    "204 <first : feature ping=1 setboard=1 san=1 time=1 draw=1\n"
    "204 <first : feature done=1\n"
    "205 <first : tellicsnoalias set 1 Zabrel v23.4 ZV (1 cpus)\n"
    "581 >first : time 1000\n"
    "581 >first : otim 1000\n"
    "582 >first : go\n"
    "590 <first :  5     18       3      1234 e4 e5 Nf3\n"
    "591 <first : move e4\n"
    "600 >first : ping 4\n"
    "601 <first : pong 4\n"
    "700 <second: Error (unknown command): computer\n"
    "GameEnds(28, Draw by repetition, 6)\n"
    "800 <first : 1/2-1/2 {Drawn by 3-fold repetition}\n"
    "801 >first : result 1-0 {White wins on time}\n";

// The line goes in last, when the first engine has already sent its "feature" lines and is held to
// the protocol. The clean part yields no fault, so whatever is returned comes from the added line.
// The second engine stays unchecked.
std::vector<std::string> FaultsAfterAdding(const std::string& line, bool check_first = true) {
  return DebugLogFaults(std::string(kCleanDebug) + line + "\n", check_first, false);
}

TEST(XboardChecks, CleanDebugFileHasNoFaults) {
  EXPECT_EQ(JoinFaults(DebugLogFaults(kCleanDebug, true, false)), "");
}

TEST(XboardChecks, DebugFileFaultsAreFound) {
  // The lines with a "<first :" prefix must fail as non-protocol lines, the others through a fault
  // marker. "White(1): " is the same prompt that passes in the clean log, where it precedes the
  // "feature" lines.
  const char* const faulty_lines[] = {
      "Illegal move \"e2e5\" from first machine",
      "GameEnds(25, White wins on time, 4)",
      "GameEnds(26, Black's flag fell, 4)",
      "False win claim: '1-0 {White mates}'",
      "False draw claim: '1/2-1/2 {Drawn by 3-fold repetition}'",
      "Error: first chess program (zabrel) exited unexpectedly",
      "Error writing to first chess program",
      "GameEnds(29, xboard exit, 2)",
      "GameEnds(27, Xboard: Forfeit due to invalid move: Nc3 (a1a1 via `0, `0) res=25, 4)",
      "612 <first : Illegal move: computer",
      "613 <first : White(1): ",
      "614 <first : ERROR.  feature usermove rejected by xboard",
  };
  for (const char* line : faulty_lines) {
    // Exactly one fault is expected even where two markers fit: the forfeit line contains both
    // "forfeit" and "invalid move", but FaultMarkerIn stops at the first hit.
    EXPECT_EQ(FaultsAfterAdding(line).size(), 1u) << line;
  }
}

TEST(XboardChecks, UncheckedEngineMayPrintAnything) {
  EXPECT_TRUE(FaultsAfterAdding("612 <first : Illegal move: computer", false).empty());
  // xboard's verdicts count whichever engine they concern.
  EXPECT_EQ(FaultsAfterAdding("Illegal move \"e2e5\" from first machine", false).size(), 1u);
}

// The comment after the first move carries no verdict; PgnFaults looks only at the last pair of
// braces, here "{White mates}".
constexpr const char* kGameOne =
    "[Event \"Computer Chess Game\"]\n"
    "[White \"Zabrel\"]\n"
    "[Black \"Fairy-Max 5.0b\"]\n"
    "[Result \"1-0\"]\n"
    "\n"
    "1. e4 {+0.20/8 0.4} e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7#\n"
    "{White mates} 1-0\n"
    "\n";

constexpr const char* kGameTwo =
    "[Event \"Computer Chess Game\"]\n"
    "[Result \"1/2-1/2\"]\n"
    "\n"
    "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8\n"
    "{Draw by repetition} 1/2-1/2\n"
    "\n";

TEST(XboardChecks, FinishedGamesPass) {
  EXPECT_EQ(JoinFaults(PgnFaults(std::string(kGameOne) + kGameTwo, 2)), "");
}

TEST(XboardChecks, GameFileFaultsAreFound) {
  struct Case {
    const char* what;
    std::string pgn;
    int expected_games;
  };
  // Each text below breaks one rule and keeps the others, so a case fails if its own check is
  // lost. The forfeit text, for example, has moves and a matching 0-1 in both places; only its
  // closing comment is at fault.
  std::string unfinished = "[Event \"x\"]\n[Result \"*\"]\n\n1. e4 e5 *\n\n";
  std::string forfeit = "[Event \"x\"]\n[Result \"0-1\"]\n\n1. e4 e5 2. Nf3\n{White wins on time} 0-1\n\n";
  std::string false_claim = "[Event \"x\"]\n[Result \"0-1\"]\n\n1. e4 e5\n{False win claim: '0-1'} 0-1\n\n";
  std::string crash =
      "[Event \"x\"]\n[Result \"1-0\"]\n\n1. e4\n{Error writing to second chess program} 1-0\n\n";
  std::string mismatch = "[Event \"x\"]\n[Result \"1-0\"]\n\n1. e4 e5 0-1\n\n";
  std::string empty = "[Event \"x\"]\n[Result \"1-0\"]\n\n{Black resigns} 1-0\n\n";
  const Case cases[] = {
      {"one game missing", kGameOne, 2},
      {"unfinished", unfinished, 1},
      {"time forfeit", forfeit, 1},
      {"false claim", false_claim, 1},
      {"crashed peer", crash, 1},
      {"result differs from the tag", mismatch, 1},
      {"no moves", empty, 1},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(PgnFaults(c.pgn, c.expected_games).empty()) << c.what;
  }
}

// Every call makes a fresh directory, which also receives the ".check" report that PgnReplayFaults
// writes beside the game file. mkdtemp fills in the pattern in place, so it must be a writable
// array. The unnamed stream is closed at the end of its statement, before the path is handed out.
std::string WriteTemporaryPgn(const std::string& text) {
  char pattern[] = "/tmp/zabrel-pgn-XXXXXX";
  std::string dir = mkdtemp(pattern);
  std::string path = dir + "/games.pgn";
  std::ofstream(path) << text;
  return path;
}

TEST(XboardChecks, TimeForfeitsAreCountedForTheLoser) {
  // The letter after the opening brace names the winner and sets the Result tag: "{Black wins on
  // time} 0-1" gives "0-1", any letter but B gives "1-0".
  auto game = [](const char* white, const char* black, const char* closing) {
    return std::string("[Event \"x\"]\n[White \"") + white + "\"]\n[Black \"" + black + "\"]\n[Result \"" +
           (closing[1] == 'B' ? "0-1" : "1-0") + "\"]\n\n1. e4 e5\n" + closing + "\n\n";
  };
  std::string pgn = game("Zabrel-23.4 ZV", "Fairy-Max 5.0b", "{Black wins on time} 0-1") +
                    game("Fairy-Max 5.0b", "Zabrel-23.4 ZV", "{White wins on time} 1-0") +
                    game("Zabrel-23.4 ZV", "Fairy-Max 5.0b", "{White wins on time} 1-0") +
                    game("Fairy-Max 5.0b", "Zabrel-23.4 ZV", "{Black mates} 0-1");
  // Zabrel loses on time as White in the first game and as Black in the second. Fairy-Max does so
  // in the third, and the fourth ends by mate and counts for nobody.
  EXPECT_EQ(TimeForfeitsOf(pgn, "Zabrel"), 2);
  EXPECT_EQ(TimeForfeitsOf(pgn, "Fairy-Max"), 1);
  EXPECT_TRUE(IsTimeForfeitFault("xboard reports \"on time\": GameEnds(25, White wins on time, 4)"));
  EXPECT_FALSE(
      IsTimeForfeitFault("xboard reports \"illegal move\": Illegal move \"e2e5\" from first machine"));
}

TEST(XboardChecks, ReplayFindsIllegalMoves) {
  EXPECT_EQ(PgnReplayFaults(WriteTemporaryPgn(std::string(kGameOne) + kGameTwo), 2), "");
  // A king on e1 cannot reach e3 in one move. PgnFaults would accept this text, since the result
  // matches and moves are present; only a replay on a board finds the error.
  std::string illegal = "[Event \"x\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Ke3 Nc6 1-0\n\n";
  EXPECT_NE(PgnReplayFaults(WriteTemporaryPgn(illegal), 1), "");
}

}  // namespace
