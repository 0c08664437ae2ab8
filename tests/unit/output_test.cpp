// Printed variations: long lines wrapped and indented, hash and tablebase
// marks, stale lines cut at their first move that does not fit, and the
// announcement lines of the chess-server and xboard modes.
#include "engine/output.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/makemove.h"
#include "engine/movetext.h"
#include "engine/print.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "test_support.h"

namespace {

// Line turns SAN texts into a variation record and Print runs it through PrintVariation; the tests
// then compare the captured text and search.pv_text.
class VariationOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = PrepareSearchForTests();
    // Line plays from ply 1 on, so that ply needs the root's status before the first move is read.
    root_->ply_status[1] = root_->ply_status[0];
    // The whole struct is copied, so tests may change any setting and TearDown brings it back.
    saved_settings_ = settings;
    settings.display_mask = kPrintVariation | kPrintChanges | kPrintMoveNumbers;
    search.noise_passed = 1;
    search.deepening_depth = 12;
    search.root_candidate_count = 0;
    game.move_number = 1;
  }
  void TearDown() override {
    settings = saved_settings_;
    search.noise_passed = 0;
  }
  // A line from the initial position, one SAN text per ply.
  PvRecord Line(const std::vector<const char*>& moves) {
    PvRecord pv = {};
    int side = kWhite;
    int ply = 1;
    for (const char* text : moves) {
      const PackedMove move = ParseMoveText(root_, text, ply, side, 1, 0);
      // A non-fatal check, since an ASSERT cannot be used in a function that returns a value.
      EXPECT_NE(move, 0u) << text;
      pv.moves[ply] = move;
      // Played before the next text is read, because that text belongs to the resulting position.
      PlayMoveAtPly(root_, ply, move, side);
      side = Flip(side);
      ply++;
    }
    for (int p = ply - 1; p >= 1; p--) {
      // After the last move side is the one to move next, so it flips first: after three plies it
      // is black, and white takes back ply 3.
      side = Flip(side);
      TakeBackMove(root_, p, pv.moves[p], side);
    }
    // One past the last ply: three moves fill plies 1 to 3 and give 4.
    pv.pathl = uint8_t(ply);
    return pv;
  }
  std::string Print(int kind, const PvRecord& pv) {
    testing::internal::CaptureStdout();
    // 1234 and 56 are printed in hundredths, as 12.34 and 0.56.
    PrintVariation(root_, kind, kWhite, 1234, 56, pv);
    return testing::internal::GetCapturedStdout();
  }
  SearchBlock* root_ = nullptr;

 private:
  Settings saved_settings_;
};

// The first ten moves of the 1886 world championship's first game.
const std::vector<const char*> kTwentyPlies = {"d4",  "d5",  "c4",  "e6",   "Nc3",  "Nf6", "Bg5",
                                               "Be7", "e3",  "O-O", "Nf3",  "Nbd7", "Rc1", "c6",
                                               "Qc2", "Re8", "Bd3", "dxc4", "Bxc4", "Nd5"};

TEST_F(VariationOutput, LongLinesWrapWithIndent) {
  const uint64_t key = root_->position.hash_key;
  const std::string out = Print(kVariationEndOfIteration, Line(kTwentyPlies));
  std::istringstream lines(out);
  std::vector<std::string> rows;
  for (std::string row; std::getline(lines, row);) rows.push_back(row);
  // Three rows give the loop at least two continuation rows to check.
  ASSERT_GE(rows.size(), 3u) << out;
  EXPECT_EQ(rows[0].rfind("               12->  12.34   0.56   1. d4 d5 2. c4 e6 3. Nc3", 0), 0u) << out;
  std::string joined = rows[0].substr(rows[0].find("1. d4"));
  for (size_t i = 1; i < rows.size(); i++) {
    EXPECT_EQ(rows[i].rfind(std::string(36, ' '), 0), 0u) << rows[i];
    EXPECT_NE(rows[i][36], ' ') << rows[i];
    EXPECT_LE(rows[i].size(), 36u + 45u) << rows[i];
    // A wrap replaces one space, so rejoining with one space must give back the unwrapped text in
    // search.pv_text.
    joined.push_back(' ');
    joined.append(rows[i], 36);
  }
  EXPECT_EQ(" " + joined, std::string(search.pv_text));
  EXPECT_NE(joined.find("10. Bxc4 Nd5"), std::string::npos) << joined;
  EXPECT_EQ(root_->position.hash_key, key) << "the replay is taken back";
}

