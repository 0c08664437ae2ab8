// Game flow: draw tests, mate and stalemate, resignation and draw offers,
// the clocks, the game-file records and the edit mode.
#include "frontend/game_flow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "engine/makemove.h"
#include "engine/movetext.h"
#include "engine/position.h"
#include "engine/search_state.h"
#include "engine/settings.h"
#include "engine/threads.h"
#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/logfiles.h"
#include "test_support.h"

namespace {

SearchBlock* TestRoot() {
  if (!RootBlock()) {
    void* memory = aligned_alloc(64, (sizeof(SearchBlock) + 63) / 64 * 64);
    memset(memory, 0, sizeof(SearchBlock));
    thread_pool.split_blocks[0] = static_cast<SearchBlock*>(memory);
  }
  return RootBlock();
}

class GameFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildEngineTablesForTests();
    root_ = TestRoot();
    AllocateTokens();
    game.wtm = 1;
    game.move_number = 1;
    game.start_fen[0] = 0;
    settings.xboard_mode = 0;
    settings.display_mask = 0;  // keep the test output quiet
  }

  void SetPosition(const char* fen) {
    ASSERT_EQ(ParseFenText(root_, fen, 0), kSetUpAccepted) << fen;
    root_->ply_status[1] = root_->ply_status[0];
  }

  // Plays moves given as text for alternating sides, starting with wtm.
  void PlayMoves(std::initializer_list<const char*> moves) {
    for (const char* text : moves) {
      PackedMove move = ParseMoveText(root_, text, 0, game.wtm, 1, 0);
      ASSERT_NE(move, 0u) << text;
      PlayMoveAtRoot(root_, move, game.wtm);
      game.wtm = Flip(game.wtm);
      if (game.wtm) game.move_number++;
    }
  }

  SearchBlock* root_ = nullptr;
};

TEST_F(GameFlowTest, DrawByMaterial) {
  struct Case {
    const char* fen;
    int value;
    int expected;
  };
  const Case cases[] = {
      {"8/8/8/4k3/8/8/8/4K3 w - -", 0, 2},       // bare kings
      {"8/8/8/4k3/8/8/8/4KN2 w - -", 0, 2},      // a knight alone
      {"8/8/8/4k3/8/8/8/4KB2 b - -", 50, 2},     // a bishop alone, whatever the value
      {"8/8/2b5/4k3/8/8/8/4KN2 w - -", 0, 1},    // knight against bishop
      {"8/8/8/4k3/8/8/8/3NKN2 w - -", 0, 1},     // two knights cannot force mate
      {"8/8/8/4k3/8/8/8/3BKB2 w - -", 0, 0},     // two bishops can
      {"8/8/8/4k3/8/8/8/3BKN2 w - -", 0, 0},     // so can bishop and knight
      {"8/8/8/4k3/8/8/8/4KR2 w - -", 0, 0},      // a rook mates
      {"8/8/8/4k3/8/8/4P3/4K3 w - -", 0, 0},     // any pawn
      {"8/8/8/4k3/8/8/8/4KN2 w - -", 32000, 0},  // a mate score found
  };
  for (const Case& c : cases) {
    SetPosition(c.fen);
    search.draw_score_by_side[0] = search.draw_score_by_side[1] = 0;
    EXPECT_EQ(DrawByMaterialTest(root_, c.value), c.expected) << c.fen;
  }
}

TEST_F(GameFlowTest, ThreefoldRepetitionAndFiftyMoves) {
  SetPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  PlayMoves({"Nf3", "Nf6", "Ng1", "Ng8"});
  EXPECT_EQ(DrawClaimTest(root_, kWhite), 0);  // second occurrence
  PlayMoves({"Nf3", "Nf6", "Ng1"});
  EXPECT_EQ(DrawClaimTest(root_, kBlack), 0);
  PlayMoves({"Ng8"});
  EXPECT_EQ(DrawClaimTest(root_, kWhite), 1);  // third occurrence
  // A pawn move forgets every earlier position.
  PlayMoves({"e4"});
  EXPECT_EQ(DrawClaimTest(root_, kBlack), 0);

  root_->ply_status[0].halfmove_clock = 99;
  EXPECT_EQ(DrawClaimTest(root_, kBlack), 0);
  root_->ply_status[0].halfmove_clock = 100;
  EXPECT_EQ(DrawClaimTest(root_, kBlack), 2);
}

