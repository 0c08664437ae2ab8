// The annotate commands on real games and on a small hostile game file:
// the text structure and evaluation symbols, a missed tactic, the HTML
// (parsed, and loaded by a headless browser) and the LaTeX output, the
// error exits, and the game in progress left as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

// The first `count` games of a PGN file.
std::string FirstGames(const std::string& path, int count) {
  std::string text = ReadFileText(path);
  size_t at = 0;
  for (int i = 0; i < count; i++) {
    at = text.find("[Event ", at + 1);
    if (at == std::string::npos) return text;
  }
  return text.substr(0, at);
}

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
  return count;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The band of a value shown from white's view, as a NAG code.
std::string NagOfWhiteValue(double x) {
  if (x > 1.50) return "$18";
  if (x > 0.70) return "$16";
  if (x > 0.30) return "$14";
  if (x < -1.50) return "$19";
  if (x < -0.70) return "$17";
  if (x < -0.30) return "$15";
  return "$10";
}

// A variation line of the text output.
struct Variation {
  int depth = 0;
  double white_value = 0;
  bool black_moved = false;
  std::string first_move;
  std::string nag;
};

bool ParseVariation(const std::string& line, Variation& v) {
  static const std::regex pattern(
      R"(^ {16}\(\{(\d+):([+-]\d+\.\d\d)\}  \d+\.( \.\.\.)? (\S+)(?: \S+)* (\$1[0-9])\)$)");
  std::smatch m;
  if (!std::regex_match(line, m, pattern)) return false;
  v.depth = std::stoi(m[1]);
  v.white_value = std::stod(m[2]);
  v.black_moved = m[3].matched;
  v.first_move = m[4];
  v.nag = m[5];
  return true;
}

constexpr const char* kHeaderTags[] = {"Event",    "Site",  "Date",     "Round",  "White",
                                       "WhiteElo", "Black", "BlackElo", "Result", "Annotator"};

// Two real games, both sides, at a fixed depth: the header, the side,
// margin and time lines, the move lines, and variations whose depth,
// values and symbols fit together, the better moves by more than the margin.
TEST(Annotate, TextOutputOfRealGames) {
  std::string dir = MakeTemporaryDirectory();
  WriteFileText(dir + "/two.pgn", FirstGames(ZABREL_TESTDATA "/pgn/capablanca.pgn", 2));
  ProgramOptions options;
  options.working_directory = dir;
  options.timeout_seconds = 240;
  ProgramRun run = RunZabrel("ponder off\nsd 3\nannotate two.pgn wb 1-12 0.5 5\nquit\n", options);
  ASSERT_EQ(run.exit_status, 0) << run.output;
  EXPECT_NE(run.output.find("White(1): e4\n"), std::string::npos);
  std::vector<std::string> lines = Lines(ReadFileText(dir + "/two.pgn.can"));
  ASSERT_FALSE(lines.empty());

  int games = 0, variations = 0, move_lines = 0;
  static const std::regex move_line(
      R"(^ {0,2}\d+\.( {0,7}\S+)( {0,7}\S+)?$|^ {0,2}\d+\.     \.\.\. {0,7}\S+$)");
  std::vector<Variation> group;
  auto check_group = [&] {
    if (group.empty()) return;
    // The first line is the game's move, the others better for the mover.
    for (size_t i = 1; i < group.size(); i++) {
      double game = group[0].black_moved ? -group[0].white_value : group[0].white_value;
      double best = group[i].black_moved ? -group[i].white_value : group[i].white_value;
      EXPECT_GT(best, game + 0.5 - 1e-9) << group[i].first_move << " vs " << group[0].first_move;
    }
    EXPECT_GE(group.size(), 2u);
    group.clear();
  };
  for (size_t i = 0; i < lines.size(); i++) {
    const std::string& line = lines[i];
    if (line.rfind("[Event ", 0) == 0) {
      games++;
      for (int t = 0; t < 10; t++)
        EXPECT_EQ(lines[i + t].rfind(std::string("[") + kHeaderTags[t] + " \"", 0), 0u) << lines[i + t];
      EXPECT_EQ(lines[i + 9], "[Annotator \"Zabrel v23.4 ZV\"]");
      EXPECT_EQ(lines[i + 10], "{annotating both black and white moves.}");
      EXPECT_EQ(lines[i + 11], "{using a scoring margin of +0.50 pawns.}");
      EXPECT_EQ(lines[i + 12], "{search time limit is 5.00}");
      EXPECT_EQ(lines[i + 13], "");
      i += 13;
      continue;
    }
    Variation v;
    if (ParseVariation(line, v)) {
      variations++;
      EXPECT_EQ(v.depth, 3) << line;
      EXPECT_EQ(v.nag, NagOfWhiteValue(v.white_value)) << line;
      group.push_back(v);
      continue;
    }
    check_group();
    if (line.empty() || line == "       0-1 " || line == "       1-0 " || line == "       1/2-1/2 ") continue;
    EXPECT_TRUE(std::regex_match(line, move_line)) << "line " << i << ": " << line;
    move_lines++;
  }
  check_group();
  EXPECT_EQ(games, 2);
  EXPECT_GE(move_lines, 50);
  EXPECT_GT(variations, 0);
}

