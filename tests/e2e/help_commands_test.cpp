// "help", "info" and "display" seen from the console and from an xboard
// interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "run_program.h"

namespace {

bool Contains(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

size_t Count(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) n++;
  return n;
}

ProgramRun RunIn(const std::string& directory, const std::string& script) {
  ProgramOptions options;
  options.working_directory = directory;
  options.environment = {{"ZABREL_LOG_PATH", directory}};
  return RunZabrel(script, options);
}

// A directory holding a help file of our own: a first page, a topic of 46
// lines and a word that only occurs inside topic text.
std::string DirectoryWithHelp() {
  std::string directory = MakeTemporaryDirectory();
  std::string text = "first page\nsecond line\n<end>\n<short topic>\nshort text\n<end>\n<long>\n";
  for (int i = 1; i <= 46; i++) {
    text += "long line ";
    text += std::to_string(i);
    text += '\n';
  }
  text += "<end>\n<other>\nonly inside the text: hidden\n<end>\n";
  WriteFileText(directory + "/zabrel.hlp", text);
  return directory;
}

TEST(HelpCommand, FirstPageTopicsAndUnknownTopics) {
  std::string directory = DirectoryWithHelp();
  ProgramRun run = RunIn(directory, "help\nhelp short\nhelp nothing\nhelp hidden\nquit\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(Contains(run.output, "first page\nsecond line\n")) << run.output;
  EXPECT_TRUE(Contains(run.output, "short text\n")) << run.output;
  EXPECT_FALSE(Contains(run.output, "<short topic>")) << run.output;
  EXPECT_FALSE(Contains(run.output, "<end>")) << run.output;
  EXPECT_EQ(Count(run.output, "short text"), 1u) << run.output;
  EXPECT_TRUE(Contains(run.output, "Sorry, no help available for \"nothing\"\n")) << run.output;
  // A word that only occurs in topic text names no topic.
  EXPECT_TRUE(Contains(run.output, "Sorry, no help available for \"hidden\"\n")) << run.output;
}

// 46 lines: a pause after the 23rd and after the 46th; the line answering
// a pause is taken by it.
TEST(HelpCommand, PagesOfTwentyThreeLinesFromAPipe) {
  std::string directory = DirectoryWithHelp();
  ProgramRun run = RunIn(directory, "help long\n\nsd 7\nmn 9\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(Count(run.output, "<return> for more..."), 2u) << run.output;
  size_t first = run.output.find("<return> for more...");
  EXPECT_LT(run.output.find("long line 23\n"), first);
  EXPECT_GT(run.output.find("long line 24\n"), first);
  EXPECT_GT(run.output.find("<return> for more...", first + 1), run.output.find("long line 46\n"));
  // The empty line answered the first pause and "sd 7" the second.
  EXPECT_FALSE(Contains(run.output, "search depth set to 7.")) << run.output;
  EXPECT_TRUE(Contains(run.output, "move number set to 9")) << run.output;
}

// Under an interface help never waits: the interface's next command is
// answered.
TEST(HelpCommand, NoPausesUnderAnInterface) {
  std::string directory = DirectoryWithHelp();
  ProgramRun run = RunIn(directory, "xboard\nprotover 2\nhelp long\nping 7\nquit\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_FALSE(Contains(run.output, "<return> for more")) << run.output;
  EXPECT_TRUE(Contains(run.output, "long line 46\n")) << run.output;
  EXPECT_TRUE(Contains(run.output, "pong 7\n")) << run.output;
}

TEST(HelpCommand, MissingHelpFile) {
  ProgramRun run = RunZabrel("help\nhelp hash\nquit\n");
  EXPECT_EQ(Count(run.output, "ERROR.  Unable to open \"zabrel.hlp\" -- help unavailable\n"), 2u)
      << run.output;
}

TEST(HelpCommand, TheShippedHelpFile) {
  std::string directory = MakeTemporaryDirectory();
  WriteFileText(directory + "/zabrel.hlp", ReadFileText(std::string(ZABREL_TESTDATA) + "/../../zabrel.hlp"));
  ProgramRun run = RunIn(directory, "help\n\nhelp hash\nhelp phash\nquit\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(Contains(run.output, "Zabrel 23.4 ZV -- help\n")) << run.output;
  EXPECT_TRUE(Contains(run.output, "  hash [size]\n")) << run.output;
  EXPECT_TRUE(Contains(run.output, "  phash [size]\n")) << run.output;
  EXPECT_FALSE(Contains(run.output, "Sorry")) << run.output;
}

// Each page says what its command does: the book's fourth argument is the
// win/lose percentage, linelength sets the width of the tablebase line,
// variant takes "nocastle" too.
TEST(HelpCommand, ShippedPagesMatchTheirCommands) {
  std::string directory = MakeTemporaryDirectory();
  WriteFileText(directory + "/zabrel.hlp", ReadFileText(std::string(ZABREL_TESTDATA) + "/../../zabrel.hlp"));
  struct Page {
    const char* topic;
    const char* says;
    const char* must_not_say;
  };
  const Page pages[] = {
      {"book", "  book create <file.pgn> <maxply> [minplay] [win/lose %]\n", "[wtm]"},
      {"linelength", "tablebase line", "printed variations"},
      {"variant", "nocastle", "only normal chess"},
      {"egtb", "best line", "result of each move"},
      {"draw", "accept|decline|offer|nooffer", nullptr},
  };
  for (const Page& page : pages) {
    ProgramRun run = RunIn(directory, std::string("help ") + page.topic + "\nquit\n");
    EXPECT_TRUE(Contains(run.output, page.says)) << page.topic << "\n" << run.output;
    if (page.must_not_say) {
      EXPECT_FALSE(Contains(run.output, page.must_not_say)) << page.topic;
    }
    EXPECT_FALSE(Contains(run.output, "Sorry")) << page.topic;
  }
}

TEST(InfoCommand, ShowsTheDefaults) {
  ProgramRun run = RunZabrel("info\nquit\n");
  const std::string expected =
      "Zabrel version 23.4 ZV\n"
      "number of threads =          0\n"
      "hash table memory =         8M\n"
      "pawn hash table memory =  512K\n"
      "EGTB cache memory =        16M\n"
      "60 moves/30 minutes 0 seconds primary time control\n"
      "30 moves/15 minutes 0 seconds secondary time control\n"
      "book frequency (freq)..............1.00\n";
  EXPECT_TRUE(Contains(run.output, expected)) << run.output;
  run = RunZabrel("level 0 5 3\nhash 1M\ninfo\nquit\n");
  EXPECT_TRUE(Contains(run.output, "hash table memory =         1M\n")) << run.output;
  EXPECT_TRUE(Contains(run.output, " game/5 minutes primary time control\nincrement 3 seconds.\n"))
      << run.output;
}

TEST(DisplayCommand, OptionsBoardAndList) {
  ProgramRun run =
      RunZabrel("display n\ndisplay mo\ndisplay nomoves\ndisplay *\ndisplay zz\ndisplay\nquit\n");
  EXPECT_TRUE(Contains(run.output, "don't display time for moves played in game.\n")) << run.output;
  EXPECT_TRUE(Contains(run.output, "display move numbers in variations.\n")) << run.output;
  EXPECT_TRUE(Contains(run.output, "don't display ply-1 moves as they are searched.\n")) << run.output;
  // The default mask 0xcff without time and ply-1 moves.
  EXPECT_TRUE(Contains(run.output,
                       "display variation when it changes.\n"
                       "display variation at end of iteration.\n"
                       "display basic search stats.\n"
                       "display extended search stats.\n"
                       "display move numbers in variations.\n"
                       "display general messages.\n"))
      << run.output;
  EXPECT_FALSE(Contains(run.output, "display time for moves\n")) << run.output;
  EXPECT_TRUE(Contains(run.output, "    8  |<R>|<N>|<B>|<Q>|<K>|<B>|<N>|<R>|\n")) << run.output;
  // Under xboard only the move-number bit of the listed ones is left.
  run = RunZabrel("xboard\ndisplay *\nquit\n");
  EXPECT_TRUE(Contains(run.output, "display move numbers in variations.\n")) << run.output;
  EXPECT_FALSE(Contains(run.output, "display general messages.\n")) << run.output;
  EXPECT_FALSE(Contains(run.output, "display variation")) << run.output;
}

}  // namespace