TEST_F(GameFlowTest, MateAndStalemate) {
  struct Case {
    const char* fen;
    int side;
    int expected;
  };
  const Case cases[] = {
      {"R5k1/5ppp/8/8/8/8/5PPP/6K1 b - -", kBlack, 2},  // back-rank mate
      {"k7/8/1Q6/8/8/8/8/K7 b - -", kBlack, 1},         // stalemate
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", kWhite, 0},
      {"4k3/8/8/8/8/8/8/r3K3 w - -", kWhite, 0},  // in check with a way out
  };
  for (const Case& c : cases) {
    SetPosition(c.fen);
    EXPECT_EQ(MateOrStalemateTest(c.side), c.expected) << c.fen;
  }
}

TEST_F(GameFlowTest, ClocksAfterMove) {
  struct Case {
    int time_left, moves_to_control, increment, used;
    int expected_time_left, expected_moves;
  };
  const Case cases[] = {
      // clang-format off
      {1000, 10, 0, 300, 700, 9},
      {1000, 10, 0, 5000, 0, 9},       // never more than the clock holds
      {1000, 10, 200, 300, 900, 9},    // the increment comes after
      {1000, 1, 0, 300, 700 + 90000, 30},  // control reached: secondary control
      {-50, 10, 0, 300, -50, 9},       // a clock already below zero loses no more
      // clang-format on
  };
  clocks.secondary_control_moves = 30;
  clocks.secondary_control_time = 90000;
  for (const Case& c : cases) {
    clocks.time_left[kWhite] = c.time_left;
    clocks.moves_to_control[kWhite] = c.moves_to_control;
    clocks.increment = c.increment;
    UpdateClocksAfterMove(c.used, kWhite);
    EXPECT_EQ(clocks.time_left[kWhite], c.expected_time_left) << c.time_left << " " << c.used;
    EXPECT_EQ(clocks.moves_to_control[kWhite], c.expected_moves);
  }
  clocks.increment = 0;
}

// The largest clocks and controls that commands accept never overflow.
TEST_F(GameFlowTest, ClocksSaturateInsteadOfOverflowing) {
  const int big = std::numeric_limits<int>::max();
  clocks.secondary_control_moves = 30;
  clocks.secondary_control_time = big;
  clocks.increment = big;
  clocks.time_left[kWhite] = big;
  clocks.moves_to_control[kWhite] = 1;
  UpdateClocksAfterMove(0, kWhite);
  EXPECT_EQ(clocks.time_left[kWhite], big / 2);
  clocks.moves_to_control[kWhite] = 10;
  UpdateClocksAfterMove(0, kWhite);
  EXPECT_EQ(clocks.time_left[kWhite], big / 2);
  clocks.increment = 0;
  clocks.secondary_control_time = 90000;
}

