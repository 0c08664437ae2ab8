/*
 * Plays matches between two engines under xboard on a private virtual display and judges the texts
 * they leave behind. RunXboardMatch starts the X server, then xboard, waits for it under a
 * deadline and returns the debug log, the game file and the console output. DebugLogFaults,
 * PgnFaults and TimeForfeitsOf work on such texts alone and start no program; all three recognise
 * xboard's verdicts through FaultMarkerIn. PgnReplayFaults instead hands a saved game file to
 * pgn-extract. A child from StartChild has to be passed to WaitForChild or EndChildGroup, which
 * reap it.
 */
#include "xboard_match.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace {

// A file that cannot be opened reads as empty text, not as an error. A match that saved no games
// therefore shows up later, when PgnFaults counts 0 games.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool IsExecutable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// Debian installs the games under /usr/games, which is not always on PATH.
std::string FindProgram(const std::string& name) {
  for (const char* dir : {"/usr/games/", "/usr/bin/", "/usr/local/bin/", "/usr/local/games/"}) {
    if (IsExecutable(dir + name)) return dir + name;
  }
  // StartChild uses execv, which does not search PATH: a bare name is looked up in the child's
  // working directory, and the child exits with 127 if it is not there.
  return name;
}

struct ChildSpec {
  std::vector<std::string> argv;
  // Added to the inherited environment, replacing variables of the same name.
  std::vector<std::pair<std::string, std::string>> environment;
  std::string directory;
  std::string output_path;  // standard output and error; empty: /dev/null
  int keep_fd = -1;         // a descriptor the child inherits
};

