// Input files that hand over to each other with "input": a chain that ends
// runs every line of every file, and files that input each other (the
// start-up file inputting itself, two files in a loop) stop at the chain
// limit, after which the program reads standard input as usual.
#include <gtest/gtest.h>

#include <string>

#include "run_program.h"

namespace {

constexpr char kLimitMessage[] = "ERROR  more than 64 input files in a chain, reading standard input again\n";
// Standard input after the files: a command whose answer shows that the
// program reads it, then the end.
constexpr char kAfterwards[] = "mn 999\nquit\n";

ProgramRun RunIn(const std::string& dir, const std::string& script) {
  ProgramOptions options;
  options.working_directory = dir;
  return RunZabrel(script, options);
}

int Occurrences(const std::string& text, const std::string& word) {
  int count = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) count++;
  return count;
}

void ExpectStandardInputAnswered(const ProgramRun& run, const char* name) {
  EXPECT_FALSE(run.timed_out) << name;
  EXPECT_EQ(run.exit_status, 0) << name;
  EXPECT_NE(run.output.find("move number set to 999\n"), std::string::npos) << name;
}

TEST(InputChain, FilesThatInputEachOtherStopAtTheLimit) {
  const std::string self = MakeTemporaryDirectory();
  WriteFileText(self + "/.zabrelrc", "mn 7\ninput .zabrelrc\n");
  ProgramRun run = RunIn(self, kAfterwards);
  ExpectStandardInputAnswered(run, "start-up file inputting itself");
  EXPECT_EQ(Occurrences(run.output, kLimitMessage), 1) << run.output.substr(0, 2000);
  // The start-up file ran once as itself and 64 times as an input file,
  // each time whole.
  EXPECT_EQ(Occurrences(run.output, "move number set to 7\n"), 65);

  const std::string loop = MakeTemporaryDirectory();
  WriteFileText(loop + "/a.txt", "mn 1\ninput b.txt\n");
  WriteFileText(loop + "/b.txt", "mn 2\ninput a.txt");  // no newline at the end
  run = RunIn(loop, std::string("input a.txt\n") + kAfterwards);
  ExpectStandardInputAnswered(run, "two files in a loop");
  EXPECT_EQ(Occurrences(run.output, kLimitMessage), 1) << run.output.substr(0, 2000);
  EXPECT_EQ(Occurrences(run.output, "move number set to 1\n"), 32);
  EXPECT_EQ(Occurrences(run.output, "move number set to 2\n"), 32);
}

// Files 1 to `length`, each setting the move number to its own number and
// inputting the next; the last ends the chain.
void WriteChain(const std::string& dir, int length) {
  for (int i = 1; i <= length; i++) {
    std::string text = "mn " + std::to_string(i) + "\n";
    if (i < length) text += "input chain" + std::to_string(i + 1) + ".txt\n";
    WriteFileText(dir + "/chain" + std::to_string(i) + ".txt", text);
  }
}

TEST(InputChain, ChainsThatEndRunEveryLine) {
  for (int length : {3, 64}) {
    const std::string dir = MakeTemporaryDirectory();
    WriteChain(dir, length);
    ProgramRun run = RunIn(dir, std::string("input chain1.txt\n") + kAfterwards);
    const std::string name = "chain of " + std::to_string(length);
    ExpectStandardInputAnswered(run, name.c_str());
    EXPECT_EQ(run.output.find("input files in a chain"), std::string::npos) << name;
    for (int i = 1; i <= length; i++)
      EXPECT_EQ(Occurrences(run.output, "move number set to " + std::to_string(i) + "\n"), 1)
          << name << " " << i;
  }
  // One file more than the limit: the last "input" is refused, and the
  // file it names is never read.
  const std::string dir = MakeTemporaryDirectory();
  WriteChain(dir, 65);
  ProgramRun run = RunIn(dir, std::string("input chain1.txt\n") + kAfterwards);
  ExpectStandardInputAnswered(run, "chain of 65");
  EXPECT_EQ(Occurrences(run.output, kLimitMessage), 1);
  EXPECT_NE(run.output.find("move number set to 64\n"), std::string::npos);
  EXPECT_EQ(run.output.find("move number set to 65\n"), std::string::npos);
}

}  // namespace
