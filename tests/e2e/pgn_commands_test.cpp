// The game record commands through the program: "read" and "reada" of real
// and hand-written games, "savegame" checked by pgn-extract and read back,
// "tags", "pgn", "history" and "load".
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"
#include "unit/test_files.h"

namespace {

std::string DataPath(const std::string& name) { return std::string(ZABREL_TESTDATA) + "/pgn/" + name; }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every "setboard ..." line that "savepos" printed, without the prompt.
std::vector<std::string> SavedPositions(const std::string& output) {
  std::vector<std::string> positions;
  for (const std::string& line : Lines(output)) {
    size_t at = line.find("setboard ");
    if (at != std::string::npos) positions.push_back(line.substr(at + 9));
  }
  return positions;
}

// The FEN fields placement, side and castling, one blank apart.
std::string FirstThreeFields(const std::string& fen) {
  std::istringstream in(fen);
  std::string placement, side, castling = "-";
  in >> placement >> side >> castling;
  return placement + " " + side + " " + castling;
}

// What "history" printed: the moves in order.
std::vector<std::string> HistoryMoves(const std::string& output) {
  std::vector<std::string> moves;
  size_t at = output.rfind("    white       black\n");
  if (at == std::string::npos) return moves;
  for (const std::string& line : Lines(output.substr(at + 22))) {
    std::istringstream in(line);
    std::string word;
    bool first = true;
    bool row = false;
    while (in >> word) {
      if (first && isdigit(static_cast<unsigned char>(word[0]))) {
        row = true;
        first = false;
        continue;
      }
      first = false;
      if (!row || word == "...") break;
      moves.push_back(word);
    }
    if (!row) break;
  }
  return moves;
}

// The games of a PGN file, each as its own text (split where a line begins
// "[Event ").
std::vector<std::string> SplitGames(const std::string& text) {
  std::vector<std::string> games;
  size_t at = 0;
  for (;;) {
    size_t next = text.find("\n[Event ", at + 1);
    games.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next + 1 - at));
    if (next == std::string::npos) break;
    at = next + 1;
  }
  return games;
}

// pgn-extract's final positions of the games of a file.
std::vector<std::string> PeerFinalPositions(const std::string& file) {
  std::vector<std::string> positions;
  const std::string initial = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq";
  for (const std::string& line : Lines(RunPgnExtract("-s --plycount -F " + file).output)) {
    if (line.rfind("[PlyCount ", 0) == 0) positions.push_back(initial);
    size_t at = line.find("{ \"");
    if (at != std::string::npos && !positions.empty())
      positions.back() = FirstThreeFields(line.substr(at + 3, line.find('"', at + 3) - at - 3));
  }
  return positions;
}

class PgnCommands : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(PgnExtractPath().empty()) << "pgn-extract is not installed (make test-deps installs it)";
    options.working_directory = MakeTemporaryDirectory();
  }
  std::string In(const std::string& name) const { return options.working_directory + "/" + name; }
  ProgramRun Run(const std::string& script) { return RunZabrel("ponder off\n" + script + "quit\n", options); }
  ProgramOptions options;
};

// Each game of each collection, given to "read" as a file of its own, ends
// in the position that pgn-extract reaches.
TEST_F(PgnCommands, ReadEndsEveryRealGameWherePgnExtractEndsIt) {
  int total = 0;
  for (const char* name : {"capablanca.pgn", "london1851.pgn", "worldchamp1886.pgn", "tatasteel2022.pgn"}) {
    std::vector<std::string> expected = PeerFinalPositions(DataPath(name));
    std::vector<std::string> games = SplitGames(ReadFileText(DataPath(name)));
    ASSERT_EQ(games.size(), expected.size()) << name;
    std::string script;
    for (size_t i = 0; i < games.size(); i++) {
      char file[32];
      snprintf(file, sizeof file, "g%zu.pgn", i);
      WriteFileText(In(file), games[i]);
      script += std::string("read ") + file + "\nsavepos\n";
    }
    options.timeout_seconds = 300;
    ProgramRun run = Run(script);
    EXPECT_EQ(run.exit_status, 0) << name;
    EXPECT_EQ(run.output.find("illegal move."), std::string::npos) << name;
    std::vector<std::string> read = SavedPositions(run.output);
    ASSERT_EQ(read.size(), expected.size()) << name;
    for (size_t i = 0; i < read.size(); i++)
      EXPECT_EQ(FirstThreeFields(read[i]), expected[i]) << name << " game " << i + 1;
    total += int(read.size());
  }
  EXPECT_EQ(total, 959);
}