TEST_F(VariationOutput, SourceMarksAndNewBestLines) {
  PvRecord pv = Line({"e4", "e5", "Nf3"});
  pv.source = 1;
  std::string out = Print(kVariationNewBest, pv);
  EXPECT_EQ(out, "               12    12.34   0.56   1. e4 e5 2. Nf3 <HT>           \n");
  pv.source = 2;
  Print(kVariationNewBest, pv);
  EXPECT_STREQ(search.pv_text, " 1. e4 e5 2. Nf3 <EGTB>         ");
  settings.display_mask = kPrintVariation | kPrintMoveNumbers;  // level 2 lines hidden
  EXPECT_EQ(Print(kVariationNewBest, pv), "");
}

TEST_F(VariationOutput, StaleLineStopsAtTheFirstMoveThatDoesNotFit) {
  PvRecord pv = Line({"e4", "e5", "Nf3", "Nc6"});
  // Black's third move from a hash line of another position: a rook from
  // h8 to h1 cannot move through its own pawn.
  pv.moves[4] = PackMove(H8, H1, kRook);
  // With pathl 6 the record claims five plies. The printed line must stop after ply 3, so neither
  // the rook move nor this one may show.
  pv.moves[5] = pv.moves[1];
  pv.pathl = 6;
  const uint64_t key = root_->position.hash_key;
  Print(kVariationEndOfIteration, pv);
  EXPECT_STREQ(search.pv_text, " 1. e4 e5 2. Nf3");
  EXPECT_EQ(root_->position.hash_key, key);
  // The key alone does not show that the board was restored, so a square is checked too.
  EXPECT_EQ(root_->position.board[E2], kPawn);
}

TEST_F(VariationOutput, Announcements) {
  settings.kibitz_level = 0;
  settings.post_mode = 0;
  testing::internal::CaptureStdout();
  ServerAnnounce(5, kWhite, 9, 250, 31, 90000, 0, " 1. e4 e5");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  settings.post_mode = 1;
  testing::internal::CaptureStdout();
  ServerAnnounce(5, kBlack, 9, 250, 31, 90000, 0, " 1. ... e5");
  // Only the move is left of this text; the words before it are not printed.
  ServerAnnounce(4, kWhite, 0, 0, 0, 0, 0, " book move e4");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\t 9    -31     250  90000  1. ... e5\n"
            "\t 0      0       0      0  e4\n");

  settings.post_mode = 0;
  settings.kibitz_level = 5;
  testing::internal::CaptureStdout();
  // 90000 nodes in 200 hundredths of a second give 45K/s.
  ServerAnnounce(5, kWhite, 9, 200, 31, 90000, 0, "1. e4 e5");
  // At level 1 the value 3 is printed as the mate distance.
  ServerAnnounce(1, kWhite, 0, 0, 3, 0, 0, "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "kibitz d9-> 45K/s 2.00 +0.31 1. e4 e5 \nkibitz mate in 3 moves.\n\n");
  // With the 0x10 bit set the line goes out as a whisper instead of a kibitz.
  settings.kibitz_level = 0x10 | 5;
  settings.ics_channel = 0;
  testing::internal::CaptureStdout();
  ServerAnnounce(5, kWhite, 9, 200, 31, 4000, 0, "1. e4 e5");  // too few nodes
  // The same node count passes at level 4, where just the text is printed, without depth, speed or
  // score.
  ServerAnnounce(4, kWhite, 9, 200, 31, 4000, 0, "1. e4 e5");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "whisper 1. e4 e5\n");
}

// Thinking lines: an interface reads the score from the side to move at the
// root, mates as 100000 + N moves and -100000 - N; the console shows it
// from white's side.
TEST_F(VariationOutput, PostLineScoreSign) {
  // score is the exact printed text with its padding: five columns, which the longer mate scores
  // overrun.
  struct Case {
    int xboard_mode, wtm, value;
    const char* score;
  };
  // The mate values fit (32768 - |value|) / 2 rounded down: 32764 gives 2 and prints 100002, while
  // -32763 gives 2.5 and prints -100002.
  const Case cases[] = {
      {1, kWhite, 31, "   31"},      {1, kBlack, 31, "   31"},       {1, kBlack, -250, " -250"},
      {1, kBlack, 32764, "100002"},  {1, kBlack, -32763, "-100002"}, {1, kWhite, 32766, "100001"},
      {0, kWhite, 31, "   31"},      {0, kBlack, 31, "  -31"},       {0, kBlack, -250, "  250"},
      {0, kBlack, 32764, "-100002"}, {0, kWhite, 32764, "100002"},
  };
  settings.kibitz_level = 0;
  settings.post_mode = 1;
  for (const Case& c : cases) {
    settings.xboard_mode = c.xboard_mode;
    testing::internal::CaptureStdout();
    ServerAnnounce(5, c.wtm, 9, 250, c.value, 90000, 0, " 1. e4 e5");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string("\t 9  ") + c.score + "     250  90000  1. e4 e5\n")
        << c.xboard_mode << " " << c.wtm << " " << c.value;
  }
}

}  // namespace
