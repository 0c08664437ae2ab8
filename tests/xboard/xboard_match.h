// Plays games under a real xboard: a virtual X server, xboard in match
// mode with a debug file and a game file, and the checks that a finished
// match must pass (legal moves, true claims, no time forfeit, no crash, no
// protocol fault).
#pragma once

#include <string>
#include <vector>

struct MatchEngine {
  std::string command;    // program to start (no arguments)
  std::string directory;  // its working directory
  bool checked = true;    // its output lines are held to the protocol
};

struct MatchSetup {
  MatchEngine first, second;
  int games = 2;
  // xboard's time-control options, e.g. {"-tc", "0:10", "-inc", "0.1"}.
  std::vector<std::string> time_control;
  std::vector<std::string> extra_options;
  std::string directory;  // debug file, game file and xboard's home
  int timeout_seconds = 110;
};

struct MatchRecord {
  bool timed_out = false;
  int exit_status = -1;
  std::string xboard_output;
  std::string debug_text;
  std::string pgn_text;
  std::string debug_path, pgn_path;
};

// Runs the match to its end or until the time-out.
MatchRecord RunXboardMatch(const MatchSetup& setup);

// Every fault the debug file shows: xboard's verdicts (illegal moves, false
// claims, time forfeits, engines that died or could not be written to) and,
// for the engines marked checked ("first", "second"), output lines that are
// no part of the protocol.
std::vector<std::string> DebugLogFaults(const std::string& debug_text, bool check_first, bool check_second);

// Every fault of a saved game file: fewer or more games than expected,
// games without a result, results whose closing comment names a forfeit or
// a fault.
std::vector<std::string> PgnFaults(const std::string& pgn_text, int expected_games);

// pgn-extract's verdict on the move text of a game file: empty when every
// game replays legally, else its complaints.
std::string PgnReplayFaults(const std::string& pgn_path, int expected_games);

std::string JoinFaults(const std::vector<std::string>& faults);

// The games of a saved game file that the player whose name (White or
// Black tag) begins with `player` lost on time.
int TimeForfeitsOf(const std::string& pgn_text, const std::string& player);

// Whether a fault (of DebugLogFaults) is xboard's verdict of a time
// forfeit, which the game file tells against whom.
bool IsTimeForfeitFault(const std::string& fault);
