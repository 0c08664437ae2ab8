// Standard input that no interface should send: over-long lines, NUL
// bytes, binary garbage, lines of hundreds of tokens, and a last command
// without its newline. The program must report and go on playing.
#include <gtest/gtest.h>

#include <string>

#include "run_program.h"

namespace {

constexpr char kMoveAfterwards[] = "sd 1\ne2e4\n";

bool AnsweredTheMove(const ProgramRun& run) {
  return run.output.find("Black(1): ") != std::string::npos && run.output.find("ERROR!") == std::string::npos;
}

TEST(RobustnessStandardInput, LastCommandWithoutNewlineIsNotLost) {
  ProgramRun run = RunZabrel("sd 1\ne2e4");
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_TRUE(AnsweredTheMove(run)) << run.output;
}

TEST(RobustnessStandardInput, HostileLinesLeaveTheGamePlayable) {
  std::string binary;
  for (int i = 0; i < 20000; i++) {
    char c = char((i * 2654435761u >> 13) % 256);
    // 'q' and 'e' begin "quit", "end", "exit" and "edit": keep the run going.
    if (c == 'q' || c == 'e' || c == 'Q' || c == 'E') c = '?';
    binary += c;
  }
  std::string many_tokens;
  for (int i = 0; i < 600; i++) many_tokens += "sd ";
  std::string many_slashes;
  for (int i = 0; i < 600; i++) many_slashes += "K/";
  const std::pair<const char*, std::string> cases[] = {
      {"10000 characters", std::string(10000, 'x') + "\n"},
      {"70000 characters", std::string(70000, 'd') + "\n"},
      {"FEN-like long line", std::string(5000, '/') + "\n"},
      {"NUL bytes",
       std::string("e2\0e4\nsetboard 8/8/8/8\0/8/8/8/8 w\n", 34) + std::string(9000, '\0') + "\n"},
      {"binary", "\n" + binary + "\n"},
      {"600 tokens", many_tokens + "\n"},
      {"600 slashes", many_slashes + "\n"},
      {"carriage returns", "\r\n\r\r\r\nsd\r 2\r\n"},
  };
  for (const auto& [name, text] : cases) {
    ProgramOptions options;
    options.timeout_seconds = 30;
    ProgramRun run = RunZabrel(text + kMoveAfterwards + "quit\n", options);
    EXPECT_FALSE(run.timed_out) << name;
    EXPECT_EQ(run.exit_status, 0) << name << "\n" << run.output.substr(0, 3000);
    EXPECT_TRUE(AnsweredTheMove(run)) << name << "\n" << run.output.substr(0, 3000);
  }
}

}  // namespace
