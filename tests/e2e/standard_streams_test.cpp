// The program started with a standard stream closed, as a careless script
// or a daemon launcher may start it: the files it opens (the book, the log)
// never take that stream's place, so the console text never lands in them
// and they are never read as commands.
#include <gtest/gtest.h>

#include <string>

#include "run_program.h"
#include "unit/test_files.h"

namespace {

int Occurrences(const std::string& text, const std::string& word) {
  int count = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) count++;
  return count;
}

TEST(StandardStreams, ClosedStreamsAreNeverTakenByTheBookOrTheLog) {
  const std::string book_dir = MakeTemporaryDirectory();
  ProgramOptions build;
  build.working_directory = book_dir;
  build.timeout_seconds = 120;
  ProgramRun built =
      RunZabrel("book create " + std::string(ZABREL_TESTDATA) + "/pgn/capablanca.pgn 20\nquit\n", build);
  ASSERT_EQ(built.exit_status, 0) << built.output;
  const std::string book = ReadBytes(book_dir + "/book.bin");
  ASSERT_GT(book.size(), 1000u);

  struct Case {
    const char* name;
    int closed;
    bool with_book;
  };
  const Case cases[] = {
      {"standard output closed, book present", 1, true}, {"standard output closed, no book", 1, false},
      {"standard input closed, book present", 0, true},  {"standard input closed, no book", 0, false},
      {"standard error closed, book present", 2, true},
  };
  for (const Case& c : cases) {
    const std::string dir = MakeTemporaryDirectory();
    if (c.with_book) WriteBytes(dir + "/book.bin", book);
    ProgramOptions options;
    options.working_directory = dir;
    options.closed_descriptor = c.closed;
    options.timeout_seconds = 30;
    ProgramRun run = RunZabrel("ponder off\nsd 2\ngo\nquit\n", options);
    EXPECT_FALSE(run.timed_out) << c.name;
    // With standard input closed the program meets the end of its input
    // at once, which ends it normally.
    EXPECT_EQ(run.exit_status, 0) << c.name << "\n" << run.output;
    if (c.with_book) {
      // Compared whole, but not printed: the book is binary.
      EXPECT_TRUE(ReadBytes(dir + "/book.bin") == book) << c.name << ": the book changed";
    }
    // The log keeps its own one copy of the banner; a second copy would be
    // console text written through the closed stream's descriptor.
    const std::string log = ReadFileText(dir + "/log.001");
    EXPECT_EQ(Occurrences(log, "Zabrel v23.4 ZV"), 1) << c.name << "\n" << log;
    if (c.closed != 1) {
      EXPECT_NE(run.output.find("Zabrel v23.4 ZV"), std::string::npos) << c.name;
    }
  }
}

}  // namespace