// Capablanca - Corzo, Havana 1901, game 1: 9...Nxe4 loses a piece to
// 10.Qxe4 Re8 11.Be5; the annotation shows the capture's line and a better move.
TEST(Annotate, MissedTacticGetsAVariation) {
  std::string dir = MakeTemporaryDirectory();
  WriteFileText(dir + "/game.pgn", FirstGames(ZABREL_TESTDATA "/pgn/capablanca.pgn", 1));
  ProgramOptions options;
  options.working_directory = dir;
  options.timeout_seconds = 240;
  ProgramRun run = RunZabrel("ponder off\nsd 4\nannotate game.pgn b 9-9 1.0 5\nquit\n", options);
  ASSERT_EQ(run.exit_status, 0) << run.output;
  std::vector<std::string> lines = Lines(ReadFileText(dir + "/game.pgn.can"));
  std::vector<Variation> found;
  for (const std::string& line : lines) {
    Variation v;
    if (ParseVariation(line, v)) found.push_back(v);
  }
  ASSERT_GE(found.size(), 2u) << ReadFileText(dir + "/game.pgn.can");
  EXPECT_EQ(found[0].first_move, "Nxe4");
  EXPECT_TRUE(found[0].black_moved);
  EXPECT_GT(found[0].white_value, 1.5);
  EXPECT_NE(found[1].first_move, "Nxe4");
  EXPECT_LT(found[1].white_value, found[0].white_value - 1.0);
  // Only move 9 of black was searched.
  EXPECT_EQ(found.size(), 2u);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  9.    Bxc3    Nxe4"), lines.end());
}

// The groups of variations in a text output, one per annotated move.
std::vector<std::vector<Variation>> VariationGroups(const std::string& text) {
  std::vector<std::vector<Variation>> groups;
  bool in_group = false;
  for (const std::string& line : Lines(text)) {
    Variation v;
    if (!ParseVariation(line, v)) {
      in_group = false;
      continue;
    }
    if (!in_group) groups.emplace_back();
    groups.back().push_back(v);
    in_group = true;
  }
  return groups;
}

// A negative margin annotates every searched move, the game move alone when
// it is the best; with three best moves asked for, at most three others are
// shown, each better than the game move by more than the margin.
TEST(Annotate, MarginAndNumberOfBestMoves) {
  std::string dir = MakeTemporaryDirectory();
  WriteFileText(dir + "/game.pgn", FirstGames(ZABREL_TESTDATA "/pgn/capablanca.pgn", 1));
  ProgramOptions options;
  options.working_directory = dir;
  options.timeout_seconds = 240;
  ProgramRun run = RunZabrel("ponder off\nsd 2\nannotate game.pgn w 2-5 -1 5\nquit\n", options);
  ASSERT_EQ(run.exit_status, 0) << run.output;
  std::vector<std::vector<Variation>> groups = VariationGroups(ReadFileText(dir + "/game.pgn.can"));
  ASSERT_EQ(groups.size(), 4u) << ReadFileText(dir + "/game.pgn.can");
  for (const auto& group : groups) {
    EXPECT_FALSE(group[0].black_moved);
    for (size_t i = 1; i < group.size(); i++) EXPECT_NE(group[i].first_move, group[0].first_move);
  }

  run = RunZabrel("ponder off\nsd 3\nannotate game.pgn b 9 0.5 5 3\nquit\n", options);
  ASSERT_EQ(run.exit_status, 0) << run.output;
  EXPECT_NE(run.output.find("Searching all legal moves."), std::string::npos);
  groups = VariationGroups(ReadFileText(dir + "/game.pgn.can"));
  ASSERT_GE(groups.size(), 1u);
  for (const auto& group : groups) {
    EXPECT_LE(group.size(), 4u);
    for (size_t i = 1; i < group.size(); i++) EXPECT_LT(group[i].white_value, group[0].white_value - 0.5);
  }
  EXPECT_EQ(groups[0][0].first_move, "Nxe4");
}

