// Board diagram, grid printers and the position audit.
#include "engine/display.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/bitboards.h"
#include "engine/makemove.h"
#include "test_support.h"

namespace {

// PrintBoard writes to a stdio stream, so the diagram goes through a temporary file and is read
// back after the rewind. fgets takes at most 255 characters at a time; the pieces are joined, so a
// longer line loses nothing.
std::string BoardText(const BoardPosition* p) {
  FILE* f = tmpfile();
  PrintBoard(f, p);
  rewind(f);
  std::string text;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, f)) text += buffer;
  fclose(f);
  return text;
}

// White men stand between dashes, Black's between angle brackets, and a dot marks an empty dark
// square: a5 is dark and gets one, a6 is light and stays blank.
TEST(Display, InitialPositionDiagram) {
  SearchBlock* block = FreshRootBlock();
  const std::string expected =
      "\n"
      "       +---+---+---+---+---+---+---+---+\n"
      "    8  |<R>|<N>|<B>|<Q>|<K>|<B>|<N>|<R>|\n"
      "       +---+---+---+---+---+---+---+---+\n"
      "    7  |<P>|<P>|<P>|<P>|<P>|<P>|<P>|<P>|\n"
      "       +---+---+---+---+---+---+---+---+\n"
      "    6  |   | . |   | . |   | . |   | . |\n"
      "       +---+---+---+---+---+---+---+---+\n"
      "    5  | . |   | . |   | . |   | . |   |\n"
      "       +---+---+---+---+---+---+---+---+\n"
      "    4  |   | . |   | . |   | . |   | . |\n"
      "       +---+---+---+---+---+---+---+---+\n"
      "    3  | . |   | . |   | . |   | . |   |\n"
      "       +---+---+---+---+---+---+---+---+\n"
      "    2  |-P-|-P-|-P-|-P-|-P-|-P-|-P-|-P-|\n"
      "       +---+---+---+---+---+---+---+---+\n"
      "    1  |-R-|-N-|-B-|-Q-|-K-|-B-|-N-|-R-|\n"
      "       +---+---+---+---+---+---+---+---+\n"
      "         a   b   c   d   e   f   g   h\n\n";
  EXPECT_EQ(BoardText(&block->position), expected);
}

TEST(Display, GridPrintersAndMoveFields) {
  BuildEngineTablesForTests();
  testing::internal::CaptureStdout();
  // Opposite corners fix the orientation: a8 must open the first row and h1 close the eighth, so a
  // board flipped along either axis fails.
  PrintBitboard(square_masks[A8] | square_masks[H1]);
  PrintBitboardsSideBySide(square_masks[A8], square_masks[H8]);
  PrintMoveFields("move=", 0);
  // Squares count from a1 = 0 rank by rank, so e7 is 6 * 8 + 4 = 52 and e8 is 60.
  PrintMoveFields("m", PackMove(E7, E8, kPawn, kRook, kQueen));
  std::string out = testing::internal::GetCapturedStdout();
  std::string expected = "X - - - - - - - \n";
  for (int i = 0; i < 6; i++) expected += "- - - - - - - - \n";
  expected += "- - - - - - - X \n";
  // Side by side, the h-file comes first.
  expected += "- - - - - - - X     X - - - - - - - \n";
  for (int i = 0; i < 7; i++) expected += "- - - - - - - -     - - - - - - - - \n";
  expected += "move=  piece=0, from=0, to=0, captured=0, promote=0\n";
  expected += "m  piece=1, from=52, to=60, captured=4, promote=5\n";
  EXPECT_EQ(out, expected);
}

TEST(Display, AuditPassesConsistentPositions) {
  SearchBlock* block = FreshRootBlock();
  ASSERT_EQ(SetUpFen(block, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"), 0);
  testing::internal::CaptureStdout();
  AuditPosition(block, 0, 0, "test");
  // Castling at ply 3 leaves rights of -3: no rights for the keys.
  block->ply_status[3] = block->ply_status[0];
  // The move is made at ply 3 and its result belongs to ply 4, hence the status copied to ply 3
  // before it and the audit of ply 4 after it.
  PlayMoveAtPly(block, 3, PackMove(E1, G1, kKing), 1);
  AuditPosition(block, 4, 0, "test");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(DisplayDeathTest, AuditEndsTheProgramOnACorruptPosition) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  SearchBlock* block = FreshRootBlock();
  // e2 is square 12. The bitboard now gives 7 pawns and a balance of -100, while the stored
  // figures still say 8 and 0: these are the good and bad values in the messages below.
  block->position.bitboards[1][kPawn] &= ~square_masks[E2];  // the board still shows the pawn
  // A death test matches what the child writes to standard error, so dup2 first points standard
  // output there. The pattern also fixes the order of the messages.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        AuditPosition(block, 0, PackMove(G1, F3, kKnight), "Main(1)");
      },
      testing::ExitedWithCode(1),
      "ERROR white occupied squares is bad!(.|\n)*ERROR  material evaluation is wrong, good=-100, "
      "bad=0(.|\n)*"
      "ERROR  white pawns is wrong, good=7, bad=8(.|\n)*ERROR!  bitboards/board\\[12\\] don't agree!(.|\n)*"
      "ERROR!  board\\[12\\]=1, should be 0(.|\n)*move=  piece=2, from=6, to=21(.|\n)*called from "
      "Main\\(1\\), ply=0");
  // The keys are recomputed from the board: a wrong key is reported too.
  block = FreshRootBlock();
  block->position.hash_key ^= 1;
  EXPECT_EXIT(
      {
        dup2(2, 1);
        AuditPosition(block, 0, 0, "Main(2)");
      },
      testing::ExitedWithCode(1), "ERROR!  hash_key is bad.");
}

}  // namespace