// A file of many games: "read" takes its first game and stops there.
TEST_F(PgnCommands, ReadTakesTheFirstGameOfACollection) {
  std::vector<std::string> expected = PeerFinalPositions(DataPath("worldchamp1886.pgn"));
  ProgramRun run = Run("read " + DataPath("worldchamp1886.pgn") + "\nsavepos\nhistory\ntags\n");
  std::vector<std::string> read = SavedPositions(run.output);
  ASSERT_EQ(read.size(), 1u) << run.output;
  EXPECT_EQ(FirstThreeFields(read[0]), expected[0]);
  EXPECT_EQ(run.output.find("illegal move."), std::string::npos) << run.output;
  std::vector<std::string> moves = HistoryMoves(run.output);
  ASSERT_EQ(moves.size(), 92u) << run.output;
  EXPECT_EQ(moves.front(), "d4");
  EXPECT_EQ(moves.back(), "Bf4");
  for (const char* tag :
       {"[Event \"World Championship 1st\"]", "[Site \"USA\"]", "[Round \"1\"]",
        "[White \"Zukertort, Johannes Hermann\"]", "[Black \"Steinitz, William\"]", "[Result \"0-1\"]"})
    EXPECT_NE(run.output.find(tag), std::string::npos) << tag;
}

// Hand-written PGN in the shapes real files use.
TEST_F(PgnCommands, ReadHandlesTheShapesOfRealFiles) {
  WriteFileText(In("shapes.pgn"),
                "[Event \"Shapes\"]\r\n[EventDate \"2001.01.01\"]\r\n[White \"Castler, A\"]\r\n"
                "[WhiteElo \"2100\"]\r\n[WhiteTitle \"FM\"]\r\n[Black \"Zero, B\"]\r\n[BlackTitle \"IM\"]\r\n"
                "[Result \"1/2-1/2\"]\r\n\r\n"
                "% an escape line: e4 d4\r\n"
                "1.e4 {[%clk 0:03:00]} 1...e5 {[%clk 0:03:00]} 2.Nf3 $1 Nc6 (2...d6 3.d4 (3.Bc4 Be7)\r\n"
                "exd4) 3.Bc4 Bc5 ; a line comment: Qh5\r\n"
                "4.0-0 Nf6 5.d3 d6 6.Nc3 Bg4 7.h3 Bh5 8.Be3 Qd7 9.Qd2 0-0-0 {a long\r\n"
                "comment with (brackets} 10.a3 1/2-1/2\r\n");
  ProgramRun run = Run("read shapes.pgn\nhistory\nsavepos\ntags\n");
  EXPECT_EQ(run.output.find("illegal move."), std::string::npos) << run.output;
  std::vector<std::string> expected = {"e4",  "e5",  "Nf3", "Nc6", "Bc4", "Bc5", "O-O", "Nf6",   "d3", "d6",
                                       "Nc3", "Bg4", "h3",  "Bh5", "Be3", "Qd7", "Qd2", "O-O-O", "a3"};
  EXPECT_EQ(HistoryMoves(run.output), expected) << run.output;
  std::vector<std::string> positions = SavedPositions(run.output);
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_EQ(positions[0], "2kr3r/pppq1ppp/2np1n2/2b1p2b/2B1P3/P1NPBN1P/1PPQ1PP1/R4RK1 b  - -");
  for (const char* tag : {"[Event \"Shapes\"]", "[White \"Castler, A\"]", "[WhiteElo \"2100\"]",
                          "[Black \"Zero, B\"]", "[Result \"1/2-1/2\"]"})
    EXPECT_NE(run.output.find(tag), std::string::npos) << tag << run.output;
}

