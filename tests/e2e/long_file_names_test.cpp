// File names longer than a command can give: every command that takes a
// file name refuses such a name with a message naming the limit, and opens
// nothing. The name in each case begins with the whole name of a file that
// exists, which a name cut to fit would open, read or overwrite.
#include <dirent.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "run_program.h"
#include "unit/test_files.h"

namespace {

// 127 characters, the longest name a command may give; it holds ".zpf" and
// ".bin", so that neither the personality nor the book commands add their
// suffix to it.
const std::string kExisting = "long.zpf.bin." + std::string(114, 'n');
// 300 characters that begin with the existing file's name.
const std::string kTooLong = kExisting + std::string(173, 'z');
constexpr char kExistingText[] = "mn 55\n";

// The names in a directory, without the program's own log and game files
// and the test helper's files.
std::set<std::string> NamesIn(const std::string& dir) {
  std::set<std::string> names;
  DIR* listing = opendir(dir.c_str());
  if (!listing) return names;
  while (dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || name == ".stdin" || name == ".stdout") continue;
    if (name.rfind("log.", 0) == 0 || name.rfind("game.", 0) == 0) continue;
    names.insert(name);
  }
  closedir(listing);
  return names;
}

// Replaces every "L" word of a template with the long name and every "P"
// word with the existing file's name.
std::string Filled(const std::string& text) {
  std::string out, word;
  auto flush = [&] {
    out += word == "L" ? kTooLong : word == "P" ? kExisting : word;
    word.clear();
  };
  for (char c : text) {
    if (c == ' ') {
      flush();
      out += c;
    } else {
      word += c;
    }
  }
  flush();
  return out;
}

struct NameCase {
  std::string line;       // L: the long name, P: the existing file's name
  bool argument = false;  // given on the command line rather than typed
  // The message, which names the limit.
  std::string message = "longer than 127 characters";
};

TEST(LongFileNames, EveryFileNameCommandRefusesANameLongerThanItsLimit) {
  const std::string games = std::string(ZABREL_TESTDATA) + "/pgn/capablanca.pgn";
  const std::vector<NameCase> cases = {
      {"savegame L"},
      {"savepos L"},
      {"read L"},
      {"reada L"},
      {"input L"},
      {"load L title"},
      {"log +10 L"},
      {"book create L 20"},
      {"L create " + games + " 20"},
      {"annotate L w 1-3 0.1 0.01"},
      {"annotateh L w 1-3 0.1 0.01"},
      {"annotatet L w 1-3 0.1 0.01"},
      {"personality load L"},
      {"personality save L"},
      {"test L"},
      {"evtest L"},
      {"list SP +someone book L"},
      {"list SP +someone personality L"},
      {"epdapgn L"},
      {"epdspgn L"},
      {"epdlpgn L"},
      {"epdlrec L 1"},
      {"epdscor L"},
      {"epdpflc L"},
      {"epdcomm L", false, "The pipe base name must hold 1 to 200 characters."},
      {"epdbfix L out.epd"},
      {"epdbfix P L"},
      {"epdpfdn L out.epd"},
      {"epdpfdn P L"},
      {"epdpfdr L out.epd"},
      {"epdpfdr P L"},
      {"epdpfga L out.epd"},
      {"epdpfga P L"},
      {"epdenum 1 L out.epd"},
      {"epdenum 1 P L"},
      {"epdpfop bm L out.epd"},
      {"epdpfop bm P L"},
      {"tbpath L"},
      {"bookpath L", true},
      {"logpath L", true},
  };
  for (const NameCase& c : cases) {
    const std::string dir = MakeTemporaryDirectory();
    WriteFileText(dir + "/" + kExisting, kExistingText);
    const std::set<std::string> before = NamesIn(dir);
    ProgramOptions options;
    options.working_directory = dir;
    options.timeout_seconds = 30;
    std::string script = "ponder off\n";
    if (c.argument)
      options.arguments = {Filled(c.line)};
    else
      script += Filled(c.line) + "\n";
    ProgramRun run = RunZabrel(script + "quit\n", options);
    EXPECT_FALSE(run.timed_out) << c.line;
    EXPECT_EQ(run.exit_status, 0) << c.line;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.line << "\n" << run.output;
    EXPECT_EQ(ReadFileText(dir + "/" + kExisting), kExistingText) << c.line;
    EXPECT_EQ(NamesIn(dir), before) << c.line;
    // The existing file was not read as commands either.
    EXPECT_EQ(run.output.find("move number set to 55"), std::string::npos) << c.line;
  }
}

TEST(LongFileNames, NameOfTheLongestLengthIsTaken) {
  const std::string dir = MakeTemporaryDirectory();
  ProgramOptions options;
  options.working_directory = dir;
  ProgramRun run = RunZabrel("savegame " + kExisting + "\nquit\n", options);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.output.find("PGN save complete."), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("longer than"), std::string::npos) << run.output;
  EXPECT_NE(ReadFileText(dir + "/" + kExisting).find("[Event "), std::string::npos);
}

}  // namespace