TEST_F(GameFlowTest, ResignationThresholds) {
  SetPosition("8/8/7k/8/8/8/PPP5/K2QQ3 b - -");
  game.program_side = kBlack;
  game_flow.own_side = kBlack;
  settings.resign_moves = 5;
  clocks.increment = 0;
  struct Case {
    int threshold;
    int opponent_clock;
    int value;
    bool resigns;
  };
  const Case cases[] = {
      // clang-format off
      {9, 180000, -950, true},
      {9, 180000, -32760, true},   // mated soon
      {9, 180000, -850, false},    // not bad enough
      {9, 180000, -32600, false},  // a distant mate is still a fight
      {0, 180000, -5000, false},   // resignations disabled
      {9, 2999, -5000, false},     // the opponent may still lose on time
      // clang-format on
  };
  for (const Case& c : cases) {
    settings.resign_threshold = c.threshold;
    clocks.time_left[kWhite] = c.opponent_clock;
    game_flow.resign_count = 0;
    int resigned = 0;
    for (int move = 0; move < 5; move++) {
      resigned = TrackResignAndDrawScores(root_, c.value);
      if (move < 4) {
        EXPECT_EQ(resigned, 0) << "too early at " << move;
      }
    }
    EXPECT_EQ(resigned != 0, c.resigns) << c.threshold << " " << c.value;
    if (c.resigns) {
      EXPECT_STREQ(game.game_result_text, "1-0");
      // The book learns a loss from the program's view, here as black.
      EXPECT_EQ(game.result_for_learning, -300);
    }
    game.result_for_learning = 0;
    snprintf(game.game_result_text, sizeof game.game_result_text, "*");
  }
  settings.resign_threshold = 9;
}

TEST_F(GameFlowTest, DrawOfferWithDrawishMaterial) {
  SetPosition("4k3/8/8/3b4/8/8/8/2N1K3 b - -");
  game.program_side = kBlack;
  clocks.time_left[kWhite] = 180000;
  settings.offer_draws = 1;
  EXPECT_EQ(TrackResignAndDrawScores(root_, 10), 0);
  EXPECT_EQ(game_flow.draw_offered, 1);
  settings.offer_draws = 0;
  TrackResignAndDrawScores(root_, 10);
  EXPECT_EQ(game_flow.draw_offered, 0);
  settings.offer_draws = 1;
}

class GameRecordTest : public GameFlowTest {
 protected:
  void SetUp() override {
    GameFlowTest::SetUp();
    log_files.game_file = tmpfile();
    ASSERT_NE(log_files.game_file, nullptr);
  }
  void TearDown() override {
    fclose(log_files.game_file);
    log_files.game_file = nullptr;
  }
  std::string Contents() {
    std::string text;
    fseek(log_files.game_file, 0, SEEK_SET);
    int c;
    while ((c = fgetc(log_files.game_file)) != EOF) text += char(c);
    return text;
  }
};

TEST_F(GameRecordTest, RecordsAreTenBytesInPlace) {
  WriteGameRecord(0, "e4");
  WriteGameRecord(1, "e5");
  EXPECT_EQ(Contents(), "       e4\n       e5\n");
  WriteGameRecord(2, "Nf3");
  WriteGameRecord(3, "Nc6");
  // Taking back two moves and playing another overwrites in place and
  // keeps the later record.
  WriteGameRecord(2, "Bc4");
  EXPECT_EQ(Contents(), "       e4\n       e5\n      Bc4\n      Nc6\n");
  char word[16];
  ASSERT_TRUE(ReadGameRecord(2, word));
  EXPECT_STREQ(word, "Bc4");
  EXPECT_FALSE(ReadGameRecord(9, word));
}

TEST_F(GameRecordTest, SwitchingSidesWritesAndUndoesPass) {
  SwitchSideWithPass();
  EXPECT_EQ(game.wtm, 0);
  EXPECT_EQ(game.move_number, 1);
  EXPECT_EQ(Contents(), "     pass\n");
  SwitchSideWithPass();
  EXPECT_EQ(game.wtm, 1);
  EXPECT_EQ(game.move_number, 1);
  EXPECT_EQ(Contents(), "     pass\n");
}

// Runs the edit mode over `lines` as an input file.
class EditTest : public GameFlowTest {
 protected:
  void Edit(const std::string& lines) {
    FILE* file = tmpfile();
    fputs(lines.c_str(), file);
    rewind(file);
    ClearInputBuffer();
    SetInputStream(file);
    CommandEdit(root_);
    if (!ReadingStandardInput()) SetInputStream(nullptr);
    ClearInputBuffer();
  }
  int Rights(int side) { return root_->ply_status[0].castle_rights[side]; }
};