TEST_F(PgnCommands, ReadOfAMissingOrUnreadableFileKeepsTheGame) {
  WriteFileText(In("short.pgn"), "1. e4 e5 2. Nf3 *\n");
  ProgramRun run = Run("read short.pgn\nread missing.pgn\nread .\nsavepos\nhistory\n");
  EXPECT_NE(run.output.find("file missing.pgn does not exist.\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("file . is not a regular file.\n"), std::string::npos) << run.output;
  std::vector<std::string> positions = SavedPositions(run.output);
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_EQ(positions[0], "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -");
  EXPECT_EQ(HistoryMoves(run.output), (std::vector<std::string>{"e4", "e5", "Nf3"}));
}

// A game file without a FEN tag starts from the initial position even after
// a set-up; typed moves start from the set-up position, black's first move
// after white's pass.
TEST_F(PgnCommands, ReadStartsWhereTheGameStarts) {
  WriteFileText(In("short.pgn"), "1. e4 e5 2. Nf3 *\n");
  ProgramRun run = Run("setboard 4k3/8/8/8/8/8/8/4K2R b K -\nread short.pgn\nsavepos\n");
  std::vector<std::string> positions = SavedPositions(run.output);
  ASSERT_EQ(positions.size(), 1u) << run.output;
  EXPECT_EQ(positions[0], "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -");
  run = Run("setboard 4k3/8/8/8/8/8/8/4K2R b K -\nread\nKd7 O-O\nexit\nhistory\nsavepos\n");
  EXPECT_NE(run.output.find("read.Black(1): "), std::string::npos) << run.output;
  EXPECT_EQ(HistoryMoves(run.output), (std::vector<std::string>{"pass", "Kd7", "O-O"})) << run.output;
  positions = SavedPositions(run.output);
  ASSERT_EQ(positions.size(), 1u) << run.output;
  EXPECT_EQ(positions[0], "8/3k4/8/8/8/8/8/5RK1 b  - -");
}

TEST_F(PgnCommands, ReadaAppendsAndTypedMovesEndAtExit) {
  WriteFileText(In("first.pgn"), "1. e4 e5 *\n");
  WriteFileText(In("more.pgn"), "2. Nf3 Nc6 *\n");
  ProgramRun run = Run("read first.pgn\nreada more.pgn\nreada\nBb5 xx\na6\nexit\nhistory\n");
  EXPECT_NE(run.output.find("type \"exit\" to terminate.\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("read.White(3): "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("read.Black(3): "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("illegal move.\n"), std::string::npos) << run.output;
  EXPECT_EQ(HistoryMoves(run.output), (std::vector<std::string>{"e4", "e5", "Nf3", "Nc6", "Bb5", "a6"}))
      << run.output;
  // "read" starts again from the initial position.
  run = Run("read first.pgn\nread more.pgn\nhistory\n");
  EXPECT_EQ(HistoryMoves(run.output), (std::vector<std::string>{"Nf3", "Nc6"})) << run.output;
}

// The game saved after moves played at the console: pgn-extract reads it
// cleanly, and "read" of it gives the same moves and position.
TEST_F(PgnCommands, SavegameOfAConsoleGameReadsBack) {
  ProgramRun played = Run("sd 2\ne4\nNf3\nsavegame game.pgn\nhistory\nsavepos\n");
  std::string saved = ReadFileText(In("game.pgn"));
  EXPECT_NE(played.output.find("PGN save complete.\n"), std::string::npos) << played.output;
  EXPECT_EQ(saved.find("[FEN"), std::string::npos) << saved;
  PeerRun peer = RunPgnExtract("-s " + In("game.pgn") + " -o " + In("peer.pgn"));
  EXPECT_EQ(peer.status, 0);
  EXPECT_EQ(peer.output, "") << saved;
  std::vector<std::string> moves = HistoryMoves(played.output);
  ASSERT_EQ(moves.size(), 4u) << played.output;
  ProgramRun read = Run("read game.pgn\nhistory\nsavepos\n");
  EXPECT_EQ(HistoryMoves(read.output), moves) << read.output;
  EXPECT_EQ(SavedPositions(read.output), SavedPositions(played.output));
  EXPECT_EQ(read.output.find("illegal move."), std::string::npos) << read.output;
}

// A game from a set-up position with black to move: a full FEN tag with
// SetUp, the movetext from "1...", and the same game when read back.
TEST_F(PgnCommands, SavegameFromASetUpPositionReadsBack) {
  ProgramRun played =
      Run("setboard r3k2r/8/8/8/3pP3/8/8/R3K2R b KQkq e3\nsd 2\ndxe3\nsavegame set.pgn\nhistory\nsavepos\n");
  std::string saved = ReadFileText(In("set.pgn"));
  EXPECT_NE(saved.find("[FEN \"r3k2r/8/8/8/3pP3/8/8/R3K2R b KQkq e3 0 1\"]\n[SetUp \"1\"]\n\n1... dxe3 2. "),
            std::string::npos)
      << saved;
  PeerRun peer = RunPgnExtract("-s " + In("set.pgn") + " -o " + In("peer.pgn"));
  EXPECT_EQ(peer.output, "") << saved;
  std::vector<std::string> moves = HistoryMoves(played.output);
  ASSERT_EQ(moves.size(), 3u) << played.output;
  EXPECT_EQ(moves[0], "pass");
  ProgramRun read = Run("read set.pgn\nhistory\nsavepos\n");
  EXPECT_EQ(HistoryMoves(read.output), moves) << read.output;
  EXPECT_EQ(SavedPositions(read.output), SavedPositions(played.output));
  // From the initial position with black to move, without a set-up.
  played = Run("black\nsd 1\ne5\nsavegame black.pgn\n");
  saved = ReadFileText(In("black.pgn"));
  EXPECT_NE(
      saved.find(
          "[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1\"]\n[SetUp \"1\"]\n\n1... e5 "),
      std::string::npos)
      << saved << played.output;
  EXPECT_EQ(RunPgnExtract("-s " + In("black.pgn") + " -o " + In("peer.pgn")).output, "") << saved;
}

// The tags in the standard's order, values escaped, the movetext in lines of
// 60 characters or a little more, ending with the result.
TEST_F(PgnCommands, SavegameWritesTagsInOrderAndBreaksLongMovetext) {
  std::string script = "read " + DataPath("worldchamp1886.pgn") +
                       "\npgn White Zuker\"tort\\ J. / H.\npgn Event 1st World Championship; game 1\n"
                       "pgn Round 1 of 20\npgn WhiteElo 2600 extra\npgn Opening ignored\n"
                       "savegame saved.pgn\n";
  ProgramRun run = Run(script);
  std::string saved = ReadFileText(In("saved.pgn"));
  std::vector<std::string> lines = Lines(saved);
  ASSERT_GE(lines.size(), 12u) << saved;
  const char* names[] = {"Event", "Site",   "Date",     "Round",   "White",
                         "Black", "Result", "WhiteElo", "BlackElo"};
  for (size_t i = 0; i < 9; i++)
    EXPECT_EQ(lines[i].rfind(std::string("[") + names[i] + " \"", 0), 0u) << lines[i];
  EXPECT_EQ(lines[0], "[Event \"1st World Championship; game 1\"]");
  EXPECT_EQ(lines[3], "[Round \"1\"]");
  EXPECT_EQ(lines[4], "[White \"Zuker\\\"tort\\\\ J. / H.\"]");
  EXPECT_EQ(lines[6], "[Result \"0-1\"]");
  EXPECT_EQ(lines[7], "[WhiteElo \"2600\"]");
  EXPECT_EQ(lines[9], "");
  for (size_t i = 10; i + 1 < lines.size(); i++) {
    EXPECT_GE(lines[i].size(), 60u) << lines[i];
    EXPECT_LT(lines[i].size(), 80u) << lines[i];
    EXPECT_EQ(lines[i].back(), ' ') << lines[i];
  }
  EXPECT_EQ(lines.back().substr(lines.back().size() - 4), " 0-1") << saved;
  PeerRun peer = RunPgnExtract("-s --plycount -F " + In("saved.pgn"));
  EXPECT_NE(peer.output.find("[PlyCount \"92\"]"), std::string::npos) << peer.output;
  EXPECT_NE(peer.output.find("[White \"Zuker\\\"tort\\\\ J. / H.\"]"), std::string::npos) << peer.output;
  EXPECT_NE(peer.output.find("1r6/p7/2p4R/P1Pp1kp1/3P1bp1/2K5/4N1q1/5R2 w - - 2 47"), std::string::npos)
      << peer.output;
  // Read back, the tags come out as they were saved.
  run = Run("read saved.pgn\ntags\n");
  EXPECT_NE(run.output.find("[White \"Zuker\\\"tort\\\\ J. / H.\"]"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("[Event \"1st World Championship; game 1\"]"), std::string::npos) << run.output;
}

TEST_F(PgnCommands, UsageAndUnwritableFiles) {
  ProgramRun run = Run("pgn Event\nsavegame /nonexistent/dir/g.pgn\nload only-one\nload missing.txt title\n");
  EXPECT_NE(run.output.find("usage:  pgn <tag> <value>\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("unable to open /nonexistent/dir/g.pgn for write.\n"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("usage:  input <filename> title\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("file does not exist.\n"), std::string::npos) << run.output;
}

TEST_F(PgnCommands, HistoryWithBlackToMoveEndsWithDots) {
  WriteFileText(In("three.pgn"), "1. d4 d5 2. c4 *\n");
  ProgramRun run = Run("read three.pgn\nhistory\n");
  EXPECT_NE(run.output.find("    white       black\n"
                            "  1  d4          d5        \n"
                            "  2  c4          ...\n"),
            std::string::npos)
      << run.output;
}

TEST_F(PgnCommands, LoadSetsUpTheTitledPosition) {
  WriteFileText(In("positions.txt"),
                "title Mate in two, first\n"
                "setboard 4k3/8/4K3/8/8/8/8/7R w - -\n"
                "title " +
                    std::string(300, 'x') +
                    " second\n"
                    "setboard 8/8/8/8/8/8/k7/K7 w - -\n"
                    "title the second problem\r\n"
                    // Lines hold 127 characters: the rest of a longer one is no line of its own.
                    "comment " +
                    std::string(119, 'x') +
                    "setboard 8/8/8/8/8/8/k7/K7 w - -\n"
                    "setboard 8/8/8/3k4/8/8/8/3K3Q b - -\n");
  ProgramRun run =
      Run("load positions.txt second\nsavepos\nload positions.txt first\nsavepos\n"
          "load positions.txt absent\nsavepos\n");
  std::vector<std::string> positions = SavedPositions(run.output);
  ASSERT_EQ(positions.size(), 3u) << run.output;
  EXPECT_EQ(positions[0], "8/8/8/3k4/8/8/8/3K3Q b  - -");
  EXPECT_EQ(positions[1], "4k3/8/4K3/8/8/8/8/7R w  - -");
  EXPECT_EQ(positions[2], positions[1]);
}

}  // namespace

namespace {

std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  if (at == std::string::npos) return "";
  size_t end = text.find(to, at + from.size());
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The game in progress (its record and position) comes through the
// building of a book as it went in: the moves played after it continue
// the same game, and the saved game is legal and reads back.
TEST_F(PgnCommands, BookBuildingKeepsTheGameInProgress) {
  for (const char* word : {"book", "books"}) {
    ProgramRun run = Run("book off\nsd 2\ngo\ngo\ngo\ngo\nhistory\nsavepos\n" + std::string(word) +
                         " create " + DataPath("worldchamp1886.pgn") +
                         " 10\nbook off\nhistory\nsavepos\ngo\ngo\n"
                         "savegame kept.pgn\nhistory\nsavepos\n");
    EXPECT_NE(run.output.find("book contains"), std::string::npos) << word << run.output;
    std::vector<std::string> positions = SavedPositions(run.output);
    ASSERT_EQ(positions.size(), 3u) << word << run.output;
    EXPECT_EQ(positions[0], positions[1]) << word;
    std::vector<std::string> before = HistoryMoves(Between(run.output, "    white", "setboard"));
    std::vector<std::string> after = HistoryMoves(run.output);
    ASSERT_EQ(before.size(), 4u) << word << run.output;
    ASSERT_EQ(after.size(), 6u) << word << run.output;
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin())) << word << run.output;
    EXPECT_EQ(PeerComplaints(In("kept.pgn")), "") << word << ReadFileText(In("kept.pgn"));
    EXPECT_EQ(FirstThreeFields(PeerFinalPositions(In("kept.pgn")).at(0)), FirstThreeFields(positions[2]))
        << word;
    ProgramRun read = Run("read kept.pgn\nhistory\nsavepos\n");
    EXPECT_EQ(HistoryMoves(read.output), after) << word << read.output;
    EXPECT_EQ(SavedPositions(read.output), std::vector<std::string>{positions[2]}) << word << read.output;
  }
}

// A side that passes is no move of PGN: the game is written from the
// position after the last pass, the moves before it in a comment, and it
// reads back (in pgn-extract and in "read") to the position on the board.
// The game file keeps its "pass" records.
TEST_F(PgnCommands, SavegameOfAGameWithPassesReadsBack) {
  struct Case {
    const char* name;
    const char* script;
    const char* fen;  // the FEN tag's side to move and move number
  };
  const Case cases[] = {
      {"go, white, go", "book off\nsd 1\ngo\nwhite\ngo\n", " w KQkq - 1 2\"]"},
      {"two passes", "book off\nsd 1\ne4\nblack\ngo\nblack\ngo\n", " b "},
      {"set-up with black to move, then a pass",
       "setboard 4k3/8/8/8/8/8/4P3/4K3 b - -\nsd 1\nKd7\nwhite\ngo\n", " w - - "},
  };
  for (const Case& c : cases) {
    options.working_directory = MakeTemporaryDirectory();
    ProgramRun played = Run(std::string(c.script) + "savegame passes.pgn\nsavepos\n");
    EXPECT_NE(played.output.find("PGN save complete.\n"), std::string::npos) << c.name << played.output;
    EXPECT_NE(ReadFileText(In("game.001")).find("     pass\n"), std::string::npos) << c.name;
    std::string saved = ReadFileText(In("passes.pgn"));
    EXPECT_NE(saved.find("[SetUp \"1\"]\n"), std::string::npos) << c.name << saved;
    EXPECT_NE(Between(saved, "[FEN \"", "\n").find(c.fen), std::string::npos) << c.name << saved;
    size_t comment_end = saved.find('}');
    ASSERT_NE(comment_end, std::string::npos) << c.name << saved;
    EXPECT_NE(saved.find("{earlier moves: 1. "), std::string::npos) << c.name << saved;
    EXPECT_EQ(saved.find("pass", comment_end), std::string::npos) << c.name << saved;
    EXPECT_EQ(PeerComplaints(In("passes.pgn")), "") << c.name << saved;
    std::vector<std::string> positions = SavedPositions(played.output);
    ASSERT_EQ(positions.size(), 1u) << c.name << played.output;
    EXPECT_EQ(FirstThreeFields(PeerFinalPositions(In("passes.pgn")).at(0)), FirstThreeFields(positions[0]))
        << c.name << saved;
    ProgramRun read = Run("read passes.pgn\nsavepos\n");
    EXPECT_EQ(read.output.find("illegal move."), std::string::npos) << c.name << read.output;
    EXPECT_EQ(SavedPositions(read.output), positions) << c.name << read.output;
  }
}

// Tags read from a file belong to that game: the next game read starts
// from the default tags and a new game gives back the tags set by "pgn"
// (before or after the read); "annotate" shows each game its own tags.
TEST_F(PgnCommands, TagsOfAReadGameBelongToThatGame) {
  const std::string tata = SplitGames(ReadFileText(DataPath("tatasteel2022.pgn")))[0];
  WriteFileText(In("tata.pgn"), tata);
  WriteFileText(In("plain.pgn"), "[Event \"Plain\"]\n\n1. e4 e5 *\n");
  WriteFileText(In("bare.pgn"), "1. d4 d5 *\n");
  ProgramRun run =
      Run("pgn Black Me Myself\nread tata.pgn\ntags\nread plain.pgn\ntags\nread tata.pgn\n"
          "read bare.pgn\ntags\nread tata.pgn\npgn Event Club\nnew\ntags\n");
  std::vector<std::string> blocks;
  for (size_t at = run.output.find("[Event "); at != std::string::npos;
       at = run.output.find("[Event ", at + 1))
    blocks.push_back(run.output.substr(at, run.output.find("[BlackElo", at) - at));
  ASSERT_EQ(blocks.size(), 4u) << run.output;
  EXPECT_NE(blocks[0].find("[White \"Esipenko, Andrey\"]"), std::string::npos) << blocks[0];
  const std::string defaults = "[Site \"?\"]\n";
  for (size_t i = 1; i < 4; i++) {
    for (const char* old : {"Esipenko", "Carlsen", "Wijk aan Zee", "2714", "2865", "Tata"})
      EXPECT_EQ(blocks[i].find(old), std::string::npos) << i << " " << old << "\n" << blocks[i];
    EXPECT_NE(blocks[i].find(defaults), std::string::npos) << blocks[i];
  }
  EXPECT_NE(blocks[1].find("[Event \"Plain\"]\n"), std::string::npos) << blocks[1];
  EXPECT_NE(blocks[1].find("[White \"unknown\"]\n[Black \"Zabrel 23.4 ZV\"]\n"), std::string::npos)
      << blocks[1];
  EXPECT_NE(blocks[2].find("[Event \"?\"]\n"), std::string::npos) << blocks[2];
  // After "new": what "pgn" set, before the reads and after the last one.
  EXPECT_NE(blocks[3].find("[Event \"Club\"]\n"), std::string::npos) << blocks[3];
  EXPECT_NE(blocks[3].find("[White \"unknown\"]\n[Black \"Me Myself\"]\n"), std::string::npos) << blocks[3];

  // Annotation of two games: the second shows its own tags only.
  WriteFileText(In("two.pgn"), tata.substr(0, tata.find("\n\n") + 2) + "1. d4 Nf6 *\n\n" +
                                   "[Event \"Second\"]\n[White \"W\"]\n[Black \"B\"]\n\n1. e4 e5 *\n");
  run = Run("annotate two.pgn w 1 0.5 0.01\ntags\n");
  std::string annotated = ReadFileText(In("two.pgn.can"));
  size_t second = annotated.find("[Event \"Second\"]");
  ASSERT_NE(second, std::string::npos) << annotated;
  EXPECT_NE(annotated.find("[Site \"Wijk aan Zee NED\"]"), std::string::npos) << annotated;
  for (const char* old : {"Wijk aan Zee", "2022.01.15", "1.1", "2714", "2865", "1/2-1/2"})
    EXPECT_EQ(annotated.find(old, second), std::string::npos) << old << "\n" << annotated;
  EXPECT_NE(annotated.find("[Date \"????.??.??\"]", second), std::string::npos) << annotated;
  // The tags in progress come back afterwards.
  EXPECT_NE(run.output.find("[Event \"?\"]\n[Site \"?\"]\n"), std::string::npos) << run.output;
}

// "e.p." after an en-passant capture, as older files write it, alone or
// glued to the move: "read" and "book create" take the game as pgn-extract
// does with the suffix removed.
TEST_F(PgnCommands, EnPassantSuffixIsIgnored) {
  struct Case {
    const char* file;
    size_t game;
    const char* move;
    const char* written;
  };
  const Case cases[] = {
      {"london1851.pgn", 25, " exd3 ", " exd3 e.p. "},
      {"london1851.pgn", 59, ".exd6 ", ".exd6e.p. "},
      {"capablanca.pgn", 341, ".cxd6+ ", ".cxd6e.p.+ "},
      {"tatasteel2022.pgn", 3, " exf6\n", " exf6 e.p.\n"},
  };
  for (const Case& c : cases) {
    std::string game = SplitGames(ReadFileText(DataPath(c.file))).at(c.game);
    WriteFileText(In("plain.pgn"), game);
    size_t at = game.find(c.move);
    ASSERT_NE(at, std::string::npos) << c.move;
    ASSERT_EQ(game.find(c.move, at + 1), std::string::npos) << c.move;
    game.replace(at, strlen(c.move), c.written);
    WriteFileText(In("ep.pgn"), game);
    const std::string expected = FirstThreeFields(PeerFinalPositions(In("plain.pgn")).at(0));
    ProgramRun run = Run("read ep.pgn\nsavepos\nbook create plain.pgn 400\nbook create ep.pgn 400\n");
    EXPECT_EQ(run.output.find("illegal"), std::string::npos) << c.written << run.output;
    std::vector<std::string> positions = SavedPositions(run.output);
    ASSERT_EQ(positions.size(), 1u) << run.output;
    EXPECT_EQ(FirstThreeFields(positions[0]), expected) << c.written;
    size_t first = run.output.find("parsed ");
    size_t second = run.output.find("parsed ", first + 1);
    ASSERT_NE(second, std::string::npos) << run.output;
    const std::string plain_count = run.output.substr(first, run.output.find('\n', first) - first);
    EXPECT_EQ(run.output.substr(second, plain_count.size()), plain_count) << c.written << run.output;
    EXPECT_EQ(run.output.find("found 1 errors"), std::string::npos) << c.written << run.output;
  }
}

// A game whose FEN tag cannot be set up is refused with a message that
// names the tag: "read" loads nothing and keeps the game in progress,
// "annotate" and "book create" skip it and go on with the next game.
TEST_F(PgnCommands, GameWithAnUnreadableFenTagIsRefused) {
  const std::string legal = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";
  const std::string bad_fens[] = {"xxxx", legal + " " + std::string(5000, 'x'),
                                  legal + std::string(120, ' ') + "x", "8/8/8/8/8/8/8/8 w - - 0 1"};
  const std::string one = "[Event \"One\"]\n\n1. e4 e5 2. Nf3 *\n\n";
  const std::string three = "[Event \"Three\"]\n[FEN \"" + legal + "\"]\n[SetUp \"1\"]\n\n1. Kd2 Kd7 *\n";
  for (const std::string& fen : bad_fens) {
    const std::string two = "[Event \"Two\"]\n[FEN \"" + fen + "\"]\n[SetUp \"1\"]\n\n1. d4 d5 2. c4 *\n\n";
    WriteFileText(In("bad.pgn"), two);
    WriteFileText(In("three.pgn"), one + two + three);
    WriteFileText(In("good.pgn"), one + three);
    ProgramRun run =
        Run("book off\nsd 1\ne4\nsavepos\nhistory\nread bad.pgn\nsavepos\nhistory\n"
            "book create three.pgn 30\nbook create good.pgn 30\nannotate three.pgn w 1 0.5 0.01\n");
    const std::string shown = fen.substr(0, 20);
    EXPECT_NE(run.output.find("ERROR.  FEN tag at line 2 cannot be set up (\"" + shown), std::string::npos)
        << shown << run.output;
    std::vector<std::string> positions = SavedPositions(run.output);
    ASSERT_EQ(positions.size(), 2u) << run.output;
    EXPECT_EQ(positions[0], positions[1]) << shown;
    std::string before = Between(run.output, "    white", "ERROR.");
    EXPECT_EQ(HistoryMoves(before), HistoryMoves(run.output)) << shown;
    EXPECT_EQ(HistoryMoves(run.output).size(), 2u) << shown;
    EXPECT_EQ(run.output.find("illegal move"), std::string::npos) << shown << run.output;
    // The book of the three games is that of the two good ones.
    size_t first = run.output.find("parsed ");
    size_t second = run.output.find("parsed ", first + 1);
    ASSERT_NE(second, std::string::npos) << run.output;
    EXPECT_EQ(run.output.substr(first, 26), "parsed 5 moves (2 games).\n") << shown;
    EXPECT_EQ(run.output.substr(second, 26), "parsed 5 moves (2 games).\n") << shown;
    size_t clean = run.output.find("found 0 errors during parsing.\n");
    ASSERT_NE(clean, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("found 0 errors during parsing.\n", clean + 1), std::string::npos)
        << run.output;
    std::string annotated = ReadFileText(In("three.pgn.can"));
    EXPECT_NE(annotated.find("[Event \"One\"]"), std::string::npos) << annotated;
    EXPECT_NE(annotated.find("[Event \"Three\"]"), std::string::npos) << annotated;
    EXPECT_EQ(annotated.find("[Event \"Two\"]"), std::string::npos) << annotated;
    EXPECT_NE(annotated.find("  1.     Kd2"), std::string::npos) << annotated;
  }
}

// On a full disk a save says so and never that it is complete; with room
// the same commands write files that read back.
TEST_F(PgnCommands, SavesOnAFullDiskFailAndSaySo) {
  options.file_size_limit = 64;
  ProgramRun run = Run("sd 1\ne4\nsavegame full.pgn\nsavepos full.txt\n");
  EXPECT_NE(run.output.find("ERROR.  writing full.pgn failed (File too large).\n"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("ERROR.  writing full.txt failed (File too large).\n"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("PGN save complete."), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("FEN save complete."), std::string::npos) << run.output;
  options.file_size_limit = 1 << 20;
  run = Run("sd 1\ne4\nsavegame room.pgn\nsavepos room.txt\n");
  EXPECT_NE(run.output.find("PGN save complete.\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("FEN save complete.\n"), std::string::npos) << run.output;
  EXPECT_EQ(PeerComplaints(In("room.pgn")), "");
  EXPECT_EQ(ReadFileText(In("room.txt")).substr(0, 9), "setboard ");
  ProgramRun read = Run("read room.pgn\nhistory\n");
  EXPECT_EQ(HistoryMoves(read.output).size(), 2u) << read.output;
}

}  // namespace