// Moves that the game's own comments and variations suggest are searched
// and shown with their lines.
TEST(Annotate, SuggestedMovesFromCommentsAndVariations) {
  std::string dir = MakeTemporaryDirectory();
  std::string game = FirstGames(ZABREL_TESTDATA "/pgn/capablanca.pgn", 1);
  const size_t at = game.find("Nxe4 10.Qxe4");
  ASSERT_NE(at, std::string::npos);
  game.insert(at + 5, "(9... d5 10. exd5) {Re8 was calmer, not good} ");
  WriteFileText(dir + "/game.pgn", game);
  ProgramOptions options;
  options.working_directory = dir;
  options.timeout_seconds = 240;
  ProgramRun run = RunZabrel("ponder off\nsd 3\nannotate game.pgn b 9-9 1.0 5\nquit\n", options);
  ASSERT_EQ(run.exit_status, 0) << run.output;
  EXPECT_NE(run.output.find("Searching only the move suggested."), std::string::npos);
  const std::string text = ReadFileText(dir + "/game.pgn.can");
  static const std::regex suggested(R"(^ {16}\(\{suggested 3:[+-]\d+\.\d\d\} (\S+)( \S+)* \$1\d\)$)");
  std::vector<std::string> moves;
  for (const std::string& line : Lines(text)) {
    std::smatch m;
    if (std::regex_match(line, m, suggested)) moves.push_back(m[1]);
  }
  EXPECT_EQ(moves, (std::vector<std::string>{"d5", "Re8"})) << text;
  // The game goes on after the variation and the comment.
  EXPECT_NE(text.find(" 10.    Qxe4     Re8\n"), std::string::npos) << text;
}

// A set-up position where white misses a mate in one, with tags that try
// to inject markup and TeX commands.
constexpr const char* kHostileGame =
    "[Event \"Back rank & <b>bold</b>\"]\n"
    "[Site \"<script>alert('x')</script>\"]\n"
    "[Date \"2024.01.01\"]\n"
    "[Round \"1\"]\n"
    "[White \"\\input{/etc/passwd} 100% \\write18{touch pwned}\"]\n"
    "[Black \"Smith & Jones $x_1^2$ #1 ~\"]\n"
    "[Result \"*\"]\n"
    "[FEN \"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1\"]\n"
    "\n"
    "1. Kf1 h6 *\n";

constexpr const char* kHostileDiagram =
    "......k./.....ppp/......../......../......../......../.....PPP/...R..K.";

// Parses an HTML file with python's html.parser: prints the tag-nesting
// errors, the script elements and each diagram's squares by their ALT texts.
constexpr const char* kHtmlCheck = R"(import sys
from html.parser import HTMLParser
VOID = {"br", "img", "link", "meta", "hr"}
class Check(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack, self.errors, self.tables, self.scripts = [], [], [], 0
    def handle_starttag(self, tag, attrs):
        if tag == "script": self.scripts += 1
        if tag == "table": self.tables.append([])
        if tag == "tr" and self.tables: self.tables[-1].append([])
        if tag == "img" and self.tables and self.tables[-1]:
            alt = dict(attrs).get("alt")
            self.tables[-1][-1].append("." if alt == " " else alt[1].lower() if alt.startswith("*") else alt)
        if tag not in VOID: self.stack.append(tag)
    def handle_endtag(self, tag):
        if tag in VOID: return
        if not self.stack or self.stack[-1] != tag:
            self.errors.append("unexpected </%s> in %s" % (tag, self.stack)); return
        self.stack.pop()
    def handle_data(self, data):
        self.text = getattr(self, "text", "") + data
c = Check()
c.feed(open(sys.argv[1], encoding="utf-8").read())
c.close()
if c.stack: c.errors.append("unclosed %s" % c.stack)
for e in c.errors: print("error", e)
print("scripts", c.scripts)
for t in c.tables: print("diagram", "/".join("".join(r) if len(r) == 8 else "?" for r in t), len(t))
print("text-has-script-tag", "<script>alert('x')</script>" in c.text)
)";

std::string RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  output += "\nexit=" + std::to_string(pclose(pipe));
  return output;
}

