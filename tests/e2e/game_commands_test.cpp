// The game commands at the console: taking moves back by replaying the game
// file, replacing the last move, restricting the search to one move, the
// move number and the wild position. Scripts run with "ponder off" so that
// every line is read between searches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"

namespace {

bool Contains(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

// "force <move>" replaces the program's reply in the game file; the
// position goes on from the replacement.
TEST(GameCommands, ForceReplacesTheLastMove) {
  ConsoleRun played = Play("e4\nforce e5\nNf3\n");
  ASSERT_EQ(played.run.exit_status, 0) << played.run.output;
  ASSERT_GE(played.records.size(), 3u) << played.run.output;
  EXPECT_EQ(played.records[0], "e4");
  EXPECT_EQ(played.records[1], "e5");
  EXPECT_EQ(played.records[2], "Nf3");
  EXPECT_FALSE(Contains(played.run.output, "llegal move")) << played.run.output;
}

// After "undo" twice the same moves can be played again: the game file is
// replayed to the right place.
TEST(GameCommands, UndoAndRemoveReplayTheGameFile) {
  ConsoleRun undone = Play("e4\nundo\nundo\ne4\n");
  ASSERT_EQ(undone.run.exit_status, 0);
  EXPECT_FALSE(Contains(undone.run.output, "llegal")) << undone.run.output;
  EXPECT_TRUE(Contains(undone.run.output, "NOTICE: ")) << undone.run.output;
  ASSERT_GE(undone.records.size(), 1u);
  EXPECT_EQ(undone.records[0], "e4");
  // "remove" takes back both half-moves; white to move again plays d4.
  ConsoleRun removed = Play("e4\nremove\nd4\n");
  ASSERT_EQ(removed.run.exit_status, 0);
  EXPECT_FALSE(Contains(removed.run.output, "llegal")) << removed.run.output;
  ASSERT_GE(removed.records.size(), 1u);
  EXPECT_EQ(removed.records[0], "d4");
  // "undo" at move 1 with white to move does nothing.
  ConsoleRun nothing = Play("undo\ne4\n");
  ASSERT_GE(nothing.records.size(), 1u);
  EXPECT_EQ(nothing.records[0], "e4");
}

TEST(GameCommands, SearchRestrictsTheNextSearchToOneMove) {
  ConsoleRun played = Play("search a3\ngo\n");
  EXPECT_TRUE(Contains(played.run.output, "White(1): a3\n")) << played.run.output;
  ConsoleRun illegal = Play("search Ke2\n");
  EXPECT_TRUE(Contains(illegal.run.output, "illegal move.\n")) << illegal.run.output;
}

TEST(GameCommands, MoveNumberAndWild) {
  ConsoleRun played = Play("mn 12\nwild 3\nwild 7\nperft 1\n");
  EXPECT_TRUE(Contains(played.run.output, "move number set to 12\n")) << played.run.output;
  EXPECT_TRUE(Contains(played.run.output, "sorry, only wild7 implemented at present\n")) << played.run.output;
  // 4k/5ppp/////PPP/3K/ w: the pawns a2, b2 and c2 have two moves each,
  // the king on d1 four.
  EXPECT_TRUE(Contains(played.run.output, "total moves=10 ")) << played.run.output;
}

TEST(GameCommands, FlipTwiceAndFlopTwiceRestoreThePosition) {
  const char* fen = "setboard r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -\n";
  ConsoleRun plain = Play(std::string(fen) + "perft 3\n");
  ConsoleRun flipped = Play(std::string(fen) + "flip\nflip\nperft 3\n");
  ConsoleRun flopped = Play(std::string(fen) + "flop\nflop\nperft 3\n");
  // Published count of this position at depth 3.
  EXPECT_TRUE(Contains(plain.run.output, "total moves=97862 ")) << plain.run.output;
  EXPECT_TRUE(Contains(flipped.run.output, "total moves=97862 ")) << flipped.run.output;
  // Mirrored across the middle files the kings leave the e-file, so the
  // castling rights go: twice mirrored is the position without them.
  ConsoleRun no_castling =
      Play("setboard r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w - -\nperft 3\n");
  size_t at = no_castling.run.output.find("total moves=");
  ASSERT_NE(at, std::string::npos) << no_castling.run.output;
  std::string count = no_castling.run.output.substr(at, no_castling.run.output.find(' ', at) - at + 1);
  EXPECT_NE(count, "total moves=97862 ");
  EXPECT_TRUE(Contains(flopped.run.output, count)) << flopped.run.output;
  ConsoleRun flopped_plain = Play("setboard 4k3/1p6/8/3pP3/8/8/6P1/4K2R w K d6\nflop\nflop\nperft 3\n");
  ConsoleRun plain_again = Play("setboard 4k3/1p6/8/3pP3/8/8/6P1/4K2R w - d6\nperft 3\n");
  at = plain_again.run.output.find("total moves=");
  ASSERT_NE(at, std::string::npos) << plain_again.run.output;
  EXPECT_TRUE(Contains(flopped_plain.run.output,
                       plain_again.run.output.substr(at, plain_again.run.output.find(' ', at) - at + 1)))
      << flopped_plain.run.output;
  // One flip gives the colour-reversed position with black to move: the
  // same count.
  ConsoleRun once = Play(std::string(fen) + "flip\nperft 3\n");
  EXPECT_TRUE(Contains(once.run.output, "total moves=97862 ")) << once.run.output;
}

}  // namespace