TEST_F(EditTest, CastlingRightsFromThePlacement) {
  const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
  SetPosition(start);
  Edit("end\n");
  EXPECT_EQ(Rights(kWhite), 3);
  EXPECT_EQ(Rights(kBlack), 3);

  // The same men with the white king and queen exchanged: no rights.
  SetPosition(start);
  Edit("Kd1\nQe1\nend\n");
  EXPECT_EQ(Rights(kWhite), 0);
  EXPECT_EQ(Rights(kBlack), 0);

  // Kings and rooks alone on their home squares.
  SetPosition(start);
  Edit("#\nKe1\nRa1\nRh1\nc\nKe8\nRh8\n.\n");
  EXPECT_EQ(Rights(kWhite), 3);
  EXPECT_EQ(Rights(kBlack), 1);
  EXPECT_EQ(root_->position.board[E8], -kKing);
  EXPECT_EQ(game.move_number, 1);
}

TEST_F(EditTest, PiecesSquaresAndRefusals) {
  SetPosition("4k3/8/8/8/8/8/8/4K3 w - -");
  Edit("Pe4\nblack\npd5\nwhite\nc3\nxe1\nKg1\nz9\nQz9\nYe2\nfoo\n.\n");
  EXPECT_EQ(root_->position.board[E4], kPawn);
  EXPECT_EQ(root_->position.board[D5], -kPawn);
  EXPECT_EQ(root_->position.board[C3], kPawn);  // two characters: a pawn
  EXPECT_EQ(root_->position.board[E1], 0);
  EXPECT_EQ(root_->position.board[G1], kKing);
  EXPECT_EQ(root_->position.board[E2], 0);              // unknown piece letter ignored
  EXPECT_EQ(root_->position.counts[kWhite][kPawn], 2);  // rebuilt from the board
}

// An edit that ends in an impossible position keeps the position held
// before it, side to move and rights included.
TEST_F(EditTest, IllegalPositionKeepsThePreviousOne) {
  SetPosition("r3k3/8/8/8/8/8/8/4K2R b Kq -");
  Edit("#\nPa1\n.\n");  // no kings, a pawn on the first rank
  EXPECT_EQ(root_->position.board[E1], kKing);
  EXPECT_EQ(root_->position.board[H1], kRook);
  EXPECT_EQ(root_->position.board[A1], 0);
  EXPECT_EQ(root_->position.TotalAllPieces, 4);
  EXPECT_EQ(game.wtm, 0);
  EXPECT_EQ(Rights(kWhite), 1);
  EXPECT_EQ(Rights(kBlack), 2);
}

TEST_F(EditTest, EndOfInputFinishesTheEdit) {
  SetPosition("4k3/8/8/8/8/8/8/4K3 w - -");
  Edit("Ra1\nRh1\n");
  EXPECT_EQ(Rights(kWhite), 3);
  EXPECT_EQ(root_->position.counts[kWhite][kRook], 2);
}

}  // namespace

namespace {

TEST_F(GameFlowTest, OpponentsDrawOffer) {
  struct Case {
    int move_number;
    int value;
    int increment;
    int opponent_clock;
    int accepted;
  };
  const Case cases[] = {
      // clang-format off
      {30, -250, 0, 180000, 0},  // not bad enough
      {30, -300, 0, 180000, 1},
      {30, -300, 0, 999, 0},     // the opponent is about to lose on time
      {30, -300, 100, 999, 1},   // unless there is an increment
      {40, 2, 0, 180000, 0},     // from move 40 the draw score decides
      {40, 1, 0, 180000, 1},
      // clang-format on
  };
  settings.draw_score = 1;
  settings.accept_draws = 1;
  game.wtm = kBlack;
  for (const Case& c : cases) {
    game.move_number = c.move_number;
    clocks.increment = c.increment;
    clocks.time_left[kWhite] = c.opponent_clock;
    EXPECT_EQ(JudgeDrawOffer(c.value), c.accepted)
        << c.move_number << " " << c.value << " " << c.opponent_clock;
  }
  clocks.increment = 0;
  game.move_number = 1;
  game.wtm = kWhite;
}

}  // namespace