TEST(Annotate, HtmlParsesAndLoadsInABrowser) {
  std::string dir = MakeTemporaryDirectory();
  WriteFileText(dir + "/hostile.pgn", std::string(kHostileGame) + "\n" + kHostileGame);
  WriteFileText(dir + "/check.py", kHtmlCheck);
  ProgramOptions options;
  options.working_directory = dir;
  options.timeout_seconds = 240;
  ProgramRun run = RunZabrel("ponder off\nsd 3\nannotateh hostile.pgn w 1 1 5\nquit\n", options);
  ASSERT_EQ(run.exit_status, 0) << run.output;
  const std::string html = ReadFileText(dir + "/hostile.pgn.html");
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  EXPECT_NE(html.find("[Site \"&lt;script&gt;alert('x')&lt;/script&gt;\"]<br>"), std::string::npos) << html;
  EXPECT_NE(html.find("[Black \"Smith &amp; Jones $x_1^2$ #1 ~\"]<br>"), std::string::npos);
  EXPECT_NE(html.find("Rd8#"), std::string::npos) << html;
  EXPECT_EQ(html.rfind("</BODY>\n</HTML>\n"), html.size() - 16);
  EXPECT_EQ(Count(html, "</HTML>"), 1);
  EXPECT_EQ(Count(html, "[Event "), 2);

  std::string checked = RunCommand("python3 " + dir + "/check.py " + dir + "/hostile.pgn.html 2>&1");
  EXPECT_EQ(checked.find("error"), std::string::npos) << checked;
  EXPECT_NE(checked.find("scripts 0\n"), std::string::npos) << checked;
  // The position before the missed mate, then none: one diagram.
  EXPECT_NE(checked.find(std::string("diagram ") + kHostileDiagram + " 8\n"), std::string::npos) << checked;
  EXPECT_NE(checked.find("text-has-script-tag True"), std::string::npos) << checked;
  EXPECT_NE(checked.find("exit=0"), std::string::npos) << checked;

  std::string shot = dir + "/shot.png";
  std::string browser = RunCommand(
      "timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-dev-shm-usage "
      "--user-data-dir=" +
      dir + "/profile --window-size=1024,768 --screenshot=" + shot + " file://" + dir +
      "/hostile.pgn.html 2>&1");
  EXPECT_NE(browser.find("exit=0"), std::string::npos) << browser;
  EXPECT_GT(ReadFileText(shot).size(), 1000u) << browser;
}

// The macros of the chess12 packages that the LaTeX output uses.
constexpr const char* kChessStandIn = R"(\ProvidesPackage{chess}[2024/01/01 stand-in]
\newenvironment{chess}{}{}
\newenvironment{nochess}{}{}
\def\board#1#2#3#4#5#6#7#8{\gdef\zabrelrows{\vbox{\tt\obeyspaces
  \hbox{#1}\hbox{#2}\hbox{#3}\hbox{#4}\hbox{#5}\hbox{#6}\hbox{#7}\hbox{#8}}}}
\def\showboard{\zabrelrows}
\def\wdecisive{+--}\def\wupperhand{+/--}\def\wbetter{+=}
\def\bdecisive{--+}\def\bupperhand{--/+}\def\bbetter{=+}\def\equal{=}
)";

