// Referee slave mode: the test is the referee. It makes the two named
// pipes, runs the program with "epdcomm", and plays over the pipes with EPD
// records carrying "refcom" commands, reading the "refreq" replies.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "run_program.h"

namespace {

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The files of a directory whose names begin with `prefix` and end with
// `suffix`.
std::string FindFile(const std::string& dir, const std::string& prefix, const std::string& suffix) {
  std::string found;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* entry = readdir(d)) {
      std::string name = entry->d_name;
      if (name.size() > prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
          name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        found = dir + "/" + name;
    }
    closedir(d);
  }
  return found;
}

// The referee's ends of the pipes.
class Referee {
 public:
  explicit Referee(const std::string& base) : base_(base) {}
  ~Referee() { Close(); }

  // Opens our read end of base.pc0 and our write end of base.pc1 once the
  // program has opened its ends.
  bool Connect(int seconds) {
    from_program_ = open((base_ + ".pc0").c_str(), O_RDONLY | O_NONBLOCK);
    if (from_program_ < 0) return false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      to_program_ = open((base_ + ".pc1").c_str(), O_WRONLY | O_NONBLOCK);
      if (to_program_ >= 0) {
        fcntl(to_program_, F_SETFL, 0);
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // The next line from the program; "" at the end or after `seconds`.
  std::string ReadLine(int seconds = 60) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (true) {
      size_t newline = partial_.find('\n');
      if (newline != std::string::npos) {
        std::string line = partial_.substr(0, newline);
        partial_.erase(0, newline + 1);
        return line;
      }
      int left = int(
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
              .count());
      if (left <= 0) return "";
      pollfd p{from_program_, POLLIN, 0};
      if (poll(&p, 1, left) <= 0) continue;
      char buffer[4096];
      ssize_t n = read(from_program_, buffer, sizeof buffer);
      if (n == 0) return "";
      if (n < 0) {
        if (errno == EAGAIN || errno == EINTR) continue;
        return "";
      }
      partial_.append(buffer, size_t(n));
    }
  }

  // Sends a record in the start position's four fields, or other text.
  void Send(const std::string& line) {
    std::string text = line + "\n";
    ASSERT_EQ(write(to_program_, text.data(), text.size()), ssize_t(text.size()));
  }

  void Close() {
    if (from_program_ >= 0) close(from_program_);
    if (to_program_ >= 0) close(to_program_);
    from_program_ = to_program_ = -1;
  }

 private:
  std::string base_;
  int from_program_ = -1;
  int to_program_ = -1;
  std::string partial_;
};

struct SlaveRun {
  std::string dir = MakeTemporaryDirectory();
  ProgramRun run;
  std::thread program;

