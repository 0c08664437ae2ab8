/*
 * Runs the engine binary as a child process behind two pipes and talks to it line by line, as an
 * xboard interface would. Output passes from the pipe through partial_, which holds an unfinished
 * line, into lines_, where Await searches forward from scanned_. Reading happens only inside
 * Await, Drain and Quit, so output stays in the pipe until one of them runs. ReplayFaults stands
 * apart and checks a move list with pgn-extract.
 */
#include "xboard_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "run_program.h"
#include "unit/test_files.h"

XboardSession::XboardSession() : XboardSession(MakeTemporaryDirectory()) {}

XboardSession::XboardSession(const std::string& directory) {
  directory_ = directory;
  int input_pipe[2], output_pipe[2];
  if (pipe(input_pipe) != 0 || pipe(output_pipe) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    // Exit status 126 marks a directory that could not be entered, 127 a binary that could not be
    // started; Quit passes either on.
    if (chdir(directory_.c_str()) != 0) _exit(126);
    dup2(input_pipe[0], 0);
    dup2(output_pipe[1], 1);
    dup2(output_pipe[1], 2);
    // Drops the child's own copy of the write end of its input, among others; while it stayed
    // open, the program would not see end of input when the parent closes its end.
    for (int fd = 3; fd < 256; fd++) close(fd);
    setenv("HOME", directory_.c_str(), 1);
    setenv("ZABREL_LOG_PATH", directory_.c_str(), 1);
    execl(ZABREL_BINARY, ZABREL_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(input_pipe[0]);
  close(output_pipe[1]);
  to_program_ = input_pipe[1];
  from_program_ = output_pipe[0];
  // Makes a write to a program that has exited return an error, which Send records, instead of
  // killing the whole test process.
  signal(SIGPIPE, SIG_IGN);
}

XboardSession::~XboardSession() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (to_program_ >= 0) close(to_program_);
  if (from_program_ >= 0) close(from_program_);
}

void XboardSession::Send(const std::string& line) {
  std::string text = line + "\n";
  if (to_program_ >= 0 && write(to_program_, text.data(), text.size()) < 0) {
    lines_.push_back("(could not send: " + line + ")");
  }
}

bool XboardSession::ReadMore(int timeout_ms) {
  if (from_program_ < 0) return false;
  pollfd ready{from_program_, POLLIN, 0};
  if (poll(&ready, 1, timeout_ms) <= 0) return false;
  char buffer[4096];
  ssize_t count = read(from_program_, buffer, sizeof buffer);
  if (count <= 0) {
    close(from_program_);
    from_program_ = -1;
    if (!partial_.empty()) lines_.push_back(partial_);
    partial_.clear();
    return false;
  }
  partial_.append(buffer, size_t(count));
  size_t end;
  // One read may hold several lines or part of one: "ab\ncd" stores "ab" and leaves "cd" for the
  // next read.
  while ((end = partial_.find('\n')) != std::string::npos) {
    std::string line = partial_.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines_.push_back(line);
    partial_.erase(0, end + 1);
  }
  return true;
}

std::string XboardSession::Await(const std::string& pattern, int timeout_ms) {
  std::regex wanted(pattern);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (true) {
    for (; scanned_ < lines_.size(); scanned_++) {
      if (std::regex_search(lines_[scanned_], wanted)) return lines_[scanned_++];
    }
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return "";
    // A false result with the pipe still open is only a timeout or an interrupted poll, so the
    // loop goes round and the deadline decides.
    if (!ReadMore(int(left.count())) && from_program_ < 0) return "";
  }
}

// Each chunk restarts the wait, so the total time can far exceed quiet_ms.
void XboardSession::Drain(int quiet_ms) {
  while (ReadMore(quiet_ms)) {
  }
}

std::vector<std::string> XboardSession::LinesSince(size_t mark) const {
  return std::vector<std::string>(lines_.begin() + long(std::min(mark, lines_.size())), lines_.end());
}

std::string XboardSession::Transcript() const {
  std::string text;
  for (const std::string& line : lines_) text += line + "\n";
  return text;
}

int XboardSession::Quit() {
  Send("quit");
  close(to_program_);
  to_program_ = -1;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    // Keeps emptying the pipe, since a program blocked on a full one could not exit.
    ReadMore(20);
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      pid_ = -1;
      return -1;
    }
  }
  // The process is already reaped, so the destructor must not signal this number, which the system
  // may reuse.
  pid_ = -1;
  Drain(50);
  // Death by a signal gives -1 too.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReplayFaults(const std::vector<std::string>& moves, const std::string& fen) {
  std::string dir = MakeTemporaryDirectory();
  std::string pgn = "[Event \"session\"]\n[Result \"*\"]\n";
  if (!fen.empty()) pgn += "[SetUp \"1\"]\n[FEN \"" + fen + "\"]\n";
  pgn += "\n";
  for (const std::string& move : moves) pgn += move + " ";
  pgn += "*\n\n";
  WriteFileText(dir + "/moves.pgn", pgn);
  const PeerRun peer = RunPgnExtract("-r " + dir + "/moves.pgn");
  if (peer.status != 0) return "pgn-extract did not run";
  const std::string& report = peer.output;
  if (report.find("1 game matched out of 1") == std::string::npos &&
      report.find("1 games matched out of 1") == std::string::npos)
    return pgn + report;
  if (report.find("Failed") != std::string::npos || report.find("Unknown move") != std::string::npos)
    return pgn + report;
  return "";
}

void Handshake(XboardSession& session) {
  session.Send("xboard");
  session.Send("protover 2");
  // A failed ASSERT returns from this function only; the calling test runs on unless it checks for
  // the failure.
  ASSERT_NE(session.Await("^feature done=1$"), "") << session.Transcript();
}

bool AnyLineContains(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}