// The LaTeX output: balanced environments, diagrams of 8 rows of 8
// squares, and tag texts escaped so that no TeX command runs.
TEST(Annotate, LatexStructureAndEscaping) {
  std::string dir = MakeTemporaryDirectory();
  WriteFileText(dir + "/hostile.pgn", std::string(kHostileGame) + "\n" + kHostileGame);
  ProgramOptions options;
  options.working_directory = dir;
  options.timeout_seconds = 240;
  ProgramRun run = RunZabrel("ponder off\nsd 3\nannotatet hostile.pgn w 1 1 5\nquit\n", options);
  ASSERT_EQ(run.exit_status, 0) << run.output;
  const std::string tex = ReadFileText(dir + "/hostile.pgn.tex");
  std::vector<std::string> lines = Lines(tex);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "\\documentclass[12pt,twocolumn]{article}");
  EXPECT_NE(tex.find("\\textbf{\\sc \\textbackslash{}input\\{/etc/passwd\\} 100\\% "
                     "\\textbackslash{}write18\\{touch pwned\\}  -- Smith \\& Jones \\$x\\_1\\^{}2\\$ \\#1 "
                     "\\~{} }\\\\\n"),
            std::string::npos)
      << tex;
  EXPECT_EQ(tex.find("\\input{/etc"), std::string::npos);
  EXPECT_EQ(tex.find("\\write18{"), std::string::npos);
  EXPECT_NE(tex.find("Rd8\\#"), std::string::npos) << tex;
  EXPECT_NE(tex.find("\\wdecisive"), std::string::npos);

  // Environments open and close in order.
  std::vector<std::string> open;
  static const std::regex environment(R"(\\(begin|end)\{([a-z]+)\})");
  for (std::sregex_iterator it(tex.begin(), tex.end(), environment), end; it != end; ++it) {
    const std::string name = (*it)[2];
    if ((*it)[1] == "begin") {
      open.push_back(name);
    } else {
      ASSERT_FALSE(open.empty()) << "\\end{" << name << "} without begin";
      EXPECT_EQ(open.back(), name);
      open.pop_back();
    }
  }
  EXPECT_TRUE(open.empty());
  int diagrams = 0;
  for (size_t i = 0; i < lines.size(); i++) {
    if (lines[i] != "\\board") continue;
    diagrams++;
    std::string rows;
    for (int r = 1; r <= 8; r++) {
      ASSERT_LT(i + r, lines.size());
      static const std::regex row(R"(^   \{([ *KQRBNPkqrbnp]{8})\}$)");
      std::smatch m;
      ASSERT_TRUE(std::regex_match(lines[i + r], m, row)) << lines[i + r];
      std::string squares = m[1];
      for (char& c : squares)
        if (c == ' ' || c == '*') c = '.';
      rows += (r > 1 ? "/" : "") + squares;
    }
    if (diagrams == 1) {
      EXPECT_EQ(rows, kHostileDiagram);
    }
    EXPECT_EQ(lines[i + 9], "\\end{diagram}");
  }
  EXPECT_EQ(diagrams, 4);  // in each game: before the missed mate, and the final position
  // Both games stand inside the one document.
  EXPECT_EQ(Count(tex, "\\begin{document}"), 1);
  EXPECT_EQ(Count(tex, "\\end{document}"), 1);
  EXPECT_EQ(Count(tex, "\\begin{mainline}"), 2);
  EXPECT_NE(tex.find("\\end{mainline}\n\\begin{flushright}{\\small annotating only white moves.\\\\\n"),
            std::string::npos)
      << tex;
  EXPECT_EQ(tex.substr(tex.size() - 17), "\n\n\\end{document}\n");

  // pdflatex with Debian's times, a4wide and fontenc. Debian's chess.sty
  // (texlive-games) no longer loads under its babel, and bdfchess is in no
  // Debian package: small stand-ins give their macros.
  WriteFileText(dir + "/chess.sty", kChessStandIn);
  WriteFileText(dir + "/bdfchess.sty", "\\ProvidesPackage{bdfchess}[2024/01/01 stand-in]\n");
  std::string compiled = RunCommand("cd " + dir +
                                    " && timeout 120 pdflatex -interaction=nonstopmode -halt-on-error "
                                    "hostile.pgn.tex 2>&1");
  EXPECT_NE(compiled.find("exit=0"), std::string::npos) << compiled;
  EXPECT_GT(ReadFileText(dir + "/hostile.pgn.pdf").size(), 1000u);
  const std::string log = ReadFileText(dir + "/hostile.pgn.log");
  EXPECT_EQ(log.find("(/etc/passwd"), std::string::npos) << log;
  EXPECT_EQ(ReadFileText(dir + "/pwned"), "");
}

// Every way out of the command closes the output and leaves the program
// ready: the game set up before it is still there and can be searched. A
// refused command leaves an earlier output file as it was.
TEST(Annotate, ErrorExitsCloseTheOutputAndClearTheState) {
  struct Case {
    const char* command;
    const char* message;
  };
  const Case cases[] = {
      {"annotate game.pgn x 1 1 1", "invalid colour or player name, retry\n"},
      {"annotate game.pgn Nobody 1 1 1", "Player name doesn't match any PGN name tag, retry\n"},
      {"annotate missing.pgn w 1 1 1", "unable to open missing.pgn for input\n"},
      {"annotate out.pgn w 1 1 1", "unable to open out.pgn.can for output\n"},
      {"annotate game.pgn w 1", "usage: annotate <file> <color> <moves> <margin> <time> [nmoves]\n"},
  };
  for (const Case& c : cases) {
    std::string dir = MakeTemporaryDirectory();
    WriteFileText(dir + "/game.pgn", FirstGames(ZABREL_TESTDATA "/pgn/capablanca.pgn", 1));
    WriteFileText(dir + "/out.pgn", FirstGames(ZABREL_TESTDATA "/pgn/capablanca.pgn", 1));
    WriteFileText(dir + "/game.pgn.can", "an earlier annotation\n");
    std::system(("mkdir " + dir + "/out.pgn.can").c_str());
    ProgramOptions options;
    options.working_directory = dir;
    ProgramRun run = RunZabrel(std::string("ponder off\nsd 3\nsetboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -\n") +
                                   c.command + "\nsavepos\ngo\nquit\n",
                               options);
    EXPECT_EQ(run.exit_status, 0) << c.command;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.command << "\n" << run.output;
    EXPECT_NE(run.output.find("setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w  - -\n"), std::string::npos)
        << c.command << "\n"
        << run.output;
    EXPECT_NE(run.output.find("Rd8#\n1-0 {White mates}"), std::string::npos) << c.command << "\n"
                                                                             << run.output;
    EXPECT_EQ(ReadFileText(dir + "/game.pgn.can"), "an earlier annotation\n") << c.command;
  }
}

