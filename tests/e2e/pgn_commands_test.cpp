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


struct PeerRun {
  std::string output;  // standard output and standard error
  int status = -1;
};

PeerRun RunPgnExtract(const std::string& arguments) {
  PeerRun run;
  std::string command = PgnExtractPath() + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, got);
  run.status = pclose(pipe);
  return run;
}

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
    for (size_t i = 0; i < read.size(); i++) EXPECT_EQ(FirstThreeFields(read[i]), expected[i]) << name << " game " << i + 1;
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
  for (const char* tag : {"[Event \"World Championship 1st\"]", "[Site \"USA\"]", "[Round \"1\"]",
                          "[White \"Zukertort, Johannes Hermann\"]", "[Black \"Steinitz, William\"]",
                          "[Result \"0-1\"]"})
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
  std::vector<std::string> expected = {"e4", "e5", "Nf3", "Nc6", "Bc4", "Bc5", "O-O", "Nf6", "d3", "d6",
                                       "Nc3", "Bg4", "h3", "Bh5", "Be3", "Qd7", "Qd2", "O-O-O", "a3"};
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
  ProgramRun played = Run("setboard r3k2r/8/8/8/3pP3/8/8/R3K2R b KQkq e3\nsd 2\ndxe3\nsavegame set.pgn\nhistory\nsavepos\n");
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
  EXPECT_NE(saved.find("[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1\"]\n[SetUp \"1\"]\n\n1... e5 "),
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
  const char* names[] = {"Event", "Site", "Date", "Round", "White", "Black", "Result", "WhiteElo", "BlackElo"};
  for (size_t i = 0; i < 9; i++) EXPECT_EQ(lines[i].rfind(std::string("[") + names[i] + " \"", 0), 0u) << lines[i];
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
  EXPECT_NE(run.output.find("unable to open /nonexistent/dir/g.pgn for write.\n"), std::string::npos) << run.output;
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
                "title " + std::string(300, 'x') + " second\n"
                "setboard 8/8/8/8/8/8/k7/K7 w - -\n"
                "title the second problem\r\n"
                // Lines hold 127 characters: the rest of a longer one is no line of its own.
                "comment " + std::string(119, 'x') + "setboard 8/8/8/8/8/8/k7/K7 w - -\n"
                "setboard 8/8/8/3k4/8/8/8/3K3Q b - -\n");
  ProgramRun run = Run("load positions.txt second\nsavepos\nload positions.txt first\nsavepos\n"
                       "load positions.txt absent\nsavepos\n");
  std::vector<std::string> positions = SavedPositions(run.output);
  ASSERT_EQ(positions.size(), 3u) << run.output;
  EXPECT_EQ(positions[0], "8/8/8/3k4/8/8/8/3K3Q b  - -");
  EXPECT_EQ(positions[1], "4k3/8/4K3/8/8/8/8/7R w  - -");
  EXPECT_EQ(positions[2], positions[1]);
}

}  // namespace
