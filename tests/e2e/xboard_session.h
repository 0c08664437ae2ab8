// A conversation with the built program as an xboard interface holds it:
// send a line, wait for the answer, send the next. Everything the program
// prints is kept in order.
#pragma once

#include <sys/types.h>

#include <regex>
#include <string>
#include <vector>

class XboardSession {
 public:
  // Starts zabrel in a fresh temporary directory (its log directory too).
  XboardSession();
  // Starts zabrel in `directory`, which other programs may share.
  explicit XboardSession(const std::string& directory);
  ~XboardSession();
  XboardSession(const XboardSession&) = delete;
  XboardSession& operator=(const XboardSession&) = delete;

  void Send(const std::string& line);
  // The first line from now on that matches, or "" when none comes within
  // the time.
  std::string Await(const std::string& pattern, int timeout_ms = 10000);
  // Collects output until `quiet_ms` pass with nothing new.
  void Drain(int quiet_ms = 300);
  // Lines printed since the mark was taken.
  size_t Mark() const { return lines_.size(); }
  std::vector<std::string> LinesSince(size_t mark) const;
  const std::vector<std::string>& Lines() const { return lines_; }
  std::string Transcript() const;
  // Closes the program's input after "quit" and returns its exit status
  // (-1 when it had to be killed).
  int Quit();
  const std::string& Directory() const { return directory_; }

 private:
  bool ReadMore(int timeout_ms);

  pid_t pid_ = -1;
  int to_program_ = -1;
  int from_program_ = -1;
  std::string partial_;
  std::vector<std::string> lines_;
  size_t scanned_ = 0;
  std::string directory_;
};

// Every failure pgn-extract finds when it replays `moves` (SAN, one
// half-move each) from the start position or from `fen`; "" when all are
// legal.
std::string ReplayFaults(const std::vector<std::string>& moves, const std::string& fen = "");

// Opens a session in xboard mode with the version 2 handshake done; a
// missing "feature done=1" fails the calling test.
void Handshake(XboardSession& session);
bool AnyLineContains(const std::vector<std::string>& lines, const std::string& text);