// An output name that is the input under another name (a symbolic or a
// hard link) is refused before anything is written: the input keeps its
// bytes, the command ends at once with a message, and the program goes on.
// An output that is a link to some other file is written through it.
TEST(Annotate, OutputThatIsTheInputIsRefused) {
  const std::string game = FirstGames(ZABREL_TESTDATA "/pgn/capablanca.pgn", 1);
  const char* const commands[][2] = {{"annotate", ".can"}, {"annotateh", ".html"}, {"annotatet", ".tex"}};
  for (const auto& command : commands) {
    for (bool hard : {false, true}) {
      SCOPED_TRACE(std::string(command[0]) + (hard ? " through a hard link" : " through a symbolic link"));
      std::string dir = MakeTemporaryDirectory();
      WriteFileText(dir + "/p.pgn", game);
      std::string output = std::string("p.pgn") + command[1];
      ASSERT_EQ(hard ? link((dir + "/p.pgn").c_str(), (dir + "/" + output).c_str())
                     : symlink("p.pgn", (dir + "/" + output).c_str()),
                0);
      ProgramOptions options;
      options.working_directory = dir;
      options.timeout_seconds = 30;
      ProgramRun run = RunZabrel(std::string("ponder off\nsd 1\n") + command[0] +
                                     " p.pgn wb 1-3 0.1 0.01\nsetboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -\n"
                                     "go\nquit\n",
                                 options);
      EXPECT_FALSE(run.timed_out);
      EXPECT_EQ(run.exit_status, 0);
      EXPECT_EQ(Count(run.output, "unable to write " + output + ", it is the input file p.pgn\n"), 1)
          << run.output.substr(0, 3000);
      EXPECT_EQ(Count(run.output, "White(1): e4"), 0);
      EXPECT_NE(run.output.find("Rd8#"), std::string::npos) << run.output.substr(0, 3000);
      std::string input = ReadFileText(dir + "/p.pgn");
      EXPECT_TRUE(input == game) << "the input has " << input.size() << " bytes, not " << game.size();
      struct stat info;
      ASSERT_EQ(lstat((dir + "/" + output).c_str(), &info), 0);
      EXPECT_EQ(S_ISLNK(info.st_mode), !hard);
      // Once the name is a link to another file, the annotation goes there.
      ASSERT_EQ(unlink((dir + "/" + output).c_str()), 0);
      WriteFileText(dir + "/elsewhere", "an earlier text\n");
      ASSERT_EQ(hard ? link((dir + "/elsewhere").c_str(), (dir + "/" + output).c_str())
                     : symlink("elsewhere", (dir + "/" + output).c_str()),
                0);
      run = RunZabrel(std::string("ponder off\nsd 1\n") + command[0] + " p.pgn wb 1-3 0.1 0.01\nquit\n",
                      options);
      EXPECT_EQ(run.exit_status, 0);
      EXPECT_EQ(Count(run.output, "White(1): e4"), 1) << run.output.substr(0, 3000);
      std::string annotation = ReadFileText(dir + "/elsewhere");
      EXPECT_EQ(annotation.find("an earlier text"), std::string::npos);
      EXPECT_NE(annotation.find("Capablanca"), std::string::npos) << annotation.substr(0, 500);
      EXPECT_EQ(ReadFileText(dir + "/p.pgn"), game);
    }
  }
}