// Starts a child in a process group of its own, so that it can be ended
// with everything it started; it ends as well when the test ends.
pid_t StartChild(const ChildSpec& spec) {
  pid_t pid = fork();
  // The parent leaves here, and so does a failed fork, with -1. Everything below runs in the child
  // and must end in execv or _exit, or a second copy of the test would go on running.
  if (pid != 0) return pid;
  // The group id becomes the child's own pid, which is why kill(-pid, ...) elsewhere reaches the
  // child and its descendants in that group.
  setpgid(0, 0);
  // A test that dies leaves no X server or interface behind.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  // Comes before the output file is opened, so a relative output_path is taken from the new
  // directory. Status 126 marks a bad directory, 127 a program that could not be executed.
  if (!spec.directory.empty() && chdir(spec.directory.c_str()) != 0) _exit(126);
  for (const auto& [name, value] : spec.environment) setenv(name.c_str(), value.c_str(), 1);
  int null_in = open("/dev/null", O_RDONLY);
  if (null_in >= 0) dup2(null_in, 0);
  int out = open(spec.output_path.empty() ? "/dev/null" : spec.output_path.c_str(),
                 O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out >= 0) {
    // Both descriptors share one file offset, so output and error text follow each other instead
    // of overwriting.
    dup2(out, 1);
    dup2(out, 2);
  }
  // Descriptors of the test must not leak into the child: a stray copy of a pipe's write end, for
  // instance, would keep its reader from ever seeing the end of the data. Descriptors 0 to 2 are
  // already set up, and the default keep_fd of -1 spares nothing.
  for (int fd = 3; fd < 1024; ++fd) {
    if (fd != spec.keep_fd) close(fd);
  }
  std::vector<char*> args;
  for (const std::string& a : spec.argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

// Waits for a child; past the deadline its whole group is ended.
// Returns the exit status, or -1 when it had to be killed.
int WaitForChild(pid_t pid, std::chrono::steady_clock::time_point deadline, bool* timed_out) {
  int status = 0;
  // waitpid has no timeout of its own, so the child is polled every 50 ms. The check for its end
  // comes before the one for the deadline, so a child that has already finished is not reported as
  // timed out.
  while (true) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      *timed_out = true;
      kill(-pid, SIGTERM);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      // Sent even if the child obeyed SIGTERM, to catch group members that did not. The child is
      // not yet reaped, so its pid cannot have been reused for another group.
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // A death by signal is told apart the way shells do it: signal 11 gives 139.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The group gets three seconds to end by itself before WaitForChild resorts to SIGKILL. The child
// is reaped in either case and its status is dropped.
void EndChildGroup(pid_t pid) {
  kill(-pid, SIGTERM);
  bool unused = false;
  WaitForChild(pid, std::chrono::steady_clock::now() + std::chrono::seconds(3), &unused);
}

// A virtual X server on a display number that it picks itself.
struct VirtualDisplay {
  pid_t pid = -1;
  // Has the form ":99"; empty when the server reported no number. pid may be set even then, and
  // that process still has to be ended.
  std::string name;
};

// With -displayfd, Xvfb chooses a free display and writes its number and a newline to the given
// descriptor once it is ready. Reading "99\n" from the pipe therefore both names the display and
// shows that clients can connect.
VirtualDisplay StartVirtualDisplay() {
  VirtualDisplay display;
  int fds[2];
  if (pipe(fds) != 0) return display;
  ChildSpec spec;
  spec.argv = {FindProgram("Xvfb"), "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp",
               "-screen",           "0",          "1280x1024x24"};
  spec.keep_fd = fds[1];
  display.pid = StartChild(spec);
  // The parent has to drop its copy of the write end. Otherwise a server that dies early would
  // cause no end of file, and the loop below would sit out its full timeout.
  close(fds[1]);
  std::string number;
  pollfd wait_for{fds[0], POLLIN, 0};
  // The limit of 15 seconds applies to each wait for a byte. A timeout, an error or the end of the
  // pipe leaves the loop with the digits read so far.
  while (poll(&wait_for, 1, 15000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (!number.empty()) display.name = ":" + number;
  return display;
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Texts by which xboard reports a broken game or a misbehaving engine.
// Compared without regard to case.
constexpr const char* kFaultMarkers[] = {
    "illegal move",  "false",         "on time",         "flag fell",       "exited unexpectedly",
    "error writing", "error reading", "xboard exit",     "bad fen",         "does not generate",
    "rejected by",   "forfeit",       "ran out of time", "failed to start", "invalid move",
};

// Returns the first marker in table order, not in text order, or an empty string.
// IsTimeForfeitFault depends on which one is returned, so the order of the table matters. The
// markers must be in lower case, because only the text is converted.
std::string FaultMarkerIn(const std::string& text) {
  std::string lower = text;
  // tolower is undefined for negative values, which a plain char can hold for bytes outside ASCII.
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const char* marker : kFaultMarkers) {
    if (Contains(lower, marker)) return marker;
  }
  return "";
}

// Lines an engine may send an xboard interface.
bool IsProtocolLine(const std::string& line) {
  // A thinking line starts with four integers, depth, score, time and nodes, of which the first
  // two may be negative; the rest is free, as in "5 18 3 1234 e4 e5 Nf3".
  static const std::regex thinking(R"(^\s*-?\d+\s+-?\d+\s+\d+\s+\d+.*)");
  static const char* const prefixes[] = {
      "feature ",
      "move ",
      "pong ",
      "tellics",
      "telluser",
      "tellopponent",
      "tellothers",
      "tellall",
      "askuser",
      "Hint:",
      "resign",
      "offer draw",
      "1-0",
      "0-1",
      "1/2-1/2",
      "#",
      "stat01:",
      "Error (",
      // Informational, printed whatever the display mask: xboard ignores it.
      "time control reached (",
      // The answer to "cores": the interface's thread count stands from
      // now on; xboard ignores the line.
      "Warning--  xboard 'cores' option disabled",
  };
  if (line.find_first_not_of(" \t\r") == std::string::npos) return true;
  for (const char* prefix : prefixes) {
    // Matches only at the very start and with regard to case: "Error (unknown command): computer"
    // passes, "Illegal move: computer" does not.
    if (line.rfind(prefix, 0) == 0) return true;
  }
  return std::regex_match(line, thinking);
}

}  // namespace

// setup.directory must exist, since xboard is started in it. It receives the logs, the games and
// the settings, and serves as HOME.
MatchRecord RunXboardMatch(const MatchSetup& setup) {
  MatchRecord record;
  record.debug_path = setup.directory + "/xboard.debug";
  record.pgn_path = setup.directory + "/games.pgn";
  std::string output_path = setup.directory + "/xboard.out";
  // The clock starts before the display does, so a slow X server uses up part of the match's time.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(setup.timeout_seconds);

  VirtualDisplay display = StartVirtualDisplay();
  if (display.name.empty()) {
    record.xboard_output = "Xvfb did not start";
    // The server may be running without having announced a number. The test on pid excludes the -1
    // of a display for which no process was started.
    if (display.pid > 0) EndChildGroup(display.pid);
    return record;
  }
  ChildSpec xboard;
  // clang-format off
  xboard.argv = {FindProgram("xboard"),
                 "-fcp", setup.first.command, "-fd", setup.first.directory,
                 "-scp", setup.second.command, "-sd", setup.second.directory,
                 "-matchGames", std::to_string(setup.games),
                 "-testClaims", "true",
                 "-debugMode", "true", "-nameOfDebugFile", record.debug_path,
                 "-engineDebugOutput", "1",
                 "-saveGameFile", record.pgn_path,
                 "-popupExitMessage", "false",
                 "-saveSettingsOnExit", "false", "-settingsFile", setup.directory + "/xboard.settings",
                 "-soundProgram", FindProgram("true")};
  // clang-format on
  xboard.argv.insert(xboard.argv.end(), setup.time_control.begin(), setup.time_control.end());
  xboard.argv.insert(xboard.argv.end(), setup.extra_options.begin(), setup.extra_options.end());
  xboard.environment = {{"DISPLAY", display.name}, {"HOME", setup.directory}};
  xboard.directory = setup.directory;
  xboard.output_path = output_path;
  pid_t pid = StartChild(xboard);
  record.exit_status = WaitForChild(pid, deadline, &record.timed_out);
  // The display goes last, as xboard needs it to the end. The files are read after that, also
  // after a timeout, when they hold whatever was written until then.
  EndChildGroup(display.pid);

  record.xboard_output = ReadWholeFile(output_path);
  record.debug_text = ReadWholeFile(record.debug_path);
  record.pgn_text = ReadWholeFile(record.pgn_path);
  return record;
}

std::vector<std::string> DebugLogFaults(const std::string& debug_text, bool check_first, bool check_second) {
  // The engine name is padded to six characters, so the first engine is captured as "first " with
  // its space, and the comparison below needs that space too.
  static const std::regex from_engine(R"(^\d+ <(first |second): ?(.*)$)");
  static const std::regex to_engine(R"(^\d+ >(first |second): ?(.*)$)");
  std::vector<std::string> faults;
  // What an engine prints before it answers "protover" (a banner, a
  // prompt) is no part of the conversation yet.
  bool talking[2] = {false, false};
  std::istringstream lines(debug_text);
  std::string line;
  while (std::getline(lines, line)) {
    // A dot in these patterns does not match a carriage return. Left in place, it would make an
    // engine's line fail from_engine and be judged as one of xboard's own.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::smatch parts;
    if (std::regex_match(line, parts, from_engine)) {
      bool first = parts[1] == "first ";
      std::string text = parts[2];
      // Set before the test below, so the first "feature" line already belongs to the
      // conversation. Each engine has its own flag.
      if (text.rfind("feature ", 0) == 0) talking[first ? 0 : 1] = true;
      if (!talking[first ? 0 : 1]) continue;
      if ((first ? check_first : check_second) && !IsProtocolLine(text)) {
        faults.push_back("not a protocol line: " + line);
      }
      // Engine lines never reach the marker search, whether or not that engine is checked: a claim
      // such as "1-0 {White wins on time}" is a valid protocol line, not a verdict of xboard.
      continue;
    }
    // What xboard tells the engines repeats verdicts it has already logged.
    if (std::regex_match(line, to_engine)) continue;
    std::string marker = FaultMarkerIn(line);
    if (!marker.empty()) faults.push_back("xboard reports \"" + marker + "\": " + line);
  }
  return faults;
}

std::vector<std::string> PgnFaults(const std::string& pgn_text, int expected_games) {
  struct Game {
    std::string result_tag;
    std::string moves;
  };
  std::vector<Game> games;
  // The pattern itself contains a parenthesis followed by a quote, which would end a plain raw
  // string; hence the "re" delimiter.
  static const std::regex result_tag(R"re(^\[Result "([^"]*)"\])re");
  std::istringstream lines(pgn_text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A new game begins at each Event tag; text ahead of the first one is ignored.
    if (line.rfind("[Event ", 0) == 0) games.push_back({});
    if (games.empty()) continue;
    std::smatch parts;
    if (std::regex_match(line, parts, result_tag)) {
      games.back().result_tag = parts[1];
    } else if (!line.empty() && line[0] != '[') {
      games.back().moves += line + "\n";
    }
  }

  std::vector<std::string> faults;
  if (int(games.size()) != expected_games) {
    faults.push_back("the game file holds " + std::to_string(games.size()) + " games, expected " +
                     std::to_string(expected_games));
  }
  for (size_t i = 0; i < games.size(); ++i) {
    const Game& game = games[i];
    std::string label = "game " + std::to_string(i + 1) + ": ";
    // A missing tag leaves an empty string and lands here too. The remaining checks are skipped
    // because they compare with a final result.
    if (game.result_tag != "1-0" && game.result_tag != "0-1" && game.result_tag != "1/2-1/2") {
      faults.push_back(label + "unfinished (Result \"" + game.result_tag + "\")");
      continue;
    }
    std::string moves = game.moves;
    size_t end = moves.find_last_not_of(" \t\n");
    std::string tail = end == std::string::npos ? "" : moves.substr(0, end + 1);
    // The length is tested first because the unsigned subtraction would wrap for a shorter text,
    // and compare would then throw. For "1-0" the last three characters must match, for "1/2-1/2"
    // the last seven.
    if (tail.size() < game.result_tag.size() ||
        tail.compare(tail.size() - game.result_tag.size(), std::string::npos, game.result_tag) != 0) {
      faults.push_back(label + "the move text does not end with the result " + game.result_tag);
    }
    // The last pair of braces holds the reason the game ended; earlier comments, such as an
    // engine's "{+0.20/8 0.4}", are passed over.
    size_t open = tail.rfind('{');
    size_t close = tail.rfind('}');
    if (open != std::string::npos && close != std::string::npos && close > open) {
      std::string closing_comment = tail.substr(open, close - open + 1);
      std::string marker = FaultMarkerIn(closing_comment);
      if (!marker.empty()) faults.push_back(label + "ended by a fault: " + closing_comment);
    }
    if (tail.find("1.") == std::string::npos) faults.push_back(label + "no moves were played");
  }
  return faults;
}

// Returns an empty string when every game replays legally, otherwise a text that explains the
// failure. With -r, pgn-extract only checks the games and reports on them; the report is kept
// beside the game file.
std::string PgnReplayFaults(const std::string& pgn_path, int expected_games) {
  std::string report_path = pgn_path + ".check";
  ChildSpec check;
  check.argv = {FindProgram("pgn-extract"), "-r", pgn_path};
  check.output_path = report_path;
  bool timed_out = false;
  int status = WaitForChild(StartChild(check), std::chrono::steady_clock::now() + std::chrono::seconds(60),
                            &timed_out);
  std::string report = ReadWholeFile(report_path);
  // "1 game matched out of 1.", "2 games matched out of 2."
  std::string expected = std::to_string(expected_games) + (expected_games == 1 ? " game" : " games") +
                         " matched out of " + std::to_string(expected_games) + ".";
  if (status == 127) return "pgn-extract could not be started";
  if (timed_out || !Contains(report, expected.c_str()) || Contains(report, "Failed") ||
      Contains(report, "Unknown move")) {
    return report.empty() ? "pgn-extract reported nothing" : report;
  }
  return "";
}

// Counts the games that player lost on time. The name is compared as a prefix, so "Zabrel" also
// finds "Zabrel-23.4 ZV".
int TimeForfeitsOf(const std::string& pgn_text, const std::string& player) {
  static const std::regex tag(R"re(^\[(White|Black|Result) "([^"]*)"\])re");
  struct Game {
    std::string white, black, result, moves;
  };
  std::vector<Game> games;
  std::istringstream lines(pgn_text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("[Event ", 0) == 0) games.push_back({});
    if (games.empty()) continue;
    std::smatch parts;
    if (std::regex_match(line, parts, tag)) {
      (parts[1] == "White"   ? games.back().white
       : parts[1] == "Black" ? games.back().black
                             : games.back().result) = parts[2];
    } else if (!line.empty() && line[0] != '[') {
      games.back().moves += line + "\n";
    }
  }
  int forfeits = 0;
  for (const Game& game : games) {
    size_t open = game.moves.rfind('{');
    size_t close = game.moves.rfind('}');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    if (!IsTimeForfeitFault(game.moves.substr(open, close - open + 1))) continue;
    // The loser is the side the Result tag does not favour; a draw or an unknown result gives an
    // empty name and is not counted. The "" makes the whole expression a temporary string, which
    // the reference keeps alive.
    const std::string& loser = game.result == "1-0" ? game.black : game.result == "0-1" ? game.white : "";
    if (!loser.empty() && loser.rfind(player, 0) == 0) forfeits++;
  }
  return forfeits;
}

// Accepts a closing comment as well as a fault from DebugLogFaults, since that quotes the
// offending line. A text that also contains "illegal move" or "false" is no time forfeit, because
// those markers come earlier in the table.
bool IsTimeForfeitFault(const std::string& fault) {
  std::string marker = FaultMarkerIn(fault);
  return marker == "on time" || marker == "flag fell" || marker == "ran out of time";
}

// Puts each fault on a line of its own; no faults give an empty string, which the tests compare
// with "".
std::string JoinFaults(const std::vector<std::string>& faults) {
  std::string text;
  for (const std::string& fault : faults) text += fault + "\n";
  return text;
}