  explicit SlaveRun(const std::string& after = "") {
    EXPECT_EQ(mkfifo((dir + "/ref.pc0").c_str(), 0600), 0);
    EXPECT_EQ(mkfifo((dir + "/ref.pc1").c_str(), 0600), 0);
    program = std::thread([this, after] {
      ProgramOptions options;
      options.working_directory = dir;
      options.timeout_seconds = 120;
      run = RunZabrel("ponder off\nsd 3\nepdcomm ref\n" + after + "quit\n", options);
    });
  }
  void Finish() {
    if (program.joinable()) program.join();
  }
  ~SlaveRun() { Finish(); }
};

TEST(EpdReferee, PlaysAShortGame) {
  SlaveRun slave("epdshow\n");
  {
    Referee referee(slave.dir + "/ref");
    ASSERT_TRUE(referee.Connect(60));
    EXPECT_EQ(referee.ReadLine(), std::string(kStart) + " refreq sign_on;");
    referee.Send(std::string(kStart) + " refcom reset;");
    // The opponent's move, refused when it is not legal; the game file
    // stays as it was.
    referee.Send(std::string(kStart) + " refcom execute; sm e5;");
    EXPECT_EQ(referee.ReadLine(), std::string(kStart) + " refreq fault;");
    std::string history = FindFile(slave.dir, "h", ".pml");
    ASSERT_NE(history, "");
    EXPECT_EQ(ReadFileText(history), "");
    referee.Send(std::string(kStart) + " refcom execute; sm f3!!!!!!!!;");
    EXPECT_EQ(referee.ReadLine(), std::string(kStart) + " refreq fault;");  // longer than a game-file record
    referee.Send(std::string(kStart) + " refcom execute; sm f3;");
    // The program's move, in the position after f3.
    referee.Send(std::string(kStart) + " refcom respond;");
    std::string reply = referee.ReadLine();
    EXPECT_EQ(reply.rfind("rnbqkbnr/pppppppp/8/8/8/5P2/PPPPP1PP/RNBQKBNR b KQkq - refreq reply; sm ", 0), 0u)
        << reply;
    EXPECT_EQ(ReadFileText(history).substr(0, 10), "       f3\n");
    // The opponent's move carried by "respond", then the program's.
    referee.Send(std::string(kStart) + " refcom respond; sm g4;");
    reply = referee.ReadLine();
    EXPECT_TRUE(Contains(reply, "6P1/5P2/PPPPP2P/RNBQKBNR b KQkq g3 refreq reply; sm ")) << reply;
    std::string second_move = reply.substr(reply.find(" sm ") + 4);
    second_move.pop_back();  // the ';'
    EXPECT_EQ(ReadFileText(history).size(), 40u);
    referee.Send(std::string(kStart) + " refcom inform; ptp Event \"Pipe match\" Result \"0-1\";");
    referee.Send(std::string(kStart) + " refcom conclude;");
    // A second game: the referee plays both sides into a mate of white;
    // asked to move then, the program answers without a move.
    referee.Send(std::string(kStart) + " refcom reset;");
    for (const char* move : {"f3", "e5", "g4", "Qh4#"})
      referee.Send(std::string(kStart) + " refcom execute; sm " + move + ";");
    referee.Send(std::string(kStart) + " refcom respond;");
    EXPECT_EQ(referee.ReadLine(), "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - refreq reply;");
    EXPECT_EQ(ReadFileText(FindFile(slave.dir, "h", ".pml")), "       f3\n       e5\n       g4\n     Qh4#\n");
    referee.Send(std::string(kStart) + " refcom disconnect;");
    EXPECT_EQ(referee.ReadLine(), "");  // the program closed its end
    slave.Finish();
    std::string pgn = ReadFileText(FindFile(slave.dir, "c", ".pgn"));
    EXPECT_TRUE(Contains(pgn, "[Event \"Pipe match\"]\n")) << pgn;
    EXPECT_TRUE(Contains(pgn, "[Result \"0-1\"]\n\n1. f3 ")) << pgn;
    EXPECT_TRUE(Contains(pgn, "2. g4 " + second_move + " 0-1\n")) << pgn;
  }
  EXPECT_EQ(slave.run.exit_status, 0);
  EXPECT_TRUE(Contains(slave.run.output, "Duplex slave mode begin\n")) << slave.run.output;
  EXPECT_TRUE(Contains(slave.run.output, "Duplex slave mode end\n"));
  EXPECT_FALSE(Contains(slave.run.output, "EG fault")) << slave.run.output;
  EXPECT_EQ(FindFile(slave.dir, "h", ".pml"), "");
  // The game in progress before slave mode comes back: the referee's
  // positions are not the program's game.
  EXPECT_FALSE(Contains(slave.run.output, "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq -\n"))
      << slave.run.output;
  EXPECT_TRUE(
      Contains(slave.run.output,
               "Duplex slave mode end\nWhite(1): rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n"))
      << slave.run.output;
}

TEST(EpdReferee, ARefereeThatDiesEndsTheLoop) {
  SlaveRun slave("epdshow\n");
  {
    Referee referee(slave.dir + "/ref");
    ASSERT_TRUE(referee.Connect(60));
    EXPECT_EQ(referee.ReadLine(), std::string(kStart) + " refreq sign_on;");
    referee.Send(std::string(kStart) + " refcom reset;");
    referee.Send(std::string(kStart) + " refcom execute; sm e4;");
  }
  slave.Finish();
  EXPECT_EQ(slave.run.exit_status, 0);
  EXPECT_FALSE(slave.run.timed_out);
  EXPECT_TRUE(Contains(slave.run.output, "EG fault: a problem occurred during epdcomm processing\n"))
      << slave.run.output;
  EXPECT_TRUE(Contains(slave.run.output, "Duplex slave mode end\n"));
  EXPECT_EQ(FindFile(slave.dir, "h", ".pml"), "");
}

TEST(EpdReferee, FaultsAndUnknownCommandsEndTheLoop) {
  for (const char* line : {"refcom fault;", "refcom dance;", "id \"no command\";"}) {
    SlaveRun slave;
    {
      Referee referee(slave.dir + "/ref");
      ASSERT_TRUE(referee.Connect(60));
      EXPECT_EQ(referee.ReadLine(), std::string(kStart) + " refreq sign_on;");
      referee.Send(std::string(kStart) + " " + line);
      EXPECT_EQ(referee.ReadLine(), "");
    }
    slave.Finish();
    EXPECT_TRUE(Contains(slave.run.output, "EG fault: a problem occurred during epdcomm processing\n"))
        << line;
    if (std::string(line) == "refcom fault;") {
      EXPECT_TRUE(Contains(slave.run.output, "EPDCommHandler: refcom fault\n")) << slave.run.output;
    }
  }
}

TEST(EpdReferee, PipesMustBeNamedPipes) {
  std::string dir = MakeTemporaryDirectory();
  WriteFileText(dir + "/plain.pc0", "");
  WriteFileText(dir + "/plain.pc1", "");
  ProgramOptions options;
  options.working_directory = dir;
  ProgramRun run =
      RunZabrel("epdcomm plain\nepdcomm missing\nepdcomm " + std::string(300, 'x') + "\nquit\n", options);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(Contains(run.output, "plain.pc0 is not a named pipe.\n")) << run.output;
  EXPECT_TRUE(Contains(run.output, "missing.pc0 is not a named pipe.\n")) << run.output;
  EXPECT_TRUE(Contains(run.output, "The pipe base name must hold 1 to 200 characters.\n")) << run.output;
  EXPECT_EQ(ReadFileText(dir + "/plain.pc0"), "");
}

}  // namespace