// Every argument is checked before an output file is opened: a refused
// colour, move range, margin, time or number of moves says why (with the
// usage text) and leaves the output file of an earlier run byte for byte,
// for each of the three outputs.
TEST(Annotate, RefusedArgumentsNeverTouchAnEarlierOutput) {
  struct Case {
    std::string arguments, message;
  };
  const std::string moves =
      "ERROR, the moves must be a move number or two joined by '-' (\"5\", \"10-20\"), not \"";
  const std::vector<Case> cases = {
      {"x 1 0 1", "invalid colour or player name, retry\n"},
      {"B 1 0 1", "invalid colour or player name, retry\n"},
      {"w abc 0 1", moves + "abc\""},
      {"w 3-1 0 1", moves + "3-1\""},
      {"w 1b 0 1", moves + "1b\""},
      {"w 0 0 1", moves + "0\""},
      {"w 2- 0 1", moves + "2-\""},
      {"w -5 0 1", moves + "-5\""},
      {"w 1-2-3 0 1", moves + "1-2-3\""},
      {"w 1 abc 1", "ERROR, the margin must be pawns from -320 to 320, not \"abc\""},
      {"w 1 nan 1", "ERROR, the margin must be pawns from -320 to 320, not \"nan\""},
      {"w 1 0 inf", "ERROR, the time must be seconds from 0 to 1000000, not \"inf\""},
      {"w 1 0 -1", "ERROR, the time must be seconds from 0 to 1000000, not \"-1\""},
      {"w 1 0 1 1e3", "ERROR, nmoves must be a whole number from -256 to 256, not \"1e3\""},
      {"w 1 0 1 257", "ERROR, nmoves must be a whole number from -256 to 256, not \"257\""},
  };
  const char* const commands[][2] = {{"annotate", ".can"}, {"annotateh", ".html"}, {"annotatet", ".tex"}};
  std::string dir = MakeTemporaryDirectory();
  WriteFileText(dir + "/game.pgn", FirstGames(ZABREL_TESTDATA "/pgn/capablanca.pgn", 1));
  std::string script = "ponder off\nsd 1\n";
  for (const Case& c : cases)
    for (const auto& command : commands)
      script += std::string(command[0]) + " game.pgn " + c.arguments + "\n";
  for (const auto& command : commands)
    WriteFileText(dir + "/game.pgn" + command[1], std::string("earlier ") + command[0] + " output\n");
  ProgramOptions options;
  options.working_directory = dir;
  ProgramRun run = RunZabrel(script + "quit\n", options);
  EXPECT_EQ(run.exit_status, 0) << run.output;
  for (const Case& c : cases) {
    int sharing = 0;  // cases with the same message
    for (const Case& other : cases) sharing += other.message == c.message;
    EXPECT_EQ(Count(run.output, c.message), 3 * sharing) << c.arguments << "\n" << run.output;
  }
  EXPECT_EQ(Count(run.output, "usage: annotate <file> <color> <moves> <margin> <time> [nmoves]\n"),
            3 * int(cases.size() - 2));
  EXPECT_EQ(run.output.find("White(1): e4"), std::string::npos) << run.output;
  for (const auto& command : commands)
    EXPECT_EQ(ReadFileText(dir + "/game.pgn" + command[1]),
              std::string("earlier ") + command[0] + " output\n");
  // The ranges' edges are taken.
  run = RunZabrel(
      "ponder off\nsd 1\nannotate game.pgn w 1-1 -320 0 -256\nannotate game.pgn wb 2-2 320 1000000 "
      "256\nquit\n",
      options);
  EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << run.output;
  EXPECT_EQ(Count(run.output, "[Event "), 0);
  EXPECT_EQ(Count(ReadFileText(dir + "/game.pgn.can"), "[Event "), 1);
}

// Tag values that hold '"' or '\\' are escaped in the text output as a
// saved game escapes them, so that the file reads back to the same tags.
TEST(Annotate, TagValuesAreEscapedAsPgn) {
  std::string dir = MakeTemporaryDirectory();
  std::string game = FirstGames(ZABREL_TESTDATA "/pgn/capablanca.pgn", 1);
  const size_t event = game.find("[Event \"");
  ASSERT_NE(event, std::string::npos);
  game.insert(event + 8, "The \\\"Cuban\\\" match \\\\ 1901 ");
  WriteFileText(dir + "/game.pgn", game);
  ProgramOptions options;
  options.working_directory = dir;
  options.timeout_seconds = 120;
  ProgramRun run = RunZabrel("ponder off\nsd 1\nannotate game.pgn w 1-2 0 1\nquit\n", options);
  const std::string can = ReadFileText(dir + "/game.pgn.can");
  EXPECT_NE(can.find("[Event \"The \\\"Cuban\\\" match \\\\ 1901 "), std::string::npos) << can;
  // Both files read back to the same tags.
  const std::string original = RunZabrel("read game.pgn\ntags\nquit\n", options).output;
  const std::string annotated = RunZabrel("read game.pgn.can\ntags\nquit\n", options).output;
  const size_t a = original.find("[Event "), b = annotated.find("[Event ");
  ASSERT_NE(a, std::string::npos) << original;
  ASSERT_NE(b, std::string::npos) << annotated;
  EXPECT_EQ(original.substr(a, original.find('\n', a) - a), annotated.substr(b, annotated.find('\n', b) - b));
}

