// The program under a file-size limit, started the way a shell starts it
// (the limit's signal left at its default): every command that writes a
// file past the limit says that its write failed and the program goes on
// to its end; a book that could not be built leaves the old book and no
// file of its own behind, in the working directory or the temporary one.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "run_program.h"

namespace {

// The names in `dir` that begin with `prefix`.
std::vector<std::string> NamesStartingWith(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* entry = readdir(d))
      if (std::string(entry->d_name).rfind(prefix, 0) == 0) names.push_back(entry->d_name);
    closedir(d);
  }
  return names;
}

std::string FirstGames(const std::string& path, int count) {
  const std::string text = ReadFileText(path);
  size_t at = 0;
  for (int i = 0; i < count; i++) {
    at = text.find("[Event ", at + 1);
    if (at == std::string::npos) return text;
  }
  return text.substr(0, at);
}

std::string Repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; i++) all += text;
  return all;
}

// A book built, without any limit, from the 1886 match: the old book that a
// failed build or clear must leave as it is.
const std::string& OldBook() {
  static const std::string book = [] {
    const std::string dir = MakeTemporaryDirectory();
    ProgramOptions options;
    options.working_directory = dir;
    RunZabrel("book create " ZABREL_TESTDATA "/pgn/worldchamp1886.pgn 20\nquit\n", options);
    return ReadFileText(dir + "/book.bin");
  }();
  return book;
}

TEST(FileSizeLimit, WritesPastTheLimitAreReportedAndLeaveNothingBehind) {
  ASSERT_GT(OldBook().size(), 131072u);
  const struct {
    const char* what;
    long long limit;
    std::string script;
    std::string message;
  } cases[] = {
      // The run file fits, the book does not.
      {"book create, the book past the limit", 200 * 1024, "book create games.pgn 30\n",
       "ERROR!  write failed, disk probably full.\nbook book.bin not changed.\n"},
      // Already the run file does not.
      {"book create, the sort run past the limit", 8 * 1024, "book create games.pgn 30\n",
       "ERROR!  write failed, disk probably full.\nbook book.bin not changed.\n"},
      {"annotate", 2 * 1024, "ponder off\nsd 1\nannotate three.pgn wb 1-40 0 0.1\n",
       "ERROR!  write to three.pgn.can failed, disk probably full; the annotation is incomplete.\n"},
      {"epdpfdn", 8 * 1024, "epdpfdn wac.epd normal.epd\n",
       "EG fault: a problem occurred during epdpfdn processing\n"},
      // Every cluster lies past the index, far beyond the limit.
      {"learn clear", 8 * 1024, "learn clear\n",
       "ERROR!  book.bin can not be written; learned values kept.\n"},
      {"the log", 8 * 1024, "book off\nponder off\nsd 4\n" + Repeated("go\n", 12),
       "ERROR.  unable to write the log file (File too large), the log is incomplete\n"},
  };
  for (const auto& c : cases) {
    const std::string dir = MakeTemporaryDirectory();
    const std::string temporary = dir + "/tmp";
    ASSERT_EQ(mkdir(temporary.c_str(), 0700), 0);
    WriteFileText(dir + "/book.bin", OldBook());
    WriteFileText(dir + "/games.pgn", ReadFileText(ZABREL_TESTDATA "/pgn/capablanca.pgn"));
    WriteFileText(dir + "/three.pgn", FirstGames(ZABREL_TESTDATA "/pgn/capablanca.pgn", 3));
    WriteFileText(dir + "/wac.epd", ReadFileText(ZABREL_TESTDATA "/epd/wac.epd"));
    ProgramOptions options;
    options.working_directory = dir;
    options.timeout_seconds = 240;
    options.file_size_limit = c.limit;
    options.environment = {{"TMPDIR", temporary}};
    // The program goes on after the failure: a search and its move.
    const ProgramRun run = RunZabrel(c.script + "ponder off\nsd 1\ngo\nquit\n", options);
    EXPECT_FALSE(run.timed_out) << c.what;
    EXPECT_EQ(run.exit_status, 0) << c.what << " (-1: ended by a signal)\n" << run.output;
    const size_t said = run.output.find(c.message);
    EXPECT_NE(said, std::string::npos) << c.what << "\n" << run.output;
    // A search after it.
    EXPECT_NE(run.output.find("time used:", said), std::string::npos) << c.what << "\n" << run.output;
    EXPECT_TRUE(ReadFileText(dir + "/book.bin") == OldBook()) << c.what << ": book.bin changed";
    EXPECT_EQ(NamesStartingWith(dir, "book.bin."), std::vector<std::string>()) << c.what;
    EXPECT_EQ(NamesStartingWith(temporary, "zabrel-sort-"), std::vector<std::string>()) << c.what;
  }
}

}  // namespace
