// The "epd" commands driven through the program's standard input: their
// exact texts, the file tools on real EPD suites, the kit's enumeration
// against the engine's perft and the published counts, and PGN that
// pgn-extract accepts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "long_range_positions.h"
#include "run_program.h"
#include "unit/test_files.h"

namespace {

// ZABREL_TESTDATA has to give a path that holds from any working directory:
// GeneralAnalysisOfLongRangeMenEnds pastes the result into a command that runs inside a temporary
// directory.
std::string TestData(const std::string& name) { return std::string(ZABREL_TESTDATA) + "/" + name; }

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Splits at newlines. A newline at the very end adds no empty entry, but a blank line in the
// middle stays as one, so "a\n\nb\n" gives three entries. The tests rely on this when they take
// size() as the number of records in a written file.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Runs a script inside `dir`, so commands can name files there without a path. "quit" is pasted on
// directly, so `input` has to end with a newline, or "quit" would become part of the last command.
// `timeout` is in seconds.
ProgramRun RunIn(const std::string& dir, const std::string& input, int timeout = 60) {
  ProgramOptions options;
  options.working_directory = dir;
  options.timeout_seconds = timeout;
  return RunZabrel("ponder off\n" + input + "quit\n", options);
}

TEST(EpdCommands, StartUpAndMoveListTexts) {
  ProgramRun run = RunZabrel("epddsml\nquit\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(Contains(run.output, "EPD Kit revision date: 1996.04.21\n")) << run.output;
  // The moves are expected in plain character order, where capitals come before small letters: the
  // knight moves lead and the pawn moves follow.
  EXPECT_TRUE(Contains(run.output,
                       "There are 20 moves available.\n"
                       " Na3 Nc3 Nf3 Nh3 a3 a4 b3 b4 c3 c4 d3 d4 e3 e4 f3 f4 g3 g4 h3 h4\n"))
      << run.output;
  // Mate, one move, and a long list that wraps below column 79.
  run = RunZabrel(
      "setboard 7k/6Q1/6K1/8/8/8/8/8 b - -\nepddsml\n"
      "setboard 7k/5K2/8/8/8/8/8/6R1 b - -\nepddsml\n"
      "setboard 7k/8/8/8/8/8/Q7/K7 w - -\nepddsml\nquit\n");
  // The queen on g7 is covered by the king on g6, so black is mated and the list is empty.
  EXPECT_TRUE(Contains(run.output, "No moves are available.\n")) << run.output;
  // The king on f7 and the rook on the g-file take g8 and g7 from the black king; h7 is the one
  // square left. The text changes to the singular "is 1 move".
  EXPECT_TRUE(Contains(run.output, "There is 1 move available.\n Kh7\n")) << run.output;
  // The first row holds 19 moves in 78 characters. Another " Qg2" would make it 82, so that move
  // opens the second row, where it loses its leading space.
  EXPECT_TRUE(Contains(
      run.output,
      "There are 22 moves available.\n"
      " Kb1 Kb2 Qa3 Qa4 Qa5 Qa6 Qa7 Qa8+ Qb1 Qb2+ Qb3 Qc2 Qc4 Qd2 Qd5 Qe2 Qe6 Qf2 Qf7\nQg2 Qg8+ Qh2+\n"))
      << run.output;
  // This looks at the whole output, not just the move lists, so the bound is looser than the
  // column at which the lists wrap.
  for (const std::string& line : Lines(run.output)) EXPECT_LT(line.size(), 90u);
}

TEST(EpdCommands, ParameterChecksAndFaults) {
  ProgramRun run = RunZabrel(
      "epdshow x\nepdmore\nepdbfix a\nepdenum 1 a\nepdnoop a b c d\nepdcert\nEPDSHOW\n"
      "epdmore nothing\nepdcics host 5000\nepdtest\nquit\n");
  EXPECT_EQ(run.exit_status, 0);
  // Each text joins the message to the fault line that names the command, so a match also shows
  // that the two are printed together and belong to the same command.
  const char* expected[] = {
      "This command takes no parameters.\nEG fault: a problem occurred during epdshow processing\n",
      "This command takes one parameter.\nEG fault: a problem occurred during epdmore processing\n",
      "This command takes two parameters\nEG fault: a problem occurred during epdbfix processing\n",
      "This command takes three parameters\nEG fault: a problem occurred during epdenum processing\n",
      "Unknown command: nothing\nEG fault: a problem occurred during epdmore processing\n",
      "This command is not yet implemented.\nEG fault: a problem occurred during epdcics processing\n",
      "This command is not yet implemented.\nEG fault: a problem occurred during epdtest processing\n",
  };
  for (const char* text : expected) EXPECT_TRUE(Contains(run.output, text)) << text << "\n" << run.output;
  // "epdnoop" and "epdcert" succeed silently; "EPDSHOW" is no EPD command.
  EXPECT_FALSE(Contains(run.output, "during epdnoop"));
  EXPECT_FALSE(Contains(run.output, "during epdcert"));
  // This is what "epdshow" would print for the starting position. "epdshow x" is refused before it
  // prints and "EPDSHOW" is not recognised, so the line may not turn up at all.
  EXPECT_FALSE(Contains(run.output, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n"));
}

// The underscore in "Club_Match" comes back as a space. "epddstr" runs last, after the two refused
// uses of "Colour", so it also shows that those left the Event value and the default tags alone.
TEST(EpdCommands, TagPairs) {
  ProgramRun run =
      RunZabrel("epdstpv Event Club_Match\nepddtpv Event\nepddtpv Colour\nepdstpv Colour x\nepddstr\nquit\n");
  EXPECT_TRUE(Contains(run.output, "[Event \"Club Match\"]\n")) << run.output;
  EXPECT_TRUE(
      Contains(run.output,
               "Unknown tag name; available tag names are:   Event   Site   Date   Round   White   Black   "
               "Result\nEG fault: a problem occurred during epddtpv processing\n"))
      << run.output;
  EXPECT_TRUE(Contains(run.output, "EG fault: a problem occurred during epdstpv processing\n"));
  EXPECT_TRUE(
      Contains(run.output,
               "[Event \"Club Match\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"?\"]\n[White \"?\"]\n"
               "[Black \"?\"]\n[Result \"*\"]\n"))
      << run.output;
}

TEST(EpdCommands, HelpPagesWaitForReturnAndEndAtTheEndOfInput) {
  // The three empty lines answer the "Press <return>" prompts. "epdmore" follows them directly, so
  // a page that took one line too many would swallow it and the check for its text below would
  // fail.
  ProgramRun run = RunZabrel("epdhelp\n\n\n\nepdmore epdpfga\nquit\n");
  EXPECT_EQ(run.exit_status, 0);
  size_t first =
      run.output.find("Available EPD glue command list\n-------------------------------\nepdapgn: ");
  ASSERT_NE(first, std::string::npos) << run.output;
  // The text runs across a page break: the last entry of one page, the prompt, then the heading
  // printed again above the next page.
  EXPECT_TRUE(Contains(run.output,
                       "epdenum: Enumerate to <depth> from <file1> to <file2>\n\n"
                       "Press <return> for more command help\n\n"
                       "Available EPD glue command list\n-------------------------------\n"
                       "epdhelp: Display EPD glue command descriptions\n"))
      << run.output;
  EXPECT_TRUE(Contains(run.output, "epdtest: EPD glue developer testing\n"));
  EXPECT_TRUE(Contains(run.output, "epdpfga:  Process file: general analysis\n\n"));
  // The help's key presses were taken from the input, not run as commands.
  EXPECT_FALSE(Contains(run.output, "Illegal move"));
  // Input that ends inside the pages does not hang the program.
  run = RunZabrel("epdhelp\n");
  // The script has neither key presses nor "quit". The entry from the later pages must still
  // appear, so the end of input has to count as going on to the next page.
  EXPECT_FALSE(run.timed_out);
  EXPECT_TRUE(Contains(run.output, "epdtest: EPD glue developer testing\n"));
}

// The detailed help of a command that does nothing yet says so, and the
// command indeed does nothing more.
TEST(EpdCommands, HelpOfCommandsNotYetBuiltSaysSo) {
  for (const char* word : {"epdcert", "epdcics", "epdlink", "epdlpgn", "epdtest"}) {
    ProgramRun run = RunZabrel(std::string("epdmore ") + word + "\nquit\n");
    // The search for the notice starts at the command's own heading, so text printed earlier
    // cannot satisfy it. The assertion has to come first, because substr() throws when given npos.
    size_t heading = run.output.find(std::string(word) + ": ");
    ASSERT_NE(heading, std::string::npos) << word << "\n" << run.output;
    EXPECT_TRUE(Contains(run.output.substr(heading), "This version does not")) << word << "\n" << run.output;
  }
  // Only "epdlpgn" ends in a fault here. "epdcert" without parameters succeeds silently, as
  // ParameterChecksAndFaults expects.
  ProgramRun run = RunZabrel("epdcert\nepdlpgn x.pgn\nquit\n");
  EXPECT_TRUE(Contains(run.output,
                       "This command is not yet implemented.\n"
                       "EG fault: a problem occurred during epdlpgn processing\n"))
      << run.output;
}

TEST(EpdCommands, LoadRecordByNumber) {
  std::string dir = MakeTemporaryDirectory();
  // Numbered without the blank line, the records are: 1 "one", 2 "two", 3 "three", 4 with a pawn
  // on the first rank, 5 with a string that is never closed. The last two must be refused.
  WriteFileText(dir + "/three.epd",
                "4k3/8/8/8/8/8/8/4K3 w - - id \"one\";\n\n"
                "4k3/8/8/8/8/8/8/R3K3 w Q - id \"two\";\n"
                "r3k3/8/8/8/8/8/8/4K3 b q - id \"three\";\n"
                "4k3/8/8/8/8/8/8/4K2p w - - id \"pawn on the first rank\";\n"
                "4k3/8/8/8/8/8/8/4K3 w - - id \"unterminated;\n");
  // Only the first load succeeds. Those after it fail in different ways: a bad board, a bad
  // operation, a number past the end, zero, a missing file, and a word in place of the number.
  ProgramRun run =
      RunIn(dir,
            "epdlrec three.epd 3\nepdshow\nepdlrec three.epd 4\nepdshow\nepdlrec three.epd 5\n"
            "epdlrec three.epd 9\nepdlrec three.epd 0\nepdlrec missing.epd 1\nepdlrec three.epd x\n"
            "epdshow\n");
  EXPECT_EQ(run.exit_status, 0);
  // The blank line is skipped: the third record is the "three" line.
  EXPECT_TRUE(Contains(run.output, "r3k3/8/8/8/8/8/8/4K3 b q -\n")) << run.output;
  // Refused loads keep the position loaded before.
  std::string tail = run.output.substr(run.output.find("r3k3/8/8/8/8/8/8/4K3 b q -\n") + 10);
  // The tail starts ten characters into the first print of the position, so this can only match a
  // later print, one made after a refused load.
  EXPECT_TRUE(Contains(tail, "r3k3/8/8/8/8/8/8/4K3 b q -\n")) << run.output;
  EXPECT_TRUE(Contains(run.output, "EG fault: a problem occurred during epdlrec processing\n"));
  EXPECT_TRUE(Contains(run.output, "Can't open missing.epd for reading\n"));
  EXPECT_FALSE(Contains(run.output, "4k3/8/8/8/8/8/8/4K2p w - -\n"));
}

TEST(EpdCommands, DestructiveRecordsAreLoadedOrRefused) {
  // Every line of the file raises the number, so blank lines would merely lead to numbers past the
  // last record, which are refused like any other bad load. "epdshow" after each load prints the
  // position then held, whether the load was taken or not.
  for (const char* file : {"epd/destructive.epd", "epd/destruction-test.epd"}) {
    std::ifstream in(TestData(file));
    std::string line, input;
    int count = 0;
    while (std::getline(in, line))
      input += "epdlrec " + TestData(file) + " " + std::to_string(++count) + "\nepdshow\n";
    ProgramRun run = RunZabrel("ponder off\n" + input + "quit\n", {{}, {}, "", 120});
    EXPECT_EQ(run.exit_status, 0) << file;
    EXPECT_FALSE(run.timed_out);
    EXPECT_TRUE(Contains(run.output, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n"));
    EXPECT_TRUE(Contains(run.output, "EG fault: a problem occurred during epdlrec processing\n"));
  }
}

// The deepest count up to `max_depth` of every line of perft.epd.
std::vector<PerftCase> PerftCases(int max_depth) {
  // The filter is given a depth and its published count. Only the depth matters here, so the count
  // has no name.
  return DeepestPerftCases(TestData("epd/perft.epd"),
                           [&](int depth, uint64_t) { return depth <= max_depth; });
}

// "epdenum" (the kit's generator) and "perft" (the engine's) against the
// published counts, on every position of perft.epd at its deepest count up
// to `max_depth`.
void EnumerationAgreesWithPerft(int max_depth) {
  std::vector<PerftCase> cases = PerftCases(max_depth);
  // Guards against a suite that could not be read: with no cases the loops below would run zero
  // times and the test would pass. ASSERT_GT returns from this helper only, and it compiles
  // because the helper returns void.
  ASSERT_GT(cases.size(), 20u);
  std::string dir = MakeTemporaryDirectory();
  // "epdenum" applies one depth to a whole file, so positions are grouped by depth. Depth 4, for
  // example, goes into d4.epd and is run as "epdenum 4 d4.epd r4.epd". Inside a group the order of
  // `cases` is kept, and the result lines are matched by that order.
  std::map<int, std::vector<PerftCase>> by_depth;
  for (const PerftCase& c : cases) by_depth[c.depth].push_back(c);
  std::string input;
  for (const auto& [depth, list] : by_depth) {
    std::string text;
    for (const PerftCase& c : list) text += c.fen + "\n";
    WriteFileText(dir + "/d" + std::to_string(depth) + ".epd", text);
    input += "epdenum " + std::to_string(depth) + " d" + std::to_string(depth) + ".epd r" +
             std::to_string(depth) + ".epd\n";
  }
  // These come after all the enumerations and in the order of `cases`, because the last loop
  // matches the "total moves=" lines to the cases by order alone.
  for (const PerftCase& c : cases) input += "setboard " + c.fen + "\nperft " + std::to_string(c.depth) + "\n";
  ProgramRun run = RunIn(dir, input, 1200);
  ASSERT_EQ(run.exit_status, 0) << run.output;
  // The kit's counts, in acn, and its totals.
  for (const auto& [depth, list] : by_depth) {
    std::vector<std::string> results = Lines(ReadFileText(dir + "/r" + std::to_string(depth) + ".epd"));
    // The sizes must agree before results[i] is compared with list[i]; otherwise the loop could
    // read past the end of `results`.
    ASSERT_EQ(results.size(), list.size());
    uint64_t total = 0;
    for (size_t i = 0; i < list.size(); i++) {
      total += list[i].leaves;
      EXPECT_TRUE(Contains(results[i], "acd " + std::to_string(depth) + ";")) << results[i];
      EXPECT_TRUE(Contains(results[i], "acn " + std::to_string(list[i].leaves) + ";"))
          << list[i].fen << " depth " << depth << ": " << results[i];
      EXPECT_TRUE(Contains(results[i], "acs ")) << results[i];
    }
    // The total for a depth is the sum of the published counts of its group, so it also covers how
    // "epdenum" adds up over a file with several records.
    EXPECT_TRUE(Contains(run.output, "Enumeration to depth " + std::to_string(depth) + " totals " +
                                         std::to_string(total) + "\n"))
        << run.output;
  }
  // The engine's perft, in order.
  size_t at = 0;
  for (const PerftCase& c : cases) {
    // `at` is carried from case to case, so each search finds the next result rather than the
    // first one again. The 12 added below is the length of "total moves=", which leaves `at` on
    // the number.
    at = run.output.find("total moves=", at);
    ASSERT_NE(at, std::string::npos) << c.fen;
    at += 12;
    EXPECT_EQ(strtoull(run.output.c_str() + at, nullptr, 10), c.leaves) << c.fen << " depth " << c.depth;
  }
}

// Each position is checked at its deepest published count of at most four plies, so a position
// listed to depth 6 is still run, at depth 4.
TEST(EpdCommands, EnumerationAgreesWithPerftToDepthFour) { EnumerationAgreesWithPerft(4); }

TEST(EpdCommands, EnumerationDepthIsChecked) {
  std::string dir = MakeTemporaryDirectory();
  WriteFileText(dir + "/a.epd", "4k3/8/8/8/8/8/8/4K3 w - -\n");
  ProgramRun run = RunIn(
      dir, "epdenum 0 a.epd b.epd\nepdenum 13 a.epd b.epd\nepdenum -2 a.epd b.epd\nepdenum x a.epd b.epd\n");
  size_t faults = 0;
  // Moving on by one character after each hit is enough to avoid finding the same one twice. Four
  // faults are expected: one each for 0, 13, -2 and x.
  for (size_t at = 0; (at = run.output.find("during epdenum processing", at)) != std::string::npos; at++)
    faults++;
  EXPECT_EQ(faults, 4u) << run.output;
  EXPECT_FALSE(Contains(run.output, "Enumeration to depth"));
}

TEST(EpdCommands, FileToolsOnASuite) {
  std::string dir = MakeTemporaryDirectory();
  WriteFileText(
      dir + "/in.epd",
      "r1b2rk1/ppq1bppp/2p1pn2/8/2NP4/2N1P3/PP2BPPP/2RQK2R w K - 0 1 bm e1g1; id \"castle\";\n"
      "\n"
      "1n2k3/P7/8/8/8/8/8/4K3   w - -  bm a7b8q a7a8=Q; pv a7a8q Ke7 a8b8; ce 900; c0 \"two words\";\n");
  ProgramRun run = RunIn(dir,
                         "epdpfdn in.epd norm.epd\nepdpfdr in.epd fixed.epd\nepdpfop bm in.epd purged.epd\n"
                         "epdbfix in.epd bookup.epd\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_FALSE(Contains(run.output, "EG fault")) << run.output;
  // "epdpfdn" tidies the layout and leaves the moves as written. The trailing "0 1" becomes hmvc
  // and fmvn, the blank line goes, repeated spaces shrink to one, and "e1g1" stays "e1g1".
  EXPECT_EQ(
      ReadFileText(dir + "/norm.epd"),
      "r1b2rk1/ppq1bppp/2p1pn2/8/2NP4/2N1P3/PP2BPPP/2RQK2R w K - hmvc 0; fmvn 1; bm e1g1; id \"castle\";\n"
      "1n2k3/P7/8/8/8/8/8/4K3 w - - bm a7b8q a7a8=Q; pv a7a8q Ke7 a8b8; ce 900; c0 \"two words\";\n");
  // "epdpfdr" also rewrites the moves in SAN, each for the position it is played in. axb8=Q+ gives
  // check along the eighth rank, while a8=Q does not, since the knight on b8 is in the way. In the
  // pv the king has already gone to e7, so Qxb8 has no "+".
  EXPECT_EQ(
      ReadFileText(dir + "/fixed.epd"),
      "r1b2rk1/ppq1bppp/2p1pn2/8/2NP4/2N1P3/PP2BPPP/2RQK2R w K - hmvc 0; fmvn 1; bm O-O; id \"castle\";\n"
      "1n2k3/P7/8/8/8/8/8/4K3 w - - bm axb8=Q+ a8=Q; pv a8=Q Ke7 Qxb8; ce 900; c0 \"two words\";\n");
  // Only the named operation is removed; the rest is what "epdpfdn" writes, including the
  // unchanged move text.
  EXPECT_EQ(ReadFileText(dir + "/purged.epd"),
            "r1b2rk1/ppq1bppp/2p1pn2/8/2NP4/2N1P3/PP2BPPP/2RQK2R w K - hmvc 0; fmvn 1; id \"castle\";\n"
            "1n2k3/P7/8/8/8/8/8/4K3 w - - pv a7a8q Ke7 a8b8; ce 900; c0 \"two words\";\n");
  // "epdbfix" keeps just ce and pv, and writes ce first although the input has pv first. The first
  // record has neither, so only its four position fields remain.
  EXPECT_EQ(ReadFileText(dir + "/bookup.epd"),
            "r1b2rk1/ppq1bppp/2p1pn2/8/2NP4/2N1P3/PP2BPPP/2RQK2R w K -\n"
            "1n2k3/P7/8/8/8/8/8/4K3 w - - ce 900; pv a7a8q Ke7 a8b8;\n");
}

TEST(EpdCommands, BadFilesStopTheToolsWithAMessage) {
  std::string dir = MakeTemporaryDirectory();
  // The bad line stands between two good ones, so out.epd can show both that the record before it
  // was written and that the one after it was not.
  WriteFileText(dir + "/bad.epd", "4k3/8/8/8/8/8/8/4K3 w - -\nnot a record\n4k3/8/8/8/8/8/8/4K3 w - -\n");
  WriteFileText(dir + "/long.epd", "4k3/8/8/8/8/8/8/4K3 w - - c0 \"" + std::string(5000, 'x') + "\";\n");
  ProgramRun run = RunIn(dir,
                         "epdpfdn bad.epd out.epd\nepdpfdn long.epd out2.epd\nepdpfdn missing.epd out3.epd\n"
                         "epdpfdn bad.epd /nonexistent/dir/x.epd\nepdpfdn . out4.epd\nepdscor bad.epd\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(Contains(run.output, "line 2 of bad.epd is no EPD record")) << run.output;
  EXPECT_TRUE(Contains(run.output, "line 1 of long.epd is longer than 4095 characters")) << run.output;
  EXPECT_TRUE(Contains(run.output, "Can't open missing.epd for reading\n"));
  EXPECT_TRUE(Contains(run.output, "Can't open /nonexistent/dir/x.epd for writing\n"));
  EXPECT_TRUE(Contains(run.output, "Can't open . for reading\n"));
  EXPECT_EQ(ReadFileText(dir + "/out.epd"), "4k3/8/8/8/8/8/8/4K3 w - -\n");
}

// A file tool whose output file is its input file, by any name (the same
// name, "./", a full path, a symbolic or a hard link), is refused: the
// input keeps every byte.
TEST(EpdCommands, OutputOntoTheInputIsRefused) {
  std::string dir = MakeTemporaryDirectory();
  std::string suite;
  {
    std::ifstream in(TestData("epd/wac.epd"));
    std::string line;
    for (int i = 0; i < 3 && std::getline(in, line); i++) suite += line + "\n";
  }
  ASSERT_FALSE(suite.empty());
  WriteFileText(dir + "/suite.epd", suite);
  // The link's target is relative and is resolved from the directory that holds the link, so it
  // names the suite beside it.
  ASSERT_EQ(symlink("suite.epd", (dir + "/soft.epd").c_str()), 0);
  // A hard link is the same file under a second name with no path leading back to the first, so
  // comparing names, even resolved ones, would not find it out.
  ASSERT_EQ(link((dir + "/suite.epd").c_str(), (dir + "/hard.epd").c_str()), 0);
  struct Case {
    std::string line;
    std::string output;
  };
  const Case cases[] = {
      {"epdpfdn suite.epd suite.epd", "suite.epd"},
      {"epdpfdr suite.epd ./suite.epd", "./suite.epd"},
      {"epdpfop bm suite.epd soft.epd", "soft.epd"},
      {"epdenum 1 suite.epd " + dir + "/suite.epd", dir + "/suite.epd"},
      {"epdpfga suite.epd hard.epd", "hard.epd"},
      {"epdbfix soft.epd suite.epd", "suite.epd"},
  };
  for (const Case& c : cases) {
    // "sd 1" matters for the "epdpfga" case alone: if it were not refused, its searches would
    // still be short.
    ProgramRun run = RunIn(dir, "sd 1\n" + c.line + "\n");
    EXPECT_EQ(run.exit_status, 0) << c.line;
    // The message has to repeat the output name just as it was typed, such as "./suite.epd", not a
    // resolved form.
    std::string refusal = "Can't write " + c.output + ": it is the input file ";
    EXPECT_TRUE(Contains(run.output, refusal)) << c.line << "\n" << run.output;
    EXPECT_TRUE(Contains(run.output, "EG fault: a problem occurred during")) << c.line;
    // Compared after every case, since merely opening the file for writing would already have
    // emptied it.
    EXPECT_EQ(ReadFileText(dir + "/suite.epd"), suite) << c.line;
  }
  // Another file is still written, through a link too.
  std::string target = dir + "/elsewhere.epd";
  WriteFileText(target, "old text that is replaced\n");
  ASSERT_EQ(symlink(target.c_str(), (dir + "/to-elsewhere.epd").c_str()), 0);
  ProgramRun run = RunIn(dir, "epdpfop bm suite.epd to-elsewhere.epd\n");
  EXPECT_FALSE(Contains(run.output, "EG fault")) << run.output;
  // Reading the target rather than the link shows that the write went through the link. Three
  // lines without the old text mean that the contents were replaced, not added to.
  EXPECT_EQ(Lines(ReadFileText(target)).size(), 3u) << ReadFileText(target);
  EXPECT_FALSE(Contains(ReadFileText(target), "old text"));
  EXPECT_FALSE(Contains(ReadFileText(target), " bm "));
}

TEST(EpdCommands, ScoreAndCooks) {
  std::string dir = MakeTemporaryDirectory();
  // Record 1 plays its bm and is solved, record 2 plays Ra7 instead and is not, and record 3 is
  // solved by avoiding its am. The acn of 3000000000 does not fit a signed 32-bit number, and the
  // sum does not fit an unsigned one.
  WriteFileText(
      dir + "/result.epd",
      "6k1/5ppp/8/8/8/8/8/R3K3 w - - bm Ra8#; pv Ra8#; ce 32767; acd 3; acn 3000000000; acs 2; id \"one\";\n"
      "6k1/5ppp/8/8/8/8/8/R3K3 w - - bm Ra8#; pv Ra7; ce 32000; acd 5; acn 1000; acs 0; id \"cook\";\n"
      "6k1/5ppp/8/8/8/8/8/R3K3 w - - am Ra8#; pv Kd2; ce 10; acd 4; acn 3000000000; acs 3;\n");
  ProgramRun run = RunIn(dir, "epdscor result.epd\nepdpflc result.epd\n");
  // The frequency is nodes over seconds, taken from the sums and not averaged over records:
  // 6000001000 / 5 = 1200000200 for all, and 6000000000 / 5 = 1200000000 for the solved ones. Two
  // solved out of three gives 66.67 percent.
  EXPECT_TRUE(Contains(run.output,
                       "total: 3\n"
                       "total acd: 12   mean total acd: 4.00\n"
                       "total acn: 6000001000   mean total acn: 2000000333.33\n"
                       "total acs: 5   mean total acs: 1.67\n"
                       "total mean node frequency: 1200000200.00 Hz\n"
                       "solve: 2   solve percent: 66.67\n"
                       "solve acd: 7   mean solve acd: 3.50\n"
                       "solve acn: 6000000000   mean solve acn: 3000000000.00\n"
                       "solve acs: 5   mean solve acs: 2.50\n"
                       "solve mean node frequency: 1200000000.00 Hz\n"
                       "unsol: 1   unsol percent: 33.33\n"
                       "unsol acd: 5   mean unsol acd: 5.00\n"
                       "unsol acn: 1000   mean unsol acn: 1000.00\n"
                       "unsol acs: 0   mean unsol acs: 0.00\n"))
      << run.output;
  // The one unsolved record has acs 0, so there is nothing to divide by and the line is left out.
  EXPECT_FALSE(Contains(run.output, "unsol mean node frequency"));
  EXPECT_TRUE(Contains(run.output, "PFLC: record 2:   cook: Ra7   ID: cook\n")) << run.output;
  EXPECT_FALSE(Contains(run.output, "PFLC: record 1"));
  EXPECT_FALSE(Contains(run.output, "PFLC: record 3"));
}

TEST(EpdCommands, GeneralAnalysisWritesSearchResults) {
  std::string dir = MakeTemporaryDirectory();
  // The first record brings an old pv and pm that the search must not keep: Ra8# mates at once, so
  // the new pv has to replace Kd2, and pm must be gone from the output.
  WriteFileText(dir + "/in.epd",
                "6k1/5ppp/8/8/8/8/8/R3K3 w - - bm Ra8#; pv Kd2; pm Kd1; id \"mate\";\n"
                "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 bm exd6; id \"ep\";\n");
  ProgramRun run = RunIn(dir, "sd 3\nepdpfga in.epd out.epd\nepdpfga out.epd again.epd\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(Contains(run.output, "PFGA: EPD record: 1   ID: mate\n")) << run.output;
  EXPECT_TRUE(Contains(run.output, "PFGA: EPD record: 2   ID: ep\n"));
  EXPECT_FALSE(Contains(run.output, "EG fault")) << run.output;
  std::vector<std::string> out = Lines(ReadFileText(dir + "/out.epd"));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_TRUE(Contains(out[0], "6k1/5ppp/8/8/8/8/8/R3K3 w - - bm Ra8#; id \"mate\"; acd ")) << out[0];
  EXPECT_TRUE(Contains(out[0], "ce 32766; pv Ra8#;")) << out[0];
  EXPECT_FALSE(Contains(out[0], "pm "));
  EXPECT_TRUE(Contains(out[1], " pv ")) << out[1];
  // The results read back as EPD; the second pass over them succeeds.
  EXPECT_EQ(Lines(ReadFileText(dir + "/again.epd")).size(), 2u);
}

// General analysis of positions full of long-range men ends each search on
// its time (a bound only a hang exceeds), and so does the destructive suite.
TEST(EpdCommands, GeneralAnalysisOfLongRangeMenEnds) {
  std::string dir = MakeTemporaryDirectory();
  std::string records;
  int number = 0;
  for (const std::string& fen : LongRangePositions()) {
    // In "w KQkq - 0 1" the first " - " is the en passant field. Adding 2 keeps its space and dash
    // and drops the two counters, so the id operation can follow directly.
    const std::string placement = fen.substr(0, fen.find(" - ") + 2);  // board, side, castling, en passant
    records += placement + " id \"long range " + std::to_string(++number) + "\";\n";
  }
  WriteFileText(dir + "/in.epd", records);
  // "st 1" bounds each search, while the 90 seconds cover the whole run, so a single search that
  // ignores its time is enough to hit the limit.
  ProgramRun run = RunIn(dir, "st 1\nepdpfga in.epd out.epd\n", 90);
  ASSERT_FALSE(run.timed_out) << run.output;
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_FALSE(Contains(run.output, "EG fault")) << run.output;
  std::vector<std::string> out = Lines(ReadFileText(dir + "/out.epd"));
  ASSERT_EQ(out.size(), LongRangePositions().size()) << run.output;
  for (const std::string& line : out) EXPECT_TRUE(Contains(line, " pv ")) << line;

  run = RunIn(dir, "st 1\nepdpfga " + TestData("epd/destructive.epd") + " destructive.out\n", 90);
  ASSERT_FALSE(run.timed_out) << run.output;
  EXPECT_EQ(run.exit_status, 0);
  // The record has no id, so the progress line ends right after its number. Faults are not checked
  // here, because DestructiveRecordsAreLoadedOrRefused expects this file to cause some.
  EXPECT_TRUE(Contains(run.output, "PFGA: EPD record: 1\n")) << run.output;
}

// PGN of the game: the seven tags, the moves in SAN, pgn-extract content.
TEST(EpdCommands, GamePgnPassesPgnExtract) {
  std::string dir = MakeTemporaryDirectory();
  // "force" keeps the program from answering, so both sides' moves come from the script. They
  // include an en passant capture (dxc6), a capture with promotion (bxa8=Q) and castling by each
  // side.
  ProgramRun run =
      RunIn(dir,
            "xboard\nforce\ne4\nd5\nexd5\nc5\ndxc6\nNf6\ncxb7\nNc6\nbxa8=Q\ne5\nNf3\nBc5\nBe2\nO-O\nO-O\n"
            "epdstpv White Some_Player\nepdstpv Result 1/2-1/2\nepdspgn game.pgn\nepdapgn game.pgn\n"
            "epddpgn\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_FALSE(Contains(run.output, "EG fault")) << run.output;
  std::string pgn = ReadFileText(dir + "/game.pgn");
  // The first row of moves is 78 characters long and " 8." would make it 81, so the line breaks
  // there.
  const std::string one =
      "[Event \"?\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"?\"]\n[White \"Some Player\"]\n[Black "
      "\"?\"]\n"
      "[Result \"1/2-1/2\"]\n\n"
      "1. e4 d5 2. exd5 c5 3. dxc6 Nf6 4. cxb7 Nc6 5. bxa8=Q e5 6. Nf3 Bc5 7. Be2 O-O\n8. O-O 1/2-1/2\n\n";
  // "epdspgn" starts the file and "epdapgn" adds to it, so the same game must stand there exactly
  // twice.
  EXPECT_EQ(pgn, one + one);
  EXPECT_TRUE(Contains(run.output, one)) << run.output;
  const PeerRun peer = RunPgnExtract("-r " + dir + "/game.pgn");
  ASSERT_EQ(peer.status, 0);
  const std::string& report = peer.output;
  EXPECT_TRUE(Contains(report, "2 games matched out of 2.")) << report;
  // "arning" and "rror" lack their first letter so that they match with either a capital or a
  // small one.
  for (const char* word : {"Failed", "Unknown", "arning", "rror", "Missing"})
    EXPECT_FALSE(Contains(report, word)) << report;
}

// A game file with a pass in it (or none at all) gives no PGN.
TEST(EpdCommands, NoPgnWithoutAReplayableGame) {
  std::string dir = MakeTemporaryDirectory();
  ProgramRun run =
      RunIn(dir, "xboard\nsetboard 4k3/8/8/8/8/8/8/4K3 b - -\nforce\nKd7\nepddpgn\nepdspgn x.pgn\n");
  EXPECT_TRUE(Contains(run.output, "EG fault: a problem occurred during epddpgn processing\n")) << run.output;
  EXPECT_TRUE(Contains(run.output, "EG fault: a problem occurred during epdspgn processing\n"));
  // The refusal has to come before the file is opened: not even an empty x.pgn may be left behind.
  EXPECT_EQ(access((dir + "/x.pgn").c_str(), F_OK), -1);
}

}  // namespace

namespace {

// Counts past 2^31 are kept and printed whole: the initial position's
// published count at depth 7.
TEST(LongEpdCommands, EnumerationTotalsPastTwoToTheThirtyFirst) {
  // 3195901860 is above 2^31 - 1 = 2147483647, so a signed 32-bit counter would show it as
  // -1099065436.
  std::string dir = MakeTemporaryDirectory();
  WriteFileText(dir + "/start.epd", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - id \"start\";\n");
  ProgramRun run = RunIn(dir, "epdenum 7 start.epd out.epd\n", 3600);
  EXPECT_TRUE(Contains(run.output, "Enumeration to depth 7 totals 3195901860\n")) << run.output;
  // rfind() with position 0 can match only at the start, which makes this a prefix test. The text
  // stops before the value of acs, since the time taken differs from run to run.
  EXPECT_EQ(ReadFileText(dir + "/out.epd")
                .rfind("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - id \"start\"; acd 7; acn "
                       "3195901860; acs ",
                       0),
            0u);
}

}  // namespace

namespace {

// Cuts off whatever stands before "setboard " on a line, such as a prompt, so positions from
// different places or runs can be compared as plain strings.
std::vector<std::string> SetboardLines(const std::string& output) {
  std::vector<std::string> lines;
  for (const std::string& line : Lines(output)) {
    size_t at = line.find("setboard ");
    if (at != std::string::npos) lines.push_back(line.substr(at));
  }
  return lines;
}

// A position loaded from an EPD file into a game starts the game afresh,
// as "setboard" does: the saved game has its FEN tag and only the moves
// played since, pgn-extract takes it, and "read" brings back the position.
TEST(EpdCommands, LoadedPositionsStartTheGameAsSetboardDoes) {
  // Stops at once when pgn-extract is not found, as the saved games could not be checked without
  // it.
  ASSERT_FALSE(PgnExtractPath().empty());
  std::vector<std::string> wac = Lines(ReadFileText(TestData("epd/wac.epd")));
  ASSERT_GE(wac.size(), 5u);
  struct Case {
    const char* name;
    std::string commands;
    std::string fen;  // the FEN tag expected
  };
  // "epdlrec" loads the third record of its file. "epdpfga" works through both records of
  // wac2.epd, and the second, the last one analysed, is the position the game goes on from.
  const Case cases[] = {
      {"epdlrec", "epdlrec wac5.epd 3\n", "5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1"},
      {"epdpfga", "epdpfga wac2.epd out.epd\n", "8/7p/5k2/5p2/p1p2P2/Pr1pPK2/1P1R3P/8 b - - 0 1"},
  };
  for (const Case& c : cases) {
    std::string dir = MakeTemporaryDirectory();
    WriteFileText(dir + "/wac5.epd",
                  wac[0] + "\n" + wac[1] + "\n" + wac[2] + "\n" + wac[3] + "\n" + wac[4] + "\n");
    WriteFileText(dir + "/wac2.epd", wac[0] + "\n" + wac[1] + "\n");
    // The four moves before the load must not reach the saved game; the two after it must.
    // "savepos" then prints the final position that reading the file back has to reproduce.
    ProgramRun run =
        RunIn(dir, "book off\nsd 2\ngo\ngo\ngo\ngo\n" + c.commands + "go\ngo\nsavegame g.pgn\nsavepos\n");
    EXPECT_FALSE(Contains(run.output, "EG fault")) << c.name << run.output;
    std::string saved = ReadFileText(dir + "/g.pgn");
    EXPECT_TRUE(Contains(saved, "[FEN \"" + c.fen + "\"]\n[SetUp \"1\"]\n")) << c.name << saved;
    std::vector<std::string> positions = SetboardLines(run.output);
    ASSERT_EQ(positions.size(), 1u) << c.name << run.output;
    const PeerRun peer = RunPgnExtract("-s " + dir + "/g.pgn -o " + dir + "/peer.pgn");
    EXPECT_EQ(peer.status, 0) << c.name;
    // With "-s" and the games sent to a file, pgn-extract has nothing to print unless it finds
    // something to complain about.
    EXPECT_EQ(peer.output, "") << c.name << saved;
    // A fresh run of the program, so the position can come only from the saved file.
    ProgramRun read = RunIn(dir, "read g.pgn\nsavepos\n");
    EXPECT_FALSE(Contains(read.output, "illegal move.")) << c.name << read.output;
    EXPECT_EQ(SetboardLines(read.output), positions) << c.name << read.output;
  }
}

// Every other EPD command leaves the game in progress as it was.
TEST(EpdCommands, OtherCommandsLeaveTheGameInProgress) {
  std::string dir = MakeTemporaryDirectory();
  std::vector<std::string> wac = Lines(ReadFileText(TestData("epd/wac.epd")));
  WriteFileText(dir + "/in.epd", wac.at(0) + "\n" + wac.at(3) + "\n");
  const char* commands[] = {"epdshow",
                            "epddsml",
                            "epddpgn",
                            "epdspgn s.pgn",
                            "epdapgn a.pgn",
                            "epddstr",
                            "epdstpv White A_B",
                            "epdpfdn in.epd n.epd",
                            "epdpfdr in.epd r.epd",
                            "epdpfop pv in.epd o.epd",
                            "epdenum 1 in.epd e.epd",
                            "epdscor in.epd",
                            "epdpflc in.epd",
                            "epdbfix in.epd b.epd",
                            "epdnoop"};
  // The first "savepos" and "history" give the baseline; the same pair follows every command, so
  // output number i belongs to commands[i - 1].
  std::string script = "book off\nsd 2\ngo\ngo\ngo\nsavepos\nhistory\n";
  for (const char* command : commands) script += std::string(command) + "\nsavepos\nhistory\n";
  ProgramRun run = RunIn(dir, script);
  std::vector<std::string> positions = SetboardLines(run.output);
  ASSERT_EQ(positions.size(), std::size(commands) + 1) << run.output;
  for (size_t i = 1; i < positions.size(); i++) EXPECT_EQ(positions[i], positions[0]) << commands[i - 1];
  // The baseline runs from the heading through the closing "  ..." line; the 6 is the length of
  // that line with its newline.
  size_t first = run.output.find("    white       black\n");
  // Three moves: black is to move, and the list ends with "  ...".
  std::string history = run.output.substr(first, run.output.find("  ...\n", first) + 6 - first);
  ASSERT_TRUE(Contains(history, "\n  2  ")) << history;
  size_t histories = 0;
  // Every later list must repeat the baseline character for character. Counting them catches a
  // list that was not printed, which the comparison alone would miss.
  for (size_t at = first; at != std::string::npos; at = run.output.find("    white       black\n", at + 1)) {
    EXPECT_EQ(run.output.compare(at, history.size(), history), 0) << run.output.substr(at, 200);
    histories++;
  }
  EXPECT_EQ(histories, std::size(commands) + 1);
}

}  // namespace