// A game with a FEN tag is numbered from the FEN's move number, in the
// move lines, in the variations and in the move range.
TEST(Annotate, GameFromAFenTagKeepsItsMoveNumbers) {
  std::string dir = MakeTemporaryDirectory();
  // Capablanca - Corzo, Havana 1901, game 1, from before 9...Nxe4.
  WriteFileText(
      dir + "/game.pgn",
      "[Event \"Havana m\"]\n[FEN \"r1bq1rk1/p1pp1ppp/2p2n2/8/4P3/2BQ4/PPP2PPP/R3KB1R b KQ - 1 9\"]\n"
      "[SetUp \"1\"]\n\n9...Nxe4 10.Qxe4 Re8 11.Be5 f6 12.O-O-O fxe5 *\n");
  ProgramOptions options;
  options.working_directory = dir;
  options.timeout_seconds = 120;
  ProgramRun run = RunZabrel("ponder off\nsd 2\nannotate game.pgn wb 9-10 -1 1\nquit\n", options);
  EXPECT_NE(run.output.find("Black(9): Nxe4\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("White(12): O-O-O\n"), std::string::npos) << run.output;
  const std::string can = ReadFileText(dir + "/game.pgn.can");
  EXPECT_NE(can.find("\n  9.     ...    Nxe4\n"), std::string::npos) << can;
  EXPECT_NE(can.find("\n 10.    Qxe4"), std::string::npos) << can;
  EXPECT_NE(can.find("\n 12.   O-O-O    fxe5\n"), std::string::npos) << can;
  EXPECT_EQ(can.find("\n  1."), std::string::npos) << can;
  // Moves 9 and 10 were searched (a negative margin annotates each), no other.
  int variations = 0;
  for (const std::string& line : Lines(can)) {
    if (line.rfind("                ({", 0) != 0) continue;
    variations++;
    EXPECT_TRUE(line.find("}  9. ... ") != std::string::npos || line.find("}  10. ") != std::string::npos)
        << line;
  }
  EXPECT_GE(variations, 4) << can;
}

// A write that fails (a file-size limit, with its signal ignored, stands in
// for a full disk) is reported for each output; the program goes on.
TEST(Annotate, FailedWritesAreReported) {
  std::string dir = MakeTemporaryDirectory();
  WriteFileText(dir + "/game.pgn", FirstGames(ZABREL_TESTDATA "/pgn/capablanca.pgn", 1));
  const char* const commands[][2] = {{"annotate", ".can"}, {"annotateh", ".html"}, {"annotatet", ".tex"}};
  ProgramOptions limited;
  limited.working_directory = dir;
  limited.file_size_limit = 600;
  for (const auto& command : commands) {
    const std::string output = std::string("game.pgn") + command[1];
    const ProgramRun run = RunZabrel(
        "ponder off\nsd 1\n" + std::string(command[0]) + " game.pgn w 1-3 0 1\nsd 2\ngo\nquit\n", limited);
    ASSERT_EQ(run.exit_status, 0) << command[0] << "\n" << run.output;
    const std::string& said = run.output;
    EXPECT_NE(said.find("ERROR!  write to " + output +
                        " failed, disk probably full; the annotation is incomplete.\n"),
              std::string::npos)
        << command[0] << "\n"
        << said;
    EXPECT_EQ(ReadFileText(dir + "/" + output).size(), 600u) << command[0];
    // The game in progress is searched afterwards.
    EXPECT_NE(said.find("White(1): "), std::string::npos) << said;
    EXPECT_NE(said.find("depth   time  score"), std::string::npos) << command[0] << "\n" << said;
  }
  // Without the limit the same command writes its whole file and says nothing.
  ProgramOptions options;
  options.working_directory = dir;
  ProgramRun run = RunZabrel("ponder off\nsd 1\nannotate game.pgn w 1-3 0 1\nquit\n", options);
  EXPECT_EQ(run.output.find("ERROR!  write to"), std::string::npos) << run.output;
  EXPECT_GT(ReadFileText(dir + "/game.pgn.can").size(), 600u);
}

// An annotation in the middle of a game leaves the game, its record and
// its tags as they were.
TEST(Annotate, GameInProgressIsLeftAsItWas) {
  std::string dir = MakeTemporaryDirectory();
  WriteFileText(dir + "/game.pgn", FirstGames(ZABREL_TESTDATA "/pgn/capablanca.pgn", 2));
  ProgramOptions options;
  options.working_directory = dir;
  options.timeout_seconds = 240;
  const std::string look = "savepos\nhistory\ntags\n";
  ProgramRun run = RunZabrel("ponder off\nsd 2\nforce\nd4\nd5\nc4\npgn White Someone Else\n" + look +
                                 "annotate game.pgn w 1-3 0 1\n" + look + "quit\n",
                             options);
  ASSERT_EQ(run.exit_status, 0) << run.output;
  const size_t first = run.output.find("setboard ");
  const size_t second = run.output.find("setboard ", first + 1);
  ASSERT_NE(second, std::string::npos) << run.output;
  const std::string before = run.output.substr(first, run.output.find("[BlackElo", first) - first);
  const std::string after = run.output.substr(second, run.output.find("[BlackElo", second) - second);
  EXPECT_EQ(before, after);
  EXPECT_NE(before.find("[White \"Someone Else\"]"), std::string::npos) << before;
  EXPECT_NE(after.find("  1  d4"), std::string::npos) << after;
}

}  // namespace
